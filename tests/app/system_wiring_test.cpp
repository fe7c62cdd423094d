#include "app/system_wiring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "app/system_registration.h"
#include "audio/sound_emitter_system.h"
#include "audio/sound_system.h"
#include "components/camera.h"
#include "components/component_registration.h"
#include "components/entity_reader.h"
#include "components/prefab_instantiation.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/engine_hooks.h"
#include "engine/entity_manager.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "engine/user_folders.h"
#include "gameplay/grass_system.h"
#include "gameplay/particle_system.h"
#include "gameplay/ring_system.h"
#include "gameplay/weather_system.h"
#include "gameplay/wind_system.h"
#include "os/file_path.h"
#include "physics/collision_system.h"
#include "physics/physics_system.h"
#include "physics/tilemap_system.h"
#include "platform/input_slots.h"
#include "platform/input_system.h"
#include "platform/platform_system.h"
#include "platform/settings_system.h"
#include "render/gl/framebuffer.h"
#include "render/post_processing/post_processing.h"
#include "render/render_context.h"
#include "render/renderer.h"
#include "render/resource_cache.h"
#include "render/systems/camera_system.h"
#include "render/systems/standard_entity_renderer.h"
#include "render/text/sprite_text_system.h"
#include "render/text/ttf_system.h"
#include "scene/scene_system.h"
#include "scripting/lua_script_system.h"
#include "tests/app/running_game.h"
#include "tests/scripting/lua/lua_test_support.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_loading.h"
#include "tests/support/temp_folder.h"
#include "tween/action_list_system.h"
#include "ui/rml_system.h"
#include "ui/screens/game_hud.h"
#include "ui/screens/menu_manager.h"
// Xlib last: its macros (None, Bool, Status...) break other headers.
#include "tests/support/x_window_state.h"

namespace {

// The game as it starts, on a player folder of its own; stopped after each test.
class SystemWiring : public testing::Test {
 protected:
  void SetUp() override {
    CreateUserFolders();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    StartEngine();
    startErrors = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    StopEngine();
    testing::internal::GetCapturedStdout();
  }

