#pragma once
// LuaScriptSystem: runs the Lua scripts attached to entities, in one Lua state.
//
// Each scripted entity has a record: its scripts by name, each with an environment of its own
// (a table whose reads fall back to the globals, so scripts share the API but never each
// other's top-level variables), and the name of its current state script.
//
// Script files: a script's chunk usually returns a table, its behaviour, with optional
// functions `init(entity)` (called once, when the script loads) and `update(dt)`; the table is
// stored in the environment as `behavior`. The script's top-level global functions are its
// message functions, called by name with one string argument (CallScriptFunction).
//
// Errors never stop the game: each is printed as
//   [**LUA ERROR**]
//   IN FILE: <alias>-><script name>       (alias alone for init, plus "-><message>" for
//   ERROR: <error text>                    message functions)
// A chunk that fails to compile or run reports "sol: <status> error: <message>"; a function
// that fails reports its message and Lua's stack traceback. An error that repeats (an `update`
// failing every frame) is printed once, then counted: a line with the count comes at most every
// few seconds; long texts are cut, and past a few new reports a second those of a script (however
// its message texts differ) are counted the same way (script_error_log.h). "scene_load" starts
// afresh.
//
// Limits: a script call that runs more than kScriptInstructionsPerCall instructions (the work of
// library functions such as table.sort or string.rep counted by its size), or nests
// its calls deeper than kScriptCallLevels, is stopped with a Lua error (an endless loop or
// recursion cannot freeze the game), and so is one running longer than kScriptCallTime (that
// script is then not called again until "scene_load", with a line saying so), and one running
// when Ctrl+C or a termination request comes, so the main loop gets to close the game; from
// then on no script is called, the main loop's last update included. All are reported as any
// script error. The state holds at most kScriptMemoryBytes, for all scripts together: once a call
// fails for memory (reported as any script error, then a line saying the scripts stop), no
// script runs until "scene_load", which drops the records and collects the state once; if the
// scripts still hold more than kScriptMemoryResumeFraction of the limit, they stay stopped for
// that scene, with a line. Each refused allocation costs Lua a collection of the whole state,
// so an update never runs more than one.
//
// The system owns the Lua state and the component binder. At Init it lists the binder and the
// state with the component manager; at Shutdown it takes both back.
//
// Each update first runs the delayed calls, then loads the scripts of entities seen for the
// first time (in the order of their container's script list), then calls `update(dt)` of every
// loaded script. A script whose name holds "state_" runs only while the entity's current state
// is its state key (the text after the first '_'). An entity's scripts are loaded once per
// scene: a chunk that fails is reported once and tried again only after "scene_load".
//
// Messages handled: "lua_call <function> [text]" and "lua_delayed_call <function> [text]" (every
// scripted entity, now or at the next update; a delayed call the full queue refuses is reported
// as a script error), "collision A B" (Collision_Resolve on each of the
// two with the other's alias), "collision_tilemap A", "scene_load" (drops every record),
// "level_end", "level1_init", "level2_init", "instant_win", "instant_lose" and "god_mode".

#include <chrono>
#include <cstdint>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base_system.h"
#include "engine/type_name.h"
#include "os/file_stamp.h"
#include "scripting/lua/state.h"
#include "scripting/lua_api_links.h"
#include "scripting/script_error_log.h"

class ComponentManager;
class EntityManager;
class LuaComponentBinder;
class MessagingManager;

// What one script call may run and what all scripts may hold. The game's own scripts run at
// most a few hundred instructions in a call and hold well under a megabyte, so neither limit
// is near what they need; an endless loop is stopped within a few tens of milliseconds.
inline constexpr std::uint64_t kScriptInstructionsPerCall = 10'000'000;
inline constexpr std::size_t kScriptMemoryBytes = std::size_t{256} << 20;
// Time one script call may run: the backstop for work the instruction budget cannot see (one
// instruction comparing two strings of many megabytes, a library function the budget does not
// charge). Ten times what the budget lets a call run on a slow machine, so that a script that
// only spends instructions meets the budget first, at the same point on every run; a stop for
// time may fall at a different point on two runs of the same recording. A script stopped for
// time is not called again until the next scene (its update, message functions and delayed
// calls), so one such script costs an update this time once, not at every update.
inline constexpr std::chrono::milliseconds kScriptCallTime{1000};
// Call levels a script call may nest. The game's scripts reach 8 from the splash to the
// results (the tutorial's director calling, through the API and a message, a function of the
// player's blocks); Lua's own stack holds about 200,000 levels, which a runaway recursion takes
// seconds to fill and unwind, where 200 take well under a millisecond.
inline constexpr int kScriptCallLevels = 200;
// The delayed calls that may wait at one time, and the message text they may hold together:
// what one update runs in a few milliseconds. The game's scripts queue a handful.
inline constexpr std::size_t kMaxDelayedCalls = 4096;
inline constexpr std::size_t kMaxDelayedCallBytes = std::size_t{1} << 20;
// After a memory failure, scripts run again from the next scene on only when a collection
// brings the state below this share of its limit.
inline constexpr double kScriptMemoryResumeFraction = 0.875;

