/*
 * Defines the global functions, the GameAction name table and the input table that scripts call,
 * each bound to one LuaScriptSystem. Every API function takes the system first; PushApiFunction
 * captures the system in a closure, so scripts pass only the remaining arguments. Most functions
 * reach the engine through the system's entity and component managers, its Links() callbacks or
 * the DECS singleton. When the piece they need is absent they return a neutral value such as an
 * empty string, kNoEntity, 0 or false. Texts the engine keeps are cut or refused by byte limits
 * before being copied.
 */
#include "scripting/lua_api.h"

#include <lua.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "components/sound_emitter.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity.h"
#include "engine/entity_manager.h"
#include "engine/messaging_manager.h"
#include "engine/random_engines.h"
#include "platform/button_state.h"
#include "platform/game_action.h"
#include "platform/input_system.h"
#include "scripting/lua_script_system.h"
#include "scripting/lua_tilemap_api.h"
#include "scripting/script_random.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr std::size_t kMaxScriptQueuedMessages = MessagingManager::kMaxDeliveriesPerPass;

MessagingManager* Messaging() {
  // Null when no DECS instance exists, which the messaging functions treat as nothing to do.
  return DECS::HasInstance() ? DECS::Instance().GetManager<MessagingManager>().get() : nullptr;
}

// ---- Entities and messages ----

void LogToImGui(LuaScriptSystem&) {}

std::string GetEntityAlias(LuaScriptSystem& system, int entity) {
  return system.entityManager != nullptr ? system.entityManager->GetName(entity) : std::string();
}

int GetEntityID(LuaScriptSystem& system, const std::string& alias) {
  return system.entityManager != nullptr ? system.entityManager->FindEntity(alias) : kNoEntity;
}

int CountEntitiesWithAliasSubstring(LuaScriptSystem& system, const std::string& text) {
  if (system.entityManager == nullptr) return 0;
  int count = 0;
  // Walks every name in idsByName, so the cost grows with the number of named entities; an empty
  // text matches every alias.
  for (const auto& [alias, entity] : system.entityManager->idsByName) {
    if (alias.find(text) != std::string::npos) ++count;
  }
  return count;
}

// The text goes through "%s", so a '%' in it is an ordinary character; a text longer than the
// message buffer is cut as every message is, before anything copies or reads the rest of it, so
// a long text costs no more than a short one.
lua::Fields<std::string, 1> SendMessage(LuaScriptSystem&, std::string_view text) {
  MessagingManager* messaging = Messaging();
  // Scripts always get a result with a message field, empty when messaging is absent.
  if (messaging == nullptr) return {{{"message", ""}}};
  std::string reply = messaging->PostFormatted("%s", 0, messaging->FitText(text).c_str());
  return {{{"message", std::move(reply)}}};
}

void SendLocalMessage(LuaScriptSystem& system, const std::string& text, int entity) {
  // Passes the text and entity straight to CallScriptFunction, with no length limit and no queue.
  system.CallScriptFunction(text, entity);
}

// Queued messages are cut to the message buffer, so the count bounds their bytes too. The
// queue also carries the engine's own messages; a script may fill it to one delivery pass.
void SendDelayedMessage(LuaScriptSystem&, std::string_view text) {
  MessagingManager* messaging = Messaging();
  if (messaging == nullptr) return;
  // The count includes the engine's own queued messages, so scripts can be refused even when they
  // queued none themselves.
  if (messaging->QueuedCount() >= kMaxScriptQueuedMessages) {
    throw lua::Error("SendDelayedMessage: " + std::to_string(messaging->QueuedCount()) +
                     " messages wait already, the most scripts may queue: the message is "
                     "refused");
  }
  messaging->QueueFormatted("%s", 0, messaging->FitText(text).c_str());
}