  testing_support::ScopedTempHome home;
  std::string startErrors;
};

// Every system of the game gets every link it needs from the composition root.
TEST_F(SystemWiring, TheGameStartsWithEveryLinkFilled) {
  EXPECT_THAT(startErrors, testing::Not(testing::HasSubstr("has no link"))) << startErrors;
}

// Once the render context exists, the systems' own resources are in its cache before a scene
// asks for them: the physics and collision debug views', the tile world's materials, floor mesh
// and palettes, the sound emitters' circles, and the text systems' meshes and materials.
TEST_F(SystemWiring, TheSystemsOwnResourcesAreLoadedWhenTheGameIsWired) {
  const ResourceCache& cache = GameRenderContext()->Resources();
  for (const char* texture :
       {PhysicsSystem::kWhiteTexturePath, CollisionSystem::kCircleTexturePath,
        CollisionSystem::kTileTexturePath, "./GAME/Assets/Textures/Palettes/palette_test_161.png",
        "./GAME/Assets/Textures/SolidColors/15.png",
        "./GAME/Assets/Textures/Debug/debug_circle_red.png"}) {
    EXPECT_TRUE(cache.HasTexture(texture)) << texture;
  }
  int mesh = -1;
  for (const char* path :
       {PhysicsSystem::kArrowMeshPath, "./GAME/Assets/Meshes/TilemapFloorTile.txt",
        TTFSystem::kFontMeshPath, SpriteTextSystem::kQuadMeshPath}) {
    EXPECT_TRUE(cache.FindMesh(os::NormalizePath(path), mesh)) << path;
  }
  EXPECT_NE(DECS::Instance().GetSystem<TTFSystem>()->TextMaterial(), -1);
  EXPECT_NE(DECS::Instance().GetSystem<SpriteTextSystem>()->Material(), -1);
}

// Entities load through the render context's cache: once the render context is gone, the scene
// system holds no load context and a scene is refused with a report instead of loading through
// a cache that no longer exists.
TEST_F(SystemWiring, NothingLoadsOnceTheRenderContextIsGone) {
  const auto scenes = DECS::Instance().GetSystem<SceneSystem>();
  ASSERT_NE(scenes->Links().loading, nullptr);
  EXPECT_EQ(&scenes->Links().loading->resources,
            static_cast<ResourceProvider*>(&GameRenderContext()->Resources()));
  DestroyRenderContext();
  EXPECT_EQ(scenes->Links().loading, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(scenes->PushScene(SceneSystem::ScenePath("main_menu_scene"), "main_menu_scene"));
  EXPECT_THAT(
      testing::internal::GetCapturedStderr(),
      testing::HasSubstr("failed to load scene 'main_menu_scene': there is no load context"));
  const auto scripts = DECS::Instance().GetSystem<LuaScriptSystem>();
  EXPECT_EQ(lua_test::Eval(scripts->lua, "return InstantiatePrefab('Ring', '', '')"), "-1");
}

// The game as it starts: the scripts' API reaches the scene stack and the tile world through the
// links the composition root filled.
TEST_F(SystemWiring, ScriptsSeeTheSceneStackAndTheTileGroups) {
  const auto scripts = DECS::Instance().GetSystem<LuaScriptSystem>();
  ASSERT_NE(scripts, nullptr);
  const auto eval = [&](const std::string& expression) {
    return lua_test::Eval(scripts->lua, "return " + expression);
  };
  EXPECT_EQ(eval("IsCurrentScene('splash_scene')"), "true");
  EXPECT_EQ(eval("IsCurrentScene('main_menu_scene')"), "false");
  EXPECT_EQ(eval("IsIndexCollidable(0)"), "true");

  // Lowering group 0 in the tile world is seen by the scripts.
  testing::internal::CaptureStdout();
  DECS::Instance().GetManager<MessagingManager>()->PostFormatted("tilemap_set_group 0 lower", 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(eval("IsIndexCollidable(0)"), "false");
  EXPECT_EQ(eval("GetLeftHandRingsCount() .. GetRightHandRingCount()"), "00");
}

// Empties the link `member` of `owner`, keeping its other links.
template <typename Owner, typename Links, typename Link>
void EmptyLink(Owner& owner, Link Links::*member) {
  Links links = owner.Links();
  links.*member = Link{};
  owner.SetLinks(std::move(links));
}

// A start-up adjustment that empties one link of a registered system.
template <typename System, typename Links, typename Link>
LinkAdjustment WithoutSystemLink(Link Links::*member) {
  return
      [member](const SystemManager& systems) { EmptyLink(*systems.GetSystem<System>(), member); };
}

// A start-up adjustment that empties one link of the render context's renderer or
// post-processing chain.
template <typename Owner, typename Links, typename Link>
LinkAdjustment WithoutContextLink(Owner& (RenderContext::*owner)(), Link Links::*member) {
  return [owner, member](const SystemManager&) {
    EmptyLink((RenderContext::Current()->*owner)(), member);
  };
}

// A link the whole game is started with empty, and the line that names it.
struct EmptiedLink {
  const char* name;
  LinkAdjustment emptyIt;
  const char* reported;
};

void PrintTo(const EmptiedLink& link, std::ostream* out) { *out << link.name; }

// A start-up adjustment that empties one link of the engine loop.
template <typename Link>
LinkAdjustment WithoutEngineLink(Link EngineLinks::*member) {
  return [member](const SystemManager&) { EmptyLink(DECS::Instance(), member); };
}

class WholeGameWiring : public testing::TestWithParam<EmptiedLink> {};

// Wired as a whole, the game does not start with a link left empty: start-up stops with a line
// naming the system and the link, and what was built is taken down (another start follows in
// the next test).
TEST_P(WholeGameWiring, ALinkLeftEmptyStopsStartUpNamingTheSystemAndTheLink) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  std::string error = "(started)";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    StartEngine(GetParam().emptyIt);
  } catch (const std::runtime_error& failure) {
    error = failure.what();
  }
  AbandonStart();
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(error, std::string("SystemWiring : ") + GetParam().reported);
  EXPECT_FALSE(DECS::HasInstance());
}

INSTANTIATE_TEST_SUITE_P(
    Links, WholeGameWiring,
    testing::Values(
        EmptiedLink{"RainFade",
                    WithoutSystemLink<WeatherSystem>(&WeatherSystemLinks::fadeOutChannels),
                    "'class WeatherSystem' has no link 'fadeOutChannels'"},
        EmptiedLink{
            "EntityDraws",
            WithoutSystemLink<StandardEntityRenderer>(&StandardEntityRendererLinks::drawQueue),
            "'class StandardEntityRenderer' has no link 'drawQueue'"},
        EmptiedLink{"TextGlyphs", WithoutSystemLink<TTFSystem>(&TTFSystemLinks::drawQueue),
                    "'class TTFSystem' has no link 'drawQueue'"},
        EmptiedLink{"PhysicsArrows",
                    WithoutSystemLink<PhysicsSystem>(&PhysicsSystemLinks::drawQueue),
                    "'class PhysicsSystem' has no link 'drawQueue'"},
        EmptiedLink{"Tiles", WithoutSystemLink<TilemapSystem>(&TilemapSystemLinks::drawQueue),
                    "'class TilemapSystem' has no link 'drawQueue'"},
        EmptiedLink{"ColliderOutlines",
                    WithoutSystemLink<CollisionSystem>(&CollisionSystemLinks::drawQueue),
                    "'class CollisionSystem' has no link 'drawQueue'"},
        EmptiedLink{"TileGroups",
                    WithoutSystemLink<CollisionSystem>(&CollisionSystemLinks::isGroupCollidable),
                    "'class CollisionSystem' has no link 'isGroupCollidable'"},
        EmptiedLink{"EmitterCircles",
                    WithoutSystemLink<SoundEmitterSystem>(&SoundEmitterSystemLinks::drawQueue),
                    "'class SoundEmitterSystem' has no link 'drawQueue'"},
        EmptiedLink{"Particles", WithoutSystemLink<ParticleSystem>(&ParticleSystemLinks::drawQueue),
                    "'class ParticleSystem' has no link 'drawQueue'"},
        EmptiedLink{"SpriteTexts",
                    WithoutSystemLink<SpriteTextSystem>(&SpriteTextSystemLinks::renderer),
                    "'class SpriteTextSystem' has no link 'renderer'"},
        EmptiedLink{"GrassGpu", WithoutSystemLink<GrassSystem>(&GrassSystemLinks::resources),
                    "'class GrassSystem' has no link 'resources'"},
        EmptiedLink{"WindGpu", WithoutSystemLink<WindSystem>(&WindSystemLinks::resources),
                    "'class WindSystem' has no link 'resources'"},
        EmptiedLink{"DocumentDrawing",
                    WithoutSystemLink<RMLSystem>(&RMLSystemLinks::renderInterface),
                    "'class RMLSystem' has no link 'renderInterface'"},
        EmptiedLink{"DocumentClock", WithoutSystemLink<RMLSystem>(&RMLSystemLinks::documentClock),
                    "'class RMLSystem' has no link 'documentClock'"},
        EmptiedLink{"RendererCameras",
                    WithoutContextLink(&RenderContext::GetRenderer, &RendererLinks::cameras),
                    "'class Renderer' has no link 'cameras'"},
        EmptiedLink{"RendererLights",
                    WithoutContextLink(&RenderContext::GetRenderer, &RendererLinks::lights),
                    "'class Renderer' has no link 'lights'"},
        EmptiedLink{
            "SceneLayerDrawers",
            WithoutContextLink(&RenderContext::GetRenderer, &RendererLinks::sceneLayerDrawers),
            "'class Renderer' has no link 'sceneLayerDrawers'"},
        EmptiedLink{
            "SceneFade",
            WithoutContextLink(&RenderContext::PostProcessing, &PostProcessingLinks::sceneFade),
            "'class PostProcessingChain' has no link 'sceneFade'"},
        EmptiedLink{"ScreentoneAnchor",
                    WithoutContextLink(&RenderContext::PostProcessing,
                                       &PostProcessingLinks::cameraPosition),
                    "'class PostProcessingChain' has no link 'cameraPosition'"},
        EmptiedLink{"EngineFrameStart", WithoutEngineLink(&EngineLinks::beginFrame),
                    "'class DECS' has no link 'beginFrame'"},
        EmptiedLink{"EngineFrameEnd", WithoutEngineLink(&EngineLinks::endFrame),
                    "'class DECS' has no link 'endFrame'"},
        EmptiedLink{"EngineFrameRender", WithoutEngineLink(&EngineLinks::renderFrame),
                    "'class DECS' has no link 'renderFrame'"},
        EmptiedLink{"EngineInputReplay", WithoutEngineLink(&EngineLinks::recordingOrReplaying),
                    "'class DECS' has no link 'recordingOrReplaying'"},
        EmptiedLink{"EngineScriptEraser", WithoutEngineLink(&EngineLinks::eraseEntityScripts),
                    "'class DECS' has no link 'eraseEntityScripts'"},
        EmptiedLink{"WindowResize",
                    WithoutSystemLink<PlatformSystem>(&PlatformSystemLinks::viewportResized),
                    "'class PlatformSystem' has no link 'viewportResized'"},
        EmptiedLink{"WindowClose",
                    WithoutSystemLink<PlatformSystem>(&PlatformSystemLinks::beforeWindowCloses),
                    "'class PlatformSystem' has no link 'beforeWindowCloses'"},
        EmptiedLink{"SoundTweener", WithoutSystemLink<SoundSystem>(&SoundSystemLinks::tweener),
                    "'class SoundSystem' has no link 'tweener'"},
        EmptiedLink{"SoundSettings", WithoutSystemLink<SoundSystem>(&SoundSystemLinks::settings),
                    "'class SoundSystem' has no link 'settings'"},
        EmptiedLink{"RingActionLists", WithoutSystemLink<RingSystem>(&RingSystemLinks::actionLists),
                    "'class RingSystem' has no link 'actionLists'"},
        EmptiedLink{"SettingsMuteState",
                    WithoutSystemLink<SettingsSystem>(&SettingsSystemLinks::muteState),
                    "'class SettingsSystem' has no link 'muteState'"},
        EmptiedLink{"ScriptInput", WithoutSystemLink<LuaScriptSystem>(&LuaApiLinks::input),
                    "'class LuaScriptSystem' has no link 'input'"},
        EmptiedLink{"MenuDocuments", WithoutSystemLink<MenuManager>(&MenuManagerLinks::documents),
                    "'class MenuManager' has no link 'documents'"},
        EmptiedLink{"MenuEventHandler",
                    WithoutSystemLink<MenuManager>(&MenuManagerLinks::eventHandler),
                    "'class MenuManager' has no link 'eventHandler'"}),
    [](const testing::TestParamInfo<EmptiedLink>& info) { return std::string(info.param.name); });

// The options menu's ranges reach the sound system's volumes, and a script's ShowHint the HUD.
TEST_F(SystemWiring, VolumeRangesReachTheMixerAndScriptHintsTheHud) {
  DECS& decs = DECS::Instance();
  const auto sound = decs.GetSystem<SoundSystem>();
  ASSERT_NE(sound, nullptr);
  const auto post = [&](const char* message) {
    decs.GetManager<MessagingManager>()->PostFormatted("%s", 1, message);
  };
  post("set_music_volume 0.350000");
  post("set_sfx_volume 0.200000");
  post("set_master_volume 0.500000");
  EXPECT_FLOAT_EQ(sound->musicVolume, 0.35f);
  EXPECT_FLOAT_EQ(sound->effectVolume, 0.2f);
  EXPECT_FLOAT_EQ(sound->playerVolume, 0.5f);
  // The scene transition's master volume is the sound system's own and stays so.
  EXPECT_FLOAT_EQ(sound->ambienceVolume, 1.0f);
  post("set_master_volume 3");
  EXPECT_FLOAT_EQ(sound->playerVolume, 1.0f);

  const auto menus = decs.GetSystem<MenuManager>();
  ASSERT_NE(menus, nullptr);
  ASSERT_NE(menus->HUD(), nullptr);
  post("hide_menu");
  const auto scripts = decs.GetSystem<LuaScriptSystem>();
  lua_test::Eval(scripts->lua, "ShowHint(201)");
  menus->Update(0.0f);
  EXPECT_EQ(menus->HUD()->Hints().Slots()[0].text, "\"Pick up a block to fire it!\"");
}

// In the boss level the scripts' tutorial hints wait while its boss is missing: the HUD knows
// the scene and its entities through the composition root.
TEST_F(SystemWiring, ScriptHintsInTheBossLevelWaitForTheBoss) {
  DECS& decs = DECS::Instance();
  const auto menus = decs.GetSystem<MenuManager>();
  const auto scenes = decs.GetSystem<SceneSystem>();
  const auto scripts = decs.GetSystem<LuaScriptSystem>();
  ASSERT_NE(menus, nullptr);
  ASSERT_NE(menus->HUD(), nullptr);
  // The boss level without its boss.
  const std::filesystem::path scene = home.folder.path / "final_boss_test_scene.json";
  std::ofstream(scene) << "[]";
  testing::internal::CaptureStdout();
  const bool pushed = scenes->PushScene(scene.string(), "final_boss_test_scene");
  decs.GetManager<MessagingManager>()->PostFormatted("hide_menu", 1);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(pushed);
  const HintSlot& first = menus->HUD()->Hints().Slots()[0];

  lua_test::Eval(scripts->lua, "ShowHint(605)");
  menus->Update(0.0f);
  EXPECT_FALSE(first.active) << first.text;

  const int boss = decs.GetManager<EntityManager>()->CreateEntity("finalBossEnemy");
  ASSERT_NE(boss, kNoEntity);
  lua_test::Eval(scripts->lua, "ShowHint(605)");
  menus->Update(0.0f);
  EXPECT_EQ(first.text, "\"Press SHIFT to dash!\"");
}

// The menus' links that reach the engine itself go when the engine shuts the menu manager down,
// so a menu manager held past the engine cannot call into it.
TEST(GameShutdown, AMenuManagerHeldPastTheEngineKeepsNoLinkIntoIt) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  StartEngine();
  const auto menus = DECS::Instance().GetSystem<MenuManager>();
  StopEngine();
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(menus, nullptr);
  ASSERT_FALSE(DECS::HasInstance());
  EXPECT_THAT(menus->MissingLinks(),
              testing::IsSupersetOf({"mainMenu.clearMenuPause", "mainMenu.steadySeconds",
                                     "hints.entityWithAliasExists"}));
}

