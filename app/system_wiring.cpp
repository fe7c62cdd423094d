#include "app/system_wiring.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/system_registration.h"
#include "audio/sound_emitter_system.h"
#include "audio/sound_system.h"
#include "components/prefab_instantiation.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/load_context.h"
#include "engine/system_manager.h"
#include "engine/type_name.h"
#include "gameplay/grass_system.h"
#include "gameplay/particle_system.h"
#include "gameplay/ring_system.h"
#include "gameplay/weather_system.h"
#include "gameplay/wind_system.h"
#include "physics/collision_system.h"
#include "physics/physics_system.h"
#include "physics/tilemap_system.h"
#include "platform/input_system.h"
#include "platform/platform_system.h"
#include "platform/settings_system.h"
#include "render/post_processing/post_processing.h"
#include "render/render_context.h"
#include "render/renderer.h"
#include "render/resource_cache.h"
#include "render/systems/camera_system.h"
#include "render/systems/light_system.h"
#include "render/systems/standard_entity_renderer.h"
#include "render/text/sprite_text_system.h"
#include "render/text/ttf_system.h"
#include "render/ui_render_interface.h"
#include "rml/rml.h"
#include "scene/scene_system.h"
#include "scripting/lua_script_system.h"
#include "tween/action_list_system.h"
#include "ui/rml_event_handler.h"
#include "ui/rml_system.h"
#include "ui/screens/game_hud.h"
#include "ui/screens/menu_manager.h"

