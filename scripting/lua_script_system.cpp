/*
 * Runs the scripts attached to entities inside one Lua state. Init opens the standard libraries,
 * binds component types through a LuaComponentBinder registered with the component manager, then
 * loads three library modules and, last, the global API. Each Update first runs the delayed calls
 * queued earlier, then visits every matched entity: the first visit loads its scripts, and later
 * visits call each script's `behavior.update` with dt. Because any script call may erase records,
 * loops reread entityScripts and compare the record's serial after each call. delayedCalls and
 * heldCalls share the delayedCallBytes total, which queueing, running and erasing keep in step.
 */
#include "scripting/lua_script_system.h"

#include <lua.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "components/lua_script_container.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity.h"
#include "engine/entity_manager.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"
#include "engine/whole_file.h"
#include "os/close_request.h"
#include "os/file_path.h"
#include "scripting/lua_api.h"
#include "scripting/lua_component_binder.h"

namespace {

// One script of a container: the name it is listed under and the file path the map gives it.
struct ScriptEntry {
  std::string name;
  std::string path;
};

// The container's scripts in the order its list names them (a name listed twice keeps its
// first place and its last path, as the map holds it), then any the map holds beyond the list,
// by name: the order must not depend on how the map hashes.
std::vector<ScriptEntry> ScriptsInListOrder(const LuaScriptContainer& container) {
  std::vector<ScriptEntry> scripts;
  std::set<std::string> listed;
  for (const std::string& entry : container._scriptList) {
    // The name is the entry's text before its first space; an entry without a space is a name as
    // it stands.
    std::string name = entry.substr(0, entry.find(' '));
    const auto script = container.scriptMap.find(name);
    // Skips names the map lacks, and repeats of a name already placed (insert reports false the
    // second time).
    if (script == container.scriptMap.end() || !listed.insert(name).second) continue;
    scripts.push_back({std::move(name), script->second});
  }
  std::vector<ScriptEntry> unlisted;
  for (const auto& [name, path] : container.scriptMap) {
    if (!listed.contains(name)) unlisted.push_back({name, path});
  }
  // For example, list {"b", "a x"} with map {a, b, c} gives b, a, then c.
  std::sort(unlisted.begin(), unlisted.end(),
            [](const ScriptEntry& a, const ScriptEntry& b) { return a.name < b.name; });
  scripts.insert(scripts.end(), unlisted.begin(), unlisted.end());
  return scripts;
}

// Matches "state_" anywhere in the name, so "enemy_state_Run" counts as a state script too.
bool IsStateScript(std::string_view name) { return name.find("state_") != std::string_view::npos; }

// The text after the name's first '_' (the whole name without one): state_Idle → Idle.
std::string_view StateKey(std::string_view name) {
  // Splits at the first underscore: "enemy_state_Run" gives the key "state_Run", not "Run".
  const std::size_t underscore = name.find('_');
  return underscore == std::string_view::npos ? name : name.substr(underscore + 1);
}

}  // namespace

std::string DelayedCallsFullText(std::string_view outcome) {
  // kMaxDelayedCallBytes >> 20 shows the byte limit in whole MiB, rounded down.
  return "the delayed calls waiting hold the most they may (" + std::to_string(kMaxDelayedCalls) +
         " calls, " + std::to_string(kMaxDelayedCallBytes >> 20) +
         " MiB of text): " + std::string(outcome);
}

lua::Limits GameScriptLimits() {
  return {.memoryBytes = kScriptMemoryBytes,
          .instructionsPerCall = kScriptInstructionsPerCall,
          .callLevels = kScriptCallLevels,
          .stopRequested = &os::CloseRequested,
          .timePerCall = kScriptCallTime};
}

LuaScriptSystem::LuaScriptSystem(std::string folder, lua::Limits limits)
    : scriptsDirectory(std::move(folder)), lua(limits) {}

// Unregisters the binder, so the component manager is not left holding a pointer to it after the
// system is gone.
LuaScriptSystem::~LuaScriptSystem() { ReleaseBinder(); }

