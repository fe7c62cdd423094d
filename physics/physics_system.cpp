/*
 * Advances every entity that has both a Physics and a Transform component, draws optional debug
 * arrows for those bodies, and answers text commands that write or read a body's vectors. Update
 * fetches the two component arrays from the ComponentManager, skips bodies of mass 0, moves
 * kinematic bodies by their velocities, and hands every other body to IntegrateBody. HandleMessage
 * fills the force and torque accumulators, and IntegrateBody consumes and clears them on the next
 * step. Render draws the force that has gathered since that step. Init must run before Update,
 * Render or HandleMessage, since those return early while `engine` is null. LoadResources supplies
 * the handles that Render draws with.
 */
#include "physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "components/physics.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/resource_provider.h"
#include "engine/system_manager.h"
#include "physics/debug_draw.h"

namespace {

// Below this speed (all three axes) a body stops exactly.
constexpr float kVelocityFloor = 0.001f;
// Below this horizontal speed a body on the ground is held by static friction.
constexpr float kStaticSpeed = 0.01f;

// powf(1 - damping, dt): the share of a velocity kept over dt. Damping above 1 keeps nothing
// (powf of a negative base is NaN).
float DampingFactor(float damping, float dt) {
  // With a negative base clamped to 0, any positive dt keeps nothing. Example: damping 0.1 over dt
  // 0.5 gives 0.9^0.5 ≈ 0.949, so about 95% of the velocity survives.
  return std::pow(std::max(1.0f - damping, 0.0f), dt);
}

// Floor rather than truncation also maps negative angles into [0, 360): -30 gives -30 - (-1)*360 =
// 330, and 725 gives 725 - 2*360 = 5.
float WrapDegrees(float degrees) { return degrees - std::floor(degrees / 360.0f) * 360.0f; }

// Commands that write one vector of a body: "<word> <entity> x y z".
struct VectorCommand {
  std::string_view word;
  // Each command gets both the body and its transform, so one table can hold writes to Transform
  // (position) as well as to Physics. The force and torque entries add to their accumulators where
  // the others overwrite.
  void (*apply)(Physics& body, Transform& transform, const glm::vec3& value);
};

// HandleMessage scans this table in order, and the first entry whose word matches handles the
// message.
constexpr VectorCommand kVectorCommands[] = {
    {"physics_set_velocity", [](Physics& b, Transform&, const glm::vec3& v) { b._velocity = v; }},
    {"physics_set_position", [](Physics&, Transform& t, const glm::vec3& v) { t._position = v; }},
    {"physics_apply_force",
     [](Physics& b, Transform&, const glm::vec3& v) { b.forceAccumulator += v; }},
    {"physics_apply_torque",
     [](Physics& b, Transform&, const glm::vec3& v) { b.torqueAccumulator += v; }},
    {"physics_set_angular_velocity",
     [](Physics& b, Transform&, const glm::vec3& v) { b._angularVelocity = v; }},
    {"physics_set_acceleration",
     [](Physics& b, Transform&, const glm::vec3& v) { b._acceleration = v; }},
};

// Commands that read one vector of a body: "<word> <entity>", replying "%f %f %f".
struct QueryCommand {
  std::string_view word;
  // Position is read from the Transform, not from the body, so one signature covers both kinds of
  // query.
  glm::vec3 (*read)(const Physics& body, const Transform& transform);
};

constexpr QueryCommand kQueryCommands[] = {
    {"physics_get_velocity", [](const Physics& b, const Transform&) { return b._velocity; }},
    {"physics_get_position", [](const Physics&, const Transform& t) { return t._position; }},
};

}  // namespace

