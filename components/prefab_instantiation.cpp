/*
 * Builds an entity from a cached prefab document, then settles its SceneIdentifier before the
 * systems hear of it. CreateFromPrefab goes through the load context's prefab scenes and the
 * entity reader. The two public functions then either strip the SceneIdentifier or point it at the
 * owning scene, changing component and signature together, and end with TellSystems.
 */
#include "components/prefab_instantiation.h"

#include "components/entity_reader.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/prefab_scenes.h"
#include "engine/system_manager.h"

namespace {

// Creates the prefab's entity; kNoEntity when there is no usable prefab or no entity is made.
// The load context's prefab scenes keep the prefabs read.
int CreateFromPrefab(const LoadContext& loading, const std::string& prefabName,
                     const std::string& entityName) {
  const nlohmann::json* prefab = loading.prefabs.FindPrefab(prefabName);
  if (prefab == nullptr) return kNoEntity;
  // With an empty entity name the prefab name is used, e.g. "Enemy"; the prefab's path names the
  // file in error reports.
  return DeserializeEntity(loading, *prefab, entityName.empty() ? prefabName : entityName,
                           PrefabPath(prefabName));
}

void TellSystems(int entity) {
  const DECS& decs = DECS::Instance();
  // The signature is read when TellSystems runs, after every change, so the systems match the
  // entity as it finally is.
  const Signature signature = decs.GetManager<EntityManager>()->signaturesById[entity];
  decs.GetManager<SystemManager>()->EntitySignatureChanged(entity, signature);
}

}  // namespace

void AddSceneIdentifier(ComponentManager& components, int entity, const SceneIdentifier& value) {
  components.AddComponent(entity, value);
}

int InstantiatePrefab(const LoadContext& loading, const std::string& prefabName,
                      const std::string& entityName) {
  const int entity = CreateFromPrefab(loading, prefabName, entityName);
  if (entity == kNoEntity) return kNoEntity;

  const DECS& decs = DECS::Instance();
  auto components = decs.GetManager<ComponentManager>();
  if (components->HasComponent<SceneIdentifier>(entity)) {
    // Component and signature are removed together, so the systems are never told of a component
    // the entity lacks.
    components->RemoveComponent<SceneIdentifier>(entity);
    decs.GetManager<EntityManager>()->RemoveFromSignature<SceneIdentifier>(entity);
  }
  TellSystems(entity);
  return entity;
}

int InstantiatePrefabInScene(const LoadContext& loading, const std::string& prefabName,
                             const std::string& sceneName, const std::string& entityName) {
  const int entity = CreateFromPrefab(loading, prefabName, entityName);
  if (entity == kNoEntity) return kNoEntity;

  const DECS& decs = DECS::Instance();
  const std::string owner = loading.prefabs.OwningScene(sceneName);

  auto components = decs.GetManager<ComponentManager>();
  if (components->HasComponent<SceneIdentifier>(entity)) {
    // A SceneIdentifier from the prefab is kept and only its scene is overwritten; the signature
    // already holds it.
    components->GetComponent<SceneIdentifier>(entity)->_sceneName = owner;
  } else {
    decs.GetManager<EntityManager>()->AddToSignature<SceneIdentifier>(entity);
    SceneIdentifier identifier;
    identifier._sceneName = owner;
    AddSceneIdentifier(*components, entity, identifier);
  }
  TellSystems(entity);
  return entity;
}