// A text past the queue's bytes is refused before it is copied.
void SendDelayedLocalMessage(LuaScriptSystem& system, std::string_view text, int entity) {
  // The length test runs first, so an oversized text is refused without building a std::string; a
  // full queue (QueueDelayedCall returning false) gets the same error.
  if (text.size() > kMaxDelayedCallBytes || !system.QueueDelayedCall(std::string(text), entity)) {
    throw lua::Error("SendDelayedLocalMessage: " + DelayedCallsFullText("the call is refused"));
  }
}

// The start of a text a script hands the engine to keep: at most kMaxScriptNameBytes, copied
// from the script's string without copying the rest.
std::string KeptName(std::string_view text) {
  // substr clamps, so a shorter text is copied whole and a longer one keeps only its first
  // kMaxScriptNameBytes bytes.
  return std::string(text.substr(0, kMaxScriptNameBytes));
}

void SetState(LuaScriptSystem& system, int entity, std::string_view state) {
  system.SetState(entity, KeptName(state));
}

// ---- Random numbers ----

float RandomStandard(LuaScriptSystem&, float a, float b) {
  // Unlike most functions here, this calls DECS::Instance() without checking HasInstance, so an
  // instance must exist whenever scripts draw numbers.
  return DrawFloat(DECS::Instance().randomEngines.standard, a, b);
}

float RandomGameplay(LuaScriptSystem&, float a, float b) {
  return DrawFloat(DECS::Instance().randomEngines.gameplay, a, b);
}

long long RandomStandardInt(LuaScriptSystem&, int a, int b) {
  return DrawUniformInt(DECS::Instance().randomEngines.standard, a, b);
}

long long RandomGameplayInt(LuaScriptSystem&, int a, int b) {
  // The gameplay integer draw goes through DrawFloorInt while the standard one uses
  // DrawUniformInt; each engine keeps its own sequence.
  return DrawFloorInt(DECS::Instance().randomEngines.gameplay, a, b);
}

// ---- Prefabs, rings, scenes ----

// A prefab name cut to kMaxScriptNameBytes names no file (a file name holds at most 255 bytes),
// so the cut only bounds the alias the new entity keeps.
int InstantiatePrefab(LuaScriptSystem& system, std::string_view prefab, std::string_view scene,
                      std::string_view alias) {
  const auto& instantiate = system.Links().instantiatePrefab;
  // An unset link gives kNoEntity; all three texts are cut to kMaxScriptNameBytes before the
  // callback sees them.
  return instantiate ? instantiate(KeptName(prefab), KeptName(scene), KeptName(alias)) : kNoEntity;
}

int GetLeftHandRingsCount(LuaScriptSystem& system) {
  const auto& count = system.Links().leftHandRingCount;
  // With no ring link the count reads as zero.
  return count ? count() : 0;
}

int GetRightHandRingsCount(LuaScriptSystem& system) {
  const auto& count = system.Links().rightHandRingCount;
  return count ? count() : 0;
}

bool IsCurrentScene(LuaScriptSystem& system, const std::string& name) {
  const auto& current = system.Links().currentSceneName;
  // False both when no link is set and when the names differ.
  return current && current() == name;
}

// ---- Matrices ----

glm::mat4 MatrixMultiply(LuaScriptSystem&, const glm::mat4& a, const glm::mat4& b) { return a * b; }

// A zero (or otherwise degenerate) axis has no direction: the identity, not a matrix of NaN.
glm::mat4 RotateMatrix(LuaScriptSystem&, float angle, float x, float y, float z) {
  // angle is in degrees and converted to radians, so 90 becomes about 1.5708.
  const glm::vec3 axis = glm::normalize(glm::vec3(x, y, z));
  if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z)) {
    return glm::mat4(1.0f);
  }
  return glm::rotate(glm::mat4(1.0f), angle * kDegreesToRadians, axis);
}

