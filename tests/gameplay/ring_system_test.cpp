// Rings flying between the hands, driven through the real action lists with made-up prefabs, a
// recording receiver for the messages and an identity UI camera.

#include "gameplay/ring_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "components/mesh_component.h"
#include "components/physics.h"
#include "engine/component_manager.h"
#include "tests/support/engine_fixture.h"
#include "tween/action_list_system.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs RingSystem against the real ActionListSystem. Stdout is captured and discarded around
// registration and each message to keep the test output quiet. The system's links read hasCamera
// and scene when called, and prefabs come from MakeEntity.
class RingSystemTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    testing::internal::CaptureStdout();
    components = decs->GetManager<ComponentManager>().get();
    components->RegisterComponent<Transform>();
    components->RegisterComponent<Physics>();
    components->RegisterComponent<MeshComponent>();
    actions = systems->RegisterSystem<ActionListSystem>();
    rings = systems->RegisterSystem<RingSystem>().get();
    testing::internal::GetCapturedStdout();
    // The recorder sits under systems and stores each message as "rec:<message>", which Sounds and
    // the log checks match against.
    systems->AddChild(&recorder);
    RingSystemLinks links;
    // Returning null here is how the parking test simulates a scene without a UI camera.
    links.uiCameraMatrix = [this] { return hasCamera ? &camera : nullptr; };
    links.currentSceneName = [this] { return scene; };
    links.instantiatePrefab = [this](const std::string& prefab) { return MakeEntity(prefab); };
    links.actionLists = actions;
    rings->SetLinks(std::move(links));
  }

  // Each prefab name gets a running counter appended, so repeated prefabs stay distinct entities.
  // Every entity is scaled (0.2, 0.4, 1), which is where the hand offsets checked below come from.
  int MakeEntity(const std::string& prefab) {
    const int entity = entities->CreateEntity(prefab + std::to_string(++made));
    Transform transform;
    transform._scale = glm::vec3(0.2f, 0.4f, 1.0f);
    components->AddComponent(entity, transform);
    if (prefab == "Ring") {
      Physics physics;
      // Ring prefabs spin at 5 about y. The loose-ring test checks that this is zeroed once a hand
      // takes the ring.
      physics._angularVelocity = glm::vec3(0.0f, 5.0f, 0.0f);
      components->AddComponent(entity, physics);
      entities->AddToSignature<Physics>(entity);
    }
    entities->AddToSignature<Transform>(entity);
    MeshComponent mesh;
    // Only non-ring prefabs, that is the hands, get handDrawOffset. Any shift a held ring shows
    // must come from the system.
    if (prefab != "Ring") mesh._offset = handDrawOffset;
    components->AddComponent(entity, mesh);
    entities->AddToSignature<MeshComponent>(entity);
    return entity;
  }

  // Calls HandleMessage directly, so a message takes effect at once with no Update between.
  void Send(const std::string& message) {
    testing::internal::CaptureStdout();
    rings->HandleMessage(message);
    testing::internal::GetCapturedStdout();
  }

  // One frame: the tweens advance, then the rings follow their slots.
  void Step(float dt) {
    actions->Update(dt);
    rings->Update(dt);
  }

  Transform& TransformOf(int entity) { return *components->GetComponent<Transform>(entity); }

  // Keeps only play_sfx lines, so script calls and key messages do not affect sound counts.
  std::vector<std::string> Sounds() const {
    std::vector<std::string> sounds;
    for (const std::string& line : log) {
      if (line.find("play_sfx") != std::string::npos) sounds.push_back(line);
    }
    return sounds;
  }

  ComponentManager* components = nullptr;
  std::shared_ptr<ActionListSystem> actions;
  RingSystem* rings = nullptr;
  std::vector<std::string> log;
  testing_support::RecordingReceiver recorder{"rec", 1, &log};
  glm::mat4 camera{1.0f};
  bool hasCamera = true;
  // main_menu_scene is the value that hides and parks the hands in the later tests.
  std::string scene = "level1_scene";
  int made = 0;
  glm::vec3 handDrawOffset{0.0f};
};

