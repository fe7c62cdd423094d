/*
 * Tests the game's scripting API as LuaScriptSystem registers it: the global functions, the
 * GameAction and input tables, and what calls do to the engine. The fixture builds a render test
 * scene, registers the script system and creates three named entities. It also attaches two
 * receivers, so sent messages show up in log and "ping" gets the reply "pong". Behaviour supplied
 * from outside (ring counts, scene name, hints, prefabs, input) comes through LuaApiLinks passed
 * to SetLinks; tests replace these links and check the defaults when they are absent. The later
 * tests cover the bounds on queued messages, delayed calls, kept text lengths and script-added
 * shader values, whose reports are read from captured stdout.
 */
#include "scripting/lua_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "components/prefab_instantiation.h"
#include "components/sound_emitter.h"
#include "components/transform.h"
#include "components/ttf.h"
#include "engine/decs.h"
#include "engine/messaging_manager.h"
#include "engine/user_folders.h"
#include "platform/input_slots.h"
#include "platform/input_source.h"
#include "platform/input_system.h"
#include "scripting/lua_component_binder.h"
#include "scripting/lua_script_system.h"
#include "tests/render/render_test_scene.h"
#include "tests/scripting/lua/lua_test_support.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_loading.h"
#include "tests/support/temp_folder.h"

namespace {

using lua_test::Runs;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::RecordingReceiver;

// Answers "ping" with "pong".
class PingReceiver : public MessageReciever {
 public:
  void HandleMessage(const std::string& message) override {
    // The reply goes through the messaging manager reached from the DECS singleton;
    // SendMessage(...).message in Lua reads it back.
    if (message == "ping") DECS::Instance().GetManager<MessagingManager>()->ReplyFormatted("pong");
  }
};

// An engine with every component type, the script system registered as the game registers it,
// and three named entities: 0 "player" (with a SoundEmitter), 1 "enemy", 2 "enemy_boss".
class LuaApiTest : public testing_support::RenderTestScene {
 protected:
  void SetUp() override {
    RenderTestScene::SetUp();
    // Output printed while entities and components are created is captured here and thrown away at
    // the GetCapturedStdout call below.
    testing::internal::CaptureStdout();
    scripts = systems->RegisterSystem<LuaScriptSystem>().get();
    player = CreateEntity("player");
    // The player gets a SoundEmitter so SetBackgroundMusic has something to change, and a
    // Transform so GetTransform(0) works.
    Add<SoundEmitter>(player)._soundAlias = "BGM_Menu";
    Add<Transform>(player);
    CreateEntity("enemy");
    CreateEntity("enemy_boss");
    testing::internal::GetCapturedStdout();
    // Both receivers become children of decs so they receive posted messages; everyLevel records
    // each one in log as "0:" followed by the text.
    decs->AddChild(&everyLevel);
    decs->AddChild(&ping);
  }

  std::string Eval(const std::string& expression) {
    // Prefixes "return", so callers pass an expression and get its value as text.
    return lua_test::Eval(scripts->lua, "return " + expression);
  }