// Snaps the upper-left 3x3 block to -1, 0 and 1; the fourth row and column stay.
void NormalizeEigenvalues(LuaScriptSystem&, glm::mat4& matrix) {
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      // glm matrices are indexed column first; an entry of 0.7 becomes 1, -0.3 becomes 0 and -0.6
      // becomes -1.
      float& entry = matrix[column][row];
      entry = entry > 0.5f ? 1.0f : (entry < -0.5f ? -1.0f : 0.0f);
    }
  }
}

// ---- Sound, mouse, shader values, entity removal, hints ----

void SetBackgroundMusic(LuaScriptSystem& system, std::string_view alias) {
  if (system.entityManager == nullptr || system.componentManager == nullptr) return;
  // The music belongs to the entity named "player"; without that entity or its SoundEmitter the
  // call does nothing.
  const int player = system.entityManager->FindEntity("player");
  if (!IsValidEntityId(player) || !system.componentManager->HasComponent<SoundEmitter>(player)) {
    return;
  }
  // The alias is cut to kMaxScriptNameBytes before it is stored.
  system.componentManager->GetComponent<SoundEmitter>(player)->_soundAlias = KeptName(alias);
}

lua::Fields<float, 2> XY(const glm::vec2& value) { return {{{"x", value.x}, {"y", value.y}}}; }

lua::Fields<float, 2> GetMousePos(LuaScriptSystem& system) {
  // input is a weak pointer; when the input system is gone, both position and delta read (0, 0).
  const auto input = system.Links().input.lock();
  return XY(input != nullptr ? input->GetMousePos() : glm::vec2(0.0f));
}

lua::Fields<float, 2> GetMouseDelta(LuaScriptSystem& system) {
  const auto input = system.Links().input.lock();
  return XY(input != nullptr ? input->GetMouseDelta() : glm::vec2(0.0f));
}

// The engine's own shader values are set whatever scripts did before; a new name is refused
// past the bounds, before it is copied.
void SetUniformFloat(LuaScriptSystem& system, std::string_view name, float value) {
  if (!DECS::HasInstance()) return;
  // The length test comes before the lookup, so it applies to existing names as well as new ones.
  if (name.size() > kMaxScriptNameBytes) {
    throw lua::Error("SetUniformFloat: a shader value's name holds at most " +
                     std::to_string(kMaxScriptNameBytes) + " bytes, this one " +
                     std::to_string(name.size()) + ": it is refused");
  }
  auto& floats = DECS::Instance().globalUniforms.floats;
  const std::string kept(name);
  // Updating a name that already exists, the engine's own or one a script added, uses no slot.
  if (const auto known = floats.find(kept); known != floats.end()) {
    known->second = value;
    return;
  }
  // scriptUniformNames is only incremented here, once per name a script adds.
  if (system.scriptUniformNames >= kMaxScriptUniformNames) {
    throw lua::Error("SetUniformFloat: scripts have added " +
                     std::to_string(kMaxScriptUniformNames) +
                     " shader values, the most they may: \"" + kept + "\" is refused");
  }
  ++system.scriptUniformNames;
  floats.emplace(kept, value);
}

void DestroyEntity(LuaScriptSystem& system, const std::string& alias) {
  if (system.entityManager == nullptr || !DECS::HasInstance()) return;
  // An alias no entity has, giving an invalid id, is ignored.
  const int entity = system.entityManager->FindEntity(alias);
  if (IsValidEntityId(entity)) DECS::Instance().DestroyEntity(entity);
}

void ShowHint(LuaScriptSystem& system, int hint) {
  // With no hint callback linked, the hint is dropped.
  if (system.Links().showHint) system.Links().showHint(hint);
}

// ---- The input table ----

ButtonState ActionState(const LuaScriptSystem& system, GameAction action) {
  const auto input = system.Links().input.lock();
  // With no input system every action reads ButtonState::FALSE, so IsActionFalse returns true and
  // the other predicates false.
  return input != nullptr ? input->GetActionState(action) : ButtonState::FALSE;
}

int GetActionState(LuaScriptSystem& system, GameAction action) {
  return static_cast<int>(ActionState(system, action));
}

