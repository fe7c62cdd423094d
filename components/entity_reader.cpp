/*
 * Builds entities from scene JSON. DeserializeEntities walks a scene document, checks each entity
 * object and its alias, and passes it to CreateEntityFrom. That function makes the entity, reads
 * every allowed section through the kComponentKinds table, and only then adds the components. Each
 * table entry pairs a component's type name with a reader and a load step, which ReadAndLoad runs
 * and wraps as a pending add. When the entity holds a Prefab, AddPrefabComponents reads the named
 * prefab file the same way, skipping components the entity already has.
 */
#include "components/entity_reader.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "components/component_readers.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/json_file.h"

using nlohmann::json;

namespace {

// A component that has been read and loaded, waiting to be added to the entity. An entity's
// sections are all read before any is added, so a bad section leaves nothing half-added.
using PendingAdd = std::function<void(ComponentManager&, EntityManager&, int entity)>;

// Component must be copy-constructible, because the closure that holds it is stored in a
// std::function.
template <typename Component>
PendingAdd AddLater(Component component) {
  return [component = std::move(component)](ComponentManager& components,
                                            EntityManager& entityManager, int entity) {
    // Inside this non-mutable closure `component` is const; the component is added before the
    // signature is touched.
    components.AddComponent(entity, component);
    // A type without an array (Sequence) is reported by the manager; its key stays out of the
    // signature, so no system takes the entity for a component it does not have.
    if (components.GetArray<Component>() != nullptr) {
      entityManager.AddToSignature<Component>(entity);
    }
  };
}

// The pointer refers to the buffer of `file`, so the result is only used inside the fprintf call
// it is passed to.
const char* Shown(const std::string& file) { return file.empty() ? "(no file)" : file.c_str(); }

// Where a section comes from (what a load step names when it reports on the section) and what
// its load step loads with.
struct SectionSource {
  int entity = kNoEntity;
  // The reference members bind to the caller's strings and context. Each SectionSource here is a
  // temporary built for one ReadSections call and ends with it, and no pending add captures it.
  const std::string& entityName;
  const std::string& file;  // the scene or prefab file
  const LoadContext& loading;
};

// Load steps, run right after a section is read.
template <typename Component>
void NoLoadStep(Component&, const SectionSource&) {}
void LoadModelList(ModelList& list, const SectionSource& source) {
  list.LoadModelFile(source.loading.resources);
}
void LoadTextures(TextureComponent& texture, const SectionSource& source) {
  texture.LoadTextures(source.loading.resources);
}
void LoadMesh(MeshComponent& mesh, const SectionSource& source) {
  mesh.Reload(source.loading.resources);
}
void LoadTiles(Tilemap& tilemap, const SectionSource& source) {
  tilemap.LoadTileFile(source.loading.resources);
}
void MarkProjectionDirty(Camera& camera, const SectionSource&) { camera.SetDirty(); }
void LoadMaterial(MaterialComponent& material, const SectionSource& source) {
  // The handle is looked up by `_path` alone; the override values are not passed to the resources.
  material.materialId = source.loading.resources.GetMaterial(material._path);
}
void LoadSoundBank(SoundBank& bank, const SectionSource& source) {
  bank.Load(source.loading.sounds);
}
void LoadSequenceTemplate(Sequence& sequence, const SectionSource&) { sequence.LoadTemplate(); }
void CheckScriptSystem(LuaScript&, const SectionSource& source) {
  // This check only warns, and the component is still added either way. HasInstance is tested
  // first, so Instance() is reached only when an instance exists.
  if (!DECS::HasInstance() || !DECS::Instance().Links().eraseEntityScripts) {
    std::fprintf(stderr, "LuaScriptSystem not found when deserializing entity %i\n", source.entity);
  }
}
// The pool grows up to `_maxParticles`: a file asking for more than a pool may hold would take
// all memory (each particle is about two hundred bytes), so the pool is capped and told.
void LoadParticleResources(ParticleEmitter& emitter, const SectionSource& source) {
  // When a file asks for more than the cap, the value asked for and the cap are both printed and
  // the emitter goes on with the cap. A value at or below the cap is kept.
  if (emitter._maxParticles > ParticleEmitter::kMaxPoolSize) {
    std::fprintf(stderr,
                 "EntityReader : '%s', entity '%s', component '%.*s': \"_maxParticles\" %u is "
                 "more than a pool may hold; the pool holds %u\n",
                 Shown(source.file), source.entityName.c_str(),
                 static_cast<int>(TypeName<ParticleEmitter>().size()),
                 TypeName<ParticleEmitter>().data(), emitter._maxParticles,
                 ParticleEmitter::kMaxPoolSize);
    emitter._maxParticles = ParticleEmitter::kMaxPoolSize;
  }
  // The cap is applied before the resources are taken, so the emitter reaches
  // ResolveParticleResources already bounded.
  ResolveParticleResources(emitter, source.loading.resources);
}
void BuildScriptMap(LuaScriptContainer& container, const SectionSource&) {
  container.BuildScriptMap();
}
void LoadAnimations(AnimationGroup& group, const SectionSource& source) {
  group.LoadAnimations(source.loading.resources);
}
void LoadDocument(RMLDocument& document, const SectionSource& source) {
  document.Load(source.loading.documents);
}

// This is a bit mask: kBoth is 3, so an entry marked kBoth passes the ReadSections test for either
// kOwn (1) or kPrefab (2).
enum Source : unsigned { kOwn = 1, kPrefab = 2, kBoth = kOwn | kPrefab };

struct ComponentKind {
  std::string_view key;
  unsigned sources;
  // Each entry points at one ReadAndLoad instantiation, so the component type is fixed by the
  // entry and the table can stay constexpr.
  PendingAdd (*read)(const json& section, bool fromPrefab, const SectionSource& source);
};

template <typename Component, Component (*Reader)(const json&),
          void (*Load)(Component&, const SectionSource&)>
PendingAdd ReadAndLoad(const json& section, bool fromPrefab, const SectionSource& source) {
  Component component = Reader(section);
  // Only sections read from a prefab file are marked; components from the entity object keep
  // whatever the constructor set.
  if (fromPrefab) component.SetFromPrefab(true);
  // The load step runs before anything is added. Resources a section asks for are therefore
  // already requested even if a later section of the same entity throws and no component is added.
  Load(component, source);
  return AddLater(std::move(component));
}

template <typename Component, Component (*Reader)(const json&),
          void (*Load)(Component&, const SectionSource&) = NoLoadStep<Component>>
constexpr ComponentKind Kind(unsigned sources) {
  // The key is TypeName<Component>(). It is both the JSON member name a section is looked up by
  // and the name a signature is asked about when prefab sections are skipped.
  return {TypeName<Component>(), sources, &ReadAndLoad<Component, Reader, Load>};
}

// The order in which sections are read. An entity object never gives a Sequence; a prefab file
// never gives a Prefab or a SceneIdentifier.
constexpr ComponentKind kComponentKinds[] = {
    Kind<Transform, ReadTransform>(kBoth),
    Kind<Physics, ReadPhysics>(kBoth),
    Kind<Collider, ReadCollider>(kBoth),
    Kind<SpriteText, ReadSpriteText>(kBoth),
    Kind<TagContainer, ReadTagContainer>(kBoth),
    Kind<ModelList, ReadModelList, LoadModelList>(kBoth),
    Kind<TextureComponent, ReadTextureComponent, LoadTextures>(kBoth),
    Kind<MeshComponent, ReadMeshComponent, LoadMesh>(kBoth),
    Kind<Tilemap, ReadTilemap, LoadTiles>(kBoth),
    Kind<Parent, ReadParent>(kBoth),
    Kind<Camera, ReadCamera, MarkProjectionDirty>(kBoth),
    Kind<MaterialComponent, ReadMaterialComponent, LoadMaterial>(kBoth),
    Kind<SoundBank, ReadSoundBank, LoadSoundBank>(kBoth),
    Kind<Sequence, ReadSequence, LoadSequenceTemplate>(kPrefab),
    Kind<LuaScript, ReadLuaScript, CheckScriptSystem>(kBoth),
    Kind<Light, ReadLight>(kBoth),
    Kind<ParticleEmitter, ReadParticleEmitter, LoadParticleResources>(kBoth),
    Kind<TTF, ReadTTF>(kBoth),
    Kind<LuaScriptContainer, ReadLuaScriptContainer, BuildScriptMap>(kBoth),
    Kind<Prefab, ReadPrefab>(kOwn),
    Kind<SceneIdentifier, ReadSceneIdentifier>(kOwn),
    Kind<SoundEmitter, ReadSoundEmitter>(kBoth),
    Kind<WindEmitter, ReadWindEmitter>(kBoth),
    Kind<AnimationGroup, ReadAnimationGroup, LoadAnimations>(kBoth),
    Kind<RMLDocument, ReadRMLDocument, LoadDocument>(kBoth),
};

// The section that failed and why; thrown out of ReadSections.
struct SectionError {
  std::string_view key;
  // This is a std::string copy, because the text from what() belongs to the exception, which is
  // gone once the catch block ends.
  std::string what;
};

// Reads and loads every section of `object` that `source` may give and `skip` does not reject.
// Throws SectionError naming the first section that fails.
template <typename Skip>
std::vector<PendingAdd> ReadSections(const json& object, unsigned source, bool fromPrefab,
                                     const SectionSource& where, Skip&& skip) {
  std::vector<PendingAdd> pending;
  // A non-object gives no sections and no error. Both callers have already turned away non-object
  // entities and non-object prefab files.
  if (!object.is_object()) return pending;
  for (const ComponentKind& kind : kComponentKinds) {
    // For example, Sequence is kPrefab (2); for an entity object `source` is kOwn (1), and 2 & 1
    // is 0, so a Sequence member in an entity object is never read.
    if ((kind.sources & source) == 0 || skip(kind.key)) continue;
    const auto section = object.find(std::string(kind.key));
    // Members whose names are not in the table are never looked at, so they are ignored without a
    // message.
    if (section == object.end()) continue;
    try {
      pending.push_back(kind.read(*section, fromPrefab, where));
    } catch (const std::exception& error) {
      // Only a std::exception becomes a SectionError. The pending adds collected so far are
      // dropped with the vector, so nothing from this object is added.
      throw SectionError{kind.key, error.what()};
    }
  }
  return pending;
}

struct Managers {
  ComponentManager* components = nullptr;
  EntityManager* entities = nullptr;
};

Managers FindManagers() {
  // Without a DECS instance both pointers are null, and CreateEntityFrom reports that case. The
  // pointers do not own the managers.
  if (!DECS::HasInstance()) return {};
  const DECS& decs = DECS::Instance();
  return {decs.GetManager<ComponentManager>().get(), decs.GetManager<EntityManager>().get()};
}

// Adds the prefab's components that the entity does not have. Any failure leaves the entity
// with its own components only, and is reported.
void AddPrefabComponents(const LoadContext& loading, const Managers& managers, int entity,
                         const std::string& alias, const std::string& sourceFile) {
  // Precondition: the entity has a Prefab, since the pointer is used unchecked. The alias is
  // copied into a string of its own, so the name no longer depends on the Prefab component once
  // other components are added.
  const std::string prefabName = managers.components->GetComponent<Prefab>(entity)->_prefabAlias;
  const auto report = [&](const std::string& what) {
    std::fprintf(stderr,
                 "EntityReader : prefab '%s' of entity '%s' in '%s' not used: %s; the entity "
                 "keeps its own components\n",
                 prefabName.c_str(), alias.c_str(), Shown(sourceFile), what.c_str());
  };
  // The name is checked before any path is built, so a rejected name never reaches PrefabPath or
  // LoadJsonFile.
  if (!IsSafeDataName(prefabName)) {
    report("a prefab name is not empty and holds no '/', '\\' or \"..\"");
    return;
  }

  std::string path = PrefabPath(prefabName);
  JsonFile file;
  try {
    LoadJsonFile(file, path);
  } catch (const std::exception& error) {
    report(error.what());
    return;
  }
  if (!file.document.is_object()) {
    report("'" + path + "' holds " + file.document.type_name() + ", not an object");
    return;
  }

  // The signature does not change while sections are read, because no component is added until
  // every section has been read; `skip` reads it through this reference.
  const Signature& own = managers.entities->signaturesById[entity];
  std::vector<PendingAdd> pending;
  try {
    // Prefab sections for components the entity already has are not read at all, load steps
    // included, so the entity's own values win.
    pending =
        ReadSections(file.document, kPrefab, /*fromPrefab=*/true, {entity, alias, path, loading},
                     [&own](std::string_view key) { return own.contains(key); });
  } catch (const SectionError& error) {
    report("'" + path + "', component '" + std::string(error.key) + "': " + error.what);
    return;
  }
  // Components are added only after every prefab section has been read, so a failing prefab adds
  // none of its components.
  for (PendingAdd& add : pending) add(*managers.components, *managers.entities, entity);
}

enum class Outcome { kCreated, kRefused, kNoFreeId };

struct Created {
  int id = kNoEntity;
  // The default is a refusal with no id, which `return {}` yields for every failure except a full
  // entity table.
  Outcome outcome = Outcome::kRefused;
};

Created CreateEntityFrom(const LoadContext& loading, const json& entityObject,
                         const std::string& name, const std::string& sourceFile) {
  const Managers managers = FindManagers();
  if (managers.components == nullptr || managers.entities == nullptr) {
    std::fprintf(stderr,
                 "EntityReader : entity '%s' in '%s' not created: the engine has no "
                 "component or entity manager\n",
                 name.c_str(), Shown(sourceFile));
    return {};
  }
  // From here the entity exists. A section failure below destroys it, while a prefab failure keeps
  // it with its own components.
  const int entity = managers.entities->CreateEntity(name);
  if (entity == kNoEntity) {
    // Said with the first refusal of the scene only, as the entity manager says it.
    if (managers.entities->RefusedCreations() == 1) {
      std::fprintf(stderr,
                   "EntityReader : entity limit reached: all %d entity ids are in use; entity "
                   "'%s' in '%s' not created\n",
                   kMaxEntities, name.c_str(), Shown(sourceFile));
    }
    return {kNoEntity, Outcome::kNoFreeId};
  }

  std::vector<PendingAdd> pending;
  try {
    // No section is skipped here; limiting the read to kOwn kinds already passes over any Sequence
    // member.
    pending =
        ReadSections(entityObject, kOwn, /*fromPrefab=*/false, {entity, name, sourceFile, loading},
                     [](std::string_view) { return false; });
  } catch (const SectionError& error) {
    std::fprintf(stderr,
                 "EntityReader : error in '%s', entity '%s', component '%.*s': %s; the entity is "
                 "skipped\n",
                 Shown(sourceFile), name.c_str(), static_cast<int>(error.key.size()),
                 error.key.data(), error.what.c_str());
    // At this point the entity has no components, because adds happen only after every section has
    // been read.
    DECS::Instance().DestroyEntity(entity);
    return {};
  }
  for (PendingAdd& add : pending) add(*managers.components, *managers.entities, entity);

  // Prefab is a kOwn kind, so this tests the entity object's own Prefab section, which has just
  // been added. Prefab components are therefore added after the entity's own.
  if (managers.components->HasComponent<Prefab>(entity)) {
    AddPrefabComponents(loading, managers, entity, name, sourceFile);
  }

  std::printf("Entity deserialized and recreated with ID: %i\n", entity);
  return {entity, Outcome::kCreated};
}

}  // namespace