namespace {

// A link that asks `read` of the system while it exists and answers `absent` once it is gone.
// The link holds the system weakly: it never keeps a system alive past the engine's shutdown.
template <typename System, typename Result, typename Read>
std::function<Result()> WhileAlive(const std::shared_ptr<System>& system, Result absent,
                                   Read read) {
  return [weak = std::weak_ptr<System>(system), absent, read]() -> Result {
    const auto locked = weak.lock();
    return locked ? read(*locked) : absent;
  };
}

// Sets one of the owner's links (a system's, the engine's), keeping the others.
template <typename System, typename Links, typename Link>
void ReplaceLink(System& system, Link Links::*member, std::type_identity_t<Link> value) {
  Links links = system.Links();
  links.*member = std::move(value);
  system.SetLinks(std::move(links));
}

// Empties the system's link `member` (the others stay) when the render context goes, for links
// into the context: the system lets go of what the context is about to destroy.
template <typename System, typename Links, typename Link>
void DropLinkAtTeardown(RenderContext& context, const std::shared_ptr<System>& system,
                        Link Links::*member) {
  context.AddTeardownStep([weak = std::weak_ptr<System>(system), member] {
    if (const auto locked = weak.lock()) ReplaceLink(*locked, member, Link{});
  });
}

// Whether the action became pressed / was let go in the input's last update.
std::function<bool()> ActionTriggered(const std::shared_ptr<InputSystem>& input, int action) {
  return WhileAlive(input, false, [action](const InputSystem& system) {
    return system.IsActionTriggered(action);
  });
}
std::function<bool()> ActionReleased(const std::shared_ptr<InputSystem>& input, int action) {
  return WhileAlive(input, false, [action](const InputSystem& system) {
    return system.IsActionReleased(action);
  });
}

// The action's range value in the input's last update.
std::function<float()> ActionRange(const std::shared_ptr<InputSystem>& input, int action) {
  return WhileAlive(input, 0.0f, [action](const InputSystem& system) {
    return system.GetActionRangeVal(action);
  });
}

// The wheel's movement in the input's last update.
std::function<float()> WheelDelta(const std::shared_ptr<InputSystem>& input) {
  return WhileAlive(input, 0.0f, [](const InputSystem& system) { return system.GetWheelDelta(); });
}

// Switches the window's cursor: `whenTrue` when called with true, else `whenFalse`.
std::function<void(bool)> CursorModeSwitch(const std::shared_ptr<InputSystem>& input,
                                           CursorMode whenTrue, CursorMode whenFalse) {
  return [weak = std::weak_ptr<InputSystem>(input), whenTrue, whenFalse](bool value) {
    if (const auto system = weak.lock()) system->SetCursorMode(value ? whenTrue : whenFalse);
  };
}

// The scene system's current scene name, asked each time; empty once the system is gone.
std::function<std::string()> CurrentSceneName(const std::shared_ptr<SceneSystem>& scenes) {
  return WhileAlive(scenes, std::string(),
                    [](const SceneSystem& system) { return system.CurrentSceneName(); });
}

// Makes an entity of a prefab through the scene system's load context: `make` is called with
// that context. -1 once the scene system or its load context is gone.
template <typename... Arguments, typename Make>
std::function<int(const Arguments&...)> PrefabMaker(const std::shared_ptr<SceneSystem>& scenes,
                                                    Make make) {
  return [weak = std::weak_ptr<SceneSystem>(scenes), make](const Arguments&... arguments) {
    const auto system = weak.lock();
    const LoadContext* loading = system ? system->Links().loading : nullptr;
    return loading != nullptr ? make(*loading, arguments...) : kNoEntity;
  };
}

// A scene-less entity of the prefab (the rings and the hands).
std::function<int(const std::string&)> SceneLessPrefab(const std::shared_ptr<SceneSystem>& scenes) {
  return PrefabMaker<std::string>(scenes,
                                  [](const LoadContext& loading, const std::string& prefab) {
                                    return InstantiatePrefab(loading, prefab, "");
                                  });
}

// An entity of the prefab in the current scene (the weather's clouds and rain).
std::function<int(const std::string&)> PrefabInCurrentScene(
    const std::shared_ptr<SceneSystem>& scenes) {
  return PrefabMaker<std::string>(scenes,
                                  [](const LoadContext& loading, const std::string& prefab) {
                                    return InstantiatePrefabInScene(loading, prefab, "", "");
                                  });
}

// What entities load with: the render context's resource cache, the sound system, the document
// system and the scene system's prefabs; null when one of those systems is missing.
std::shared_ptr<const LoadContext> GameLoadContext(RenderContext& context,
                                                   const std::shared_ptr<SceneSystem>& scenes,
                                                   const std::shared_ptr<SoundSystem>& sound,
                                                   const std::shared_ptr<RMLSystem>& documents) {
  if (scenes == nullptr || sound == nullptr || documents == nullptr) return nullptr;
  return std::make_shared<const LoadContext>(
      LoadContext{context.Resources(), *sound, *documents, *scenes});
}

// The systems' own resources (debug views, tile art, glyph and sprite-text meshes) load from the
// render context's cache once it exists; the text systems, which load fonts and retry missing
// resources while they run, keep the cache until it goes.
void LoadSystemResources(RenderContext& context, const SystemManager& systems) {
  ResourceProvider& resources = context.Resources();
  if (const auto physics = systems.GetSystem<PhysicsSystem>()) physics->LoadResources(resources);
  if (const auto collision = systems.GetSystem<CollisionSystem>()) {
    collision->LoadResources(resources);
  }
  if (const auto tilemap = systems.GetSystem<TilemapSystem>()) tilemap->LoadResources(resources);
  if (const auto emitters = systems.GetSystem<SoundEmitterSystem>()) {
    emitters->LoadResources(resources);
  }
  if (const auto ttf = systems.GetSystem<TTFSystem>()) {
    ReplaceLink(*ttf, &TTFSystemLinks::resources, &resources);
    DropLinkAtTeardown(context, ttf, &TTFSystemLinks::resources);
  }
  if (const auto texts = systems.GetSystem<SpriteTextSystem>()) {
    ReplaceLink(*texts, &SpriteTextSystemLinks::resources, &resources);
    DropLinkAtTeardown(context, texts, &SpriteTextSystemLinks::resources);
  }
}

// The engine loop: the window brackets frames, the renderer draws them, input decides the
// fixed step, and destroyed entities leave the script system. A system that is missing leaves
// its part of the loop empty; the renderer's part goes with the render context, which goes
// before the engine (so its teardown step may reach the engine).
void WireEngineLoop(DECS& decs, RenderContext& context, const SystemManager& systems) {
  EngineLinks links;
  if (const auto platform = systems.GetSystem<PlatformSystem>()) {
    const std::weak_ptr<PlatformSystem> window = platform;
    links.beginFrame = [window] {
      if (const auto system = window.lock()) system->BeginFrame();
    };
    links.endFrame = [window] {
      if (const auto system = window.lock()) system->EndFrame();
    };
  }
  if (const auto input = systems.GetSystem<InputSystem>()) {
    links.recordingOrReplaying = WhileAlive(
        input, false, [](const InputSystem& system) { return system.IsRecordingOrReplaying(); });
  }
  if (const auto scripts = systems.GetSystem<LuaScriptSystem>()) {
    links.eraseEntityScripts = [weak = std::weak_ptr<LuaScriptSystem>(scripts)](int entity) {
      if (const auto system = weak.lock()) system->EraseEntityScripts(entity);
    };
  }
  Renderer* renderer = &context.GetRenderer();
  links.renderFrame = [renderer] { renderer->RenderFrame(); };
  decs.SetLinks(std::move(links));
  context.AddTeardownStep([&decs, renderer] {
    ReplaceLink(decs, &EngineLinks::renderFrame, nullptr);
    decs.RemoveChild(renderer);
  });
}

// The window's size reaches the renderer's layers; the render context goes before the window.
void WireWindow(const std::shared_ptr<PlatformSystem>& platform, RenderContext& context) {
  ReplaceLink(*platform, &PlatformSystemLinks::viewportResized,
              [renderer = &context.GetRenderer()](int width, int height) {
                renderer->Resize(width, height);
              });
  ReplaceLink(*platform, &PlatformSystemLinks::beforeWindowCloses, [] { DestroyRenderContext(); });
  DropLinkAtTeardown(context, platform, &PlatformSystemLinks::viewportResized);
}

// The system queues its draws on the renderer (its link `drawQueue`, the others kept) until the
// render context goes; nothing when the system is missing.
template <typename Drawer>
void QueueDrawsOnRenderer(RenderContext& context, const std::shared_ptr<Drawer>& drawer) {
  if (drawer == nullptr) return;
  using Links = std::remove_cvref_t<decltype(drawer->Links())>;
  ReplaceLink(*drawer, &Links::drawQueue, &context.GetRenderer());
  DropLinkAtTeardown(context, drawer, &Links::drawQueue);
}

// The renderer's view of cameras and lights and what it draws into the scene layer (the grass,
// then the wind's view), and the systems that draw through it.
void WireDrawing(RenderContext& context, const SystemManager& systems) {
  RendererLinks drawing;
  drawing.cameras = systems.GetSystem<CameraSystem>();
  drawing.lights = systems.GetSystem<LightSystem>();
  if (const auto grass = systems.GetSystem<GrassSystem>()) {
    drawing.sceneLayerDrawers.push_back(grass.get());
  }
  if (const auto wind = systems.GetSystem<WindSystem>()) {
    drawing.sceneLayerDrawers.push_back(wind.get());
  }
  context.GetRenderer().SetLinks(std::move(drawing));
  if (const auto spriteText = systems.GetSystem<SpriteTextSystem>()) {
    ReplaceLink(*spriteText, &SpriteTextSystemLinks::renderer, &context.GetRenderer());
    DropLinkAtTeardown(context, spriteText, &SpriteTextSystemLinks::renderer);
  }
  QueueDrawsOnRenderer(context, systems.GetSystem<StandardEntityRenderer>());
  QueueDrawsOnRenderer(context, systems.GetSystem<TTFSystem>());
  QueueDrawsOnRenderer(context, systems.GetSystem<PhysicsSystem>());
  QueueDrawsOnRenderer(context, systems.GetSystem<TilemapSystem>());
  QueueDrawsOnRenderer(context, systems.GetSystem<CollisionSystem>());
}

// The scene camera's (layer 1) position; the origin while there is none.
std::function<glm::vec3()> SceneCameraPosition(const std::shared_ptr<CameraSystem>& cameras) {
  return WhileAlive(cameras, glm::vec3(0.0f), [](CameraSystem& system) {
    const LayerCamera* camera = system.FindLayerCamera(1);
    return camera ? camera->position : glm::vec3(0.0f);
  });
}

// The post-processing chain follows the scene fade and the scene camera.
void WirePostProcessing(RenderContext& context, const std::shared_ptr<SceneSystem>& scenes,
                        const std::shared_ptr<CameraSystem>& cameras) {
  PostProcessingLinks links;
  if (scenes != nullptr) {
    links.sceneFade =
        WhileAlive(scenes, 0.0f, [](const SceneSystem& system) { return system.sceneTimer; });
  }
  if (cameras != nullptr) links.cameraPosition = SceneCameraPosition(cameras);
  context.PostProcessing().SetLinks(std::move(links));
}

// The scene system's load context, fades, pause-menu switch, graphics mode and settings
// documents. The scene system holds the load context (the rings, the weather and the scripts
// make their prefabs through it) until the resource cache goes with the render context; from
// then on nothing loads.
void WireScenes(RenderContext& context, const std::shared_ptr<SceneSystem>& scenes,
                std::shared_ptr<const LoadContext> loading,
                const std::shared_ptr<ActionListSystem>& actions,
                const std::shared_ptr<RMLSystem>& documents,
                const std::shared_ptr<SettingsSystem>& settings) {
  SceneSystemLinks links;
  links.loading = loading.get();
  const std::weak_ptr<ActionListSystem> tweens = actions;
  if (actions != nullptr) {
    links.tweenFloat = [tweens](float* target, float start, float end, float seconds, int curve,
                                std::function<void()> completion, bool runsWhilePaused) {
      if (const auto system = tweens.lock()) {
        system->TweenFloat(target, start, end, seconds, curve, std::move(completion),
                           runsWhilePaused);
      }
    };
    links.cancelTweensOn = [tweens](const float* target) {
      if (const auto system = tweens.lock()) system->CancelTweensOn(target);
    };
  }
  if (documents != nullptr) {
    links.setPauseMenuEnabled = [weak = std::weak_ptr<RMLSystem>(documents)](bool enabled) {
      if (const auto system = weak.lock()) system->SetPauseMenuEnabled(enabled);
    };
  }
  if (settings != nullptr) {
    links.graphicsModeName =
        WhileAlive(settings, std::string("Default"),
                   [](SettingsSystem& system) { return system.CurrentGraphicsModeName(); });
  }
  PostProcessingChain* chain = &context.PostProcessing();
  links.applySceneSettings = [chain](const nlohmann::json& document) {
    chain->ApplySceneSettings(document);
  };
  links.setMainMenuFade = [chain](float value) { chain->SetMainMenuFade(value); };
  scenes->SetLinks(std::move(links));

  // Without the chain, settings documents go nowhere, and without the cache nothing loads; the
  // fades and the rest stay linked.
  context.AddTeardownStep([weak = std::weak_ptr<SceneSystem>(scenes), loading]() mutable {
    if (const auto system = weak.lock()) {
      SceneSystemLinks remaining = system->Links();
      remaining.loading = nullptr;
      remaining.applySceneSettings = nullptr;
      remaining.setMainMenuFade = nullptr;
      system->SetLinks(std::move(remaining));
    }
    loading.reset();
  });
}

// Whether the tile world counts the tile group as solid; every group is, without a tile world.
std::function<bool(int)> TileGroupCollidable(const std::shared_ptr<TilemapSystem>& tilemap) {
  return [tiles = std::weak_ptr<TilemapSystem>(tilemap)](int group) {
    const auto system = tiles.lock();
    return system == nullptr || system->IsGroupCollidable(group);
  };
}

// Collision asks the tile world which tile groups are solid.
void WireTileWorld(CollisionSystem& collision, const std::shared_ptr<TilemapSystem>& tilemap) {
  ReplaceLink(collision, &CollisionSystemLinks::isGroupCollidable, TileGroupCollidable(tilemap));
}

// Emitters draw their debug circles on the renderer.
void WireAudio(RenderContext& context, const SystemManager& systems) {
  QueueDrawsOnRenderer(context, systems.GetSystem<SoundEmitterSystem>());
}

// The settings' graphics quality, full quality once the settings are gone.
std::function<int()> GraphicsQualitySource(const std::shared_ptr<SettingsSystem>& settings) {
  return WhileAlive(settings, 2,
                    [](const SettingsSystem& system) { return system.GraphicsQuality; });
}

// Particles rest at low graphics quality, scatter over foliage near the scene camera and queue
// their draws on the renderer.
void WireParticles(RenderContext& context, const std::shared_ptr<ParticleSystem>& particles,
                   const std::shared_ptr<SettingsSystem>& settings,
                   const std::shared_ptr<CameraSystem>& cameras) {
  particles->SetLinks({.graphicsQuality = GraphicsQualitySource(settings),
                       .cameraPosition = SceneCameraPosition(cameras)});
  QueueDrawsOnRenderer(context, particles);
}

// The grass grows and presses on the render context's GL context (the renderer draws it into
// the scene layer); it rests at graphics quality 0. Its buffers go before the context.
void WireGrass(RenderContext& context, const std::shared_ptr<GrassSystem>& grass,
               const std::shared_ptr<SettingsSystem>& settings) {
  grass->SetLinks(
      {.graphicsQuality = GraphicsQualitySource(settings), .resources = &context.Resources()});
  DropLinkAtTeardown(context, grass, &GrassSystemLinks::resources);
}

// The wind computes its grid on the render context's GL context (the renderer draws its view
// into the scene layer); its buffers go before the context.
void WireWind(RenderContext& context, const std::shared_ptr<WindSystem>& wind) {
  wind->SetLinks({.resources = &context.Resources()});
  DropLinkAtTeardown(context, wind, &WindSystemLinks::resources);
}

// The weather spawns into the current scene, steers the wind and fades the rain ambience.
void WireWeather(WeatherSystem& weather, const std::shared_ptr<SceneSystem>& scenes,
                 const std::shared_ptr<WindSystem>& wind,
                 const std::shared_ptr<SoundSystem>& sound) {
  WeatherSystemLinks links;
  if (scenes != nullptr) links.currentSceneName = CurrentSceneName(scenes);
  if (scenes != nullptr) links.instantiatePrefab = PrefabInCurrentScene(scenes);
  if (wind != nullptr) {
    links.setWindScrollStrength = [wind = std::weak_ptr<WindSystem>(wind)](float strength) {
      if (const auto system = wind.lock()) system->SetScrollStrength(strength);
    };
  }
  if (sound != nullptr) {
    links.fadeOutChannels = [sound = std::weak_ptr<SoundSystem>(sound)](const std::string& alias) {
      if (const auto system = sound.lock()) system->FadeOutChannels(alias);
    };
  }
  weather.SetLinks(std::move(links));
}

// The documents' animations and transitions run on the engine's update time: they stand still
// while no update runs ("decs_set_ups 0"), move by exactly the fixed steps while input is
// recorded or replayed, and do not follow the time scale. Updates go on while the game is
// paused, so the pause menu keeps moving.
class EngineUpdateDocumentTime final : public Rml::SystemInterface {
 public:
  explicit EngineUpdateDocumentTime(const DECS& decs) : decs(decs) {}
  double GetElapsedTime() override { return decs.GetElapsedTime(); }

