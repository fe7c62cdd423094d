/*
 * Holds the one engine object and its per-frame loop. The object lives in a function-local slot:
 * CreateInstance fills it once, Instance aborts while it is empty, and Shutdown empties it. Update
 * runs the systems' Update and Render calls, each only once its own interval (1 / ups, 1 / fps)
 * has passed on the injected clock, then delivers queued messages. AddManager caches raw pointers
 * to the system and messaging managers; the managers map keeps them alive. HandleMessage serves
 * the engine's own "decs_" messages, scene loads and entity destruction.
 */
#include "engine/decs.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/component_manager.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"

namespace {

// A function-local static is built on first call, so the slot exists whatever the order of static
// initialisation.
std::unique_ptr<DECS>& InstanceSlot() {
  static std::unique_ptr<DECS> instance;
  return instance;
}

}  // namespace

// All time stamps start at the same instant, so "time" starts at 0 and the first update and render
// each wait a full interval.
DECS::DECS(std::unique_ptr<EngineClock> engineClock) : clock(std::move(engineClock)) {
  const double now = clock->Now();
  timeOrigin = now;
  gameClock = now;
  lastRenderTime = now;
  lastUpdateTime = now;
}

DECS::~DECS() = default;

DECS& DECS::Instance() {
  if (!InstanceSlot()) {
    std::fprintf(stderr, "DECS : used while no engine exists\n");
    std::abort();
  }
  return *InstanceSlot();
}

// A second call returns the existing engine; the clock passed in is dropped with its unique_ptr.
DECS& DECS::CreateInstance(std::unique_ptr<EngineClock> engineClock) {
  if (InstanceSlot()) {
    std::printf("DECS : CreateInstance called while an engine exists; keeping the existing one\n");
    return *InstanceSlot();
  }
  InstanceSlot() = std::make_unique<DECS>(std::move(engineClock));
  return *InstanceSlot();
}

DECS& DECS::CreateInstance() { return CreateInstance(std::make_unique<SteadyEngineClock>()); }

bool DECS::HasInstance() { return InstanceSlot() != nullptr; }

void DECS::AddManager(std::string typeName, std::shared_ptr<BaseManager> manager) {
  // The manager's role is found by dynamic_cast, not by typeName, so a later manager of the same
  // kind replaces the cached pointer.
  if (auto* systems = dynamic_cast<SystemManager*>(manager.get())) systemManager = systems;
  if (auto* messaging = dynamic_cast<MessagingManager*>(manager.get())) {
    messagingManager = messaging;
  }
  managers[std::move(typeName)] = std::move(manager);
}

void DECS::Update() {
  globalUniforms.floats["time"] = static_cast<float>(gameClock - timeOrigin);

  const double updateNow = clock->Now();
  // The elapsed time must exceed the interval strictly: at ups 60 the interval is about 0.0167 s.
  if (updateNow - lastUpdateTime > static_cast<double>(1.0f / ups)) RunUpdate(updateNow);

  // The clock is read again so that the time spent in the update is not counted toward the render
  // interval.
  const double renderNow = clock->Now();
  if (renderNow - lastRenderTime > static_cast<double>(1.0f / fps)) RunRender(renderNow);

  if (messagingManager != nullptr) messagingManager->DeliverQueued();
  refusals.PrintDueCounts();
}

void DECS::RunUpdate(double now) {
  deltaTime = now - lastUpdateTime;
  // The negated test also catches NaN, so a NaN or any step of kMaxDeltaTime or more becomes
  // kMaxDeltaTime.
  if (!(deltaTime < kMaxDeltaTime)) deltaTime = kMaxDeltaTime;
  // While recording or replaying, every update advances by kFixedStep and both rates are forced to
  // 60.
  if (links.recordingOrReplaying && links.recordingOrReplaying()) {
    deltaTime = kFixedStep;
    fps = 60.0f;
    ups = 60.0f;
  }
  globalUniforms.floats["dt"] = static_cast<float>(deltaTime);
  lastUpdateTime = now;

  // timeScale scales only what systems receive; gameClock and totalTime advance by the unscaled
  // deltaTime.
  const float systemDt = static_cast<float>(deltaTime) * timeScale;
  if (systemManager != nullptr) {
    // Indexed: a system may be registered while others update.
    const auto& systems = systemManager->Systems();
    for (std::size_t i = 0; i < systems.size(); ++i) {
      BaseSystem& system = *systems[i].system;
      // A frozen engine skips freezable systems and a paused one skips pausable systems; Render
      // below still runs for all.
      if ((frozen && system.freezable) || (paused && system.pausable)) continue;
      system.Update(systemDt);
    }
  }
  gameClock += deltaTime;
  totalTime += deltaTime;
}