void LuaScriptSystem::Init() {
  level = 1;
  lua.OpenLibraries(
      {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
  // Without a DECS instance only the libraries are opened: no components are bound and no API is
  // registered.
  if (!DECS::HasInstance()) return;
  DECS& decs = DECS::Instance();
  if (auto systems = decs.GetManager<SystemManager>()) {
    // The system visits only entities that have both a LuaScriptContainer and a Transform.
    systems->SetSignature(TypeName<LuaScriptSystem>(), {std::string(TypeName<LuaScriptContainer>()),
                                                        std::string(TypeName<Transform>())});
  }
  componentManager = decs.GetManager<ComponentManager>();
  if (componentManager != nullptr) componentManager->luaState = lua.Handle();
  // Created even when the manager is null; its getters then answer nil.
  binder = std::make_unique<LuaComponentBinder>(lua, componentManager);
  entityManager = decs.GetManager<EntityManager>();
  binder->BindMathAndEnums();
  binder->BindComponents();
  // The manager keeps a raw pointer; ReleaseBinder removes it.
  if (componentManager != nullptr) componentManager->luaBinders.push_back(binder.get());
  messagingManager = decs.GetManager<MessagingManager>();
  // The modules come before the API: their top level calls no API function.
  LoadLibraryScript("Utilities", "lua_utilities.lua");
  LoadLibraryScript("Physics", "lua_physics.lua");
  LoadLibraryScript("PlayerData", "lua_playerdata.lua");
  // Registered after the library modules, since their top-level code calls no API function.
  RegisterLuaApi(*this);
}

bool LuaScriptSystem::LoadLibraryScript(std::string_view globalName, std::string_view file) {
  const std::string path = scriptsDirectory + std::string(file);
  // A module already loaded is not read again, and counts as success.
  if (lua.IsModuleLoaded(globalName)) return true;
  std::string source;
  const WholeFileRead read = ReadWholeFile(os::NormalizePath(path), source);
  // A failure is reported under the file's path and leaves the other modules to load, as Init
  // ignores the result.
  if (read != WholeFileRead::kRead) {
    ReportLuaError(path, "the library script " + DescribeWholeFileRead(read));
    return false;
  }
  // Named after the file, so Lua's messages say "<path>:<line>:".
  const lua::ChunkOutcome outcome = lua.RequireModule(globalName, source, "@" + path);
  if (!outcome.ok()) {
    ReportFailedCall(path, outcome);
    return false;
  }
  return true;
}

void LuaScriptSystem::Update(float dt) {
  // Error counts are still printed while scripts are halted.
  errorLog.PrintDueCounts(Now());
  // Checked again for each entity, because a script may halt the system partway through the pass.
  if (ScriptsHalted()) return;
  RunDelayedCalls();
  ForEachEntity([this, dt](int entity) {
    if (ScriptsHalted()) return;
    const auto record = entityScripts.find(entity);
    // Loading and updating happen in separate passes: scripts load in one Update and first update
    // in the next.
    if (record == entityScripts.end() || !record->second.loaded) {
      LoadScriptsOf(entity);
    } else {
      UpdateScriptsOf(entity, dt);
    }
  });
}

void LuaScriptSystem::RunDelayedCalls() {
  // Only the calls queued before this update: a call that queues itself again waits for the
  // next one instead of holding the loop. EraseEntityScripts may shorten the queue meanwhile.
  std::size_t remaining = delayedCalls.size();
  // Stops after the count taken at entry, or sooner if EraseEntityScripts empties the queue.
  while (remaining-- > 0 && !delayedCalls.empty()) {
    DelayedCall call = std::move(delayedCalls.front());
    delayedCalls.pop_front();
    // A call whose target has no loaded script is held rather than dropped; an entity of -1 needs
    // any record holding scripts.
    if (HasLoadedScripts(call.entity)) {
      // Bytes are released only when a call runs, so held calls still count against the limit.
      delayedCallBytes -= call.message.size();
      CallScriptFunction(call.message, call.entity);
    } else {
      heldCalls.push_back(std::move(call));
    }
  }
  // Held calls keep their place ahead of the calls queued while this update ran them.
  delayedCalls.insert(delayedCalls.begin(), std::make_move_iterator(heldCalls.begin()),
                      std::make_move_iterator(heldCalls.end()));
  // Cleared after being moved from, ready for the next update.
  heldCalls.clear();
}

bool LuaScriptSystem::HasLoadedScripts(int entity) const {
  // A record whose scripts were all missing or failed holds no script a call could reach.
  const auto holdsScripts = [](const auto& record) { return !record.second.scripts.empty(); };
  // A negative id addresses every scripted entity, so any record holding a script will do.
  if (entity >= 0) {
    const auto record = entityScripts.find(entity);
    return record != entityScripts.end() && holdsScripts(*record);
  }
  return std::any_of(entityScripts.begin(), entityScripts.end(), holdsScripts);
}

void LuaScriptSystem::LoadScriptsOf(int entity) {
  const LuaScriptContainer* container =
      componentManager != nullptr ? componentManager->GetComponent<LuaScriptContainer>(entity)
                                  : nullptr;
  // Marked first: the scripts are tried once, whether they load or not.
  EntityScriptRecord& record = RecordOf(entity);
  // Set before the container check, so an entity without scripts is not tried again on every
  // update.
  record.loaded = true;
  if (container == nullptr) return;
  const std::uint64_t serial = record.serial;
  for (const ScriptEntry& script : ScriptsInListOrder(*container)) {
    LoadEntityScript(entity, script.name, script.path);
    // A script's init may destroy its entity or drop every record ("scene_load"): the rest
    // of its scripts are then not loaded into a record that is gone.
    const auto current = entityScripts.find(entity);
    if (current == entityScripts.end() || current->second.serial != serial) return;
    // The first state script loaded sets the state only when none is set yet, e.g. when an init
    // called SetState.
    if (IsStateScript(script.name) && current->second.currentState.empty()) {
      current->second.currentState = std::string(StateKey(script.name));
    }
  }
}

void LuaScriptSystem::UpdateScriptsOf(int entity, float dt) {
  // at() is safe here: Update calls this only after finding the record.
  const EntityScriptRecord& record = entityScripts.at(entity);
  const std::uint64_t serial = record.serial;
  // Copied: an update may change the state, load scripts, or destroy entities.
  const std::vector<std::pair<std::string, lua::Reference>> scripts(record.scripts.begin(),
                                                                    record.scripts.end());
  for (const auto& [name, environment] : scripts) {
    if (ScriptsHalted()) return;
    const auto current = entityScripts.find(entity);
    if (current == entityScripts.end() || current->second.serial != serial) return;
    const auto stored = current->second.scripts.find(name);
    // Skips a script removed or replaced since the copy was taken, comparing the Lua reference
    // itself.
    if (stored == current->second.scripts.end() || !stored->second.RawEquals(environment)) {
      continue;
    }
    // Of the state scripts, only the one whose key matches the current state runs.
    if (IsStateScript(name) && StateKey(name) != current->second.currentState) continue;
    if (current->second.stoppedForTime.contains(name)) continue;
    const lua::Reference behavior =
        ReadScriptField(entity, name, {}, environment, "behavior").value;
    if (behavior.Type() != LUA_TTABLE) continue;
    const lua::Reference update = ReadScriptField(entity, name, {}, behavior, "update").value;
    if (!update.Valid()) continue;
    const lua::CallOutcome outcome = lua.Call(update, dt);
    if (!outcome.ok()) ReportFailedCall(ScriptFile(entity, name), outcome);
    // Runs after every call, failed or not.
    StopForTheSceneIfOutOfTime(entity, name, outcome);
  }
}

void LuaScriptSystem::SetState(int entity, std::string state) {
  if (entity < 0) return;
  // With no entity manager, a well-formed id is enough.
  if (entityManager != nullptr ? !entityManager->IsAlive(entity) : !IsValidEntityId(entity)) {
    return;
  }
  RecordOf(entity).currentState = std::move(state);
}

void LuaScriptSystem::Shutdown() {
  // Records go first, then the error log, then the binder's registration.
  entityScripts.clear();
  errorLog.Forget();
  ReleaseBinder();
}

bool LuaScriptSystem::QueueDelayedCall(std::string message, int entity) {
  // Both queues count toward kMaxDelayedCalls. The byte test subtracts instead of adding, so it
  // cannot overflow while delayedCallBytes stays within the limit.
  if (delayedCalls.size() + heldCalls.size() >= kMaxDelayedCalls ||
      message.size() > kMaxDelayedCallBytes - delayedCallBytes) {
    return false;
  }
  delayedCallBytes += message.size();
  delayedCalls.push_back({std::move(message), entity});
  return true;
}

void LuaScriptSystem::EraseEntityScripts(int entity) {
  // A negative id drops only its record: calls queued for every entity stay queued.
  entityScripts.erase(entity);
  if (entity < 0) return;
  // The predicate releases each matched call's bytes as it selects it, keeping the total in step
  // with both queues.
  const auto addressed = [this, entity](const DelayedCall& call) {
    if (call.entity != entity) return false;
    delayedCallBytes -= call.message.size();
    return true;
  };
  std::erase_if(delayedCalls, addressed);
  std::erase_if(heldCalls, addressed);
}

void LuaScriptSystem::ReleaseBinder() {
  // Without a manager nothing was registered, so there is nothing to undo.
  if (componentManager == nullptr) return;
  if (binder != nullptr) {
    auto& binders = componentManager->luaBinders;
    binders.erase(std::remove(binders.begin(), binders.end(), binder.get()), binders.end());
  }
  // Cleared only while it still names this system's state, so a handle set by another system is
  // left alone.
  if (componentManager->luaState == lua.Handle()) componentManager->luaState = nullptr;
}

std::vector<std::string> LuaScriptSystem::MissingLinks() const {
  // Lists the names of links left empty, so the composition root can report them.
  return UnfilledLinks({
      {"input", !apiLinks.input.expired()},
      {"leftHandRingCount", static_cast<bool>(apiLinks.leftHandRingCount)},
      {"rightHandRingCount", static_cast<bool>(apiLinks.rightHandRingCount)},
      {"showHint", static_cast<bool>(apiLinks.showHint)},
      {"currentSceneName", static_cast<bool>(apiLinks.currentSceneName)},
      {"tileGroupHeight", static_cast<bool>(apiLinks.tileGroupHeight)},
      {"isTileGroupCollidable", static_cast<bool>(apiLinks.isTileGroupCollidable)},
      {"instantiatePrefab", static_cast<bool>(apiLinks.instantiatePrefab)},
  });
}
