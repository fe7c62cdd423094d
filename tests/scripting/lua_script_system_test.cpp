#include "scripting/lua_script_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/component_manager.h"
#include "engine/whole_file.h"
#include "os/close_request.h"
#include "scripting/lua_component_binder.h"
#include "tests/scripting/lua/lua_test_support.h"
#include "tests/scripting/script_system_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class LuaScriptSystemTest : public testing_support::EngineFixture {};

TEST_F(LuaScriptSystemTest, HandsItsBinderAndStateToTheComponentManagerUntilShutdown) {
  const std::shared_ptr<ComponentManager> components = decs->GetManager<ComponentManager>();
  ASSERT_NE(components, nullptr);
  const auto system = systems->RegisterSystem<LuaScriptSystem>();
  ASSERT_NE(system->binder, nullptr);
  EXPECT_EQ(components->luaState, system->lua.Handle());
  ASSERT_EQ(components->luaBinders.size(), 1u);
  EXPECT_EQ(components->luaBinders[0], system->binder.get());
  for (const char* global :
       {"GetTransform", "ColliderLayer", "ButtonState", "math", "table", "string"}) {
    EXPECT_TRUE(system->lua.Global(global).Valid()) << global;
  }
  for (const char* absent : {"io", "os", "package", "debug", "coroutine", "utf8"}) {
    EXPECT_FALSE(system->lua.Global(absent).Valid()) << absent;
  }

  decs->Shutdown();
  EXPECT_EQ(components->luaState, nullptr);
  EXPECT_TRUE(components->luaBinders.empty());
}

}  // namespace

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class ScriptSystemUpdateTest : public testing_support::ScriptSystemFixture {
 protected:
  // A script that logs "<tag> init <id>", "<tag> update <dt>" and "<tag> Ping <text>".
  std::string Tagged(const std::string& tag) {
    return Write(tag + ".lua", "function Ping(text) Log('" + tag +
                                   " Ping ' .. text) end\n"
                                   "return { init = function(id) Log('" +
                                   tag +
                                   " init ' .. id) end,\n"
                                   "         update = function(dt) Log('" +
                                   tag + " update ' .. dt) end }\n");
  }
};

TEST_F(ScriptSystemUpdateTest, InitLoadsTheModulesAndGoesOnPastOneThatFails) {
  Write("lua_physics.lua", "return {");
  Write("lua_playerdata.lua", "local data = { lives = 3 }\nreturn data\n");
  LuaScriptSystem fresh(folder.path.string() + "/");
  ::testing::internal::CaptureStdout();
  fresh.Init();
  const std::string output = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(fresh.lua.Global("Utilities").Get("name").Type(), LUA_TSTRING);
  EXPECT_FALSE(fresh.lua.Global("Physics").Valid());
  EXPECT_EQ(fresh.lua.Global("PlayerData").Get("lives").Type(), LUA_TNUMBER);
  const std::string physics = folder.path.string() + "/lua_physics.lua";
  EXPECT_THAT(output, HasSubstr("[**LUA ERROR**]\nIN FILE: " + physics +
                                "\nERROR: sol: syntax "
                                "error: " +
                                physics + ":1:"));

  // Loaded once: a second load of the same name keeps the first module.
  Write("lua_utilities.lua", "return { name = 2 }");
  EXPECT_TRUE(fresh.LoadLibraryScript("Utilities", "lua_utilities.lua"));
  EXPECT_EQ(fresh.lua.Global("Utilities").Get("name").Type(), LUA_TSTRING);
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(fresh.LoadLibraryScript("Missing", "missing.lua"));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr("IN FILE: " + folder.path.string() +
                        "/missing.lua\nERROR: the library "
                        "script cannot be opened\n"));
}

TEST_F(ScriptSystemUpdateTest, ScriptsLoadInListOrderOnFirstSightThenUpdateEveryStep) {
  const std::vector<std::string> names = {"echo", "delta", "charlie", "bravo", "alpha"};
  std::vector<std::string> list;
  for (const std::string& name : names) {
    Tagged(name);
    list.push_back(name + " " + name + ".lua");
  }
  const int entity = Spawn("hero", list);

  EXPECT_EQ(Step(), "");
  EXPECT_THAT(TakeLog(), ElementsAre("echo init 0", "delta init 0", "charlie init 0",
                                     "bravo init 0", "alpha init 0"));
  EXPECT_EQ(Step(0.25f), "");
  // Updates follow the record's own order, by script name.
  EXPECT_THAT(TakeLog(),
              ElementsAre("alpha update 0.25", "bravo update 0.25", "charlie update 0.25",
                          "delta update 0.25", "echo update 0.25"));
  EXPECT_EQ(system->entityScripts.at(entity).scripts.size(), names.size());
}

