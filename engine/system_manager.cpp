/*
 * Keeps every system twice: in a map by type name, for lookup, and in a vector, for walks in
 * registration order. Signatures sit in their own map, and EntitySignatureChanged uses them to put
 * an entity into each system's set or take it out again.
 */
#include "engine/system_manager.h"

#include <algorithm>
#include <cstdio>

std::shared_ptr<BaseSystem> SystemManager::FindSystemHandle(std::string_view typeName) const {
  const auto found = systems.find(std::string(typeName));
  return found != systems.end() ? found->second : nullptr;
}

void SystemManager::AddSystem(std::string_view typeName,
                              const std::shared_ptr<BaseSystem>& system) {
  std::string name(typeName);
  // emplace never replaces an entry already under this name; RegisterSystem looks the name up
  // before it gets here.
  systems.emplace(name, system);
  orderedSystems.push_back({name, system});
  // Init runs before AddChild links the system into the message tree.
  system->Init();
  AddChild(system.get());
  std::printf("SystemManager : '%s' registered\n", name.c_str());
}

BaseSystem* SystemManager::FindSystem(std::string_view typeName) const {
  return FindSystemHandle(typeName).get();
}

void SystemManager::SetSignature(std::string_view systemTypeName, Signature signature) {
  signatures[std::string(systemTypeName)] = std::move(signature);
}

void SystemManager::EntitySignatureChanged(int entity, const Signature& entitySignature) {
  // Invalid entity ids change no system's set.
  if (!IsValidEntityId(entity)) return;
  for (const auto& [typeName, system] : orderedSystems) {
    const auto required = signatures.find(typeName);
    // std::includes needs both ranges sorted in the same order; an entity with {A, B, C} covers a
    // signature {A, C}, and one with only {A} does not.
    const bool covered = required == signatures.end() ||
                         std::includes(entitySignature.begin(), entitySignature.end(),
                                       required->second.begin(), required->second.end());
    if (covered) {
      system->entities.insert(entity);
    } else {
      system->entities.erase(entity);
    }
  }
}

void SystemManager::EntityDestroyed(int entity) {
  // Erasing an id that a set does not hold leaves that set unchanged.
  for (const auto& registered : orderedSystems) registered.system->entities.erase(entity);
}