 private:
  const DECS& decs;
};

// The documents draw through the renderer on the menu layer and read the window, the input and
// the scene. The library shuts down while the render context is still whole.
void WireDocuments(DECS& decs, RenderContext& context, const SystemManager& systems,
                   const std::shared_ptr<RMLSystem>& documents,
                   const std::shared_ptr<PlatformSystem>& platform,
                   const std::shared_ptr<SceneSystem>& scenes) {
  const auto input = systems.GetSystem<InputSystem>();
  const auto cameras = systems.GetSystem<CameraSystem>();
  Renderer* renderer = &context.GetRenderer();

  UiRenderLinks drawing;
  drawing.framebufferSize = [renderer] {
    Framebuffer& layer = renderer->LayerFramebuffer(UiRenderInterface::kMenuLayer);
    return glm::ivec2(layer.Width(), layer.Height());
  };
  // The renderer draws the menu layer with its own camera, else the scene camera.
  drawing.layerViewProjection = [cameras = std::weak_ptr<CameraSystem>(cameras)] {
    const auto system = cameras.lock();
    if (!system) return glm::mat4(1.0f);
    const LayerCamera* camera = system->FindLayerCamera(UiRenderInterface::kMenuLayer);
    if (camera == nullptr) camera = system->FindLayerCamera(1);
    return camera != nullptr ? camera->viewProjection : glm::mat4(1.0f);
  };
  drawing.meshReleased = [renderer](int mesh) { renderer->ForgetMesh(mesh); };
  drawing.depth = &renderer->uiDepth;
  auto ui = std::make_shared<UiRenderInterface>(context.Resources(), *renderer, std::move(drawing));

  RMLSystemLinks links;
  if (platform != nullptr) {
    links.windowSize = WhileAlive(platform, glm::ivec2(0), [](const PlatformSystem& system) {
      return glm::ivec2(static_cast<int>(system.viewportWidth),
                        static_cast<int>(system.viewportHeight));
    });
  }
  // While a recording plays back, recorded pointer movement moves the documents' pointer.
  if (input != nullptr) {
    links.pointerPosition = WhileAlive(input, glm::vec2(0.0f), [](const InputSystem& system) {
      return system.GetPointerPosition();
    });
    links.wheelDelta = WheelDelta(input);
    links.interactTriggered = ActionTriggered(input, UI_INTERACT);
    links.interactReleased = ActionReleased(input, UI_INTERACT);
    links.backTriggered = ActionTriggered(input, UI_BACK);
    links.setCursorNormal = CursorModeSwitch(input, CursorMode::Normal, CursorMode::Locked);
  }
  if (platform != nullptr) {
    links.windowFocused =
        WhileAlive(platform, true, [](const PlatformSystem& system) { return system.focused; });
  }
  if (scenes != nullptr) links.currentSceneName = CurrentSceneName(scenes);
  if (const auto menus = systems.GetSystem<MenuManager>()) {
    links.openMenuDocument =
        WhileAlive(menus, static_cast<Rml::ElementDocument*>(nullptr),
                   [](MenuManager& system) { return system.OpenMenuDocument(); });
  }
  auto documentTime = std::make_shared<EngineUpdateDocumentTime>(decs);
  links.renderInterface = ui.get();
  links.documentClock = documentTime.get();
  documents->SetLinks(std::move(links));
  // The library shuts down when its interfaces are dropped; they live until then.
  context.AddTeardownStep([weak = std::weak_ptr<RMLSystem>(documents), ui, documentTime] {
    if (const auto system = weak.lock()) {
      RMLSystemLinks remaining = system->Links();
      remaining.renderInterface = nullptr;
      remaining.documentClock = nullptr;
      system->SetLinks(std::move(remaining));
    }
    ui->Close();
  });
}

// The event handler attaches its listener to the documents of the RML system's context.
void WireEventHandler(RMLEventHandler& handler, const std::shared_ptr<RMLSystem>& documents) {
  if (documents == nullptr) return;
  handler.SetLinks({.context = WhileAlive(documents, static_cast<Rml::Context*>(nullptr),
                                          [](RMLSystem& system) { return system.GetContext(); })});
}

// The main menu starts a run: the HUD takes the clan and the health, the engine's menu pause
// ends, the scene system says whether the tutorial was completed, the weather is drawn anew;
// the diary's wheel scrolling parks the window's cursor.
MainMenuLinks MainMenuReach(DECS& decs, const SystemManager& systems,
                            const std::shared_ptr<MenuManager>& menus) {
  MainMenuLinks links;
  links.setHudClan = [menus = std::weak_ptr<MenuManager>(menus)](Clan clan) {
    const auto system = menus.lock();
    if (GameHUD* hud = system ? system->HUD() : nullptr) hud->SetClan(clan);
  };
  // The engine outlives these two: the menu manager drops its links when the engine shuts it
  // down, before the engine goes.
  links.clearMenuPause = [&decs] { decs.paused = false; };
  links.steadySeconds = [&decs] { return decs.Clock().Now(); };
  if (const auto scenes = systems.GetSystem<SceneSystem>()) {
    links.tutorialCompleted =
        WhileAlive(scenes, false, [](const SceneSystem& system) { return system.saveFileExists; });
  }
  if (const auto weather = systems.GetSystem<WeatherSystem>()) {
    links.rerollWeather = [weather = std::weak_ptr<WeatherSystem>(weather)] {
      if (const auto system = weather.lock()) system->RollWeather();
    };
  }
  if (const auto input = systems.GetSystem<InputSystem>()) {
    links.wheelDelta = WheelDelta(input);
    links.cursorPosition = WhileAlive(input, glm::vec2(0.0f), [](const InputSystem& system) {
      return system.GetCursorPosition();
    });
    links.setCursorHidden = CursorModeSwitch(input, CursorMode::Hidden, CursorMode::Normal);
  }
  if (const auto platform = systems.GetSystem<PlatformSystem>()) {
    links.moveCursor = [platform = std::weak_ptr<PlatformSystem>(platform)](glm::vec2 position) {
      if (const auto system = platform.lock()) system->MoveCursor(position);
    };
  }
  return links;
}

// What the pause and options menus read of the settings and ask of them.
MenuSettingsLinks MenuSettings(const std::shared_ptr<SettingsSystem>& settings) {
  MenuSettingsLinks links;
  if (settings == nullptr) return links;
  const std::weak_ptr<SettingsSystem> weak = settings;
  links.load = [weak] {
    if (const auto system = weak.lock()) system->LoadSettings();
  };
  links.save = [weak] {
    const auto system = weak.lock();
    return system && system->SaveSettings();
  };
  links.windowedResolution =
      WhileAlive(settings, glm::ivec2(1280, 720),
                 [](const SettingsSystem& system) { return system.WindowedResolution; });
  links.fullscreen = WhileAlive(
      settings, false, [](const SettingsSystem& system) { return system.Fullscreen != 0; });
  links.muteAudio = WhileAlive(settings, false,
                               [](const SettingsSystem& system) { return system.MuteAudio != 0; });
  return links;
}

// The menus and the HUD: built on the RML system's context once it runs, fed by the input, the
// settings, the sound system and the scene (the HUD's hints); they let go of their documents
// before the library shuts down.
void WireMenus(DECS& decs, RenderContext& context, const SystemManager& systems,
               const std::shared_ptr<MenuManager>& menus,
               const std::shared_ptr<SettingsSystem>& settings) {
  MenuManagerLinks links;
  if (const auto input = systems.GetSystem<InputSystem>()) {
    links.skipTriggered = ActionTriggered(input, SKIP);
    links.backTriggered = ActionTriggered(input, UI_BACK);
    links.sendRingRange = ActionRange(input, SEND_RING);
  }
  // The boss level's tutorial hints wait until its boss exists.
  if (const auto scenes = systems.GetSystem<SceneSystem>()) {
    links.hints.currentSceneName = CurrentSceneName(scenes);
  }
  links.hints.entityWithAliasExists =
      [weak = std::weak_ptr<EntityManager>(decs.GetManager<EntityManager>())](
          const std::string& alias) {
        const auto entities = weak.lock();
        return entities != nullptr && entities->FindEntity(alias) != kNoEntity;
      };
  if (const auto sound = systems.GetSystem<SoundSystem>()) {
    links.setVolume = [sound = std::weak_ptr<SoundSystem>(sound)](const std::string& channel,
                                                                  float volume) {
      const auto system = sound.lock();
      if (!system) return;
      if (channel == "master") system->SetPlayerVolume(volume);
      if (channel == "music") system->musicVolume = volume;
      if (channel == "sfx") system->effectVolume = volume;
    };
  }
  links.settings = MenuSettings(settings);
  links.mainMenu = MainMenuReach(decs, systems, menus);
  links.documents = systems.GetSystem<RMLSystem>();
  links.eventHandler = systems.GetSystem<RMLEventHandler>();
  menus->SetLinks(std::move(links));
  context.AddTeardownStep([weak = std::weak_ptr<MenuManager>(menus)] {
    if (const auto system = weak.lock()) system->DetachDocuments();
  });
}

// The window's state reaches the saved settings, and the sound system's mute flag.
void LinkSettings(SettingsSystem& settings, const std::shared_ptr<PlatformSystem>& platform,
                  const std::shared_ptr<SoundSystem>& sound) {
  SettingsSystemLinks links;
  if (platform != nullptr) {
    const std::weak_ptr<PlatformSystem> window = platform;
    links.windowFullscreen = [window] {
      const auto system = window.lock();
      return system != nullptr && system->fullscreen;
    };
    links.windowRect = [window]() -> std::optional<ScreenRect> {
      const auto system = window.lock();
      return system ? system->WindowRect() : std::nullopt;
    };
  }
  links.muteState = sound;
  settings.SetLinks(std::move(links));
}

// Sounds follow the window's focus, fade on the action lists and start muted as the settings
// say.
void LinkSound(SoundSystem& sound, const std::shared_ptr<PlatformSystem>& platform,
               const std::shared_ptr<ActionListSystem>& actions,
               const std::shared_ptr<SettingsSystem>& settings) {
  SoundSystemLinks links;
  if (platform != nullptr) {
    links.windowFocused = [window = std::weak_ptr<PlatformSystem>(platform)] {
      const auto system = window.lock();
      return system ? system->focused : true;
    };
  }
  links.tweener = actions;
  links.settings = settings;
  sound.SetLinks(std::move(links));
}

// The cameras take their aspect ratio from the window and the scene view from the settings.
void LinkCameras(CameraSystem& cameras, const std::shared_ptr<PlatformSystem>& platform,
                 const std::shared_ptr<SettingsSystem>& settings) {
  CameraSystemLinks links;
  if (platform != nullptr) {
    links.windowSize = [window = std::weak_ptr<PlatformSystem>(platform)](int& width, int& height) {
      const auto system = window.lock();
      const std::optional<ScreenRect> rect = system ? system->WindowRect() : std::nullopt;
      if (!rect) return false;
      width = rect->width;
      height = rect->height;
      return true;
    };
  }
  if (settings != nullptr) {
    links.orthographic = [stored = std::weak_ptr<SettingsSystem>(settings)] {
      const auto system = stored.lock();
      return system == nullptr || system->IsOrthographic;
    };
  }
  cameras.SetLinks(std::move(links));
}

// Sprite texts are laid out in the window's reference height.
void LinkSpriteTexts(SpriteTextSystem& texts, const std::shared_ptr<PlatformSystem>& platform) {
  std::function<float()> referenceHeight;
  if (platform != nullptr) {
    referenceHeight = [window = std::weak_ptr<PlatformSystem>(platform)] {
      const auto system = window.lock();
      return system ? system->referenceHeight : 720.0f;
    };
  }
  ReplaceLink(texts, &SpriteTextSystemLinks::referenceHeight, std::move(referenceHeight));
}

// The hands sit at the corners of the UI camera (layer 2) and stay still in the main menu; the
// SEND_RING action sends rings, which fly on the action lists.
void LinkRings(RingSystem& rings, const std::shared_ptr<InputSystem>& input,
               const std::shared_ptr<ActionListSystem>& actions,
               const std::shared_ptr<CameraSystem>& cameras,
               const std::shared_ptr<SceneSystem>& scenes) {
  RingSystemLinks links;
  if (cameras != nullptr) {
    links.uiCameraMatrix = [cameras = std::weak_ptr<CameraSystem>(cameras)]() -> const glm::mat4* {
      const auto system = cameras.lock();
      const LayerCamera* camera = system ? system->FindLayerCamera(2) : nullptr;
      return camera ? &camera->viewProjection : nullptr;
    };
  }
  if (scenes != nullptr) {
    links.currentSceneName = CurrentSceneName(scenes);
    links.instantiatePrefab = SceneLessPrefab(scenes);
  }
  if (input != nullptr) {
    links.sendRingTriggered = ActionTriggered(input, SEND_RING);
    links.sendRingRange = ActionRange(input, SEND_RING);
  }
  links.actionLists = actions;
  rings.SetLinks(std::move(links));
}

// The scripts read the input, the ring counts, the current scene and the tile groups, and ask
// the HUD for its tutorial hints.
void LinkLuaApi(LuaScriptSystem& scripts, const std::shared_ptr<InputSystem>& input,
                const std::shared_ptr<RingSystem>& rings,
                const std::shared_ptr<SceneSystem>& scenes,
                const std::shared_ptr<TilemapSystem>& tilemap,
                const std::shared_ptr<MenuManager>& menus) {
  LuaApiLinks links;
  links.input = input;
  if (menus != nullptr) {
    links.showHint = [menus = std::weak_ptr<MenuManager>(menus)](int hint) {
      const auto system = menus.lock();
      if (GameHUD* hud = system ? system->HUD() : nullptr) hud->ShowTutorialHint(hint);
    };
  }
  if (rings != nullptr) {
    links.leftHandRingCount = [rings = std::weak_ptr<RingSystem>(rings)] {
      const auto system = rings.lock();
      return system ? system->GetLeftHandRingsCount() : 0;
    };
    links.rightHandRingCount = [rings = std::weak_ptr<RingSystem>(rings)] {
      const auto system = rings.lock();
      return system ? system->GetRightHandRingsCount() : 0;
    };
  }
  if (scenes != nullptr) {
    links.currentSceneName = CurrentSceneName(scenes);
    links.instantiatePrefab = PrefabMaker<std::string, std::string, std::string>(
        scenes, [](const LoadContext& loading, const std::string& prefab, const std::string& scene,
                   const std::string& alias) {
          return InstantiatePrefabInScene(loading, prefab, scene, alias);
        });
  }
  if (tilemap != nullptr) {
    links.tileGroupHeight = [tiles = std::weak_ptr<TilemapSystem>(tilemap)](int group) {
      const auto system = tiles.lock();
      return system ? system->GroupHeight(group) : 0.0f;
    };
    links.isTileGroupCollidable = TileGroupCollidable(tilemap);
  }
  scripts.SetLinks(std::move(links));
}

// "SystemWiring : '<owner>' has no link '<link>'" for each of the owner's missing links.
void AddMissingLinkLines(std::string_view owner, const std::vector<std::string>& missing,
                         std::vector<std::string>& lines) {
  for (const std::string& link : missing) {
    lines.push_back("SystemWiring : '" + std::string(owner) + "' has no link '" + link + "'");
  }
}

// The lines for every link a registered system lacks.
std::vector<std::string> MissingLinkLines(const SystemManager& systems) {
  std::vector<std::string> lines;
  for (const auto& [name, system] : systems.Systems()) {
    AddMissingLinkLines(name, system->MissingLinks(), lines);
  }
  return lines;
}

// The links that need no render context, on whichever systems are registered.
void FillLinks(const SystemManager& systems) {
  const auto platform = systems.GetSystem<PlatformSystem>();
  const auto settings = systems.GetSystem<SettingsSystem>();
  const auto input = systems.GetSystem<InputSystem>();
  const auto actions = systems.GetSystem<ActionListSystem>();
  const auto scenes = systems.GetSystem<SceneSystem>();
  const auto cameras = systems.GetSystem<CameraSystem>();
  const auto sound = systems.GetSystem<SoundSystem>();
  const auto rings = systems.GetSystem<RingSystem>();

  if (settings != nullptr) LinkSettings(*settings, platform, sound);
  if (sound != nullptr) LinkSound(*sound, platform, actions, settings);
  if (cameras != nullptr) LinkCameras(*cameras, platform, settings);
  if (const auto texts = systems.GetSystem<SpriteTextSystem>()) LinkSpriteTexts(*texts, platform);
  if (rings != nullptr) LinkRings(*rings, input, actions, cameras, scenes);
  if (const auto scripts = systems.GetSystem<LuaScriptSystem>()) {
    LinkLuaApi(*scripts, input, rings, scenes, systems.GetSystem<TilemapSystem>(),
               systems.GetSystem<MenuManager>());
  }
}

}  // namespace

