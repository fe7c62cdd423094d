// The whole game on the scenes of a run after the tutorial: every scene loads without an error
// line, each transition scene waits out the weather hand-over before it asks for the scene
// the menu manager named, a level's met goal leads on to the next title card, and the open exit
// of each level stands out from its floor, clear of the HUD.

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "components/physics.h"
#include "components/tilemap.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/messaging_manager.h"
#include "render/systems/camera_system.h"
#include "rml/rml.h"
#include "scripting/lua_script_system.h"
#include "tests/app/drawn_elements.h"
#include "tests/app/running_game.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_folder.h"
#include "ui/screens/game_hud.h"
#include "ui/screens/menu_manager.h"

namespace {

class LevelScenes : public testing::Test {
 protected:
  void SetUp() override {
    CreateUserFolders();
    game = std::make_unique<testing_support::RunningGame>();
    DECS::Instance().AddChild(&log);
  }

  void TearDown() override {
    DECS::Instance().RemoveChild(&log);
    game.reset();
  }

  // Loads `scene` in place of the loaded ones and steps until its fade-in is over; what the load
  // prints is returned. False in `loaded` when the fade never ends.
  std::string Load(const std::string& scene, bool& loaded) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    DECS::Instance().GetManager<MessagingManager>()->PostFormatted("firstScene %s", 1,
                                                                   scene.c_str());
    for (int pass = 0; pass < 100 && game->SceneTimer() > 0.0f; ++pass) game->Step();
    loaded = game->SceneTimer() == 0.0f;
    for (int pass = 0; pass < 3; ++pass) game->Step();
    const std::string errors = testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout() + errors;
  }

  static bool Exists(const char* alias) {
    return DECS::Instance().GetManager<EntityManager>()->FindEntity(alias) >= 0;
  }

  testing_support::ScopedTempHome home;
  testing_support::EveryMessageLog log;
  std::unique_ptr<testing_support::RunningGame> game;
};

TEST_F(LevelScenes, EverySceneOfTheRunLoadsWithoutAnErrorLine) {
  const char* const scenes[] = {"level0ToLevel1Transition_scene", "level1_scene",
                                "level1ToLevel2Transition_scene", "level2_scene",
                                "level2ToLevel3Transition_scene", "final_boss_test_scene"};
  for (const char* scene : scenes) {
    SCOPED_TRACE(scene);
    bool loaded = false;
    const std::string output = Load(scene, loaded);
    EXPECT_TRUE(loaded) << "never finished fading in";
    EXPECT_FALSE(testing_support::HasLoadErrorLine(output)) << output;
    EXPECT_EQ(output.find("[**LUA ERROR**]"), std::string::npos) << output;
    EXPECT_TRUE(Exists("Main Camera"));
    EXPECT_TRUE(Exists("GameUICamera"));
    if (const char* folder = std::getenv("KELVARIS_SCENE_SHOTS")) {
      testing_support::SavePng(std::string(folder) + "/" + scene + ".png", game->picture);
    }
  }
}

TEST_F(LevelScenes, EachTransitionOutlastsTheWeatherHandOverThenAsksForTheNextScene) {
  struct Case {
    const char* transition;
    const char* next;
  };
  const Case cases[] = {{"level0ToLevel1Transition_scene", "level1_scene"},
                        {"level1ToLevel2Transition_scene", "level2_scene"},
                        {"level2ToLevel3Transition_scene", "final_boss_test_scene"}};
  for (const Case& step : cases) {
    SCOPED_TRACE(step.transition);
    log.messages.clear();
    bool loaded = false;
    Load(step.transition, loaded);
    ASSERT_TRUE(loaded);
    // The load itself took the two-second fade-in and three passes.
    const std::string request = std::string("scene ") + step.next;
    int passes = 23;
    testing::internal::CaptureStdout();
    while (log.IndexOf(request) < 0 && passes < 150) {
      game->Step();
      ++passes;
      const char* folder = std::getenv("KELVARIS_SCENE_SHOTS");
      if (folder != nullptr && passes == 70) {
        testing_support::SavePng(std::string(folder) + "/" + step.transition + ".png",
                                 game->picture);
      }
    }
    // The scene change fades out before the next scene loads.
    const std::string loadedNext = std::string("scene_load ") + step.next;
    for (int pass = 0; pass < 60 && log.IndexOf(loadedNext) < 0; ++pass) game->Step();
    testing::internal::GetCapturedStdout();
    ASSERT_GE(log.IndexOf(request), 0) << "the transition never moved on";
    EXPECT_GE(passes * 0.1, 9.0) << "left before the weather handed over";
    EXPECT_GT(log.IndexOf(loadedNext), log.IndexOf(request));
    if (const char* folder = std::getenv("KELVARIS_SCENE_SHOTS")) {
      testing::internal::CaptureStdout();
      for (int pass = 0; pass < 25; ++pass) game->Step();
      testing::internal::GetCapturedStdout();
      testing_support::SavePng(std::string(folder) + "/after_" + step.transition + ".png",
                               game->picture);
    }
  }
}