  LuaScriptSystem* scripts = nullptr;
  int player = -1;
  std::vector<std::string> log;
  RecordingReceiver everyLevel{"0", 0, &log};
  PingReceiver ping;
};

TEST_F(LuaApiTest, RegistersTheFunctionsAndTheTwoTables) {
  const char* names[] = {"LogToImGui",
                         "GetEntityAlias",
                         "GetEntityID",
                         "CountEntitiesWithAliasSubstring",
                         "SendMessage",
                         "SendLocalMessage",
                         "SendDelayedMessage",
                         "SendDelayedLocalMessage",
                         "SetState",
                         "RandomStandard",
                         "RandomGameplay",
                         "RandomStandardInt",
                         "RandomGameplayInt",
                         "InstantiatePrefab",
                         "GetLeftHandRingsCount",
                         "GetRightHandRingsCount",
                         "IsCurrentScene",
                         "MatrixMultiply",
                         "RotateMatrix",
                         "NormalizeEigenvalues",
                         "SetBackgroundMusic",
                         "GetMousePos",
                         "GetMouseDelta",
                         "WorldPosToMapCoords",
                         "SnapWorldPosToGrid",
                         "GetLeftHandRingCount",
                         "GetRightHandRingCount",
                         "GetTilemapModelAtWorldPosition",
                         "GetTilemapGroupHeight",
                         "GetTilemapModelAtIndex",
                         "GetTilemapGroupAtWorldPosition",
                         "GetTilemapGroupAtIndex",
                         "SetTilemapModelAtIndex",
                         "SetTilemapModelAtWorldPosition",
                         "GetTileIndicesInRadius",
                         "IsIndexCollidable",
                         "TileIndexToWorldPos",
                         "GetMaxTilemapIndex",
                         "SetUniformFloat",
                         "DestroyEntity",
                         "ShowHint"};
  // Guards the count so that a name dropped from the list makes this fail instead of going
  // unnoticed.
  ASSERT_EQ(std::size(names), 41u);
  for (const char* name : names) {
    EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
  }

  // GameAction maps each of the 24 names to its index, and nothing else.
  EXPECT_EQ(Eval("GameAction.X_AXIS .. ' ' .. GameAction.SEND_RING .. ' ' .. GameAction.SKIP"),
            "0 4 23");
  for (int action = 0; action < kGameActionCount; ++action) {
    EXPECT_EQ(Eval("GameAction." + GameActionName(action)), std::to_string(action));
  }
  // Counting the pairs proves the table holds exactly the 24 names and no extra keys.
  EXPECT_EQ(Eval("(function() local n = 0; for _ in pairs(GameAction) do n = n + 1 end; "
                 "return n end)()"),
            "24");
  // The table maps names to indices only, so a numeric key finds nothing.
  EXPECT_EQ(Eval("GameAction[23]"), "nil");

  for (const char* name : {"GetActionState", "GetActionRangeVal", "IsActionTriggered",
                           "IsActionTrue", "IsActionReleased", "IsActionFalse"}) {
    EXPECT_EQ(Eval(std::string("type(input.") + name + ")"), "function") << name;
  }
}

TEST_F(LuaApiTest, FunctionsAnswerTheirArguments) {
  int hint = -1;
  LuaApiLinks links;
  links.leftHandRingCount = [] { return 3; };
  links.rightHandRingCount = [] { return 5; };
  links.currentSceneName = [] { return std::string("level1_scene"); };
  links.showHint = [&hint](int shown) { hint = shown; };
  testing_support::NoLoading loading;
  // Prefab creation is forwarded to InstantiatePrefabInScene with a loading context that loads
  // nothing.
  links.instantiatePrefab = [&loading](const std::string& prefab, const std::string& scene,
                                       const std::string& alias) {
    return InstantiatePrefabInScene(loading.context, prefab, scene, alias);
  };
  scripts->SetLinks(links);

  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"select('#', LogToImGui('anything'))", "0"},
      {"GetEntityAlias(1)", "enemy"},
      {"GetEntityAlias(1.4)", "enemy"},
      {"GetEntityAlias('2')", "enemy_boss"},
      {"GetEntityAlias(7)", ""},
      {"GetEntityAlias(-1)", ""},
      {"GetEntityAlias(2^40)", "nil"},  // outside the integer range: not called
      {"GetEntityID('enemy')", "1"},
      {"GetEntityID('nobody')", "-1"},
      {"GetEntityID()", "-1"},
      {"CountEntitiesWithAliasSubstring('enemy')", "2"},
      {"CountEntitiesWithAliasSubstring('Enemy')", "0"},
      {"CountEntitiesWithAliasSubstring('')", "3"},
      {"CountEntitiesWithAliasSubstring({})", "3"},  // not a string: ""
      {"SendMessage('ping').message", "pong"},
      {"SendMessage('nobody_answers').message", ""},
      {"RandomStandard(3, 3)", "3.0"},
      {"RandomGameplay(-2, -2)", "-2.0"},
      {"RandomStandardInt(4.5, 5)", "5"},  // 4.5 rounds to 5
      {"math.type(RandomGameplayInt(7, 7))", "integer"},
      {"RandomGameplayInt(7, 7)", "7"},
      {"InstantiatePrefab('no/such', '', '')", "-1"},
      {"GetLeftHandRingsCount() .. GetLeftHandRingCount()", "33"},
      {"GetRightHandRingsCount() .. GetRightHandRingCount()", "55"},
      {"IsCurrentScene('level1_scene')", "true"},
      {"IsCurrentScene('level1')", "false"},
      {"select('#', ShowHint(2.5))", "0"},
      {"GetMousePos().x .. ',' .. GetMousePos().y", "0.0,0.0"},  // no input system
      {"GetMouseDelta().x .. ',' .. GetMouseDelta().y", "0.0,0.0"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  }
  // ShowHint(2.5) reached the link as 3.
  EXPECT_EQ(hint, 3);