void LinkSystems(DECS& decs) {
  const SystemManager& systems = *decs.GetManager<SystemManager>();
  FillLinks(systems);
  for (const std::string& line : MissingLinkLines(systems)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void WireSystems(DECS& decs, RenderContext& context, const LinkAdjustment& adjustLinks) {
  const SystemManager& systems = *decs.GetManager<SystemManager>();
  const auto platform = systems.GetSystem<PlatformSystem>();
  const auto settings = systems.GetSystem<SettingsSystem>();
  const auto scenes = systems.GetSystem<SceneSystem>();
  const auto cameras = systems.GetSystem<CameraSystem>();
  const auto documents = systems.GetSystem<RMLSystem>();

  WireEngineLoop(decs, context, systems);
  if (platform != nullptr) WireWindow(platform, context);
  WireDrawing(context, systems);
  WirePostProcessing(context, scenes, cameras);
  if (scenes != nullptr) {
    WireScenes(context, scenes,
               GameLoadContext(context, scenes, systems.GetSystem<SoundSystem>(), documents),
               systems.GetSystem<ActionListSystem>(), documents, settings);
  }
  if (const auto collision = systems.GetSystem<CollisionSystem>()) {
    WireTileWorld(*collision, systems.GetSystem<TilemapSystem>());
  }
  WireAudio(context, systems);
  LoadSystemResources(context, systems);
  if (const auto particles = systems.GetSystem<ParticleSystem>()) {
    WireParticles(context, particles, settings, cameras);
  }
  if (const auto grass = systems.GetSystem<GrassSystem>()) WireGrass(context, grass, settings);
  if (const auto wind = systems.GetSystem<WindSystem>()) WireWind(context, wind);
  if (const auto weather = systems.GetSystem<WeatherSystem>()) {
    WireWeather(*weather, scenes, systems.GetSystem<WindSystem>(),
                systems.GetSystem<SoundSystem>());
  }
  if (documents != nullptr) WireDocuments(decs, context, systems, documents, platform, scenes);
  if (const auto handler = systems.GetSystem<RMLEventHandler>()) {
    WireEventHandler(*handler, documents);
  }
  if (const auto menus = systems.GetSystem<MenuManager>()) {
    WireMenus(decs, context, systems, menus, settings);
  }
  FillLinks(systems);
  if (adjustLinks) adjustLinks(systems);

  std::vector<std::string> missing;
  AddMissingLinkLines(TypeName<DECS>(), decs.MissingLinks(), missing);
  for (std::string& line : MissingLinkLines(systems)) missing.push_back(std::move(line));
  AddMissingLinkLines(TypeName<Renderer>(), context.GetRenderer().MissingLinks(), missing);
  AddMissingLinkLines(TypeName<PostProcessingChain>(), context.PostProcessing().MissingLinks(),
                      missing);
  if (missing.empty()) return;
  std::string report;
  for (const std::string& line : missing) report += (report.empty() ? "" : "\n") + line;
  throw std::runtime_error(report);
}