TEST_F(RingSystemTest, InitRingsDealsRingsAndClampsTheCount) {
  const struct {
    const char* message;
    int left;
    int right;
  } cases[] = {{"InitRings 3", 2, 1},
               {"InitRings 0", 0, 0},
               {"InitRings 40", 13, 13},
               {"InitRings -2", 0, 0},
               {"InitRings 5", 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Send(c.message);
    EXPECT_EQ(rings->GetLeftHandRingsCount(), c.left);
    EXPECT_EQ(rings->GetRightHandRingsCount(), c.right);
    // MakeEntity gives every Ring a Physics component, so held rings must carry none of it.
    for (int ring : rings->leftHandRingIds) EXPECT_FALSE(components->HasComponent<Physics>(ring));
  }
  // A bad argument changes nothing.
  for (const char* bad : {"InitRings", "InitRings x", "InitRings 2x"}) {
    Send(bad);
    // The last case left 3 rings in the left hand, so any change from a bad argument would show
    // here.
    EXPECT_EQ(rings->GetLeftHandRingsCount(), 3) << bad;
  }

  // Rings start at slot 0 of their hand and take their own slot on the first update.
  Send("InitRings 3");
  const int second = *std::next(rings->leftHandRingIds.begin());
  Step(0.01f);
  const Transform& leftHand = TransformOf(rings->leftHandEntity);
  // The hand sits at -1 moved inward by half its 0.2 width: -1 + 0.1 = -0.9. Its y is 1 + 0.2 +
  // 0.001 = 1.201.
  EXPECT_FLOAT_EQ(leftHand._position.x, -1.0f + 0.5f * 0.2f);
  EXPECT_FLOAT_EQ(leftHand._position.y, 1.0f + 0.5f * 0.4f + 0.001f);
  EXPECT_FLOAT_EQ(TransformOf(rings->rightHandEntity)._position.x, 1.0f - 0.5f * 0.2f);
  // Slot positions are offsets from the hand's position.
  const glm::vec3 slot1 = leftHand._position + RingSystem::DefaultLeftHandSlots()[1]._position;
  EXPECT_FLOAT_EQ(TransformOf(second)._position.x, slot1.x);
  EXPECT_FLOAT_EQ(TransformOf(second)._position.y, slot1.y);
}

TEST_F(RingSystemTest, SendRingFliesOneRingWithItsSoundAndHandFlash) {
  // Two rings split as 1 left and 1 right, so after the move the right hand is empty.
  Send("InitRings 2");
  Step(0.01f);
  const int ring = rings->rightHandRingIds.back();
  Send("RingSystem_RingLeft");
  EXPECT_EQ(rings->GetLeftHandRingsCount(), 2);
  EXPECT_EQ(rings->GetRightHandRingsCount(), 0);
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_THAT(Sounds()[0], testing::MatchesRegex("rec:play_sfx ringRinging [0-9.]+ 0.85 -0.7 2"));
  // One flight puts three actions on the ring.
  ASSERT_EQ(rings->ringActions[ring].size(), 3u);

  // The flight takes distance / 3 seconds; the ring ends in left slot 1 with its scale.
  const Transform& slot = rings->leftSlotTransforms[1];
  // The flight moves at 3 units per second, so its time is the distance divided by 3.
  const float seconds = glm::distance(TransformOf(ring)._position, slot._position) / 3.0f;
  // Running 0.02 s past the computed time makes sure the last tween step has finished.
  for (float t = 0.0f; t < seconds + 0.02f; t += 0.01f) Step(0.01f);
  EXPECT_NEAR(TransformOf(ring)._position.x, slot._position.x, 1e-5f);
  EXPECT_NEAR(TransformOf(ring)._scale.y, 0.08f, 1e-6f);
  // Arrival: the Floreth value flashes to 2 within 0.05 s, then settles at 2 / 13.
  Step(0.05f);
  Step(0.0f);
  EXPECT_FLOAT_EQ(decs->globalUniforms.floats["florethHandOverallEffectVal"], 2.0f);
  for (int i = 0; i < 25; ++i) Step(0.01f);
  // 2 / 13 is the left hand's 2 rings over the 13-ring cap per hand, about 0.154. The strength
  // value adds 1 to this.
  EXPECT_FLOAT_EQ(decs->globalUniforms.floats["florethHandOverallEffectVal"], 2.0f / 13.0f);
  EXPECT_FLOAT_EQ(decs->globalUniforms.floats["florethHandEffectStrengthVal"], 2.0f / 13.0f + 1.0f);
  EXPECT_FLOAT_EQ(decs->globalUniforms.floats["sundrelHandEffectStrengthVal"], 1.0f);

  // Nothing left on the right: refused silently.
  log.clear();
  Send("RingSystem_RingLeft");
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(rings->GetLeftHandRingsCount(), 2);
}

TEST_F(RingSystemTest, RefusedMovesChangeNothingAndPlayNothing) {
  // 26 clamps to 13 per hand. Each move targets a full hand, and AddRing is refused at 26 in
  // total.
  Send("InitRings 26");
  Send("RingSystem_RingLeft");   // left is full
  Send("RingSystem_RingRight");  // right is full
  Send("RingSystem_AddRing");    // both hold 26
  EXPECT_TRUE(rings->waitingRingIds.empty());

  Send("InitRings 2");
  // Two rings split 1 and 1, and in the main menu both moves must leave that split unchanged.
  scene = "main_menu_scene";
  Send("RingSystem_RingLeft");
  Send("RingSystem_RingRight");
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(rings->GetLeftHandRingsCount(), 1);
  EXPECT_EQ(rings->GetRightHandRingsCount(), 1);
}

TEST_F(RingSystemTest, LooseRingIsTakenFirstButNotToTheRightWhileRising) {
  Send("InitRings 2");
  // With no Step after AddRing, the loose ring is still rising when the moves arrive.
  Send("RingSystem_AddRing");
  const int loose = rings->waitingRingIds.back();
  Send("RingSystem_RingRight");
  EXPECT_EQ(rings->waitingRingIds.size(), 1u) << "still rising";
  // While the loose ring rises, RingRight moves no held ring either, so the right count stays 1.
  EXPECT_EQ(rings->GetRightHandRingsCount(), 1);
  Send("RingSystem_RingLeft");
  EXPECT_TRUE(rings->waitingRingIds.empty());
  EXPECT_EQ(rings->leftHandRingIds.back(), loose);
  EXPECT_EQ(components->GetComponent<Physics>(loose)->_angularVelocity, glm::vec3(0.0f));
  EXPECT_EQ(rings->GetRightHandRingsCount(), 1);
}

TEST_F(RingSystemTest, TutorialGatesTheHandsAndItsScriptCalls) {
  Send("InitRings 2");
  // Starting the tutorial hides both key prompts, in left-then-right order.
  Send("tutorial_start");
  EXPECT_THAT(log, ElementsAre("rec:leftkey_hide", "rec:rightkey_hide"));
  log.clear();
  Send("RingSystem_RingLeft");
  Send("RingSystem_RingRight");
  EXPECT_TRUE(log.empty());
  Step(0.01f);
  // With both hands locked, the hands are parked at 9999.
  EXPECT_EQ(TransformOf(rings->leftHandEntity)._position.x, 9999.0f);
  EXPECT_EQ(TransformOf(rings->rightHandEntity)._position, glm::vec3(9999.0f));

  // Holes refilled in the lessons before the left hand do not count towards the right hand.
  for (int i = 0; i < 3; ++i) Send("block_regenerated");
  Send("Tutorial_EnableLeftHand");
  log.clear();
  Send("RingSystem_RingLeft");
  EXPECT_EQ(log[0], "rec:lua_call RingSentLeft");
  log.clear();
  // The right hand's single ring has already moved left, so this move has nothing to send.
  Send("RingSystem_RingLeft");  // no source ring: no script call, no sound
  EXPECT_TRUE(log.empty());

  for (int i = 0; i < 3; ++i) Send("block_regenerated");
  EXPECT_FALSE(rings->rightHandEnabled);
  // The fourth regeneration after the left hand is enabled unlocks the right hand. It emits these
  // four calls in this order.
  Send("block_regenerated");
  EXPECT_THAT(log, ElementsAre("rec:lua_call HealingLearned", "rec:rightkey_show",
                               "rec:lua_call TutorialDarken", "rec:lua_call BlockRegenerated"));

  log.clear();
  Send("RingSystem_RingRight");
  EXPECT_EQ(log[0], "rec:lua_call RingSentRight");
  EXPECT_EQ(log.back(), "rec:lua_call Rings_Ended");
  // After RingSentRight and Rings_Ended, a loose ring is waiting and the right hand holds the ring
  // that was sent.
  EXPECT_EQ(rings->waitingRingIds.size(), 1u);
  EXPECT_EQ(rings->GetRightHandRingsCount(), 1);
  log.clear();
  Send("RingSystem_RingRight");  // the loose ring still rises: nothing moves, no script call
  EXPECT_TRUE(log.empty());
}

TEST_F(RingSystemTest, RebuildingDuringAFlightCancelsItsTweens) {
  Send("InitRings 2");
  Step(0.01f);
  Send("RingSystem_RingLeft");
  // The flight has left vec3 tweens running at the moment of the rebuild.
  EXPECT_FALSE(actions->Actions<glm::vec3>().empty());
  Send("InitRings 1");
  EXPECT_TRUE(actions->Actions<glm::vec3>().empty());
  for (int i = 0; i < 200; ++i) Step(0.01f);
  // Two seconds is enough for any stale flight to finish. The count staying 1 shows none completed
  // into the rebuilt hands.
  EXPECT_EQ(rings->GetLeftHandRingsCount(), 1);
}

// Hands and rings outlive scenes: with no UI camera, or in the main menu, they are parked out of
// sight (a flight ends there), and they come back to their slots once a level shows them again.
TEST_F(RingSystemTest, WithoutACameraOrInTheMainMenuHandsAndRingsAreParked) {
  const glm::vec3 parked(9999.0f);
  const struct {
    const char* name;
    bool camera;
    const char* scene;
  } cases[] = {{"no camera", false, "level1_scene"}, {"main menu", true, "main_menu_scene"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The camera and scene are reset at the start of each case so that the flight begins in a
    // visible level.
    hasCamera = true;
    scene = "level1_scene";
    Send("InitRings 2");
    Step(0.01f);
    Send("RingSystem_RingLeft");  // the right hand's ring is in flight
    // The flying ring is already listed in the left hand, at index 1, before it arrives.
    const int flying = rings->leftHandRingIds.back();
    Step(0.01f);

    hasCamera = c.camera;
    scene = c.scene;
    // This hidden step is the one that must park everything and end the flight early.
    Step(0.01f);
    Send("RingSystem_AddRing");  // made while hidden: parked too
    Step(0.01f);
    EXPECT_EQ(TransformOf(rings->leftHandEntity)._position, parked);
    EXPECT_EQ(TransformOf(rings->rightHandEntity)._position, parked);
    for (int ring : rings->leftHandRingIds) EXPECT_EQ(TransformOf(ring)._position, parked);
    EXPECT_EQ(TransformOf(rings->waitingRingIds.back())._position, parked);
    EXPECT_TRUE(actions->Actions<glm::vec3>().empty());

    hasCamera = true;
    scene = "level1_scene";
    Step(0.01f);
    // The interrupted flight ends exactly on its target slot, with that slot's rotation, rather
    // than resuming.
    EXPECT_EQ(TransformOf(flying)._position, rings->leftSlotTransforms[1]._position);
    EXPECT_EQ(TransformOf(flying)._rotation, rings->leftSlotTransforms[1]._rotation);
    // The loose ring returns to its fixed spot rather than staying at the parked position.
    EXPECT_EQ(TransformOf(rings->waitingRingIds.back())._position, glm::vec3(0.0f, -0.325f, 0.3f));
  }
}

TEST_F(RingSystemTest, PauseKeepsPlacingButSkipsTheShaderValues) {
  Send("InitRings 1");
  // Moving the hand by hand shows that Update still places it while paused.
  TransformOf(rings->leftHandEntity)._position = glm::vec3(5.0f);
  decs->paused = true;
  Step(0.01f);
  EXPECT_NE(TransformOf(rings->leftHandEntity)._position, glm::vec3(5.0f));
  EXPECT_TRUE(decs->globalUniforms.floats.empty());
  decs->paused = false;
  Step(0.01f);
  // One left ring gives 1 + 1 / 13 once the pause ends.
  EXPECT_EQ(decs->globalUniforms.floats["florethHandEffectStrengthVal"], 1.0f + 1.0f / 13.0f);
}

}  // namespace

// Hands drawn shifted down from their position: held rings take the same shift, so they sit in
// the hand's picture, and a loose ring taken by a hand does not jump when its shift changes.
TEST_F(RingSystemTest, HeldRingsAreDrawnWithTheirHandsShift) {
  // Hands are drawn 0.3 lower than their transform.
  handDrawOffset = glm::vec3(0.0f, -0.3f, 0.0f);
  Send("InitRings 1");
  const int held = rings->leftHandRingIds.front();
  EXPECT_EQ(components->GetComponent<MeshComponent>(held)->_offset, handDrawOffset);

  Send("RingSystem_AddRing");
  const int loose = rings->waitingRingIds.back();
  // A long step lets the loose ring move before it is taken, so its drawn position is worth
  // comparing.
  Step(2.5f);
  const auto drawnAt = [this](int ring) {
    return TransformOf(ring)._position + components->GetComponent<MeshComponent>(ring)->_offset;
  };
  EXPECT_EQ(components->GetComponent<MeshComponent>(loose)->_offset, glm::vec3(0.0f));
  const glm::vec3 before = drawnAt(loose);
  Send("RingSystem_RingRight");
  ASSERT_EQ(rings->rightHandRingIds.back(), loose);
  EXPECT_EQ(components->GetComponent<MeshComponent>(loose)->_offset, handDrawOffset);
  // The loose ring's position must move by the opposite of the offset it gains, so its drawn
  // position stays put.
  EXPECT_LT(glm::distance(drawnAt(loose), before), 1e-5f);

  // Two seconds of steps let the ring fly from where it was taken to right slot 0, since the right
  // hand held no ring before.
  for (int step = 0; step < 20; ++step) Step(0.1f);
  EXPECT_LT(glm::distance(TransformOf(loose)._position, rings->rightSlotTransforms[0]._position),
            1e-5f);
}