void IntegrateBody(Physics& body, Transform& transform, float dt) {
  glm::vec3& force = body.forceAccumulator;
  glm::vec3& velocity = body._velocity;
  const float weight = body._mass * kGravity;

  // Ground friction only acts on a body the collision system has marked as not falling. It only
  // looks at the horizontal (x, z) parts of force and velocity.
  if (!body._isFalling) {
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    if (speed < kStaticSpeed) {
      // Static friction either cancels the whole horizontal force or leaves it untouched. Example:
      // mass 2 and static friction 0.5 give a threshold of 19.62 * 0.5 = 9.81, so a force of (5,
      // 0, 0) is cancelled while (12, 0, 0) passes in full.
      if (weight * body._staticFriction > std::sqrt(force.x * force.x + force.z * force.z)) {
        force.x = 0.0f;
        force.z = 0.0f;
      }
    } else {
      // Kinetic friction of size weight * coefficient points against the horizontal velocity.
      // Example: velocity (3, 0, 4) gives speed 5; with mass 1 and coefficient 0.2 the size is
      // 1.962, so x loses 1.1772 and z loses 1.5696.
      force.x -= velocity.x / speed * weight * body._kineticFriction;
      force.z -= velocity.z / speed * weight * body._kineticFriction;
    }
  }
  // Linear drag acts on all three axes, whether the body is falling or not.
  force -= body._dragCoefficient * velocity;

  // Update skips bodies of mass 0 before calling here, so the division is by a non-zero mass.
  body._acceleration = force / body._mass;
  // The mass multiplies the fall as well: 88.29 with mass 1 and the default multiplier 9.
  if (body._isFalling) body._acceleration.y -= body._mass * kGravity * body._gravityMultiplier;
  // Semi-implicit Euler: velocity is updated first, and the position below moves by the new
  // velocity.
  velocity += body._acceleration * dt;
  velocity *= DampingFactor(body._linearDamping, dt);
  // The floor tests the length of the whole vector. For example, (0.0005, 0, 0.0005) has a length
  // of about 0.0007 and is zeroed.
  if (glm::length(velocity) < kVelocityFloor) velocity = glm::vec3(0.0f);
  transform._position += velocity * dt;

  // Torque is divided by inertia axis by axis. The rotation it produces is in degrees, as the wrap
  // below assumes.
  body._angularAcceleration = body.torqueAccumulator / body.inertia;
  body._angularVelocity += body._angularAcceleration * dt;
  body._angularVelocity *= DampingFactor(body._angularDamping, dt);
  transform._rotation += body._angularVelocity * dt;

  // Clearing after use means a force or torque posted by message acts for exactly one step, and
  // the acceleration is rebuilt from force on the next step.
  body._acceleration = glm::vec3(0.0f);
  body._angularAcceleration = glm::vec3(0.0f);
  force = glm::vec3(0.0f);
  body.torqueAccumulator = glm::vec3(0.0f);

  glm::vec3& rotation = transform._rotation;
  rotation = {WrapDegrees(rotation.x), WrapDegrees(rotation.y), WrapDegrees(rotation.z)};
}

// A body's vertical motion is ignored, so a vector pointing straight up or down has a zero
// horizontal length and yields false.
bool DebugArrowModel(const glm::vec3& position, const glm::vec3& direction, glm::mat4& model) {
  const glm::vec3 horizontal(direction.x, 0.0f, direction.z);
  const float length = glm::length(horizontal);
  if (!std::isfinite(length) || length == 0.0f || !std::isfinite(position.x) ||
      !std::isfinite(position.y) || !std::isfinite(position.z)) {
    return false;
  }
  const glm::vec3 unit = horizontal / length;
  // Yaw from +z; the sign follows the side of x the vector points to.
  float yaw = std::acos(std::clamp(unit.z, -1.0f, 1.0f));
  // acos gives an angle in [0, π], and the sign of x picks the side. Example: direction (1, 0, 0)
  // gives unit.z = 0 and yaw π/2, which becomes -π/2; the rotation by +π/2 about y below then
  // turns +z onto +x.
  if (unit.x > 0.0f) yaw = -yaw;
  model = glm::translate(glm::mat4(1.0f), position);
  model = glm::rotate(model, -yaw, glm::vec3(0.0f, 1.0f, 0.0f));
  model = physics_debug::LayFlat(model);
  // Only the arrow's length axis is scaled. A speed of 20 gives a scale of 2 on the unit-length
  // mesh.
  model = glm::scale(model, glm::vec3(1.0f, length / 10.0f, 1.0f));
  return true;
}

void PhysicsSystem::Init() {
  level = 1;
  engine = &DECS::Instance();
  if (auto systems = engine->GetManager<SystemManager>()) {
    // Because the signature lists both components, every entity in `entities` has a Physics and a
    // Transform, which Update and Render index without checks.
    systems->SetSignature(TypeName<PhysicsSystem>(),
                          {std::string(TypeName<Physics>()), std::string(TypeName<Transform>())});
  }
}

void PhysicsSystem::LoadResources(ResourceProvider& resources) {
  arrowMesh = resources.GetMesh(kArrowMeshPath);
  whiteTexture = resources.GetTexture(kWhiteTexturePath, texture_sampling::kNearest,
                                      texture_sampling::kNearest, texture_sampling::kRepeat);
  debugMaterial = resources.GetMaterial(physics_debug::kMaterialPath);
}