  // A prefab's entity takes the given alias, or the prefab's name.
  testing::internal::CaptureStdout();
  // The prefab is created even for an unknown scene name. With an empty alias its entity takes the
  // prefab's name; otherwise it takes the given alias.
  EXPECT_EQ(Eval("GetEntityAlias(InstantiatePrefab('MenuPanel', 'no_such_scene', ''))"),
            "MenuPanel");
  EXPECT_EQ(Eval("GetEntityAlias(InstantiatePrefab('MenuPanel', '', 'panel'))"), "panel");
  testing::internal::GetCapturedStdout();

  // Without links: no rings, no scene, no hint, no prefab.
  scripts->SetLinks({});
  EXPECT_EQ(Eval("InstantiatePrefab('MenuPanel', '', '')"), "-1");
  EXPECT_EQ(Eval("GetLeftHandRingsCount() .. GetRightHandRingCount()"), "00");
  EXPECT_EQ(Eval("IsCurrentScene('')"), "false");
  EXPECT_EQ(Eval("select('#', ShowHint(1))"), "0");
}

TEST_F(LuaApiTest, MessagesPassTheirTextUnchangedAndLongOnesAreCut) {
  // Format specifiers in the text reach receivers unchanged. SendMessage delivers at once, while
  // SendDelayedMessage waits in the queue until DeliverQueued.
  ASSERT_EQ(Eval("SendMessage('odd %s %d text').message"), "");
  ASSERT_EQ(Eval("select('#', SendDelayedMessage('later %n'))"), "0");
  EXPECT_THAT(log, ElementsAre("0:odd %s %d text"));
  messaging->DeliverQueued();
  EXPECT_THAT(log, ElementsAre("0:odd %s %d text", "0:later %n"));

  log.clear();
  testing::internal::CaptureStdout();
  // A 600-character message reaches receivers as its first 511 characters, with a note on stdout
  // giving both lengths.
  Eval("SendMessage(string.rep('x', 600))");
  const std::string output = testing::internal::GetCapturedStdout();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "0:" + std::string(511, 'x'));
  EXPECT_THAT(output, HasSubstr("message of 600 characters cut to 511"));
}

TEST_F(LuaApiTest, LocalMessagesReachEntityScriptsAtOnceOrLater) {
  testing_support::TempFolder folder;
  const std::string path = (folder.path / "hello.lua").string();
  std::ofstream(path) << "function Hello(text) heard = text end\n";
  // The script's functions and globals live in the player's own script table, not in the shared
  // globals.
  scripts->LoadEntityScript(player, "main", path);
  ASSERT_EQ(scripts->entityScripts.count(player), 1u);

  // The message names the function, Hello, and its argument, "there", and calls it in entity 0's
  // scripts. heard is set in that script's table, so the global read gives nil while the field
  // read through Push finds "there".
  Eval("SendLocalMessage('Hello there', 0)");
  EXPECT_EQ(lua_test::Eval(scripts->lua, "return heard"), "nil");  // the script's own global
  scripts->entityScripts.at(player).scripts.at("main").Push(scripts->lua.Handle());
  lua_getfield(scripts->lua.Handle(), -1, "heard");
  EXPECT_STREQ(lua_tostring(scripts->lua.Handle(), -1), "there");
  // Pops both the script table and the field value.
  lua_pop(scripts->lua.Handle(), 2);

  // The id 2.6 is queued as entity 3, although no entity 3 was created; the call is only stored
  // here.
  Eval("SendDelayedLocalMessage('Hello again', 2.6)");
  ASSERT_EQ(scripts->delayedCalls.size(), 1u);
  EXPECT_EQ(scripts->delayedCalls.back().message, "Hello again");
  EXPECT_EQ(scripts->delayedCalls.back().entity, 3);

  Eval("SetState(0, 'Run')");
  EXPECT_EQ(scripts->entityScripts.at(player).currentState, "Run");
  // 1.2 reads as entity 1.
  Eval("SetState(1.2, 'Idle')");  // an entity without scripts yet gets a record
  EXPECT_EQ(scripts->entityScripts.at(1).currentState, "Idle");
  // A negative id, or an entity that is not alive: nothing.
  ASSERT_TRUE(Runs(scripts->lua, "SetState(-1, 'Idle') SetState(9, 'Idle')"));
  // Only the player and entity 1 have records; -1 and 9 added none.
  EXPECT_EQ(scripts->entityScripts.size(), 2u);
}