TEST_F(ScriptSystemUpdateTest, OnlyTheCurrentStateScriptRunsAndSetStateSwitchesIt) {
  Tagged("run");
  Tagged("idle");
  Tagged("always");
  const int entity =
      Spawn("hero", {"state_Run run.lua", "state_Idle idle.lua", "always always.lua"});
  Step();
  EXPECT_EQ(system->entityScripts.at(entity).currentState, "Run");
  TakeLog();
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("always update 0.5", "run update 0.5"));
  system->SetState(entity, "Idle");
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("always update 0.5", "idle update 0.5"));
}

TEST_F(ScriptSystemUpdateTest, SetStateBeforeTheFirstLoadKeepsTheStateAndTheLoad) {
  Tagged("run");
  Tagged("idle");
  const int entity = Spawn("hero", {"state_Run run.lua", "state_Idle idle.lua"});
  system->SetState(entity, "Idle");
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("run init 0", "idle init 0"));
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("idle update 0.5"));

  // A negative id, an id never used and a destroyed entity get no record.
  const int gone = Spawn("gone", {});
  ::testing::internal::CaptureStdout();
  decs->DestroyEntity(gone);
  ::testing::internal::GetCapturedStdout();
  for (const int id : {-1, -7, 500, gone}) system->SetState(id, "Idle");
  EXPECT_EQ(system->entityScripts.size(), 1u);
}

TEST_F(ScriptSystemUpdateTest, AFailingChunkIsReportedOnceUntilTheNextSceneLoad) {
  Write("broken.lua", "Log('ran'); error('broken')");
  Tagged("fine");
  Spawn("hero", {"broken broken.lua", "fine fine.lua"});
  const std::string first = Step();
  EXPECT_THAT(first, HasSubstr("[**LUA ERROR**]\nIN FILE: hero->broken\nERROR: sol: runtime "
                               "error: "));
  EXPECT_EQ(Step(), "");
  EXPECT_EQ(Step(), "");
  EXPECT_THAT(TakeLog(), ElementsAre("ran", "fine init 0", "fine update 0.5", "fine update 0.5"));

  Send("scene_load next");
  EXPECT_THAT(Step(), HasSubstr("IN FILE: hero->broken\n"));
  EXPECT_THAT(TakeLog(), ElementsAre("ran", "fine init 0"));
}

TEST_F(ScriptSystemUpdateTest, UpdateErrorsNameTheEntityAndScriptAndTheWalkGoesOn) {
  Write("fails.lua", "return { update = function() error('in update') end }");
  Tagged("fine");
  Spawn("hero", {"a fails.lua", "b fine.lua"});
  Step();
  TakeLog();
  const std::string output = Step();
  EXPECT_THAT(output, HasSubstr("[**LUA ERROR**]\nIN FILE: hero->a\nERROR: "));
  EXPECT_THAT(output, HasSubstr(": in update\nstack traceback:\n"));
  EXPECT_THAT(TakeLog(), ElementsAre("fine update 0.5"));
}

TEST_F(ScriptSystemUpdateTest, ScriptsThatDestroyEntitiesOrReloadTheSceneKeepTheWalksSound) {
  // Entity 0 destroys itself in its first script's init: its second script never loads.
  Write("suicide.lua", "return { init = function(id) Log('bye ' .. id); Destroy(id) end }");
  Tagged("second");
  // Entity 1 destroys entity 2 in its update: entity 2 is not updated afterwards.
  Write("killer.lua", "return { update = function() Log('kill'); Destroy(2) end }");
  Tagged("victim");
  const int suicide = Spawn("suicide", {"a suicide.lua", "b second.lua"});
  Spawn("killer", {"a killer.lua"});
  Spawn("victim", {"a victim.lua"});
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("bye 0", "victim init 2"));
  EXPECT_FALSE(system->entityScripts.contains(suicide));
  Step();
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("kill", "kill"));

  // A script that reloads the scene in its update drops every record, its own included: its
  // remaining scripts do not run, the entities after it in the walk load at once, the ones
  // before it at the next update.
  Write("reload.lua", "return { update = function() Post('scene_load again') end }");
  const int reloader = Spawn("reloader", {"a reload.lua", "b second.lua"});
  ASSERT_EQ(reloader, suicide);  // the lowest free id
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("second init 0", "kill"));
  Step();
  EXPECT_THAT(TakeLog(), IsEmpty());
  EXPECT_EQ(system->entityScripts.size(), 1u);
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("second init 0", "kill"));
}

TEST_F(ScriptSystemUpdateTest, DelayedCallsWaitForScriptsAndRunAtTheStartOfAnUpdate) {
  Tagged("a");
  Send("lua_delayed_call Ping early");
  Step();  // nobody had scripts when the calls were taken: it waits
  const int entity = Spawn("hero", {"a a.lua"});
  system->QueueDelayedCall("Ping for hero", entity);
  system->QueueDelayedCall("Ping for 7", 7);
  Step();  // loads the scripts after the calls were taken
  EXPECT_THAT(TakeLog(), ElementsAre("a init 0"));
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("a Ping early", "a Ping for hero", "a update 0.5"));
  ASSERT_EQ(system->delayedCalls.size(), 1u);  // entity 7 has no scripts yet
  EXPECT_EQ(system->delayedCalls.front().message, "Ping for 7");
}

