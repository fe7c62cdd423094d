#include "app/system_registration.h"

#include <memory>
#include <utility>

#include "app/system_wiring.h"
#include "audio/sound_emitter_system.h"
#include "audio/sound_system.h"
#include "engine/decs.h"
#include "engine/system_manager.h"
#include "gameplay/animation_system.h"
#include "gameplay/grass_system.h"
#include "gameplay/particle_system.h"
#include "gameplay/ring_system.h"
#include "gameplay/slam_attack_system.h"
#include "gameplay/weather_system.h"
#include "gameplay/wind_system.h"
#include "physics/collision_system.h"
#include "physics/physics_system.h"
#include "physics/tilemap_system.h"
#include "platform/glfw_input_source.h"
#include "platform/input_system.h"
#include "platform/platform_system.h"
#include "platform/settings_system.h"
#include "render/render_context.h"
#include "render/renderer.h"
#include "render/systems/camera_system.h"
#include "render/systems/light_system.h"
#include "render/systems/standard_entity_renderer.h"
#include "render/text/sprite_text_system.h"
#include "render/text/ttf_system.h"
#include "scene/scene_system.h"
#include "scripting/lua_script_system.h"
#include "tween/action_list_system.h"
#include "ui/rml_event_handler.h"
#include "ui/rml_system.h"
#include "ui/screens/menu_manager.h"

namespace {

std::unique_ptr<RenderContext>& RenderContextSlot() {
  static std::unique_ptr<RenderContext> context;
  return context;
}

}  // namespace

RenderContext* GameRenderContext() { return RenderContextSlot().get(); }

void DestroyRenderContext() {
  // Moved out first: a teardown step may ask for the context while it goes.
  std::unique_ptr<RenderContext> context = std::move(RenderContextSlot());
  context.reset();
}

// The update pipeline. Systems run in the order they are registered: every fixed update calls
// each system's Update in this order, every frame each system's Render in the same order. The
// order is fixed by the game's rules; the phases, in the order they run:
//
//    1. window       SettingsSystem, PlatformSystem      the window and its events
//    2. queued draws StandardEntityRenderer,             entities' and sprite texts' draws
//                    SpriteTextSystem                    (Render only)
//    3. world        TilemapSystem, PhysicsSystem,       tiles, bodies, collisions
//                    CollisionSystem
//    4. scenes       SceneSystem                         scene changes and fades
//    5. input        InputSystem                         the actions of this update
//    6. sound        SoundSystem                         the sound channels
//    7. view         CameraSystem, LightSystem           each layer's camera and lights
//    8. scripts      LuaScriptSystem                     the entities' scripts
//    9. effects      ParticleSystem, TTFSystem,          particles, texts, sprite animations,
//                    AnimationSystem, GrassSystem,       grass, tweens
//                    ActionListSystem
//   10. gameplay     RingSystem, SoundEmitterSystem,     the hands' rings, sound emitters, the
//                    WindSystem                          wind
//   11. documents    RMLSystem, RMLEventHandler,         the menus' and HUD's documents, then
//                    MenuManager                         the screens
//   12. late rules   SlamAttackSystem, WeatherSystem     the slam's waves, the weather
//
// The window opens in phase 1; the render context is made right after it, before any system
// that draws. Links between the systems are filled once all are registered (WireSystems).
void RegisterAllSystems(const LinkAdjustment& adjustLinks) {
  DECS& decs = DECS::Instance();
  SystemManager& systems = *decs.GetManager<SystemManager>();
  if (!systems.Systems().empty()) return;

  // 1. window: it opens in the platform system's Init, from the stored settings.
  PlatformSystemLinks windowSettings;
  windowSettings.settings = systems.RegisterSystem<SettingsSystem>();
  const auto platform =
      systems.RegisterSystem<PlatformSystem>(PlatformSystem::Options{}, windowSettings);

  // The window and its GL context exist now: the resource cache, the renderer and the
  // post-processing chain follow, and the renderer joins the message tree under DECS. Its layers
  // start at the window's framebuffer size; later sizes reach it through viewportResized.
  const glm::ivec2 windowSize = platform->FramebufferSize();
  RenderContextSlot() = std::make_unique<RenderContext>(windowSize.x, windowSize.y);
  decs.AddChild(&RenderContextSlot()->GetRenderer());

  // 2. queued draws
  systems.RegisterSystem<StandardEntityRenderer>();
  systems.RegisterSystem<SpriteTextSystem>();
  // 3. world
  systems.RegisterSystem<TilemapSystem>();
  systems.RegisterSystem<PhysicsSystem>();
  systems.RegisterSystem<CollisionSystem>();
  // 4. scenes
  systems.RegisterSystem<SceneSystem>();
  // 5. input: it reads the window's keys, buttons, cursor and wheel.
  std::unique_ptr<InputSource> windowInput;
  if (platform->window != nullptr) {
    windowInput = std::make_unique<GlfwInputSource>(platform->window);
  }
  systems.RegisterSystem<InputSystem>(std::move(windowInput));
  // 6. sound
  systems.RegisterSystem<SoundSystem>();
  // 7. view
  systems.RegisterSystem<CameraSystem>();
  systems.RegisterSystem<LightSystem>();
  // 8. scripts
  systems.RegisterSystem<LuaScriptSystem>();
  // 9. effects
  systems.RegisterSystem<ParticleSystem>();
  systems.RegisterSystem<TTFSystem>();
  systems.RegisterSystem<AnimationSystem>();
  systems.RegisterSystem<GrassSystem>();
  systems.RegisterSystem<ActionListSystem>();
  // 10. gameplay
  systems.RegisterSystem<RingSystem>();
  systems.RegisterSystem<SoundEmitterSystem>();
  systems.RegisterSystem<WindSystem>();
  // 11. documents
  systems.RegisterSystem<RMLSystem>();
  systems.RegisterSystem<RMLEventHandler>();
  systems.RegisterSystem<MenuManager>();
  // 12. late rules
  systems.RegisterSystem<SlamAttackSystem>();
  systems.RegisterSystem<WeatherSystem>();

  WireSystems(decs, *RenderContextSlot(), adjustLinks);
}