// The text that says the delayed-call queue is full, then `outcome` (what became of the call).
std::string DelayedCallsFullText(std::string_view outcome);

// The game's limits: the four above, and a stop once Ctrl+C or a termination request has come,
// until the main loop ends.
lua::Limits GameScriptLimits();

// The scripts of one entity.
struct EntityScriptRecord {
  // Script name (the key in the entity's LuaScriptContainer) → the script's environment.
  std::map<std::string, lua::Reference> scripts;
  // The state key of the active state script; empty at first.
  std::string currentState;
  // Scripts stopped for running past their time: not called again while the record lives.
  std::set<std::string> stoppedForTime;
  // True once the entity's container scripts have been tried (a state set before that does
  // not count): they are not tried again until the record is dropped.
  bool loaded = false;
  // Tells this record from a later one of the same entity id, for walks that run script code.
  std::uint64_t serial = 0;
};

// A script call waiting for a later update: a function name, a blank and its argument text (or
// the name alone), for one entity or, when negative, every scripted entity.
struct DelayedCall {
  std::string message;
  int entity = -1;
};

class LuaScriptSystem : public BaseSystem {
 public:
  explicit LuaScriptSystem(std::string scriptsDirectory = "./GAME/Scripts/",
                           lua::Limits limits = GameScriptLimits());
  ~LuaScriptSystem() override;

  // Opens the libraries base, math, table and string; registers the signature
  // {LuaScriptContainer, Transform}; binds the math types, enumerations and components and
  // hands the binder and the state to the component manager.
  void Init() override;
  // Drops every entity's scripts and takes the binder and the state back from the component
  // manager.
  void Shutdown() override;

  // Runs the delayed calls, loads the scripts of entities seen for the first time and calls
  // every active script's `update(dt)`; `dt` in seconds.
  void Update(float dt) override;
  void HandleMessage(const std::string& message) override;

  // Forgets the entity's scripts and drops the delayed calls addressed to it (its id may be
  // given to a new entity); calls for every entity stay queued.
  void EraseEntityScripts(int entity);

  // Makes `state` the entity's current state, creating its record when it has none; the
  // entity's scripts still load when first seen. Does nothing for a negative id or an entity
  // that is not alive.
  void SetState(int entity, std::string state);

  // Runs the library script `file` (in the scripts folder) once in the global environment and
  // publishes its result as the global `globalName`. A file that cannot be read or fails to run
  // is reported and leaves the global unset; false then.
  bool LoadLibraryScript(std::string_view globalName, std::string_view file);

  // Loads one script of an entity: reads the file (once per file for the whole run, however its
  // path is spelt; a file that cannot be read is reported once, naming the path, and runs as an
  // empty script), runs it in a fresh environment, stores the environment under `name` in the
  // entity's record, calls the behaviour's `init` with the entity id and stores the behaviour
  // as `behavior`. A chunk that fails stores nothing; neither does one whose entity's record
  // went while it ran.
  void LoadEntityScript(int entity, const std::string& name, const std::string& path);

  // Calls the function named by the message's first word, with the rest of the message (after
  // the first blank) as its one string argument, in every script of the entity, or of every
  // entity in the system's set that has scripts when `entity` is negative. A name a script does
  // not define is looked up in the globals. A script or entity dropped by an earlier call of
  // the same walk is not called.
  void CallScriptFunction(std::string_view message, int entity);

  // Appends a call to the back of the delayed-call queue. An update runs at most the calls that
  // were queued when it began; calls queued meanwhile wait for the next one. A call that would
  // take the queue past kMaxDelayedCalls calls or kMaxDelayedCallBytes of text is refused:
  // false, nothing queued.
  bool QueueDelayedCall(std::string message, int entity);

  // Links to systems outside scripting, used by the global API functions.
  void SetLinks(LuaApiLinks value) { apiLinks = std::move(value); }
  const LuaApiLinks& Links() const { return apiLinks; }
  // The API links that are not set.
  std::vector<std::string> MissingLinks() const override;

  // Prints one script error report to standard output and flushes it; a report printed
  // before is counted instead (see above). `source` is the script that failed, by which new
  // reports are held to a few a second; the two-text form is for a file text that is its own
  // source.
  void ReportLuaError(std::string_view source, std::string_view file, std::string_view error);
  void ReportLuaError(std::string_view file, std::string_view error) {
    ReportLuaError(file, file, error);
  }