TEST_F(ScriptSystemUpdateTest, ACallForEveryoneWaitsForAScriptThatReallyLoaded) {
  Tagged("a");
  Write("broken.lua", "this is not lua");
  Spawn("empty", {});
  Spawn("broken", {"b broken.lua"});
  Step();
  Send("lua_delayed_call Ping early");
  Step();
  Step();  // both records exist, but neither holds a script: the call waits
  ASSERT_EQ(system->delayedCalls.size(), 1u);
  Spawn("hero", {"a a.lua"});
  Step();
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("a init 2", "a Ping early", "a update 0.5"));
}

TEST_F(ScriptSystemUpdateTest, HeldCallsStayAheadOfCallsQueuedDuringTheUpdate) {
  Write("relay.lua", "function Relay(text) Queue('Ping ' .. text, -1) end\nreturn {}");
  Spawn("relay", {"r relay.lua"});
  Step();
  system->QueueDelayedCall("Ping held", 7);  // entity 7 has no scripts
  system->QueueDelayedCall("Relay queued", -1);
  Step();
  ASSERT_EQ(system->delayedCalls.size(), 2u);
  EXPECT_EQ(system->delayedCalls[0].message, "Ping held");
  EXPECT_EQ(system->delayedCalls[1].message, "Ping queued");
}

TEST_F(ScriptSystemUpdateTest, ACallThatQueuesItselfRunsOncePerUpdate) {
  Write("loop.lua", "function Again(text) Log('again'); Queue('Again', -1) end\nreturn {}");
  Spawn("hero", {"a loop.lua"});
  Step();
  system->QueueDelayedCall("Again", -1);
  for (int step = 0; step < 3; ++step) Step();
  EXPECT_THAT(TakeLog(), ElementsAre("again", "again", "again"));
  EXPECT_EQ(system->delayedCalls.size(), 1u);
}

TEST_F(ScriptSystemUpdateTest, DestroyingAnEntityDropsItsDelayedCallsButNotThoseForEveryone) {
  Tagged("a");
  const int first = Spawn("first", {"a a.lua"});
  const int second = Spawn("second", {"a a.lua"});
  system->QueueDelayedCall("Ping one", first);
  system->QueueDelayedCall("Ping all", -1);
  system->QueueDelayedCall("Ping two", second);
  ::testing::internal::CaptureStdout();
  decs->DestroyEntity(first);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(system->delayedCalls.size(), 2u);

  // The freed id goes to a new entity, which must not receive the old entity's call.
  EXPECT_EQ(Spawn("newcomer", {"a a.lua"}), first);
  Step();
  Step();
  EXPECT_THAT(TakeLog(), ElementsAre("a init 0", "a init 1", "a Ping all", "a Ping all",
                                     "a Ping two", "a update 0.5", "a update 0.5"));

  // A call held during an update (its entity not loaded yet) is dropped too when the entity
  // goes in the middle of that update.
  Write("killer.lua", "function Kill() Destroy(3) end\nreturn {}");
  Spawn("killer", {"a killer.lua"});
  Step();
  const int late = Spawn("late", {"a a.lua"});
  system->QueueDelayedCall("Ping late", late);
  system->QueueDelayedCall("Kill", 2);
  Step();
  EXPECT_THAT(system->delayedCalls, IsEmpty());
  EXPECT_THAT(TakeLog(), Not(::testing::Contains("a Ping late")));

  // The text of the dropped calls is given back: the queue takes as much again.
  const std::string most(kMaxDelayedCallBytes - 64, 'x');
  const int hoarder = Spawn("hoarder", {"a a.lua"});
  ASSERT_TRUE(system->QueueDelayedCall("Ping " + most, hoarder));
  ::testing::internal::CaptureStdout();
  decs->DestroyEntity(hoarder);
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(system->QueueDelayedCall("Ping " + most, -1));
}

}  // namespace