float GetActionRangeVal(LuaScriptSystem& system, GameAction action) {
  const auto input = system.Links().input.lock();
  return input != nullptr ? input->GetActionRangeVal(action) : 0.0f;
}

bool IsActionTriggered(LuaScriptSystem& system, GameAction action) {
  return ActionState(system, action) == ButtonState::TRIGGERED;
}

bool IsActionTrue(LuaScriptSystem& system, GameAction action) {
  const ButtonState state = ActionState(system, action);
  // TRIGGERED counts as held as well as TRUE; RELEASED does not.
  return state == ButtonState::TRIGGERED || state == ButtonState::TRUE;
}

bool IsActionReleased(LuaScriptSystem& system, GameAction action) {
  return ActionState(system, action) == ButtonState::RELEASED;
}

bool IsActionFalse(LuaScriptSystem& system, GameAction action) {
  // The exact negation of IsActionTrue, so both RELEASED and FALSE give true.
  return !IsActionTrue(system, action);
}

// ---- Registration ----

// Pushes a Lua function that calls `function` with the system before the script's arguments.
template <typename Result, typename... Arguments>
void PushApiFunction(LuaScriptSystem& system, Result (*function)(LuaScriptSystem&, Arguments...)) {
  // The lambda holds system by reference, so the LuaScriptSystem must outlive every closure
  // registered in its Lua state.
  lua::PushFunction(system.lua.Handle(), [&system, function](Arguments... arguments) -> Result {
    return function(system, std::forward<Arguments>(arguments)...);
  });
}

template <typename Function>
void SetGlobalFunction(LuaScriptSystem& system, const char* name, Function function) {
  PushApiFunction(system, function);
  // Pops the function into the global of that name, replacing any earlier value.
  lua_setglobal(system.lua.Handle(), name);
}

// Leaves the new table on the stack.
template <typename Function>
void SetTableFunction(LuaScriptSystem& system, const char* name, Function function) {
  PushApiFunction(system, function);
  // Pops the function into the table just below it, so several functions can be added in a row.
  lua_setfield(system.lua.Handle(), -2, name);
}

