/*
 * Each frame it finds a listener, the "player" entity or else "Main Camera", and measures every
 * sound emitter's distance and pan on the X–Z plane. When an emitter's interval fires with audible
 * volume it posts play_sfx; otherwise a looping emitter posts play_emitted with its current volume
 * and pan. Init caches the managers and sets the system's signature, and LoadResources fetches the
 * debug mesh, material and circle textures. The "sound_emitter_debug" message toggles Render's
 * circles, which light one emitter per second in turn. Update advances highlightTimer and Render
 * resets it.
 */
#include "audio/sound_emitter_system.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "components/sound_emitter.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/resource_provider.h"
#include "engine/system_manager.h"
#include "render/draw_queue.h"

namespace {

constexpr const char* kQuadMesh = "./GAME/Assets/Meshes/DefaultQuad.txt";
constexpr const char* kDebugMaterial = "./GAME/Assets/Materials/CollisionDebugMaterial.json";
constexpr const char* kRedCircle = "./GAME/Assets/Textures/Debug/debug_circle_red.png";
constexpr const char* kBlueCircle = "./GAME/Assets/Textures/Debug/debug_circle_blue.png";
constexpr const char* kPlainCircle = "./GAME/Assets/Textures/Debug/debug_collider_circle.png";

// The pan of an emitter seen from the listener, before the emitter's multiplier.
float PanTowards(float dx, float dz) {
  if (dx == 0.0f && dz == 0.0f) return 0.0f;
  // Whole degrees: adding 360 before truncating makes every angle positive for the modulo, so
  // -89.7° becomes 270.3 and then 270.
  const int degrees = static_cast<int>(std::atan2(dz, dx) * 57.29578f + 360.0f) % 360;
  // Peaks at 1 toward 45°, reaches -1 at 225° and is 0 at 135° and 315°. An emitter straight along
  // +x (0°) gives cos(-45°) ≈ 0.707.
  return std::cos(static_cast<float>(degrees - 45) * 0.017453292f);
}

}  // namespace

// It keeps running while the pause menu is open.
SoundEmitterSystem::SoundEmitterSystem() { pausable = false; }

void SoundEmitterSystem::Init() {
  DECS& decs = DECS::Instance();
  components = decs.GetManager<ComponentManager>().get();
  entityManager = decs.GetManager<EntityManager>().get();
  messaging = decs.GetManager<MessagingManager>().get();
  if (const auto systems = decs.GetManager<SystemManager>()) {
    systems->SetSignature(TypeName<SoundEmitterSystem>(), {std::string(TypeName<Transform>()),
                                                           std::string(TypeName<SoundEmitter>())});
  }
}

void SoundEmitterSystem::LoadResources(ResourceProvider& resources) {
  using namespace texture_sampling;
  quadMesh = resources.GetMesh(kQuadMesh);
  debugMaterial = resources.GetMaterial(kDebugMaterial);
  redCircle = resources.GetTexture(kRedCircle, kNearest, kNearest, kRepeat);
  blueCircle = resources.GetTexture(kBlueCircle, kNearest, kNearest, kRepeat);
  plainCircle = resources.GetTexture(kPlainCircle, kNearest, kNearest, kRepeat);
}

void SoundEmitterSystem::HandleMessage(const std::string& message) {
  if (IsMessage(message, "sound_emitter_debug")) debugDraw = !debugDraw;
}

int SoundEmitterSystem::FindListener() const {
  if (entityManager == nullptr) return kNoEntity;
  const int player = entityManager->FindEntity("player");
  return player != kNoEntity ? player : entityManager->FindEntity("Main Camera");
}

void SoundEmitterSystem::Update(float dt) {
  // The timer advances before the early returns, so the highlight keeps moving even without a
  // listener.
  highlightTimer += dt;
  if (components == nullptr || messaging == nullptr) return;
  const int listener = FindListener();
  const Transform* listenerTransform =
      listener != kNoEntity ? components->GetComponent<Transform>(listener) : nullptr;
  if (listenerTransform == nullptr) return;
  const float lx = listenerTransform->_position.x;
  const float lz = listenerTransform->_position.z;

  ForEachEntity([&](int entity) {
    const Transform* transform = components->GetComponent<Transform>(entity);
    SoundEmitter* emitter = components->GetComponent<SoundEmitter>(entity);
    // Emitters with no alias are skipped before TickInterval, so their interval does not advance.
    if (transform == nullptr || emitter == nullptr || emitter->_soundAlias.empty()) return;
    const float dx = transform->_position.x - lx;
    const float dz = transform->_position.z - lz;
    const float distance = std::sqrt(dx * dx + dz * dz);
    const float pan = PanTowards(dx, dz) * emitter->_panningMultiplier;
    const float volume = emitter->Curve().Evaluate(distance);
    // Ticked every frame whatever the volume, so the interval keeps time out of earshot too.
    const bool fired = emitter->TickInterval(dt);
    const char* alias = emitter->_soundAlias.c_str();
    // A firing that falls silent (volume 0) drops through to the looping branch if the emitter
    // loops.
    if (fired && volume > 0.0f) {
      messaging->PostFormatted("play_sfx %s %f %f %f %i", 1, alias, 1.0, double{volume},
                               double{pan}, 1);
    } else if (emitter->_looping) {
      messaging->PostFormatted("play_emitted %s %f %f %f", 1, alias, 1.0, double{volume},
                               double{pan});
    }
  });
}

void SoundEmitterSystem::Render() {
  if (!debugDraw || components == nullptr) return;
  // Whole seconds since the last reset pick which entity in walk order is lit.
  const int highlighted = static_cast<int>(highlightTimer);
  int walked = 0;
  ForEachEntity([&](int entity) {
    const Transform* transform = components->GetComponent<Transform>(entity);
    const SoundEmitter* emitter = components->GetComponent<SoundEmitter>(entity);
    // Counted before the checks, so skipped entities still hold their place in the order.
    const int index = walked++;
    if (transform == nullptr || emitter == nullptr || links.drawQueue == nullptr) return;
    const bool lit = index == highlighted;
    auto circle = [&](float radius, float height, int texture) {
      DrawRequest draw;
      draw.mesh = quadMesh;
      draw.material = debugMaterial;
      draw.textureA = texture;
      const glm::vec3 at(transform->_position.x, height, transform->_position.z);
      // The quad is scaled to twice the radius, so the circle spans the full diameter.
      draw.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(2.0f * radius));
      links.drawQueue->QueueDraw(draw);
    };
    // Inner circles sit 0.1 above outer ones; a lit emitter is raised a further 0.2, with a red
    // outer and a blue inner circle.
    circle(emitter->_outerRadius, lit ? 0.2f : 0.0f, lit ? redCircle : plainCircle);
    circle(emitter->_innerRadius, lit ? 0.3f : 0.1f, lit ? blueCircle : plainCircle);
  });
  // With three entities the timer is reset once it reaches 4 seconds. At 3 seconds no entity is
  // lit, which leaves a one-second gap before the cycle restarts.
  if (walked < highlighted) highlightTimer = 0.0f;
}