// ---- A minimised window ----

// Hands each frame of the game to the running game, noting first whether the update before it
// queued any draw.
class QueuedDrawWatch final {
 public:
  explicit QueuedDrawWatch(testing_support::RunningGame& game) : game(game) {}
  void RenderFrame() {
    queuedDraws = testing_support::GameRenderer().HasQueuedDraws();
    game.RenderFrame();
  }

  testing_support::RunningGame& game;
  bool queuedDraws = false;
};

// Pixels of the picture that are not black.
int LitPixels(const testing_support::Image& picture) {
  int lit = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const auto pixel = picture.At(x, y);
      if (pixel[0] + pixel[1] + pixel[2] > 24) ++lit;
    }
  }
  return lit;
}

// Minimised, the window's size of no area reaches the renderer through the composition root:
// its layers have no area, the game's updates queue no draw and no frame is drawn. Restored, the
// layers take the window's size and the menu is drawn again.
TEST(MinimisedWindow, QueuesNoDrawAndDrawsNoFrameUntilRestored) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  std::ofstream(GetSaveDataFolder() + "/settings.json")
      << "{\"Fullscreen\": 0, \"WindowedResolution.X\": 640, \"WindowedResolution.Y\": 360}\n";
  testing_support::RunningGame game;
  ASSERT_TRUE(game.ShowScene("main_menu_scene"));
  QueuedDrawWatch watch(game);
  const std::function<void()> gameFrameRender =
      testing_support::ReplaceFrameRender([&watch] { watch.RenderFrame(); });
  GLFWwindow* window = glfwGetCurrentContext();
  const Renderer& renderer = testing_support::GameRenderer();
  const Framebuffer& scene = testing_support::GameRenderer().LayerFramebuffer(1);
  using testing_support::WindowManagerState;

  testing_support::SetWindowManagerState(window, WindowManagerState::Iconic);
  const std::uint64_t framesBefore = renderer.DrawnFrameCount();
  for (int pass = 1; pass <= 3; ++pass) {
    game.Step();
    EXPECT_EQ(scene.Width(), 0) << "minimised, pass " << pass;
    EXPECT_EQ(scene.Height(), 0) << "minimised, pass " << pass;
    EXPECT_FALSE(watch.queuedDraws) << "minimised, pass " << pass;
  }
  EXPECT_EQ(renderer.DrawnFrameCount(), framesBefore) << "frames drawn while minimised";

  testing_support::SetWindowManagerState(window, WindowManagerState::Normal);
  game.Step();
  EXPECT_EQ(scene.Width(), 640);
  EXPECT_EQ(scene.Height(), 360);
  EXPECT_TRUE(watch.queuedDraws);
  EXPECT_EQ(renderer.DrawnFrameCount(), framesBefore + 1);
  EXPECT_GT(LitPixels(game.picture), 1000) << "the menu once the window is restored";
  testing_support::ReplaceFrameRender(gameFrameRender);
}