void RegisterGlobalFunctions(LuaScriptSystem& system) {
  SetGlobalFunction(system, "LogToImGui", &LogToImGui);
  SetGlobalFunction(system, "GetEntityAlias", &GetEntityAlias);
  SetGlobalFunction(system, "GetEntityID", &GetEntityID);
  SetGlobalFunction(system, "CountEntitiesWithAliasSubstring", &CountEntitiesWithAliasSubstring);
  SetGlobalFunction(system, "SendMessage", &SendMessage);
  SetGlobalFunction(system, "SendLocalMessage", &SendLocalMessage);
  SetGlobalFunction(system, "SendDelayedMessage", &SendDelayedMessage);
  SetGlobalFunction(system, "SendDelayedLocalMessage", &SendDelayedLocalMessage);
  SetGlobalFunction(system, "SetState", &SetState);
  SetGlobalFunction(system, "RandomStandard", &RandomStandard);
  SetGlobalFunction(system, "RandomGameplay", &RandomGameplay);
  SetGlobalFunction(system, "RandomStandardInt", &RandomStandardInt);
  SetGlobalFunction(system, "RandomGameplayInt", &RandomGameplayInt);
  SetGlobalFunction(system, "InstantiatePrefab", &InstantiatePrefab);
  SetGlobalFunction(system, "GetLeftHandRingsCount", &GetLeftHandRingsCount);
  SetGlobalFunction(system, "GetRightHandRingsCount", &GetRightHandRingsCount);
  SetGlobalFunction(system, "IsCurrentScene", &IsCurrentScene);
  SetGlobalFunction(system, "MatrixMultiply", &MatrixMultiply);
  SetGlobalFunction(system, "RotateMatrix", &RotateMatrix);
  SetGlobalFunction(system, "NormalizeEigenvalues", &NormalizeEigenvalues);
  SetGlobalFunction(system, "SetBackgroundMusic", &SetBackgroundMusic);
  SetGlobalFunction(system, "GetMousePos", &GetMousePos);
  SetGlobalFunction(system, "GetMouseDelta", &GetMouseDelta);
  SetGlobalFunction(system, "WorldPosToMapCoords", &WorldPosToMapCoords);
  SetGlobalFunction(system, "SnapWorldPosToGrid", &SnapWorldPosToGrid);
  // The singular names bind the same functions as the plural ones above, so scripts may use either
  // spelling.
  SetGlobalFunction(system, "GetLeftHandRingCount", &GetLeftHandRingsCount);
  SetGlobalFunction(system, "GetRightHandRingCount", &GetRightHandRingsCount);
  SetGlobalFunction(system, "GetTilemapModelAtWorldPosition", &GetTilemapModelAtWorldPosition);
  SetGlobalFunction(system, "GetTilemapGroupHeight", &GetTilemapGroupHeight);
  SetGlobalFunction(system, "GetTilemapModelAtIndex", &GetTilemapModelAtIndex);
  SetGlobalFunction(system, "GetTilemapGroupAtWorldPosition", &GetTilemapGroupAtWorldPosition);
  SetGlobalFunction(system, "GetTilemapGroupAtIndex", &GetTilemapGroupAtIndex);
  SetGlobalFunction(system, "SetTilemapModelAtIndex", &SetTilemapModelAtIndex);
  SetGlobalFunction(system, "SetTilemapModelAtWorldPosition", &SetTilemapModelAtWorldPosition);
  SetGlobalFunction(system, "GetTileIndicesInRadius", &GetTileIndicesInRadius);
  SetGlobalFunction(system, "IsIndexCollidable", &IsIndexCollidable);
  SetGlobalFunction(system, "TileIndexToWorldPos", &TileIndexToWorldPos);
  SetGlobalFunction(system, "GetMaxTilemapIndex", &GetMaxTilemapIndex);
  SetGlobalFunction(system, "SetUniformFloat", &SetUniformFloat);
  SetGlobalFunction(system, "DestroyEntity", &DestroyEntity);
  SetGlobalFunction(system, "ShowHint", &ShowHint);
}

// Name -> index for the 24 actions; a plain table, so scripts may read it like any other.
void RegisterGameActionTable(LuaScriptSystem& system) {
  lua_State* L = system.lua.Handle();
  // The size is a preallocation hint; the loop adds one field per action, each name from
  // GameActionName mapped to its integer index, and a repeated name would keep only the later
  // index.
  lua_createtable(L, 0, kGameActionCount);
  for (int action = 0; action < kGameActionCount; ++action) {
    lua_pushinteger(L, action);
    lua_setfield(L, -2, GameActionName(action).c_str());
  }
  lua_setglobal(L, "GameAction");
}

void RegisterInputTable(LuaScriptSystem& system) {
  lua_State* L = system.lua.Handle();
  // Room for the six functions added below; the table becomes the global input only after all of
  // them are set.
  lua_createtable(L, 0, 6);
  SetTableFunction(system, "GetActionState", &GetActionState);
  SetTableFunction(system, "GetActionRangeVal", &GetActionRangeVal);
  SetTableFunction(system, "IsActionTriggered", &IsActionTriggered);
  SetTableFunction(system, "IsActionTrue", &IsActionTrue);
  SetTableFunction(system, "IsActionReleased", &IsActionReleased);
  SetTableFunction(system, "IsActionFalse", &IsActionFalse);
  lua_setglobal(L, "input");
}

}  // namespace

// Calling this again overwrites the globals with new closures and tables bound to the same system.
void RegisterLuaApi(LuaScriptSystem& system) {
  RegisterGlobalFunctions(system);
  RegisterGameActionTable(system);
  RegisterInputTable(system);
}
