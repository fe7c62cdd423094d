/*
 * Tests that RegisterAllSystems registers the game's systems in a fixed order, once each, and sets
 * their level and pause and freeze flags. SetUp runs the registration with stdout captured, so
 * every test can read the "SystemManager : " lines it printed. The tests then look at the systems
 * through the fixture's `systems` and `decs`.
 */
#include "app/system_registration.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/system_manager.h"
#include "render/render_context.h"
#include "render/renderer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class SystemRegistrationTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    // The base fixture's SetUp runs first so the engine exists before any system is registered
    // into it.
    EngineFixture::SetUp();
    testing::internal::CaptureStdout();
    RegisterAllSystems();
    output = testing::internal::GetCapturedStdout();
  }
  void TearDown() override { EngineFixture::TearDown(); }
  testing_support::ScopedTempHome home;
  std::string output;
};

// The expected order of the registration lines. The flags test also walks this list, so every
// system in it must be findable by name.
const char* const kRegistrationOrder[] = {
    "SettingsSystem",   "PlatformSystem",     "StandardEntityRenderer",
    "SpriteTextSystem", "TilemapSystem",      "PhysicsSystem",
    "CollisionSystem",  "SceneSystem",        "InputSystem",
    "SoundSystem",      "CameraSystem",       "LightSystem",
    "LuaScriptSystem",  "ParticleSystem",     "TTFSystem",
    "AnimationSystem",  "GrassSystem",        "ActionListSystem",
    "RingSystem",       "SoundEmitterSystem", "WindSystem",
    "RMLSystem",        "RMLEventHandler",    "MenuManager",
    "SlamAttackSystem", "WeatherSystem"};

TEST_F(SystemRegistrationTest, RegistersTheGameSystemsInOrderWithOneLineEach) {
  std::vector<std::string> registered;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("SystemManager : ")) registered.push_back(line);
  }
  // This is an ASSERT so the loop below never indexes past either list when the counts differ.
  ASSERT_EQ(registered.size(), std::size(kRegistrationOrder));
  for (std::size_t i = 0; i < registered.size(); ++i) {
    EXPECT_EQ(registered[i],
              "SystemManager : 'class " + std::string(kRegistrationOrder[i]) + "' registered");
  }
  // A second call changes nothing.
  testing::internal::CaptureStdout();
  // Output is captured again, so any line printed by this call would make the result non-empty.
  RegisterAllSystems();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SystemRegistrationTest, RendererSitsUnderDecsAfterTheManagers) {
  ASSERT_NE(GameRenderContext(), nullptr);
  Renderer& renderer = GameRenderContext()->GetRenderer();
  ASSERT_FALSE(decs->children.empty());
  EXPECT_EQ(decs->children.back(), &renderer);
  EXPECT_EQ(renderer.level, 3);
}

TEST_F(SystemRegistrationTest, SkipFlagsDecideWhoRunsWhilePausedOrFrozen) {
  // Systems that keep running behind the pause menu (the ring system moves the hands with the
  // camera); the first three also while frozen.
  const struct {
    const char* name;
    bool pausable;
    bool freezable;
  } expected[] = {
      {"PlatformSystem", false, false},    {"InputSystem", false, false},
      {"CameraSystem", false, false},      {"StandardEntityRenderer", false, true},
      {"RMLSystem", false, true},          {"TTFSystem", false, true},
      {"GrassSystem", false, true},        {"WindSystem", false, true},
      {"SoundEmitterSystem", false, true}, {"ActionListSystem", false, true},
      {"SoundSystem", false, true},        {"MenuManager", false, true},
      {"RingSystem", false, true},
  };
  for (const char* name : kRegistrationOrder) {
    // A system missing from `expected` must be both pausable and freezable. For example,
    // PhysicsSystem has no row and stays true, true, while RingSystem's row gives false, true.
    bool pausable = true;
    bool freezable = true;
    for (const auto& row : expected) {
      if (std::string(row.name) == name) {
        pausable = row.pausable;
        freezable = row.freezable;
      }
    }
    // Systems are looked up under the same "class " prefix the registration lines print.
    const BaseSystem* system = systems->FindSystem("class " + std::string(name));
    ASSERT_NE(system, nullptr) << name;
    EXPECT_EQ(system->pausable, pausable) << name;
    EXPECT_EQ(system->freezable, freezable) << name;
    EXPECT_EQ(system->level, 1) << name;
  }
}

}  // namespace