TEST_F(LevelScenes, AMetGoalRaisesTheExitAndSteppingOntoItMovesTheRunOn) {
  struct Case {
    const char* level;
    const char* next;
    float exitX, exitZ;  // the centre of an exit tile
  };
  const Case cases[] = {{"level1_scene", "level1ToLevel2Transition_scene", -3.0f, 5.0f},
                        {"level2_scene", "level2ToLevel3Transition_scene", 0.0f, -20.0f}};
  MessagingManager& messages = *DECS::Instance().GetManager<MessagingManager>();
  auto entities = DECS::Instance().GetManager<EntityManager>();
  auto components = DECS::Instance().GetManager<ComponentManager>();
  for (const Case& step : cases) {
    SCOPED_TRACE(step.level);
    log.messages.clear();
    bool loaded = false;
    Load(step.level, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(messages.PostFormatted("tilemap_get_group_collidable 15", 1), "0")
        << "the exit must be down while the goal is not met";
    EXPECT_EQ(log.IndexOf("level_end"), -1);

    // The meadow's goal: four refilled holes; the ruins': no sentry left.
    lua_State* L = DECS::Instance().GetSystem<LuaScriptSystem>()->lua.Handle();
    ASSERT_EQ(luaL_dostring(L, "PlayerData.refills = 4"), LUA_OK);
    for (const char* alias : {"sentryEnemy1", "sentryEnemy2", "sentryEnemy3"}) {
      const int sentry = entities->FindEntity(alias);
      if (sentry >= 0) DECS::Instance().DestroyEntity(sentry);
    }
    testing::internal::CaptureStdout();
    for (int pass = 0; pass < 5; ++pass) game->Step();
    testing::internal::GetCapturedStdout();
    ASSERT_GE(log.IndexOf("level_end"), 0) << "the met goal did not open the exit";
    EXPECT_EQ(messages.PostFormatted("tilemap_get_group_collidable 15", 1), "1");
    // The exit rises for a while before it can be stood on.
    testing::internal::CaptureStdout();
    for (int pass = 0; pass < 40; ++pass) game->Step();
    testing::internal::GetCapturedStdout();

    const int player = entities->FindEntity("player");
    ASSERT_GE(player, 0);
    components->GetComponent<Transform>(player)->_position = {step.exitX, 0.0f, step.exitZ};
    components->GetComponent<Physics>(player)->_velocity = {0.0f, 0.0f, 0.0f};
    const std::string request = std::string("scene ") + step.next;
    testing::internal::CaptureStdout();
    for (int pass = 0; pass < 10 && log.IndexOf(request) < 0; ++pass) game->Step();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(log.IndexOf(request), log.IndexOf("level_end")) << "the exit did not lead on";
    // Let the scene change finish before the next case loads its level.
    testing::internal::CaptureStdout();
    const std::string loadedNext = std::string("scene_load ") + step.next;
    for (int pass = 0; pass < 60 && log.IndexOf(loadedNext) < 0; ++pass) game->Step();
    for (int pass = 0; pass < 5; ++pass) game->Step();
    testing::internal::GetCapturedStdout();
    // The title card of the next level shows the HUD without the keycaps of a held player:
    // leaving a level does not lock the player.
    EXPECT_EQ(log.IndexOf("player_is_locked"), -1);
    const auto menus = DECS::Instance().GetSystem<MenuManager>();
    ASSERT_NE(menus, nullptr);
    Rml::ElementDocument* hud = menus->HUD()->Document();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->IsVisible());
    for (const char* id : {"left-mash-keycap", "right-mash-keycap"}) {
      Rml::Element* keycap = hud->GetElementById(id);
      ASSERT_NE(keycap, nullptr) << id;
      EXPECT_FALSE(keycap->IsVisible(true)) << id << " shows over the title card";
    }
  }
}