void DECS::RunRender(double now) {
  lastRenderTime = now;
  if (links.beginFrame) links.beginFrame();
  if (systemManager != nullptr) {
    const auto& systems = systemManager->Systems();
    for (std::size_t i = 0; i < systems.size(); ++i) systems[i].system->Render();
  }
  if (links.renderFrame) links.renderFrame();
  if (links.endFrame) links.endFrame();
}

void DECS::HandleMessage(const std::string& message) {
  const auto readFloatArgument = [&message](float& value) {
    std::string argument;
    return ParseMessageArguments(message, argument) && ReadMessageFloat(argument, value);
  };

  float number = 0.0f;
  if (IsMessage(message, "decs_exit")) {
    quit = true;
  } else if (IsMessage(message, "decs_pause") || IsMessage(message, "decs_unpause") ||
             IsMessage(message, "decs_step")) {
    // Accepted and deliberately without effect: pausing belongs to the user interface.
  } else if (IsMessage(message, "decs_timescale")) {
    // A missing or unreadable argument leaves the value unchanged; the same holds for the next
    // three messages.
    if (readFloatArgument(number)) timeScale = number;
  } else if (IsMessage(message, "decs_timescale_add")) {
    if (readFloatArgument(number)) timeScale += number;
  } else if (IsMessage(message, "decs_set_fps")) {
    if (readFloatArgument(number)) fps = number;
  } else if (IsMessage(message, "decs_set_ups")) {
    if (readFloatArgument(number)) ups = number;
  } else if (IsMessage(message, "decs_get_dt")) {
    if (messagingManager != nullptr) messagingManager->ReplyFormatted("%f", deltaTime);
  } else if (IsMessage(message, "scene_load")) {
    // From the game clock, so that "time" restarts at 0 and never goes negative.
    timeOrigin = gameClock;
    if (auto entities = GetManager<EntityManager>()) entities->StartNewScene();
  } else if (IsMessage(message, "decs_get")) {
    if (messagingManager != nullptr) {
      messagingManager->ReplyFormatted("%" PRIuPTR, reinterpret_cast<std::uintptr_t>(this));
    }
  } else if (IsMessage(message, "entity_destroy")) {
    std::string argument;
    int entity = kNoEntity;
    // The entity id is read from the message's argument; a malformed one is ignored.
    if (ParseMessageArguments(message, argument) && ReadMessageInt(argument, entity)) {
      DestroyEntity(entity);
    }
  }
}

void DECS::DestroyEntity(int entity) {
  // Invalid ids do nothing. Components and systems drop the entity before the entity manager frees
  // its id, and scripts are erased last.
  if (!IsValidEntityId(entity)) return;
  if (auto components = GetManager<ComponentManager>()) components->EntityDestroyed(entity);
  if (systemManager != nullptr) systemManager->EntityDestroyed(entity);
  if (auto entities = GetManager<EntityManager>()) entities->DestroyEntity(entity);
  if (links.eraseEntityScripts) links.eraseEntityScripts(entity);
}

std::vector<std::string> DECS::MissingLinks() const {
  return UnfilledLinks({
      {"beginFrame", static_cast<bool>(links.beginFrame)},
      {"endFrame", static_cast<bool>(links.endFrame)},
      {"renderFrame", static_cast<bool>(links.renderFrame)},
      {"recordingOrReplaying", static_cast<bool>(links.recordingOrReplaying)},
      {"eraseEntityScripts", static_cast<bool>(links.eraseEntityScripts)},
  });
}

void DECS::Shutdown() {
  if (systemManager != nullptr) {
    for (const auto& registered : systemManager->Systems()) registered.system->Shutdown();
  }
  // Only the registered engine is reset; after this line `this` no longer exists, so nothing may
  // follow it.
  if (InstanceSlot().get() == this) InstanceSlot().reset();  // destroys this object
}

void CreateManagers() {
  DECS& decs = DECS::Instance();
  // Runs once: any registered manager makes later calls return at once.
  if (!decs.managers.empty()) return;

  auto systems = std::make_shared<SystemManager>();
  auto entities = std::make_shared<EntityManager>();
  auto components = std::make_shared<ComponentManager>();
  auto messaging = std::make_shared<MessagingManager>(&decs, &decs.Clock(), decs.Refusals());
  decs.AddManager(std::string(TypeName<SystemManager>()), systems);
  decs.AddManager(std::string(TypeName<EntityManager>()), entities);
  decs.AddManager(std::string(TypeName<ComponentManager>()), components);
  decs.AddManager(std::string(TypeName<MessagingManager>()), messaging);

  // The four managers become children of the engine in this order, which differs from the order of
  // registration.
  decs.level = 4;
  decs.AddChild(systems.get());
  decs.AddChild(components.get());
  decs.AddChild(entities.get());
  decs.AddChild(messaging.get());
}