  std::string scriptsDirectory;
  lua::State lua;
  std::map<int, EntityScriptRecord> entityScripts;
  std::shared_ptr<ComponentManager> componentManager;
  std::shared_ptr<EntityManager> entityManager;
  std::shared_ptr<MessagingManager> messagingManager;
  std::deque<DelayedCall> delayedCalls;
  // Script file → its whole text, filled on first use and kept for the run. Keyed by the file
  // itself (its device and inode), so every spelling of its path and every link to it share
  // one copy; a file that cannot be read holds an empty text.
  std::unordered_map<os::FileIdentity, std::string, os::FileIdentityHash> sourceCache;
  // Paths that named no file, by the hash of their lexically normal spelling ("a/./b//c.lua"
  // is "a/b/c.lua"): each is reported once, and remembering one costs a few bytes however long
  // its spelling is.
  std::unordered_set<std::size_t> missingSources;
  std::unique_ptr<LuaComponentBinder> binder;
  ScriptErrorLog errorLog{std::cout};
  // Shader values SetUniformFloat has added for scripts (lua_api.h), for the whole run.
  std::size_t scriptUniformNames = 0;

 private:
  LuaApiLinks apiLinks;
  // Seconds on the engine's clock (a steady clock without an engine), for the error log.
  double Now() const;
  // The entity's record, created (with a new serial) when it has none.
  EntityScriptRecord& RecordOf(int entity);
  // The serial of the entity's record; 0 when it has none.
  std::uint64_t SerialOf(int entity) const;
  // True when the entity has at least one loaded script (any entity, for a negative id).
  bool HasLoadedScripts(int entity) const;
  void RunDelayedCalls();
  void LoadScriptsOf(int entity);
  void UpdateScriptsOf(int entity, float dt);
  void Post(const char* message, int level);
  // The entity's alias, empty without one (or without an entity manager).
  std::string AliasOf(int entity) const;
  // The text of a script file, read on first use of the file and cached; a file that cannot be
  // read is an empty script, reported once (as `reportAs`, naming the path).
  const std::string& SourceOf(const std::string& path, std::string_view reportAs);
  // Removes the binder and the state from the component manager, if they are listed there.
  void ReleaseBinder();
  // Reports a failed call or chunk of `file` (of `source`, see ReportLuaError); a memory
  // failure stops every script until the next "scene_load".
  void ReportFailedCall(std::string_view source, std::string_view file,
                        const lua::CallOutcome& outcome);
  void ReportFailedCall(std::string_view file, const lua::CallOutcome& outcome) {
    ReportFailedCall(file, file, outcome);
  }
  // After a call of the entity's `script` ended (reported by ReportFailedCall): one stopped for
  // time is not called again while the entity's record lives, with a line saying so.
  void StopForTheSceneIfOutOfTime(int entity, const std::string& script,
                                  const lua::CallOutcome& outcome);
  // The file text of a report of the entity's `script`: "<alias>-><script>", followed by
  // "-><message>" (its first ScriptErrorLog::kMaxFileBytes) for a message function's. Made only
  // when there is something to report: an update and a message run without it.
  std::string ScriptFile(int entity, std::string_view script, std::string_view message = {}) const;
  // Reads `key` of a table of the entity's `script` (its environment or what its chunk
  // returned), for `message` when a message function is looked up. A read that runs script code
  // (an index function) is a call like any other: a failure is reported as the script's, and a
  // read past its time rests the script.
  lua::FieldOutcome ReadScriptField(int entity, const std::string& script, std::string_view message,
                                    const lua::Reference& table, std::string_view key);
  // At "scene_load" after a memory failure: collects the state once and lets scripts run again
  // when it holds little enough, else says they stay stopped for the scene.
  void RetryAfterMemoryFailure();

  // Calls taken off the queue by the running update and waiting for their entity's scripts;
  // they go back to the end of the queue once the update has run the others.
  std::deque<DelayedCall> heldCalls;
  // The message bytes of the calls in delayedCalls and heldCalls.
  std::size_t delayedCallBytes = 0;
  std::uint64_t nextSerial = 1;
  // True from a call's memory failure until a scene starts with the state below its limit: no
  // script runs meanwhile.
  bool stoppedForMemory = false;
  // True while no script may run: after a memory failure (above), and once the game is closing
  // (the state's stop request), where a call would only be stopped at its first instruction.
  bool ScriptsHalted() const { return stoppedForMemory || lua.StopRequested(); }
};
DECLARE_TYPE_NAME(class, LuaScriptSystem);