// A rectangle of the window, in pixels.
struct WindowBox {
  float left, top, right, bottom;
  bool Meets(const WindowBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

// The border boxes of the elements of a shown document that draw something: a background, a
// border, a decorator or text.
void CollectDrawnBoxes(const Rml::Element& element, std::vector<WindowBox>& boxes) {
  if (!testing_support::IsDrawn(element)) return;
  if (element.GetParentNode() != nullptr &&
      (testing_support::DrawsItsOwnBox(element) || element.GetTagName() == "#text")) {
    const Rml::Vector2f offset = element.GetAbsoluteOffset(Rml::BoxArea::Border);
    const Rml::Vector2f size = element.GetBox().GetSize(Rml::BoxArea::Border);
    if (size.x > 0.f && size.y > 0.f) {
      boxes.push_back({offset.x, offset.y, offset.x + size.x, offset.y + size.y});
    }
  }
  for (int i = 0; i < element.GetNumChildren(); ++i) CollectDrawnBoxes(*element.GetChild(i), boxes);
}

// The mean colour of the 5 x 5 pixels around a window point.
std::array<float, 3> PatchColour(const testing_support::Image& picture, const glm::vec2& point) {
  std::array<float, 3> sum{0.f, 0.f, 0.f};
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const auto pixel =
          picture.At(std::clamp(static_cast<int>(point.x) + dx, 0, picture.width - 1),
                     std::clamp(static_cast<int>(point.y) + dy, 0, picture.height - 1));
      for (int c = 0; c < 3; ++c) sum[c] += static_cast<float>(pixel[c]) / 25.f;
    }
  }
  return sum;
}

// Pixels of the picture in the exit's hot pink: strongly red and blue, hardly green. Nothing
// else of the levels is drawn in it.
int PortalPixels(const testing_support::Image& picture) {
  int count = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto pixel = picture.At(x, y);
      if (pixel[0] > 170 && pixel[1] < 90 && pixel[2] > 100) ++count;
    }
  }
  return count;
}