// ---- Linking whichever systems are registered ----

// The systems the cases below register, by a short name.
enum class Linked { kRings, kInput, kActions, kScenes, kCameras, kSettings, kSound };

// An engine holding only the systems a case names, registered in the order it names them, in a
// folder of made-up hand and ring prefabs; the E key is the positive side of SEND_RING (a ring
// to the left hand).
class LinkSystemsTest : public testing_support::EngineFixture {
 protected:
  static constexpr int kKeyE = 'E';
  static constexpr int kKeyQ = 'Q';

  void SetUp() override {
    EngineFixture::SetUp();
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(home.folder.path);
    testing::internal::CaptureStdout();
    RegisterAllComponents();
    testing::internal::GetCapturedStdout();
    std::filesystem::create_directories(kPrefabFolder);
    for (const char* prefab : {"LeftHand", "RightHand", "Ring"}) {
      std::ofstream(PrefabPath(prefab)) << R"({"class Transform": {}})";
    }
    std::filesystem::create_directories(GetSaveDataFolder());
    std::ofstream(GetSaveDataFolder() + "/Controls.json")
        << R"({"Inputs": [{"_type": 1, "GameAction": "SEND_RING", "boundInput": )"
        << SlotOfKey(kKeyQ) << R"(, "boundInput2": )" << SlotOfKey(kKeyE)
        << R"(, "sensitivity": 1.0, "invert": false}]})";
  }
  void TearDown() override {
    EngineFixture::TearDown();
    std::filesystem::current_path(previousFolder);
  }