// A script that queues without end: each queue takes what one update handles, and the call past
// it fails with a report naming the script and what was refused; nothing more is queued. The
// room comes back as the queues are worked off.
TEST_F(LuaApiTest, WhatScriptsQueueIsBoundedInCountAndBytes) {
  testing_support::TempFolder folder;
  const std::string path = (folder.path / "flood.lua").string();
  std::ofstream(path)
      << "function Flood() while true do SendDelayedMessage(('x'):rep(500)) end end\n"
         "function FloodLocal(text)\n"
         "  while true do SendDelayedLocalMessage(text:rep(500), 0) end\n"
         "end\n";
  scripts->LoadEntityScript(player, "main", path);
  // Runs one script function and returns what it printed, which is where script errors are
  // reported.
  const auto flood = [this](const std::string& message) {
    testing::internal::CaptureStdout();
    scripts->CallScriptFunction(message, player);
    return testing::internal::GetCapturedStdout();
  };

  EXPECT_THAT(flood("Flood"),
              HasSubstr("IN FILE: player->main->Flood\nERROR: SendDelayedMessage: 4096 messages "
                        "wait already, the most scripts may queue: the message is refused\n"));
  // The refused message is not queued; exactly kMaxDeliveriesPerPass messages wait.
  EXPECT_EQ(messaging->QueuedCount(), MessagingManager::kMaxDeliveriesPerPass);

  // 500 bytes a call: the text runs out before the count.
  const std::string refused =
      "ERROR: SendDelayedLocalMessage: the delayed calls waiting hold the most they may (4096 "
      "calls, 1 MiB of text): the call is refused\n";
  EXPECT_THAT(flood("FloodLocal y"), HasSubstr("IN FILE: player->main->FloodLocal y\n" + refused));
  // Each call holds 500 bytes, so the 1 MiB byte limit stops the queue at 1048576 / 500 = 2097
  // calls, well before the 4096 count.
  EXPECT_EQ(scripts->delayedCalls.size(), kMaxDelayedCallBytes / 500);
  // Empty texts: the count runs out. A call for every entity, through the message, is refused
  // the same way and reported once.
  scripts->Update(0.016f);
  EXPECT_THAT(scripts->delayedCalls, ::testing::IsEmpty());
  EXPECT_THAT(flood("FloodLocal"), HasSubstr(refused));
  EXPECT_EQ(scripts->delayedCalls.size(), kMaxDelayedCalls);
  testing::internal::CaptureStdout();
  // Each of the three posts asks for one more delayed call while the list is full. All three are
  // dropped, and stdout shows exactly one report.
  for (int post = 0; post < 3; ++post) messaging->PostFormatted("lua_delayed_call Ping", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[**LUA ERROR**]\nIN FILE: lua_delayed_call\nERROR: the delayed calls waiting hold "
            "the most they may (4096 calls, 1 MiB of text): the call is dropped\n");
  EXPECT_EQ(scripts->delayedCalls.size(), kMaxDelayedCalls);

  // A single text past the bytes is refused whole.
  scripts->EraseEntityScripts(player);
  EXPECT_THAT(scripts->delayedCalls, ::testing::IsEmpty());
  // A single text of 1 MiB + 1 bytes is refused outright, while exactly 1 MiB fits.
  EXPECT_EQ(Eval("pcall(SendDelayedLocalMessage, string.rep('z', (1 << 20) + 1), 0)"), "false");
  EXPECT_EQ(Eval("pcall(SendDelayedLocalMessage, string.rep('z', 1 << 20), 0)"), "true");
}