namespace {

// The game's own modules load before any API function exists and keep their functions in the
// tables they return.
TEST(GameLibraryScripts, LoadWithoutErrorsAndWork) {
  LuaScriptSystem system;  // the game's scripts folder (tests run in the source tree)
  system.lua.OpenLibraries(
      {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(system.LoadLibraryScript("Utilities", "lua_utilities.lua"));
  EXPECT_TRUE(system.LoadLibraryScript("Physics", "lua_physics.lua"));
  EXPECT_TRUE(system.LoadLibraryScript("PlayerData", "lua_playerdata.lua"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  const lua::ChunkOutcome check = system.lua.RunChunk(
      "local timer = Utilities.Timer(1)\n"
      "assert(not timer.Tick(0.6) and timer.Tick(0.6) and not timer.Tick(1))\n"
      "assert(Utilities.Clamp(5, 0, 2) == 2 and Utilities.Approach(0, 1, 0.25) == 0.25)\n"
      "assert(#Utilities.SplitWords(' a  b ') == 2)\n"
      "local body = { _velocity = { x = 3, y = 1, z = 4 }, _acceleration = { x = 1, y = 0, z = 0 "
      "},\n"
      "               _isFalling = false }\n"
      "assert(Physics.GroundSpeed(body) == 5 and Physics.IsGrounded(body))\n"
      "Physics.Stop(body)\n"
      "assert(body._velocity.y == 0 and body._acceleration.x == 0)\n"
      "PlayerData.Reset()\n"
      "assert(not PlayerData.Damage(1) and PlayerData.health == PlayerData.maxHealth - 1)\n"
      "PlayerData.invincible = true\n"
      "assert(not PlayerData.Damage(99))\n",
      nullptr, "=check");
  EXPECT_TRUE(check.ok()) << check.error;
}

// The game's own pattern uses give what they gave on Lua's own string functions.
TEST(GameLibraryScripts, PatternUsesGiveTheirResults) {
  LuaScriptSystem system;
  system.lua.OpenLibraries(
      {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(system.LoadLibraryScript("Utilities", "lua_utilities.lua"));
  ASSERT_TRUE(system.LoadLibraryScript("PlayerData", "lua_playerdata.lua"));
  ::testing::internal::GetCapturedStdout();
  const struct {
    const char* text;
    const char* words;
  } splits[] = {
      {"' a  b '", "a|b"},
      {"'12 -3.5 0'", "12|-3.5|0"},
      {"'\\tone\\ntwo  three\\r'", "one|two|three"},
      {"''", ""},
      {"nil", ""},
      {"'single'", "single"},
  };
  for (const auto& [text, words] : splits) {
    SCOPED_TRACE(text);
    EXPECT_EQ(lua_test::Eval(system.lua, std::string("return table.concat(Utilities.SplitWords(") +
                                             text + "), '|')"),
              words);
  }

  // player_health.lua: an alias naming an enemy or a hazard, in any case, hurts on touch.
  std::vector<std::string> sent;
  system.lua.SetFunction("SendMessage", [&sent](std::string message) { sent.push_back(message); });
  const struct {
    const char* alias;
    bool hurts;
  } touches[] = {
      {"Enemy_2", true}, {"lavaHazard", true}, {"bossENEMY", true}, {"player", false},
      {"enem", false},   {"", false},          {"e.nemy", false},   {"hazar%d", false},
  };
  std::string source;
  ASSERT_EQ(ReadWholeFile("./GAME/Scripts/player_health.lua", source), WholeFileRead::kRead);
  for (const auto& [alias, hurts] : touches) {
    SCOPED_TRACE(alias);
    sent.clear();
    lua::Reference environment = system.lua.NewEnvironment();
    ASSERT_TRUE(lua_test::Runs(system.lua, source, &environment));
    ASSERT_TRUE(lua_test::Runs(system.lua, "PlayerData.Reset()"));
    const lua::CallOutcome touched =
        system.lua.Call(environment.Get("Collision_Resolve"), std::string(alias));
    ASSERT_TRUE(touched.ok()) << touched.error;
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "player_took_damage") != sent.end(), hurts);
  }
}

}  // namespace

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// A script system whose calls may run a million instructions and whose scripts may hold 16 MiB.
class ScriptLimitsTest : public testing_support::ScriptSystemFixture {
 protected:
  ScriptLimitsTest() {
    limits.instructionsPerCall = 1'000'000;
    limits.memoryBytes = std::size_t{16} << 20;
  }
};

TEST_F(ScriptLimitsTest, AScriptPastItsLimitsIsReportedOnceAndTheGameGoesOn) {
  const struct {
    const char* file;
    const char* update;
    const char* error;
  } runaways[] = {
      {"loops.lua", "while true do end",
       "the script was stopped after 1000000 instructions in one call"},
      {"recurses.lua", "local function f() return 1 + f() end f()",
       "the script was stopped: its calls nest deeper than 200 levels"},
      {"matches.lua", "string.find(string.rep('a', 20000), '.-.-.-.-.-.-.-.-.-.-b')",
       "the script was stopped after 1000000 instructions in one call"},
  };
  Write("steady.lua", "return { update = function() Log('steady') end }");
  for (const auto& [file, update, error] : runaways) {
    SCOPED_TRACE(update);
    Write(file, std::string("return { update = function() ") + update + " end }");
    const int runaway = Spawn("runaway", {std::string("main ") + file});
    const int steady = Spawn("steady", {"main steady.lua"});
    Step();
    const std::string first = Step();
    EXPECT_THAT(first, HasSubstr("[**LUA ERROR**]\nIN FILE: runaway->main\nERROR: "));
    EXPECT_THAT(first, HasSubstr(error));
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(Step(), "") << "counted, not printed";
    clock->Advance(5.0);
    EXPECT_THAT(Step(), HasSubstr("ERROR: repeated 10 more times since its report: "));
    EXPECT_EQ(TakeLog().size(), 12u) << "the other script ran every frame";

    ::testing::internal::CaptureStdout();
    decs->DestroyEntity(runaway);
    decs->DestroyEntity(steady);
    ::testing::internal::GetCapturedStdout();
    Send("scene_load next");
  }
}

// The memory limit covers every script together: after a call fails for memory, running any
// script again would only fail again, each time after a full collection of the state.
TEST_F(ScriptLimitsTest, AMemoryFailureStopsEveryScriptUntilASceneStartsWithRoom) {
  const std::string fill =
      "local piece = ('x'):rep(65536) for i = 1, 1e9 do hoard[i] = piece .. i end";
  Write("grows.lua", "return { update = function() hoard = hoard or {} " + fill + " end }");
  Write("hoards.lua",
        "return { update = function() _G.hoard = _G.hoard or {} local hoard = _G.hoard " + fill +
            " end }");
  Write("steady.lua",
        "function Ping() Log('ping') end\n"
        "return { update = function() Log('steady') end }");
  Spawn("steady", {"main steady.lua"});
  Step();

  // The grown table lives in the script's own environment, which the scene's end drops.
  const int grows = Spawn("grows", {"main grows.lua"});
  Step();
  const std::string failure = Step();
  EXPECT_THAT(failure, HasSubstr("IN FILE: grows->main\nERROR: not enough memory: the scripts "
                                 "may hold at most 16 MiB (a block of "));
  EXPECT_THAT(failure, HasSubstr("IN FILE: grows->main\nERROR: the scripts hold the most memory "
                                 "they may (16 MiB): no script runs until the next scene\n"));
  TakeLog();
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(Step(), "");
  EXPECT_EQ(Send("lua_call Ping"), "");
  EXPECT_THAT(TakeLog(), ::testing::IsEmpty()) << "no script ran";

  ::testing::internal::CaptureStdout();
  decs->DestroyEntity(grows);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Send("scene_load next"), "");
  Step();
  Step();
  EXPECT_THAT(TakeLog(), ::testing::ElementsAre("steady"));

  // A hoard in the shared globals outlives the scene: the scripts stay stopped for the next one.
  const int hoards = Spawn("hoards", {"main hoards.lua"});
  Step();
  EXPECT_THAT(Step(), HasSubstr("no script runs until the next scene"));
  TakeLog();
  ::testing::internal::CaptureStdout();
  decs->DestroyEntity(hoards);
  ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(Send("scene_load next"),
              AllOf(HasSubstr("IN FILE: scene_load\nERROR: the scripts still hold "),
                    HasSubstr(" MiB of at most 16 MiB after a collection: no script runs in "
                              "this scene\n")));
  Step();
  Step();
  EXPECT_THAT(TakeLog(), ::testing::IsEmpty());
  ASSERT_TRUE(lua_test::Runs(system->lua, "hoard = nil"));
  EXPECT_EQ(Send("scene_load next"), "");
  Step();
  Step();
  EXPECT_THAT(TakeLog(), ::testing::ElementsAre("steady"));
}

// The game's limits without the instruction budget or the time bound: only a close request can
// stop a script.
class StuckScriptTest : public testing_support::ScriptSystemFixture {
 protected:
  StuckScriptTest() {
    limits.instructionsPerCall = 0;
    limits.timePerCall = {};
  }
};

// Ctrl+C comes while the script's update runs (here the script itself presses it).
TEST_F(StuckScriptTest, CtrlCStopsAScriptThatNeverReturns) {
  system->lua.SetFunction("PressCtrlC", [] { std::raise(SIGINT); });
  Write("stuck.lua", "return { update = function() PressCtrlC() while true do end end }");
  Spawn("stuck", {"main stuck.lua"});
  Step();

  os::InstallCloseRequestHandlers();
  const std::string output = Step();
  EXPECT_TRUE(os::TakeCloseRequest());
  os::RemoveCloseRequestHandlers();
  EXPECT_THAT(output, HasSubstr("IN FILE: stuck->main\nERROR: "));
  EXPECT_THAT(output, HasSubstr(": the script was stopped: the game is closing"));
}

}  // namespace

namespace {

using ::testing::HasSubstr;

// Each script, in the game's limits, loops inside one call on work that the instruction count
// sees little or nothing of: single instructions of milliseconds, texts made by __tostring,
// files read and compiled, messages copied, the collector's settings. Each call ends, stopped by
// the budget, by the time bound or refused; none runs for hours or floods the output.
// A state with the game's limits and libraries. `budgetRow`: a row about the instruction
// budget or a refusal gets a time far above what the budget takes, so that a slow machine
// cannot stop it by time first.
lua::Limits GameLimitsFor(bool budgetRow) {
  lua::Limits limits = GameScriptLimits();
  if (budgetRow) limits.timePerCall = std::chrono::minutes(1);
  return limits;
}

// The global t: a table of 2^20 array slots, all emptied, which next walks whole.
void SetEmptiedTable(lua_State* L) {
  constexpr int kSlots = 1 << 20;
  lua_createtable(L, kSlots, 0);
  for (int i = 1; i <= kSlots; ++i) {
    lua_pushinteger(L, i);
    lua_rawseti(L, -2, i);
  }
  for (int i = 1; i <= kSlots; ++i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_setglobal(L, "t");
}

// The global kept: a table of 100,000 tables, for the collector to walk.
void SetManyTables(lua_State* L) {
  lua_createtable(L, 100'000, 0);
  for (int i = 1; i <= 100'000; ++i) {
    lua_newtable(L);
    lua_rawseti(L, -2, i);
  }
  lua_setglobal(L, "kept");
}

void OpenGameLibraries(lua::State& lua) {
  lua.OpenLibraries(
      {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
}

TEST(GameScriptLimitsTest, WorkTheInstructionCountDoesNotSeeStillEnds) {
  testing_support::TempFolder folder;
  const std::string bigScript = (folder.path / "big.lua").string();
  std::ofstream(bigScript) << "return 1 --" << std::string(lua::kMaxChunkBytes - 12, 'x') << "\n";
  const std::string bigScriptLoop = "while true do loadfile('" + bigScript + "') end";
  const struct {
    const char* name;
    void (*setup)(lua_State*);  // the row's data, made outside any call; may be null
    std::string loop;           // on line 2 of its chunk
    const char* error;
    bool outOfTime;
  } rows[] = {
      {"equal strings of 16 MiB", nullptr, "\nwhile true do local same = a == b end",
       "]:2: the script was stopped after running for 1000 ms in one call", true},
      {"print of a 1 MiB __tostring", nullptr,
       "local o = setmetatable({}, {__tostring = function() return big end})\n"
       "while true do print(o) end",
       "]:2: the script was stopped after 10000000 instructions in one call", false},
      {"format of a 32 MiB __tostring", nullptr,
       "local o = setmetatable({}, {__tostring = function() return huge end})\n"
       "while true do local s = string.format('%s', o) end",
       "]:2: the script was stopped after 10000000 instructions in one call", false},
      {"loadfile of a script of the most bytes a chunk may hold", nullptr, "\n" + bigScriptLoop,
       "]:2: the script was stopped after 10000000 instructions in one call", false},
      {"next on an emptied table of 2^20 slots", &SetEmptiedTable,
       "\nwhile true do local k = next(t) end",
       "]:2: the script was stopped after running for 1000 ms in one call", true},
      {"error with a 32 MiB message", nullptr,
       "\nwhile true do pcall(function() error(huge) end) end",
       "]:2: the script was stopped after 10000000 instructions in one call", false},
      {"the collector set to run seldom", &SetManyTables,
       "\ncollectgarbage('incremental', 1, 1000, 40) while true do local t = {} end",
       "collectgarbage: the option 'incremental' is refused", false},
      {"the collector stopped", nullptr, "\ncollectgarbage('stop') while true do local t = {} end",
       "collectgarbage: the option 'stop' is refused", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    lua::State lua(GameLimitsFor(!row.outOfTime));
    OpenGameLibraries(lua);
    lua_test::SetLongString(lua, "a", std::size_t{16} << 20);
    lua_test::SetLongString(lua, "b", std::size_t{16} << 20);
    lua_test::SetLongString(lua, "big", std::size_t{1} << 20);
    lua_test::SetLongString(lua, "huge", std::size_t{32} << 20);
    if (row.setup != nullptr) row.setup(lua.Handle());
    ::testing::internal::CaptureStdout();
    const lua::ChunkOutcome outcome = lua.RunChunk("local n = 0 " + row.loop);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_THAT(outcome.error, HasSubstr(row.error));
    EXPECT_EQ(outcome.outOfTime, row.outOfTime);
    EXPECT_LT(printed.size(), std::size_t{12} << 20);
  }
}

// Once a call is stopped, none of its script code runs again: not the message handler a
// script gave xpcall (Lua calls it where the stop is raised, with hooks off), not the __close of
// its to-be-closed variables (run as the stop unwinds), not an index function the engine's own
// read of a field ran. Each of these, left to run, would make a fixed number of comparisons of
// 32 MiB: seconds of work, and a sign (`ran`) that it ran.
TEST(GameScriptLimitsTest, NoScriptCodeOfAStoppedCallRuns) {
  const std::string costly = "for i = 1, 3000 do local _ = a == b end";
  const struct {
    const char* name;
    std::string script;  // returns the function called, or the table whose field is read
    bool readField;
  } rows[] = {
      {"xpcall's message handler",
       "return function() xpcall(function() while a == b do end end, function(m) ran = true " +
           costly + " return m end) end",
       false},
      {"a handler called again for its own stop",
       "return function() xpcall(error, function(m) if looped then ran = true " + costly +
           " return m end looped = true while a == b do end end) end",
       false},
      {"__close while the stop unwinds",
       "local closer = setmetatable({}, {__close = function() ran = true " + costly +
           " end})\n"
           "return function() local c1 <close> = closer local c2 <close> = closer "
           "local c3 <close> = closer while a == b do end end",
       false},
      {"__close under a script's pcall",
       "local closer = setmetatable({}, {__close = function() ran = true " + costly +
           " end})\n"
           "return function() pcall(function() local c <close> = closer "
           "while a == b do end end) ran = true end",
       false},
      {"an index function the engine reads through",
       "return setmetatable({}, {__index = function() while a == b do end end})", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    lua::State lua(GameScriptLimits());
    OpenGameLibraries(lua);
    lua_test::SetLongString(lua, "a", std::size_t{32} << 20, 'a');
    lua_test::SetLongString(lua, "b", std::size_t{32} << 20, 'a');
    const lua::ChunkOutcome made = lua.RunChunk(row.script);
    ASSERT_TRUE(made.ok()) << made.error;
    lua::CallOutcome outcome;
    if (row.readField) {
      const lua::FieldOutcome read = made.result.Field("update");
      EXPECT_FALSE(read.value.Attached());
      outcome = read;
    } else {
      outcome = lua.Call(made.result);
    }
    EXPECT_TRUE(outcome.outOfTime) << outcome.error;
    EXPECT_THAT(outcome.error, HasSubstr("the script was stopped after running for 1000 ms"));
    EXPECT_EQ(lua_test::Eval(lua, "return tostring(ran)"), "nil")
        << "script code ran past the stop";
  }
  // An error a script may catch still reaches its handler.
  lua::State lua(GameScriptLimits());
  OpenGameLibraries(lua);
  EXPECT_EQ(lua_test::Eval(lua,
                           "return select(2, xpcall(error, function(m) return 'handled ' .. m end, "
                           "'boom'))"),
            "handled boom");
}

// The time bound in the script system: a script stopped for time is not called again in the
// scene (its update, its message functions), with one line; the others go on; the next scene
// calls it again. Every call of the fixture has the time bound, the scripts' loads and trivial
// updates included: it is far above what those take, even waiting for a core on a busy machine.
class ScriptTimeTest : public testing_support::ScriptSystemFixture {
 protected:
  ScriptTimeTest() { limits.timePerCall = std::chrono::milliseconds(500); }
};

TEST_F(ScriptTimeTest, AScriptStoppedForTimeRestsUntilTheNextScene) {
  // Two distinct equal strings of 4 MiB, made outside any call, so that only the update that
  // compares them meets the time bound, however busy the machine.
  lua_test::SetLongString(system->lua, "a", std::size_t{4} << 20);
  lua_test::SetLongString(system->lua, "b", std::size_t{4} << 20);
  Write("slow.lua",
        "\n"
        "function Ping() Log('slow ping') end\n"
        "return { update = function() Log('slow') while a == b do end end }");
  Write("steady.lua",
        "function Ping() Log('steady ping') end\n"
        "return { update = function() Log('steady') end }");
  const int slow = Spawn("slow", {"main slow.lua"});
  Spawn("steady", {"main steady.lua"});
  Step();
  const std::string stopped = Step();
  EXPECT_THAT(stopped, HasSubstr("IN FILE: slow->main\nERROR: "));
  EXPECT_THAT(stopped, HasSubstr("]:3: the script was stopped after running for 500 ms in one "
                                 "call, the most a call may run"));
  EXPECT_THAT(stopped, HasSubstr("IN FILE: slow->main\nERROR: the script ran for the longest "
                                 "time a call may run: it is not called again until the next "
                                 "scene\n"));
  EXPECT_THAT(TakeLog(), ::testing::ElementsAre("slow", "steady"));
  Step();
  Send("lua_call Ping");
  EXPECT_THAT(TakeLog(), ::testing::ElementsAre("steady", "steady ping"));

  // A new scene's entity of the same script runs it again.
  ::testing::internal::CaptureStdout();
  decs->DestroyEntity(slow);
  ::testing::internal::GetCapturedStdout();
  Send("scene_load next");
  Spawn("slow", {"main slow.lua"});
  Step();
  Step();
  EXPECT_THAT(TakeLog(), ::testing::Contains("slow"));
}

// The engine's own reads of a script's table (its init, its update, a message function) run an
// index function as a call like any other. A read that fails is reported, and rated by the
// script as every failure of its calls is (three new reports a second, the rest counted under
// the script's name), whatever message asked for the function. A read past its time is
// reported, and the script rests until the next scene, its fields no longer read.
struct FieldReadRow {
  const char* key;   // the field the engine reads through the index function
  const char* file;  // what a failed read is reported as, after "<alias>->"
};

class ScriptFieldReadTest : public ScriptTimeTest,
                            public ::testing::WithParamInterface<FieldReadRow> {
 protected:
  // A script whose environment and returned table read the row's field through an index
  // function that runs `body` (line 4 of the script); other names are read from the globals.
  void WriteIndexedScript(const std::string& file, const std::string& body) {
    std::string source = "local G = _G\nlocal function index(_, key)\n";
    source += "  if key ~= '" + std::string(GetParam().key) + "' then return G[key] end\n";
    source += "  " + body + "\nend\n";
    source += "setmetatable(_ENV, {__index = index})\nreturn setmetatable({}, {__index = index})";
    Write(file, source);
  }

  // Loads the scripts of the entities new to the scene, updates them and sends `message`, whose
  // function is Ping: each of the engine's reads is made. Returns what was printed.
  std::string ReadEachField(const std::string& message = "Ping 1") {
    std::string output = Step();
    output += Step();
    output += Send("lua_call " + message);
    return output;
  }
};

TEST_P(ScriptFieldReadTest, AFieldReadThroughAnIndexFunctionIsABoundedCall) {
  const std::string key = GetParam().key;
  const std::string file = GetParam().file;
  const std::string line = "\nERROR: [string \"local G = _G...\"]:4: ";

  // Two distinct equal strings of 4 MiB, made outside any call, so that only the read that
  // compares them meets the time bound, however busy the machine.
  lua_test::SetLongString(system->lua, "a", std::size_t{4} << 20);
  lua_test::SetLongString(system->lua, "b", std::size_t{4} << 20);
  WriteIndexedScript("slow.lua", "G.Log('read ' .. key) while G.a == G.b do end");
  const int slow = Spawn("slow", {"main slow.lua"});
  std::string stopped = ReadEachField();
  stopped += ReadEachField();
  EXPECT_THAT(stopped, HasSubstr("IN FILE: slow->" + file + line +
                                 "the script was stopped after running for 500 ms in one call, "
                                 "the most a call may run"));
  EXPECT_THAT(stopped, HasSubstr("IN FILE: slow->main\nERROR: the script ran for the longest "
                                 "time a call may run"));
  EXPECT_THAT(TakeLog(), ::testing::ElementsAre("read " + key));
  ::testing::internal::CaptureStdout();
  decs->DestroyEntity(slow);
  ::testing::internal::GetCapturedStdout();

  // A read that fails with a new text in each of four scenes, in one second; a new scene
  // prints what was left out at once.
  WriteIndexedScript(
      "lazy.lua", "G.reads = (G.reads or 0) + 1 G.error('cannot read ' .. key .. ' #' .. G.reads)");
  Spawn("lazy", {"main lazy.lua"});
  std::string failed;
  for (const char* message : {"Ping 1", "Ping 2", "Ping 3", "Ping 4"}) {
    failed += Send("scene_load next");
    failed += ReadEachField(message);
  }
  EXPECT_THAT(failed, HasSubstr("IN FILE: lazy->" + file + line + "cannot read " + key + " #1\n"));
  std::size_t printed = 0;
  for (std::size_t at = failed.find("[**LUA ERROR**]"); at != std::string::npos;
       at = failed.find("[**LUA ERROR**]", at + 1)) {
    ++printed;
  }
  EXPECT_EQ(printed, 3u) << failed;
  EXPECT_THAT(Send("scene_load next"),
              HasSubstr("IN FILE: lazy->main\nERROR: 1 more new error left out (at most 3 a "
                        "second are printed for one script), the last: [string \"local G = "
                        "_G...\"]:4: cannot read " +
                        key + " #4"));
}

INSTANTIATE_TEST_SUITE_P(EngineReads, ScriptFieldReadTest,
                         ::testing::Values(FieldReadRow{"init", "main"},
                                           FieldReadRow{"update", "main"},
                                           FieldReadRow{"Ping", "main->Ping 1"}),
                         [](const ::testing::TestParamInfo<FieldReadRow>& row) {
                           return std::string(row.param.key);
                         });

// The main loop takes a close request, then runs one more update: the request still holds
// there, so no script is called (one that never returned would hold the game until the close
// deadline, and the settings would not be saved).
TEST_F(ScriptTimeTest, AfterTheLoopTakesACloseRequestNoScriptRuns) {
  Write("steady.lua", "return { update = function() Log('steady') end }");
  Spawn("steady", {"main steady.lua"});
  Step();
  TakeLog();
  os::InstallCloseRequestHandlers();
  std::raise(SIGTERM);
  ASSERT_TRUE(os::TakeCloseRequest());
  EXPECT_TRUE(GameScriptLimits().stopRequested());
  const std::string output = Step();
  os::RemoveCloseRequestHandlers();
  EXPECT_THAT(TakeLog(), ::testing::IsEmpty());
  EXPECT_EQ(output, "");
}

}  // namespace