  void Register(const std::vector<Linked>& order) {
    testing::internal::CaptureStdout();
    for (const Linked system : order) {
      switch (system) {
        case Linked::kRings:
          rings = systems->RegisterSystem<RingSystem>().get();
          break;
        case Linked::kInput: {
          auto fake = std::make_unique<testing_support::FakeInputSource>();
          keys = &fake->keys;
          systems->RegisterSystem<InputSystem>(std::move(fake));
          break;
        }
        case Linked::kActions:
          systems->RegisterSystem<ActionListSystem>();
          break;
        case Linked::kScenes:
          systems->RegisterSystem<SceneSystem>();
          break;
        case Linked::kCameras:
          cameras = systems->RegisterSystem<CameraSystem>().get();
          break;
        case Linked::kSettings:
          systems->RegisterSystem<SettingsSystem>();
          break;
        case Linked::kSound:
          systems->RegisterSystem<SoundSystem>();
          break;
      }
    }
    testing::internal::GetCapturedStdout();
  }

  // Links the registered systems; the lines reporting missing links.
  std::vector<std::string> Link() {
    testing::internal::CaptureStderr();
    LinkSystems(*decs);
    std::istringstream errors(testing::internal::GetCapturedStderr());
    std::vector<std::string> reported;
    for (std::string line; std::getline(errors, line);) {
      if (line.starts_with("SystemWiring : ")) reported.push_back(line);
    }
    return reported;
  }