void PhysicsSystem::Update(float dt) {
  const auto components = engine != nullptr ? engine->GetManager<ComponentManager>() : nullptr;
  auto* bodies = components != nullptr ? components->GetArray<Physics>() : nullptr;
  auto* transforms = components != nullptr ? components->GetArray<Transform>() : nullptr;
  // Without either array nothing moves, not even kinematic bodies.
  if (bodies == nullptr || transforms == nullptr) return;

  // Integration sends no message and creates no entity, so the set is walked in place.
  for (const int entity : entities) {
    Physics& body = bodies->At(entity);
    Transform& transform = transforms->At(entity);
    // The previous position is recorded before any skip, so frozen and kinematic bodies also carry
    // this step's starting point.
    body.previousPosition = transform._position;
    // Mass 0 freezes a body and also keeps IntegrateBody from dividing by zero.
    if (body._mass == 0.0f) continue;
    if (body._isKinematic) {
      // Only kinematic bodies present during the very first update get the large mass; a kinematic
      // body that joins the set later keeps its own mass.
      if (!firstUpdateDone) body._mass = kKinematicMass;
      // Kinematic bodies get no friction, gravity, damping or rotation wrap, and their
      // accumulators are left as they are.
      transform._position += dt * body._velocity;
      transform._rotation += dt * body._angularVelocity;
      continue;
    }
    IntegrateBody(body, transform, dt);
  }
  // The flag is set after the loop, so every body in the first pass sees it unset.
  firstUpdateDone = true;
}

void PhysicsSystem::Render() {
  // Debug drawing needs the flag set by the physics_debug message and a linked draw queue.
  if (!debugDraw || links.drawQueue == nullptr || engine == nullptr) return;
  const auto components = engine->GetManager<ComponentManager>();
  const auto* bodies = components != nullptr ? components->GetArray<Physics>() : nullptr;
  const auto* transforms = components != nullptr ? components->GetArray<Transform>() : nullptr;
  if (bodies == nullptr || transforms == nullptr) return;

  for (const int entity : entities) {
    const Physics& body = bodies->At(entity);
    // This check also keeps the force / mass arrow below from dividing by zero.
    if (body._mass == 0.0f) continue;
    const glm::vec3& position = transforms->At(entity)._position;
    const struct {
      glm::vec3 direction;
      glm::vec3 colour;
    } arrows[] = {{body._velocity, {0.0f, 1.0f, 0.0f}},
                  {body.forceAccumulator / body._mass, {1.0f, 0.0f, 0.0f}}};
    for (const auto& arrow : arrows) {
      glm::mat4 model;
      // An arrow whose vector has no finite, non-zero horizontal part is skipped without affecting
      // the other arrow.
      if (!DebugArrowModel(position, arrow.direction, model)) continue;
      links.drawQueue->QueueDraw(
          physics_debug::Draw(arrowMesh, debugMaterial, whiteTexture, model, arrow.colour));
    }
  }
}

void PhysicsSystem::HandleMessage(const std::string& message) {
  if (engine == nullptr) return;
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr) return;

  // The body named by the entity word, or nulls when it is not in this system's set.
  const auto findBody = [&](std::string_view word, Physics*& body, Transform*& transform) {
    int entity = kNoEntity;
    body = nullptr;
    transform = nullptr;
    // An entity outside this system's set is refused even if it happens to carry both components.
    if (!ReadMessageInt(word, entity) || !entities.contains(entity)) return false;
    body = components->GetComponent<Physics>(entity);
    transform = components->GetComponent<Transform>(entity);
    return body != nullptr && transform != nullptr;
  };

  for (const VectorCommand& command : kVectorCommands) {
    if (!IsMessage(message, command.word)) continue;
    std::string_view words[4];
    glm::vec3 value(0.0f);
    Physics* body = nullptr;
    Transform* transform = nullptr;
    // All three numbers must parse before the entity is looked up. words[0] is the entity, and
    // words[1..3] are x, y and z.
    if (SplitMessageArguments(message, words, 4) && ReadMessageFloat(words[1], value.x) &&
        ReadMessageFloat(words[2], value.y) && ReadMessageFloat(words[3], value.z) &&
        findBody(words[0], body, transform)) {
      command.apply(*body, *transform, value);
    }
    // A matched word ends handling even when the arguments were bad, so a malformed command does
    // nothing at all.
    return;
  }

  for (const QueryCommand& command : kQueryCommands) {
    if (!IsMessage(message, command.word)) continue;
    std::string_view word;
    Physics* body = nullptr;
    Transform* transform = nullptr;
    glm::vec3 value(0.0f);
    if (SplitMessageArguments(message, &word, 1) && findBody(word, body, transform)) {
      value = command.read(*body, *transform);
    }
    // The reply is sent even when the lookup failed, so the caller always gets three numbers,
    // zeros in that case.
    if (auto messaging = engine->GetManager<MessagingManager>()) {
      messaging->ReplyFormatted("%f %f %f", static_cast<double>(value.x),
                                static_cast<double>(value.y), static_cast<double>(value.z));
    }
    return;
  }

  if (IsMessage(message, "physics_debug")) {
    std::string_view word;
    int mode = 0;
    if (SplitMessageArguments(message, &word, 1) && ReadMessageInt(word, mode)) {
      // Any other readable mode turns drawing off; an unreadable mode leaves the flag as it was.
      debugDraw = mode == 2 || mode == 3;
    }
  }
}