TEST_F(LuaApiTest, MatricesRotateMultiplyAndSnap) {
  const Transform& transform = *components->GetComponent<Transform>(player);
  // Assigns the expression to the player's modifier matrix through the script and returns the
  // resulting C++ matrix.
  const auto matrixAfter = [&](const std::string& expression) {
    lua::ChunkOutcome run =
        scripts->lua.RunChunk("GetTransform(0)._modifierMatrix = " + expression);
    EXPECT_TRUE(run.ok()) << run.error;
    return transform._modifierMatrix;
  };
  const glm::mat4 quarter =
      glm::rotate(glm::mat4(1.0f), 90.0f * 0.017453292f, glm::vec3(0.0f, 0.0f, 1.0f));
  // Axis (0, 0, 2) is normalised to the z axis, giving the same quarter turn as (0, 0, 1).
  EXPECT_EQ(matrixAfter("RotateMatrix(90, 0, 0, 2)"), quarter);  // the axis is normalised
  EXPECT_EQ(matrixAfter("MatrixMultiply(RotateMatrix(90, 0, 0, 1), RotateMatrix(90, 0, 0, 1))"),
            quarter * quarter);
  // No axis, no rotation (rather than a matrix of NaN).
  EXPECT_EQ(matrixAfter("RotateMatrix(45, 0, 0, 0)"), glm::mat4(1.0f));
  // An axis of length 1e-30 counts as no axis and gives the identity.
  EXPECT_EQ(matrixAfter("RotateMatrix(45, 0, 0, 1e-30)"), glm::mat4(1.0f));

  Transform& writable = *components->GetComponent<Transform>(player);
  writable._modifierMatrix = glm::mat4(0.5f);
  writable._modifierMatrix[0][1] = 0.51f;
  writable._modifierMatrix[2][0] = -0.7f;
  writable._modifierMatrix[3][0] = 0.7f;  // fourth column: left alone
  // The matrix is changed in place through the reference GetTransform returns; nothing is assigned
  // back.
  ASSERT_TRUE(Runs(scripts->lua, "NormalizeEigenvalues(GetTransform(0)._modifierMatrix)"));
  // Traced in the first three columns, 0.51 became 1, -0.7 became -1 and every 0.5 became 0. The
  // fourth column, 0.7 and 0.5, is kept.
  glm::mat4 expected(0.0f);
  expected[0][1] = 1.0f;
  expected[2][0] = -1.0f;
  expected[3][0] = 0.7f;
  expected[3][3] = 0.5f;
  EXPECT_EQ(transform._modifierMatrix, expected);

  // Matrix arguments are checked.
  EXPECT_THAT(scripts->lua.RunChunk("MatrixMultiply(1, 2)").error,
              HasSubstr("bad argument #1: Mat4 expected, got number"));
}

TEST_F(LuaApiTest, MusicUniformsAndEntityRemovalActOnTheEngine) {
  // The music is changed on the player's SoundEmitter.
  Eval("SetBackgroundMusic('BGM_Level1')");
  EXPECT_EQ(components->GetComponent<SoundEmitter>(player)->_soundAlias, "BGM_Level1");

  Eval("SetUniformFloat('windStrength', 2.5)");
  // SetUniformFloat writes into the engine's global float uniforms by name.
  EXPECT_EQ(decs->globalUniforms.floats.at("windStrength"), 2.5f);

  testing::internal::CaptureStdout();
  // An unknown alias removes nothing; DestroyEntity takes an alias, not an id.
  Eval("DestroyEntity('nobody')");
  EXPECT_TRUE(entities->IsAlive(player));
  Eval("DestroyEntity('player')");
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(entities->IsAlive(player));
  EXPECT_EQ(Eval("GetEntityID('player')"), "-1");

  // No player any more: the music stays as it is.
  Eval("SetBackgroundMusic('BGM_Other')");
  // With no entity named player left, SetBackgroundMusic changes nothing on the old emitter.
  EXPECT_EQ(components->GetComponent<SoundEmitter>(player)->_soundAlias, "BGM_Level1");
}