  // A camera on the UI layer (2) over a 200 x 100 window, so the hands are placed, not parked.
  void AddUiCamera() {
    CameraSystemLinks window;
    window.windowSize = [](int& width, int& height) {
      width = 200;
      height = 100;
      return true;
    };
    cameras->SetLinks(std::move(window));
    ComponentManager& components = *decs->GetManager<ComponentManager>();
    const int entity = entities->CreateEntity("ui camera");
    Camera camera;
    camera._frameBuffer = FramebufferLayer::GAMEUI;
    components.AddComponent(entity, Transform{});
    components.AddComponent(entity, camera);
    entities->AddToSignature<Transform>(entity);
    entities->AddToSignature<Camera>(entity);
    systems->EntitySignatureChanged(entity, entities->signaturesById[entity]);
  }

  // One fixed update of the engine.
  void Step() {
    clock->Advance(1.0 / 60.0);
    testing::internal::CaptureStdout();
    decs->Update();
    testing::internal::GetCapturedStdout();
  }

  // The scene system's load context, as WireSystems hands it: loading nothing, with the scene
  // system's prefabs (the rings and the hands are made through it).
  void LoadThroughScenes() {
    const auto scenes = systems->GetSystem<SceneSystem>();
    loading = std::make_unique<LoadContext>(
        LoadContext{nothing.resources, nothing.sounds, nothing.documents, *scenes});
    SceneSystemLinks links = scenes->Links();
    links.loading = loading.get();
    scenes->SetLinks(std::move(links));
  }

