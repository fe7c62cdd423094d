/*
 * Simulates and queues draws for the particles of every entity that has a ParticleEmitter and a
 * Transform. Messages find an emitter by alias and start, burst or stop it. Update advances burst
 * clocks, moves live particles, emits new ones, and gathers finished bursts to destroy after the
 * walk. Render turns each live particle into one draw request. Both Update and Render walk the set
 * through WalkEmitters and return early while Resting, which also holds before Init has set
 * `engine`.
 */
#include "gameplay/particle_system.h"

#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <random>

#include "components/animation_group.h"
#include "components/mesh_component.h"
#include "components/particle_emitter.h"
#include "components/physics.h"
#include "components/texture_component.h"
#include "components/tilemap.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"
#include "render/draw_queue.h"

namespace {

// The shared turn of every Mode2D particle: -45 degrees about y, then 45 degrees about x.
glm::mat4 FlatParticleRotation() {
  // glm::rotate multiplies on the right, so the result is Ry * Rx: a vertex is turned about x
  // first, then about y.
  const glm::mat4 aboutY =
      glm::rotate(glm::mat4(1.0f), glm::radians(-45.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  return glm::rotate(aboutY, glm::radians(45.0f), glm::vec3(1.0f, 0.0f, 0.0f));
}

// Column 3 of the matrix UpdateMatrix returns is the translation part.
glm::vec3 Translation(Transform& transform) { return glm::vec3(transform.UpdateMatrix()[3]); }

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Init() {
  level = 1;
  engine = &DECS::Instance();
  // Seeded from the device on every Init, so runs differ unless Seed is called afterwards.
  random = ParticleRandom(std::random_device{}());
  componentManager = engine->GetManager<ComponentManager>();
  entityManager = engine->GetManager<EntityManager>();
  // The signature is only registered when a SystemManager exists.
  if (auto systems = engine->GetManager<SystemManager>()) {
    systems->SetSignature(TypeName<ParticleSystem>(), {std::string(TypeName<ParticleEmitter>()),
                                                       std::string(TypeName<Transform>())});
  }
}

FoliageSource ParticleSystem::FindFoliage() const {
  FoliageSource source;
  if (links.cameraPosition) source.cameraPosition = links.cameraPosition();
  // Without an entity manager, or with no entity aliased "Tilemap", `source.map` stays null.
  const int map = entityManager != nullptr ? entityManager->FindEntity("Tilemap") : kNoEntity;
  if (map != kNoEntity && componentManager != nullptr &&
      componentManager->HasComponent<Tilemap>(map) &&
      componentManager->HasComponent<Transform>(map)) {
    source.map = componentManager->GetComponent<Tilemap>(map);
    source.mapMatrix = componentManager->GetComponent<Transform>(map)->UpdateMatrix();
  }
  return source;
}

bool ParticleSystem::Resting() const {
  // An unset quality link counts as full quality, so only a missing Init or a quality of 1 or
  // lower rests the system.
  return engine == nullptr || (links.graphicsQuality && links.graphicsQuality() <= 1);
}

void ParticleSystem::HandleMessage(const std::string& message) {
  const bool burst = IsMessage(message, "particle_burst");
  const bool activate = IsMessage(message, "activate_particle");
  const bool deactivate = IsMessage(message, "deactivate_particle");
  // Unrelated messages are rejected before any parsing.
  if ((!burst && !activate && !deactivate) || Resting()) return;

  std::string alias;
  std::string duration;
  float seconds = 0.0f;
  // A burst first tries alias plus duration. "particle_burst fire" fails that parse, falls to the
  // single-alias parse below and keeps `seconds` at 0. "particle_burst fire 2.5" passes 2.5 to
  // PlayBurst.
  if (burst && ParseMessageArguments(message, alias, duration)) {
    // A duration that is no number is ignored and the burst keeps its own.
    if (!ReadMessageFloat(duration, seconds)) seconds = 0.0f;
  } else if (!ParseMessageArguments(message, alias)) {
    return;
  }
  auto entities = engine->GetManager<EntityManager>();
  auto components = engine->GetManager<ComponentManager>();
  if (!entities || !components) return;
  const int entity = entities->FindEntity(alias);
  // Only an entity that is found and has an emitter is driven; an unknown alias ends here.
  if (!components->HasComponent<ParticleEmitter>(entity)) return;
  ParticleEmitter& emitter = *components->GetComponent<ParticleEmitter>(entity);
  if (burst) {
    emitter.PlayBurst(seconds);
  } else if (activate) {
    emitter.Play();
  } else {
    // Passes false, where a finished burst passes `_clearParticlesOnComplete`.
    emitter.Stop(false);
  }
}

void ParticleSystem::Update(float dt) {
  if (Resting()) return;
  ComponentManager* components = componentManager.get();
  if (components == nullptr) return;
  // Reused every update, so a steady frame does not allocate.
  finishedBursts.clear();
  // Looked up once per update, when a FoliageMap emitter first needs it.
  std::optional<FoliageSource> foliage;
  WalkEmitters([&](int entity) {
    if (!components->HasComponent<ParticleEmitter>(entity) ||
        !components->HasComponent<Transform>(entity)) {
      return;
    }
    ParticleEmitter& emitter = *components->GetComponent<ParticleEmitter>(entity);
    const glm::vec3 translation = Translation(*components->GetComponent<Transform>(entity));

    if (emitter._burstMode) {
      // A burst's clock runs whether or not the emitter still emits, so a burst switched off
      // part-way still ends (and destroys its entity when asked). It ends on the update whose
      // time first reaches the duration, once.
      const float before = emitter.burstTimer;
      emitter.burstTimer += dt;
      // The burst clock starts at 0, so `before == 0` lets a zero-length burst end on its first
      // update. With a duration of 1.0, before = 0.9 and dt = 0.2, the timer reaches 1.1 and the
      // burst ends. On the next update `before` is 1.1, so it does not end again.
      const bool wasRunning = before < emitter._burstDuration || before == 0.0f;
      if (wasRunning && emitter.burstTimer >= emitter._burstDuration) {
        emitter.Stop(emitter._clearParticlesOnComplete);
        if (emitter._destroyOnCompletion) {
          finishedBursts.push_back(entity);
          // An entity about to be destroyed neither moves nor emits particles on this update.
          return;
        }
      }
    }
    // Live particles move even after the emitter stops, so they run out their life before
    // `_active` is checked.
    if (!emitter.particles.empty()) UpdateParticles(emitter, translation, dt);
    if (!emitter._active) return;

    EmissionContext context;
    context.emitterTranslation = translation;
    if (components->HasComponent<Physics>(entity)) {
      context.hasParentPhysics = true;
      // Only the speed (the length of the velocity) is passed, not its direction.
      context.parentSpeed = glm::length(components->GetComponent<Physics>(entity)->_velocity);
    }
    if (emitter._freezeAnimationFrame && components->HasComponent<AnimationGroup>(entity)) {
      const AnimationGroup& group = *components->GetComponent<AnimationGroup>(entity);
      context.animationFrame = group.GetFrameOffset();
      context.animationTexture = group.currentSheet.texture;
    }
    if (emitter._emissionShape == EmissionShape::FoliageMap) {
      if (!foliage) foliage = FindFoliage();
      context.foliage = &*foliage;
    }
    // Emission happens after the move, so the particles that already existed are the ones advanced
    // by `dt` above.
    EmitParticles(emitter, context, random, dt);
  });

  // Each entity is destroyed once: a burst ends only on the update that reaches its duration.
  if (finishedBursts.empty()) return;
  auto messaging = engine->GetManager<MessagingManager>();
  if (!messaging) return;
  for (int entity : finishedBursts) messaging->PostFormatted("entity_destroy %d", 0, entity);
}

void ParticleSystem::Render() {
  if (Resting() || links.drawQueue == nullptr) return;
  ComponentManager* components = componentManager.get();
  if (components == nullptr) return;
  // Built once and shared by every ParticleSystem instance.
  static const glm::mat4 kFlatRotation = FlatParticleRotation();
  WalkEmitters([&](int entity) {
    if (!components->HasComponent<ParticleEmitter>(entity) ||
        !components->HasComponent<Transform>(entity)) {
      return;
    }
    const ParticleEmitter& emitter = *components->GetComponent<ParticleEmitter>(entity);
    const glm::vec3 translation = Translation(*components->GetComponent<Transform>(entity));

    DrawRequest draw;
    draw.mesh = emitter.meshHandle;
    draw.material = emitter.materialHandle;
    draw.textureA = emitter.textureHandle;
    draw.layer = drawLayer;
    draw.forceTransparent = emitter._transparent;
    draw.overrideDiffuse = true;
    // Stays (0, 0) unless the emitter takes its look from the entity's animation components.
    glm::vec2 sheetCell(0.0f);
    if (emitter._useAnimationComponentTexture) {
      if (components->HasComponent<MeshComponent>(entity)) {
        draw.mesh = components->GetComponent<MeshComponent>(entity)->meshId;
      }
      if (components->HasComponent<TextureComponent>(entity)) {
        draw.textureA = components->GetComponent<TextureComponent>(entity)->albedoTexture;
      }
      if (components->HasComponent<AnimationGroup>(entity)) {
        sheetCell = components->GetComponent<AnimationGroup>(entity)->GetFrameOffset();
      }
    }
    // `draw` is reused for every particle, so the emitter's texture is saved here. The non-frozen
    // branch restores it after a frozen particle has overwritten `textureA`.
    const int sharedTexture = draw.textureA;
    for (const Particle& particle : emitter.particles) {
      if (!particle.alive) continue;
      if (emitter._renderMode == RenderMode::Mode2D) {
        draw.model = kFlatRotation;
        // Scaling each column gives R * S. For example, a scale of (2, 1, 1) doubles only the
        // first axis before the turn.
        draw.model[0] *= particle.scale.x;
        draw.model[1] *= particle.scale.y;
        draw.model[2] *= particle.scale.z;
        // The particle's position is relative to the emitter's translation.
        draw.model[3] = glm::vec4(translation + particle.position, 1.0f);
      } else {
        // Translation, then Rz Ry Rx of the particle's degrees, then its scale.
        particlePose._position = translation + particle.position;
        particlePose._rotation = particle.rotation;
        particlePose._scale = particle.scale;
        draw.model = particlePose.UpdateMatrix();
      }
      // The RGB of the colour replaces the diffuse colour, and alpha goes through a separate
      // override.
      draw.diffuseOverride = glm::vec3(particle.color);
      draw.alphaOverride = particle.color.a;
      if (emitter._freezeAnimationFrame) {
        draw.cellOffset = particle.animationFrame;
        draw.textureA = particle.animationTexture;
      } else {
        draw.cellOffset = sheetCell;
        draw.textureA = sharedTexture;
      }
      links.drawQueue->QueueDraw(draw);
    }
  });
}

std::vector<std::string> ParticleSystem::MissingLinks() const {
  // Each unset link is reported under the name given here.
  return UnfilledLinks({
      {"graphicsQuality", static_cast<bool>(links.graphicsQuality)},
      {"cameraPosition", static_cast<bool>(links.cameraPosition)},
      {"drawQueue", links.drawQueue != nullptr},
  });
}