// No separator is inserted: the name goes straight after kPrefabFolder, so "crate" gives
// kPrefabFolder followed by "crate.json".
std::string PrefabPath(std::string_view prefabName) {
  std::string path(kPrefabFolder);
  path.append(prefabName);
  path.append(".json");
  return path;
}

// "crate" passes, while "", "a/b", "a\b" and "a..b" fail; ".." is refused anywhere in the name,
// not only as a whole path part.
bool IsSafeDataName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

int DeserializeEntity(const LoadContext& loading, const json& entityObject, const std::string& name,
                      const std::string& sourceFile) {
  // Both a refusal and a full entity table give kNoEntity, so the id alone does not tell them
  // apart.
  return CreateEntityFrom(loading, entityObject, name, sourceFile).id;
}

std::set<int> DeserializeEntities(const LoadContext& loading, const json& document,
                                  const std::string& sourceFile) {
  std::set<int> ids;
  // A null document is an empty scene; any other value that is neither an array nor an object
  // throws before an entity is made.
  if (document.is_null()) return ids;
  if (!document.is_array() && !document.is_object()) {
    throw std::invalid_argument(std::string("a scene document is an array or an object of "
                                            "entity objects, not ") +
                                document.type_name());
  }

  try {
    std::size_t index = 0;
    // `index` counts elements in iteration order for arrays and objects alike; `key()` is only
    // called for objects, where it is valid.
    for (auto element = document.begin(); element != document.end(); ++element, ++index) {
      const std::string where = document.is_array() ? "element " + std::to_string(index)
                                                    : "member '" + element.key() + "'";
      const auto skip = [&](const std::string& what) {
        std::fprintf(stderr, "EntityReader : error in '%s', %s: %s; the entity is skipped\n",
                     Shown(sourceFile), where.c_str(), what.c_str());
      };
      if (!element->is_object()) {
        skip(std::string("an entity is an object, not ") + element->type_name());
        continue;
      }
      // The alias is required and must be a JSON string, since get_to throws otherwise; only that
      // element is skipped.
      const auto alias = element->find("alias");
      if (alias == element->end()) {
        skip("the entity has no \"alias\"");
        continue;
      }
      std::string name;
      try {
        alias->get_to(name);
      } catch (const json::exception& error) {
        skip(std::string("\"alias\": ") + error.what());
        continue;
      }

      const Created created = CreateEntityFrom(loading, *element, name, sourceFile);
      // Once no id is free, no later entity can be made either, so reading stops. For example,
      // with ten elements and a stop at index 7, three are reported not read, the refused one
      // included.
      if (created.outcome == Outcome::kNoFreeId) {
        std::fprintf(stderr,
                     "EntityReader : reading of '%s' stopped at %s: entity limit of %d reached; "
                     "%zu entities not read\n",
                     Shown(sourceFile), where.c_str(), kMaxEntities, document.size() - index);
        break;
      }
      // A refused entity, whether from a failing section or missing managers, is skipped and
      // reading goes on.
      if (created.outcome == Outcome::kCreated) ids.insert(created.id);
    }
  } catch (...) {
    for (const int entity : ids) DECS::Instance().DestroyEntity(entity);
    throw;
  }
  return ids;
}