  const glm::vec3& PositionOf(int entity) {
    return decs->GetManager<ComponentManager>()->GetComponent<Transform>(entity)->_position;
  }

  testing_support::ScopedTempHome home;
  std::filesystem::path previousFolder;
  RingSystem* rings = nullptr;
  CameraSystem* cameras = nullptr;
  std::set<int>* keys = nullptr;
  testing_support::NoLoading nothing;
  std::unique_ptr<LoadContext> loading;
};

// A case: the systems registered, in order, under a name for the test's title.
struct RegistrationCase {
  const char* name;
  std::vector<Linked> registered;
  // The missing links reported, "'<system>' has no link '<link>'".
  std::vector<std::string> reported;
};

std::string CaseName(const testing::TestParamInfo<RegistrationCase>& info) {
  return info.param.name;
}

void PrintTo(const RegistrationCase& registration, std::ostream* out) { *out << registration.name; }

class RingLinksInAnyOrder : public LinkSystemsTest,
                            public testing::WithParamInterface<RegistrationCase> {};

// Linked after registration, the rings reach the input, the action lists, the UI camera and the
// scenes whichever of them was registered first: SEND_RING sends a ring, which flies to its
// slot on the action lists instead of jumping there.
TEST_P(RingLinksInAnyOrder, RingsMove) {
  Register(GetParam().registered);
  for (const std::string& line : Link()) {
    EXPECT_THAT(line, testing::Not(testing::HasSubstr("RingSystem"))) << line;
  }
  LoadThroughScenes();
  AddUiCamera();
  rings->HandleMessage("InitRings 2");
  ASSERT_EQ(rings->GetRightHandRingsCount(), 1);
  const int ring = rings->rightHandRingIds.back();
  Step();

  keys->insert(kKeyE);
  for (int update = 0; update < 4 && rings->GetLeftHandRingsCount() < 2; ++update) Step();
  ASSERT_EQ(rings->GetLeftHandRingsCount(), 2);
  Step();
  EXPECT_NE(PositionOf(ring), rings->leftSlotTransforms[1]._position) << "the ring is on its way";
  for (int update = 0; update < 5 * 60; ++update) Step();
  EXPECT_EQ(PositionOf(ring), rings->leftSlotTransforms[1]._position) << "the ring has arrived";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RingLinksInAnyOrder,
    testing::Values(RegistrationCase{"RingsFirst",
                                     {Linked::kRings, Linked::kInput, Linked::kActions,
                                      Linked::kCameras, Linked::kScenes},
                                     {}},
                    RegistrationCase{"RingsLast",
                                     {Linked::kInput, Linked::kActions, Linked::kCameras,
                                      Linked::kScenes, Linked::kRings},
                                     {}},
                    RegistrationCase{"RingsBetween",
                                     {Linked::kScenes, Linked::kRings, Linked::kCameras,
                                      Linked::kActions, Linked::kInput},
                                     {}}),
    CaseName);

class MissingLinks : public LinkSystemsTest,
                     public testing::WithParamInterface<RegistrationCase> {};

