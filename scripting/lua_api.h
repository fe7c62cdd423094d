#pragma once
// The global functions and tables the game's scripts call, registered into the script
// system's Lua state at start-up.
//
// Arguments follow the binding layer's forgiving conversions (scripting/lua/stack.h): an
// integer argument takes a float rounded half away from zero, a string argument takes a number
// in its text form, anything else or a missing argument reads as 0 or "". Only matrix and
// vector arguments are checked: another value raises a Lua error. An integer argument outside
// the 32-bit range skips the call (a function with a result then gives nil).
//
// Entity ids: GetEntityID answers -1 for an alias no entity has. SendLocalMessage and
// SendDelayedLocalMessage treat any negative id as "every scripted entity", so a script that
// passes on the result of a failed look-up reaches every script; scripts check the id first.
//
// Queues: SendDelayedMessage raises an error when MessagingManager::kMaxDeliveriesPerPass
// (4096) messages wait already (each at most 511 bytes); SendDelayedLocalMessage when the
// delayed-call queue is full (kMaxDelayedCalls calls, kMaxDelayedCallBytes of text). The
// script's report names it; nothing is queued.
//
// The `input` table's functions take a `GameAction` index as an integral number only (2.5
// reads as action 0); an index outside 0..23 reads as FALSE and 0.
//
// Texts the engine keeps for a script are bounded, so that what it holds outside the scripts'
// memory limit stays small whatever they pass: the state SetState keeps, the prefab, scene and
// alias InstantiatePrefab hands on and the sound alias SetBackgroundMusic keeps are cut to
// their first kMaxScriptNameBytes before they are copied. SetUniformFloat sets any shader value
// the engine holds already (the game's own, filled before scripts run); a new name counts
// against kMaxScriptUniformNames for the whole run, and a name past kMaxScriptNameBytes or
// past that count is refused with a Lua error, which the script's report names (a cut name
// would set another value).
//
// Functions that need systems outside scripting (rings, hints, scene stack, tile groups) go
// through the system's LuaApiLinks (scripting/lua_api_links.h).

#include <cstddef>

class LuaScriptSystem;

// The longest name a script may hand the engine to keep, in bytes: an entity's state, an alias,
// a prefab or scene name, a sound alias, a shader value's name. The game's are under 40.
inline constexpr std::size_t kMaxScriptNameBytes = 256;
// Shader values scripts may add beyond those the engine holds; the game's scripts add none.
inline constexpr std::size_t kMaxScriptUniformNames = 64;

// Registers the 41 global API functions in their fixed order, then the `GameAction` table
// (action name -> index, 24 entries) and the `input` table. Every function captures the system
// and reads its managers and links when it is called.
void RegisterLuaApi(LuaScriptSystem& system);