// A script handing the engine a megabyte where it keeps a text: the engine keeps the start.
TEST_F(LuaApiTest, TextsTheEngineKeepsForAScriptAreCut) {
  std::vector<std::string> handedOn;
  LuaApiLinks links;
  links.instantiatePrefab = [&handedOn](const std::string& prefab, const std::string& scene,
                                        const std::string& alias) {
    // Records the three texts the prefab link received, so each case can check what reached it.
    handedOn = {prefab, scene, alias};
    return kNoEntity;
  };
  scripts->SetLinks(links);
  Add<TTF>(player);
  // long is 1 MiB, far past both limits, so each case sees a cut text.
  ASSERT_TRUE(Runs(scripts->lua, "long = string.rep('n', 1 << 20)"));

  const struct {
    const char* call;
    std::function<std::string()> kept;
    std::size_t bytes;
  } cases[] = {
      {"SetState(0, long)", [&] { return scripts->entityScripts.at(player).currentState; },
       kMaxScriptNameBytes},
      {"SetBackgroundMusic(long)",
       [&] { return components->GetComponent<SoundEmitter>(player)->_soundAlias; },
       kMaxScriptNameBytes},
      {"InstantiatePrefab(long, 'level1_scene', 'a')", [&] { return handedOn.at(0); },
       kMaxScriptNameBytes},
      {"InstantiatePrefab('Panel', long, 'a')", [&] { return handedOn.at(1); },
       kMaxScriptNameBytes},
      {"InstantiatePrefab('Panel', '', long)", [&] { return handedOn.at(2); }, kMaxScriptNameBytes},
      {"GetTTF(0)._text = long", [&] { return components->GetComponent<TTF>(player)->_text; },
       kMaxScriptTtfTextBytes},
  };
  for (const auto& row : cases) {
    ASSERT_TRUE(Runs(scripts->lua, row.call)) << row.call;
    // Each kept text must be exactly the first kMaxScriptNameBytes or kMaxScriptTtfTextBytes bytes
    // of long.
    EXPECT_EQ(row.kept(), std::string(row.bytes, 'n')) << row.call;
  }
  EXPECT_EQ(Eval("(function() GetTTF(0)._text = 'Score: 12' return GetTTF(0)._text end)()"),
            "Score: 12")
      << "a short text is kept whole";
}

// The game's own shader values are set whatever scripts do; scripts add only a few names of
// their own, and a script past that gets a report naming it.
TEST_F(LuaApiTest, ScriptsAddFewShaderValuesAndTheGamesOwnStillWork) {
  auto& floats = decs->globalUniforms.floats;
  // Adding a game-owned name before taking the size counts it among the game's names, not against
  // the scripts' quota.
  floats["backgroundBrightness"] = 0.5f;
  const std::size_t gameNames = floats.size();
  testing_support::TempFolder folder;
  const std::string path = (folder.path / "shade.lua").string();
  std::ofstream(path) << "function AddMany()\n"
                         "  for i = 1, 100 do SetUniformFloat('mine' .. i, i) end\n"
                         "end\n";
  scripts->LoadEntityScript(player, "main", path);

  // Names longer than 256 bytes are refused whatever the quota; pcall returns the message as its
  // second value.
  EXPECT_THAT(Eval("select(2, pcall(SetUniformFloat, string.rep('u', 257), 1))"),
              HasSubstr("SetUniformFloat: a shader value's name holds at most 256 bytes, this one "
                        "257: it is refused"));
  testing::internal::CaptureStdout();
  scripts->CallScriptFunction("AddMany", player);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("IN FILE: player->main->AddMany\nERROR: SetUniformFloat: scripts have "
                        "added 64 shader values, the most they may: \"mine65\" is refused\n"));
  // Exactly kMaxScriptUniformNames (64) names were added; mine65 onward were refused and the run
  // stopped at the first refusal.
  EXPECT_EQ(floats.size(), gameNames + kMaxScriptUniformNames);
  EXPECT_EQ(floats.at("mine64"), 64.0f);

  // Names that exist still take values: the game's own and those scripts added.
  Eval("SetUniformFloat('backgroundBrightness', 2)");
  Eval("SetUniformFloat('mine3', 7)");
  EXPECT_EQ(floats.at("backgroundBrightness"), 2.0f);
  EXPECT_EQ(floats.at("mine3"), 7.0f);
  // A new name after the quota is full raises, although existing names still take values.
  EXPECT_EQ(Eval("pcall(SetUniformFloat, 'another', 1)"), "false");
}

using testing_support::FakeInputSource;