float ColourDistance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Each level's exit: while lowered it draws nothing (no pixel of its hot pink anywhere); once
// "level_end" has raised it, with the hint the game shows then, in the window the scene camera
// draws, its tiles look unlike the floor tiles of the level (the mean colour of their middles
// differs from the floor's by more than 120 over the three channels), they shimmer (half a
// second later their middles have moved by 30 or more on average, where the floor's hardly
// move) and no element of the HUD that draws anything comes within 8 pixels of them.
TEST_F(LevelScenes, TheOpenExitStandsOutFromTheFloorClearOfTheHud) {
  MessagingManager& messages = *DECS::Instance().GetManager<MessagingManager>();
  auto entities = DECS::Instance().GetManager<EntityManager>();
  auto components = DECS::Instance().GetManager<ComponentManager>();
  for (const char* scene : {"levelt_scene", "level1_scene", "level2_scene"}) {
    SCOPED_TRACE(scene);
    bool loaded = false;
    Load(scene, loaded);
    ASSERT_TRUE(loaded);
    testing::internal::CaptureStdout();
    // Loaded straight, a level finds the menus open and, the tutorial, its exit up: the game
    // closes the menus and lowers the exit as a run reaches the level.
    messages.PostFormatted("hide_menu", 1);
    messages.PostFormatted("tilemap_set_group 15 lower", 1);
    for (int pass = 0; pass < 2; ++pass) game->Step();
    const std::string collidable = messages.PostFormatted("tilemap_get_group_collidable 15", 1);
    const int lowered = PortalPixels(game->picture);
    messages.PostFormatted("level_end", 1);
    for (int pass = 0; pass < 40; ++pass) game->Step();
    const auto menus = DECS::Instance().GetSystem<MenuManager>();
    ASSERT_NE(menus, nullptr);
    ASSERT_NE(menus->HUD(), nullptr);
    menus->HUD()->ShowHint("\"Continue to the portal!\"", 60.f);
    for (int pass = 0; pass < 3; ++pass) game->Step();
    const testing_support::Image first = game->picture;
    for (int pass = 0; pass < 5; ++pass) game->Step();
    const testing_support::Image later = game->picture;
    testing::internal::GetCapturedStdout();
    if (const char* folder = std::getenv("KELVARIS_SCENE_SHOTS")) {
      testing_support::SavePng(std::string(folder) + "/open_exit_" + scene + ".png", first);
    }
    EXPECT_EQ(collidable, "0") << "the exit did not go down";
    EXPECT_LT(lowered, 10) << "pixels of the lowered exit show";

    const int mapEntity = entities->FindEntity("Tilemap");
    ASSERT_GE(mapEntity, 0);
    const Tilemap& map = *components->GetComponent<Tilemap>(mapEntity);
    const glm::mat4 model = components->GetComponent<Transform>(mapEntity)->UpdateMatrix();
    const LayerCamera* camera = DECS::Instance().GetSystem<CameraSystem>()->FindLayerCamera(1);
    ASSERT_NE(camera, nullptr);
    const auto toWindow = [&](float column, float row, float height) {
      const glm::vec4 clip =
          camera->viewProjection *
          (model * glm::vec4(column - static_cast<float>(map.width) * 0.5f + 0.5f, height,
                             row - static_cast<float>(map.height) * 0.5f + 0.5f, 1.f));
      return glm::vec2((clip.x / clip.w + 1.f) * 0.5f * static_cast<float>(first.width),
                       (1.f - clip.y / clip.w) * 0.5f * static_cast<float>(first.height));
    };

    WindowBox exitBox{1e9f, 1e9f, -1e9f, -1e9f};
    std::array<float, 3> exitColour{0.f, 0.f, 0.f};
    std::array<float, 3> floorColour{0.f, 0.f, 0.f};
    float exitShimmer = 0.f;
    float floorShimmer = 0.f;
    int exitTiles = 0;
    int floorTiles = 0;
    for (unsigned int row = 0; row < map.height; ++row) {
      for (unsigned int column = 0; column < map.width; ++column) {
        const int index = map.TileIndex(static_cast<int>(column), static_cast<int>(row));
        const char code = map.layer1[static_cast<std::size_t>(index)];
        const float height = map.GetHeight(index);
        const glm::vec2 middle =
            toWindow(static_cast<float>(column), static_cast<float>(row), height);
        const std::array<float, 3> colour = PatchColour(first, middle);
        const float shimmer = ColourDistance(colour, PatchColour(later, middle));
        if (map.tileValues[static_cast<std::size_t>(index)] == 15) {
          for (const float dx : {-0.5f, 0.5f}) {
            for (const float dz : {-0.5f, 0.5f}) {
              const glm::vec2 corner =
                  toWindow(static_cast<float>(column) + dx, static_cast<float>(row) + dz, height);
              exitBox = {std::min(exitBox.left, corner.x), std::min(exitBox.top, corner.y),
                         std::max(exitBox.right, corner.x), std::max(exitBox.bottom, corner.y)};
            }
          }
          for (int c = 0; c < 3; ++c) exitColour[c] += colour[c];
          exitShimmer += shimmer;
          ++exitTiles;
        } else if ((code == '1' || code == '2') && height == 0.f) {
          for (int c = 0; c < 3; ++c) floorColour[c] += colour[c];
          floorShimmer += shimmer;
          ++floorTiles;
        }
      }
    }
    ASSERT_GT(exitTiles, 0) << "the map has no exit";
    ASSERT_GT(floorTiles, 0);
    for (int c = 0; c < 3; ++c) {
      exitColour[c] /= static_cast<float>(exitTiles);
      floorColour[c] /= static_cast<float>(floorTiles);
    }
    exitShimmer /= static_cast<float>(exitTiles);
    floorShimmer /= static_cast<float>(floorTiles);
    EXPECT_GT(ColourDistance(exitColour, floorColour), 120.f)
        << "exit " << exitColour[0] << " " << exitColour[1] << " " << exitColour[2] << ", floor "
        << floorColour[0] << " " << floorColour[1] << " " << floorColour[2];
    EXPECT_GT(exitShimmer, 30.f) << "the floor moves by " << floorShimmer;
    EXPECT_GT(PortalPixels(first), 100) << "the open exit does not show";
    EXPECT_GE(exitBox.left, 0.f);
    EXPECT_LE(exitBox.right, static_cast<float>(first.width));
    EXPECT_GE(exitBox.top, 0.f);
    EXPECT_LE(exitBox.bottom, static_cast<float>(first.height));

    const Rml::ElementDocument* hud = menus->HUD()->Document();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->IsVisible());
    std::vector<WindowBox> drawn;
    CollectDrawnBoxes(*hud, drawn);
    const WindowBox aroundExit{exitBox.left - 8.f, exitBox.top - 8.f, exitBox.right + 8.f,
                               exitBox.bottom + 8.f};
    for (const WindowBox& box : drawn) {
      EXPECT_FALSE(box.Meets(aroundExit))
          << "the HUD draws at " << box.left << "," << box.top << " to " << box.right << ","
          << box.bottom << " over the exit at " << exitBox.left << "," << exitBox.top << " to "
          << exitBox.right << "," << exitBox.bottom;
    }
  }
}

}  // namespace