// A link whose system is not registered is reported at start-up, naming the system and the link.
TEST_P(MissingLinks, AreReportedByNameAtStartUp) {
  Register(GetParam().registered);
  std::vector<std::string> expected;
  for (const std::string& link : GetParam().reported) {
    expected.push_back("SystemWiring : " + link);
  }
  EXPECT_THAT(Link(), testing::UnorderedElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingLinks,
    testing::Values(RegistrationCase{"RingsAlone",
                                     {Linked::kRings},
                                     {"'class RingSystem' has no link 'uiCameraMatrix'",
                                      "'class RingSystem' has no link 'currentSceneName'",
                                      "'class RingSystem' has no link 'instantiatePrefab'",
                                      "'class RingSystem' has no link 'sendRingTriggered'",
                                      "'class RingSystem' has no link 'sendRingRange'",
                                      "'class RingSystem' has no link 'actionLists'"}},
                    RegistrationCase{"RingsWithoutCamerasOrScenes",
                                     {Linked::kActions, Linked::kRings, Linked::kInput},
                                     {"'class RingSystem' has no link 'uiCameraMatrix'",
                                      "'class RingSystem' has no link 'currentSceneName'",
                                      "'class RingSystem' has no link 'instantiatePrefab'"}},
                    RegistrationCase{"SoundAlone",
                                     {Linked::kSound},
                                     {"'class SoundSystem' has no link 'windowFocused'",
                                      "'class SoundSystem' has no link 'tweener'",
                                      "'class SoundSystem' has no link 'settings'"}},
                    RegistrationCase{"SoundAndSettingsWithoutAWindow",
                                     {Linked::kSound, Linked::kActions, Linked::kSettings},
                                     {"'class SoundSystem' has no link 'windowFocused'",
                                      "'class SettingsSystem' has no link 'windowFullscreen'",
                                      "'class SettingsSystem' has no link 'windowRect'"}},
                    RegistrationCase{"CamerasAndSettingsWithoutAWindowOrSound",
                                     {Linked::kCameras, Linked::kSettings},
                                     {"'class CameraSystem' has no link 'windowSize'",
                                      "'class SettingsSystem' has no link 'windowFullscreen'",
                                      "'class SettingsSystem' has no link 'windowRect'",
                                      "'class SettingsSystem' has no link 'muteState'"}},
                    RegistrationCase{"ScenesAlone",
                                     {Linked::kScenes},
                                     {"'class SceneSystem' has no link 'loading'",
                                      "'class SceneSystem' has no link 'tweenFloat'",
                                      "'class SceneSystem' has no link 'cancelTweensOn'",
                                      "'class SceneSystem' has no link 'setPauseMenuEnabled'",
                                      "'class SceneSystem' has no link 'graphicsModeName'",
                                      "'class SceneSystem' has no link 'applySceneSettings'",
                                      "'class SceneSystem' has no link 'setMainMenuFade'"}},
                    RegistrationCase{
                        "SystemsWithoutLinks", {Linked::kInput, Linked::kActions}, {}}),
    CaseName);

// A link holds the system it reaches weakly: kept past the engine's shutdown (a copy held by
// whatever outlives the engine), it keeps no system alive and answers as the system's absence
// would.
TEST_F(LinkSystemsTest, ALinkKeptPastTheEngineKeepsNoSystemAlive) {
  Register({Linked::kRings, Linked::kInput, Linked::kActions, Linked::kScenes});
  Link();
  const RingSystemLinks links = rings->Links();
  ASSERT_TRUE(links.sendRingTriggered && links.sendRingRange && links.currentSceneName);
  const std::weak_ptr<InputSystem> input = systems->GetSystem<InputSystem>();
  const std::weak_ptr<SceneSystem> scenes = systems->GetSystem<SceneSystem>();
  testing::internal::CaptureStdout();
  decs->Shutdown();
  testing::internal::GetCapturedStdout();
  ASSERT_FALSE(DECS::HasInstance());
  EXPECT_TRUE(input.expired());
  EXPECT_TRUE(scenes.expired());
  EXPECT_FALSE(links.sendRingTriggered());
  EXPECT_EQ(links.sendRingRange(), 0.0f);
  EXPECT_EQ(links.currentSceneName(), "");
}

// The scene system is the prefab scenes of the load context it holds: prefabs made while the
// game runs belong to its current scene.
TEST_F(LinkSystemsTest, PrefabsMadeWhileTheGameRunsBelongToTheCurrentScene) {
  Register({Linked::kScenes});
  Link();
  LoadThroughScenes();
  std::filesystem::create_directories("GAME/Scenes");
  std::ofstream("GAME/Scenes/arena.json") << "[]";
  testing::internal::CaptureStdout();
  ASSERT_TRUE(systems->GetSystem<SceneSystem>()->PushScene("GAME/Scenes/arena.json", "arena"));
  const int ring = InstantiatePrefabInScene(*loading, "Ring", "", "");
  testing::internal::GetCapturedStdout();
  ASSERT_NE(ring, kNoEntity);
  const auto* owner = decs->GetManager<ComponentManager>()->GetComponent<SceneIdentifier>(ring);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->_sceneName, "arena");
}

}  // namespace