// Writes Controls.json into the save-data folder under a temporary home before registering the
// input system. The file binds DASH to Shift and the virtual cursor axes to mouse motion. The test
// keeps the fake source to press keys and move the cursor, then copies the current links and adds
// the input system, so the other links are kept.
class LuaInputApiTest : public LuaApiTest {
 protected:
  void SetUp() override {
    LuaApiTest::SetUp();
    std::filesystem::create_directories(GetSaveDataFolder());
    std::ofstream(GetSaveDataFolder() + "/Controls.json")
        << R"({"Inputs": [{"_type": 0, "GameAction": "DASH", "boundInput": )"
        << SlotOfKey(kKeyShift)
        << R"(}, {"_type": 0, "GameAction": "VIRTUAL_CURSOR_X", "boundInput": )"
        << kMouseMotionXSlot
        << R"(}, {"_type": 0, "GameAction": "VIRTUAL_CURSOR_Y", "boundInput": )"
        << kMouseMotionYSlot << "}]}";
    auto fake = std::make_unique<FakeInputSource>();
    source = fake.get();
    testing::internal::CaptureStdout();
    input = systems->RegisterSystem<InputSystem>(std::move(fake));
    testing::internal::GetCapturedStdout();
    LuaApiLinks links = scripts->Links();
    links.input = input;
    scripts->SetLinks(std::move(links));
  }

  static constexpr int kKeyShift = 340;
  testing_support::ScopedTempHome home;
  FakeInputSource* source = nullptr;
  std::shared_ptr<InputSystem> input;
};

TEST_F(LuaInputApiTest, ActionQueriesFollowTheInputSystem) {
  const char* const kQueries =
      "input.GetActionState(GameAction.DASH) .. ' ' .. input.GetActionRangeVal(10) .. ' ' .. "
      "tostring(input.IsActionTriggered(10)) .. ' ' .. tostring(input.IsActionTrue(10)) .. "
      "' ' .. tostring(input.IsActionReleased(10.0)) .. ' ' .. "
      "tostring(input.IsActionFalse(10))";
  const struct {
    bool held;
    const char* expected;
  } frames[] = {
      {true, "0 1.0 true true false false"},
      {true, "2 1.0 false true false false"},
      {false, "1 0.0 false false true true"},
      {false, "3 0.0 false false false true"},
  };
  // Each frame sets the held keys on the fake source and then updates the input system, so the
  // queries see that frame's state.
  for (const auto& frame : frames) {
    if (frame.held) {
      source->keys.insert(kKeyShift);
    } else {
      source->keys.clear();
    }
    input->Update(1.0f / 60.0f);
    EXPECT_EQ(Eval(kQueries), frame.expected);
  }

  // Only integral numbers name an action (2.5 reads as action 0); indices outside 0..23 read as
  // FALSE and 0.
  source->keys.insert(kKeyShift);
  input->Update(1.0f / 60.0f);
  // With Shift held, each of these arguments still reads "3 0.0", like an action not pressed. A
  // float such as 10.0 that holds an integer still names its action, as the last check shows.
  for (const char* action : {"2.5", "'x'", "24", "-1", "2^40"}) {
    EXPECT_EQ(Eval(std::string("input.GetActionState(") + action +
                   ") .. ' ' .. "
                   "input.GetActionRangeVal(" +
                   action + ")"),
              "3 0.0")
        << action;
  }
  EXPECT_EQ(Eval("input.IsActionTrue(10.0)"), "true");
}

TEST_F(LuaInputApiTest, MouseQueriesReadTheVirtualCursor) {
  // Four updates with the cursor moving by (3, -2) each give a non-zero position and delta, so the
  // comparisons below cannot pass on zeros alone.
  for (int step = 0; step < 4; ++step) {
    source->cursor += glm::vec2(3.0f, -2.0f);
    input->Update(1.0f / 60.0f);
  }
  const glm::vec2 position = input->GetMousePos();
  const glm::vec2 delta = input->GetMouseDelta();
  ASSERT_NE(position, glm::vec2(0.0f));
  ASSERT_NE(delta, glm::vec2(0.0f));
  EXPECT_FLOAT_EQ(std::stof(Eval("GetMousePos().x")), position.x);
  EXPECT_FLOAT_EQ(std::stof(Eval("GetMousePos().y")), position.y);
  EXPECT_FLOAT_EQ(std::stof(Eval("GetMouseDelta().x")), delta.x);
  EXPECT_FLOAT_EQ(std::stof(Eval("GetMouseDelta().y")), delta.y);
}

}  // namespace
