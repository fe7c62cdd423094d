#include "scripting/lua/state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "os/main_thread_interrupt.h"
#include "tests/scripting/lua/lua_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using lua_test::Eval;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class LuaStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.OpenLibraries(
        {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
  }
  lua::State lua;
};

TEST(LuaStatusTest, StatusWordsFollowLuasCodes) {
  const struct {
    lua::Status status;
    const char* word;
  } cases[] = {{lua::Status::ok, "ok"},           {lua::Status::yielded, "yielded"},
               {lua::Status::runtime, "runtime"}, {lua::Status::syntax, "syntax"},
               {lua::Status::memory, "memory"},   {lua::Status::handler, "handler"},
               {lua::Status::file, "file"}};
  for (const auto& row : cases) EXPECT_EQ(lua::StatusName(row.status), row.word);
  EXPECT_EQ(static_cast<int>(lua::Status::runtime), LUA_ERRRUN);
  EXPECT_EQ(static_cast<int>(lua::Status::handler), LUA_ERRERR);
  EXPECT_EQ(static_cast<int>(lua::Status::file), LUA_ERRFILE);
}

TEST(LuaStatusTest, ChunkNameIsTheSourceCutAfter508Characters) {
  const std::string exact(508, 'a');
  const std::string longer = exact + "bcd";
  EXPECT_EQ(lua::ChunkNameFor("return 1"), "return 1");
  EXPECT_EQ(lua::ChunkNameFor(exact), exact);
  EXPECT_EQ(lua::ChunkNameFor(longer), exact + "...");
}

TEST_F(LuaStateTest, ChunkErrorsCarryTheStatusWordAndCallErrorsDoNot) {
  const lua::ChunkOutcome syntax = lua.RunChunk("x = = 1");
  EXPECT_EQ(syntax.status, lua::Status::syntax);
  EXPECT_THAT(syntax.error, StartsWith("sol: syntax error: [string \"x = = 1\"]:1:"));
  EXPECT_THAT(syntax.error, Not(HasSubstr("stack traceback")));

  const lua::ChunkOutcome runtime = lua.RunChunk("local a = 1\nerror('boom')");
  EXPECT_EQ(runtime.status, lua::Status::runtime);
  EXPECT_THAT(runtime.error, StartsWith("sol: runtime error: [string \"local a = 1...\"]:2: boom\n"
                                        "stack traceback:\n"));

  const lua::ChunkOutcome table = lua.RunChunk("error({})");
  EXPECT_THAT(table.error, StartsWith("sol: runtime error: An unknown error has triggered the "
                                      "default error handler\nstack traceback:"));

  const lua::ChunkOutcome chunk = lua.RunChunk(
      "return function(kind) if kind == 1 then error('bad thing') else error(42) end end");
  ASSERT_TRUE(chunk.ok());
  const lua::CallOutcome call = lua.Call(chunk.result, 1);
  EXPECT_EQ(call.status, lua::Status::runtime);
  EXPECT_THAT(call.error, StartsWith("[string \"return function(kind) if kind == 1 then "));
  EXPECT_THAT(call.error, HasSubstr(": bad thing\nstack traceback:\n"));
  EXPECT_THAT(lua.Call(chunk.result, 2).error,
              StartsWith("An unknown error has triggered the default error handler\n"
                         "stack traceback:"));
  EXPECT_TRUE(lua.Call(lua.Global("print")).ok());
}

// A script's message may be megabytes long, and the token a syntax error names as long as the
// longest chunk; the error text keeps the message's first 4 KiB, a note, and the traceback.
TEST_F(LuaStateTest, LongErrorMessagesAreCutInTheErrorText) {
  const std::string huge(lua::kMaxChunkBytes - 16, '1');
  const struct {
    std::string source;
    const char* start;
  } failures[] = {
      {"error(string.rep('m', 1 << 20), 0)", "sol: runtime error: mmmm"},
      {"x = 1e" + huge + "z", "sol: syntax error: [string \"x = 1e111"},
  };
  for (const auto& [source, start] : failures) {
    SCOPED_TRACE(source.substr(0, 40));
    const lua::ChunkOutcome failed = lua.RunChunk(source);
    EXPECT_THAT(failed.error, StartsWith(start));
    EXPECT_THAT(failed.error, HasSubstr(" bytes in all)"));
    EXPECT_LT(failed.error.size(), lua::kMaxErrorMessageBytes + 4096);
  }
  const std::string cut = lua.RunChunk("error(string.rep('m', 5000), 0)").error;
  EXPECT_THAT(cut, HasSubstr("mmm\n... (cut: 5000 bytes in all)\nstack traceback:\n"));
  EXPECT_EQ(cut.find("(cut:"), std::string("sol: runtime error: ").size() + 4096 + 5);
  EXPECT_THAT(lua.RunChunk("error(string.rep('m', 4096), 0)").error, Not(HasSubstr("(cut:")));
}

TEST_F(LuaStateTest, BinaryChunksAreRefusedEverywhere) {
  const std::string dumped = Eval(lua, "return string.dump(function() return 7 end)");
  ASSERT_EQ(dumped.substr(0, 4), "\x1bLua");
  const lua::ChunkOutcome direct = lua.RunChunk(dumped);
  EXPECT_EQ(direct.status, lua::Status::syntax);
  EXPECT_THAT(direct.error, HasSubstr("binary chunk"));

  // The base library's loaders are text-only whatever mode the script asks for.
  EXPECT_EQ(Eval(lua, "local f, e = load(string.dump(function() end), 'x', 'b'); return e"),
            "attempt to load a binary chunk (mode is 't')");
  EXPECT_EQ(Eval(lua, "local f, e = load(string.dump(function() end)); return f"), "nil");
  // Text chunks still load, with their environment argument intact.
  EXPECT_EQ(Eval(lua, "return load('return y', 'c', 'bt', {y = 5})()"), "5");
  EXPECT_EQ(Eval(lua, "return load('return 2 + 3')()"), "5");
}

TEST_F(LuaStateTest, EnvironmentsKeepTopLevelNamesApart) {
  lua::Reference first = lua.NewEnvironment();
  lua::Reference second = lua.NewEnvironment();
  ASSERT_TRUE(lua_test::Runs(lua, "counter = 1; seen = math.floor(2.5)", &first));
  ASSERT_TRUE(lua_test::Runs(lua, "counter = (counter or 10) + 1", &second));
  lua_State* L = lua.Handle();
  const auto number = [&](const lua::Reference& value) {
    value.Push(L);
    const lua_Number result = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return result;
  };
  EXPECT_EQ(number(first.Get("counter")), 1);
  EXPECT_EQ(number(first.Get("seen")), 2);
  EXPECT_EQ(number(second.Get("counter")), 11);
  EXPECT_FALSE(lua.Global("counter").Valid());
  // Reads fall back to the globals through the environment.
  EXPECT_EQ(first.Get("print").Type(), LUA_TFUNCTION);
}

TEST_F(LuaStateTest, FieldReadsNeverRaise) {
  const lua::ChunkOutcome chunk =
      lua.RunChunk("return setmetatable({}, {__index = function(t, k) error('no ' .. k) end}), 5");
  ASSERT_TRUE(chunk.ok());
  EXPECT_FALSE(chunk.result.Get("anything").Attached());
  EXPECT_THAT(chunk.result.Field("anything").error, HasSubstr("no anything"));
  const lua::Reference number = lua.RunChunk("return 5").result;
  EXPECT_FALSE(number.Get("x").Attached());
  const lua::Reference text = lua.RunChunk("return 'text'").result;
  EXPECT_EQ(text.Get("upper").Type(), LUA_TFUNCTION);

  // Nor do they leave anything on the stack, failed or not: the engine reads fields of every
  // script at every update.
  lua_State* L = lua.Handle();
  const int top = lua_gettop(L);
  for (int round = 0; round < 100; ++round) {
    EXPECT_FALSE(chunk.result.Field("anything").ok());
    EXPECT_FALSE(number.Field("x").ok());
    EXPECT_TRUE(text.Field("upper").ok());
  }
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaStateTest, ModulesLoadOnceAndOnlyWhenTheyRun) {
  const std::string source = "loads = (loads or 0) + 1; return {value = loads}";
  for (int attempt = 0; attempt < 2; ++attempt) {
    const lua::ChunkOutcome module = lua.RequireModule("Counter", source, "=counter");
    ASSERT_TRUE(module.ok()) << module.error;
    EXPECT_EQ(module.result.Type(), LUA_TTABLE);
  }
  EXPECT_EQ(Eval(lua, "return loads .. ' ' .. Counter.value"), "1 1");

  // A module that returns nothing is loaded but sets no global.
  ASSERT_TRUE(lua.RequireModule("Quiet", "quietRuns = (quietRuns or 0) + 1").ok());
  ASSERT_TRUE(lua.RequireModule("Quiet", "quietRuns = (quietRuns or 0) + 1").ok());
  EXPECT_TRUE(lua.IsModuleLoaded("Quiet"));
  EXPECT_EQ(Eval(lua, "return tostring(Quiet) .. ' ' .. quietRuns"), "nil 1");

  // A failing module is reported and tried again next time.
  const lua::ChunkOutcome broken = lua.RequireModule("Broken", "error('nope')", "=broken");
  EXPECT_THAT(broken.error, StartsWith("sol: runtime error: broken:1: nope"));
  EXPECT_FALSE(lua.IsModuleLoaded("Broken"));
  EXPECT_TRUE(lua.RequireModule("Broken", "return {}").ok());
  EXPECT_TRUE(lua.IsModuleLoaded("Broken"));
}

TEST_F(LuaStateTest, EnumerationTablesAreReadOnly) {
  lua.NewEnumeration("ColliderLayer", {{"DEFAULT", 0}, {"PLAYER", 2}});
  EXPECT_EQ(Eval(lua, "return ColliderLayer.PLAYER"), "2");
  EXPECT_EQ(Eval(lua, "return ColliderLayer.MISSING"), "nil");
  for (const char* write : {"ColliderLayer.PLAYER = 5", "ColliderLayer.NEW = 1"}) {
    const lua::ChunkOutcome outcome = lua.RunChunk(write);
    EXPECT_THAT(outcome.error,
                StartsWith("sol: runtime error: sol: cannot modify the elements of an "
                           "enumeration table\nstack traceback:"))
        << write;
  }
  EXPECT_EQ(Eval(lua, "return ColliderLayer.PLAYER"), "2");
}

// Lua runs finalizers with hooks off, so a finalizer that loops would hang the game at the next
// collection whatever the budget: setmetatable refuses a raw __gc, and the tables the binding
// hands out with a metatable keep it locked, except an environment's, which has only __index.
TEST_F(LuaStateTest, ScriptsCannotInstallFinalizers) {
  const std::string refused = "a metatable with a __gc field is refused";
  const struct {
    const char* source;
    const char* error;  // empty: runs
  } cases[] = {
      {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
       "]:1: setmetatable: a metatable with a __gc field is refused"},
      {"setmetatable({}, {__gc = false})", "__gc field is refused"},
      // Only a raw __gc makes a finalizer, so one reached through __index is harmless; a __gc
      // added after the metatable was set never runs either.
      {"setmetatable({}, setmetatable({}, {__index = {__gc = function() while true do end end}}))"
       " collectgarbage()",
       ""},
      {"local mt = {} setmetatable({}, mt) mt.__gc = function() while true do end end "
       "collectgarbage()",
       ""},
      {"getmetatable(Layer).__gc = function() end", "attempt to index a string value"},
      {"setmetatable(Layer, {})", "cannot change a protected metatable"},
      // An environment's metatable is the script's own: a finalizer added to it is never run.
      {"getmetatable(env).__gc = function() while true do end end env = nil collectgarbage()", ""},
  };
  lua.NewEnumeration("Layer", {{"PLAYER", 2}});
  lua.SetGlobal("env", lua.NewEnvironment());
  lua.SetFunction("NewEnv", [this] { return lua.NewEnvironment(); });
  for (const auto& row : cases) {
    SCOPED_TRACE(row.source);
    const lua::ChunkOutcome outcome = lua.RunChunk(row.source);
    if (row.error[0] == '\0') {
      EXPECT_TRUE(outcome.ok()) << outcome.error;
    } else {
      EXPECT_THAT(outcome.error, HasSubstr(row.error));
    }
  }
  EXPECT_EQ(Eval(lua, "return getmetatable(Layer)"), "locked");
  EXPECT_EQ(Eval(lua, "return getmetatable(NewEnv()).__index == _G"), "true");
  EXPECT_EQ(Eval(lua, "return next(getmetatable(NewEnv()), '__index')"), "nil");
}

TEST_F(LuaStateTest, FilesAreReadOnlyWhenNamedAndRegular) {
  testing_support::TempFolder folder;
  const std::string script = (folder.path / "seven.lua").string();
  std::ofstream(script) << "return 7";
  const std::string pipe = (folder.path / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_TRUE(lua_test::Runs(lua, "script = '" + script + "' pipe = '" + pipe + "'"));

  EXPECT_EQ(Eval(lua, "return dofile(script)"), "7");
  EXPECT_EQ(Eval(lua, "return loadfile(script)()"), "7");
  // A first '#' line is skipped, and loadfile's third argument is the chunk's environment.
  std::ofstream(folder.path / "env.lua") << "#!/usr/bin/lua\nreturn x";
  EXPECT_EQ(
      Eval(lua, "return loadfile('" + (folder.path / "env.lua").string() + "', 't', {x = 5})()"),
      "5");
  // Without a name Lua would wait for standard input; a pipe with no writer waits for ever.
  const struct {
    const char* call;
    const char* error;
  } refused[] = {
      {"dofile()", "dofile needs a file name: standard input is not read"},
      {"dofile(nil)", "dofile needs a file name: standard input is not read"},
      {"dofile(pipe)", "not a regular file"},
      {"dofile('/dev/stdin')", "not a regular file"},
      {"dofile(script .. '.missing')", "no such file"},
  };
  for (const auto& [call, error] : refused) {
    SCOPED_TRACE(call);
    EXPECT_THAT(lua.RunChunk(call).error, HasSubstr(error));
  }
  EXPECT_EQ(Eval(lua, "local f, e = loadfile(); return tostring(f) .. ': ' .. e"),
            "nil: loadfile needs a file name: standard input is not read");
  EXPECT_THAT(Eval(lua, "local f, e = loadfile(pipe); return tostring(f) .. ': ' .. e"),
              AllOf(StartsWith("nil: "), HasSubstr("not a regular file")));
}

// A state with small limits, and a stop request the test raises.
class LuaLimitsTest : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kBudget = 5'000'000;
  static constexpr std::size_t kMemory = std::size_t{8} << 20;
  static constexpr int kLevels = 100;
  static bool stop;

  void SetUp() override {
    stop = false;
    lua.OpenLibraries(
        {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
    // A function that calls back into Lua from C++, as the game's API functions do.
    lua.SetFunction("Nested", [this]() { return lua.Call(lua.Global("Empty")).ok(); });
    ASSERT_TRUE(lua_test::Runs(lua, "function Empty() end"));
  }
  void TearDown() override { stop = false; }

  lua::State lua{lua::Limits{.memoryBytes = kMemory,
                             .instructionsPerCall = kBudget,
                             .callLevels = kLevels,
                             .stopRequested = [] { return stop; }}};
};
bool LuaLimitsTest::stop = false;

TEST_F(LuaLimitsTest, ACallPastItsBudgetIsStoppedWhateverItTries) {
  const char* endless[] = {
      "while true do end",
      "local function f() return f() end return f()",  // a tail call never grows the stack
      "while true do pcall(function() while true do end end) end",
      "while true do xpcall(function() while true do end end, function(m) return m end) end",
      "local ok = pcall(function() while true do end end) return 'caught'",
      "while true do Nested() end",
      "string.gsub(string.rep('x', 1e6), 'x', function() while true do end end)",
  };
  for (const char* source : endless) {
    SCOPED_TRACE(source);
    const lua::ChunkOutcome outcome = lua.RunChunk(source);
    EXPECT_EQ(outcome.status, lua::Status::runtime);
    EXPECT_THAT(outcome.error, HasSubstr("\"]:1: the script was stopped after 5000000 "
                                         "instructions in one call"));
    EXPECT_THAT(outcome.error, HasSubstr("stack traceback:"));
    EXPECT_GE(lua.PeakCallInstructions(), kBudget);
  }
  // Each call has a budget of its own: work just under it, again and again, is never stopped.
  const lua::ChunkOutcome work =
      lua.RunChunk("return function() local n = 0 for i = 1, 20000 do n = n + i end end");
  ASSERT_TRUE(work.ok());
  for (int call = 0; call < 20; ++call) ASSERT_TRUE(lua.Call(work.result).ok()) << call;
  // Caught errors of any other kind stay caught.
  EXPECT_EQ(Eval(lua, "return tostring(pcall(error, 'x'))"), "false");
}

// Lua's own stack takes about 200,000 levels to overflow, and seconds to fill and unwind; a
// recursion through a metamethod overflows the C stack instead, which a script's pcall catches
// and starts again. Either is stopped at the call levels, long before its budget is spent.
TEST_F(LuaLimitsTest, ARecursionPastTheCallLevelsIsStopped) {
  const char* recursions[] = {
      "local function f() return 1 + f() end return f()",
      "local function f() return 1 + f() end while true do pcall(f) end",
      "local t t = setmetatable({}, {__index = function(_, k) return 1 + g(k) end}) "
      "function g(k) return t[k] end while true do pcall(g, 1) end",
  };
  for (const char* source : recursions) {
    SCOPED_TRACE(source);
    const lua::ChunkOutcome outcome = lua.RunChunk(source);
    EXPECT_EQ(outcome.status, lua::Status::runtime);
    EXPECT_THAT(outcome.error, HasSubstr("\"]:1: the script was stopped: its calls nest deeper "
                                         "than 100 levels (an endless recursion?)"));
    EXPECT_LT(lua.PeakCallInstructions(), kBudget / 10);
  }
  EXPECT_EQ(Eval(lua,
                 "local function f(n) if n == 0 then return 0 end return 1 + f(n - 1) end "
                 "return f(90)"),
            "90");
  // A recursion that keeps overflowing the C stack also ends when the game closes.
  stop = true;
  const lua::ChunkOutcome stopped = lua.RunChunk(
      "local t = setmetatable({}, {__index = function(t, k) return t[k] end})\n"
      "while true do pcall(function() return t.x end) end");
  EXPECT_THAT(stopped.error, HasSubstr(": the script was stopped: the game is closing"));
}

TEST_F(LuaLimitsTest, AStopRequestEndsTheRunningCall) {
  const lua::ChunkOutcome loop = lua.RunChunk("return function() while true do end end");
  ASSERT_TRUE(loop.ok());
  stop = true;
  const lua::CallOutcome stopped = lua.Call(loop.result);
  EXPECT_EQ(stopped.status, lua::Status::runtime);
  EXPECT_THAT(stopped.error, HasSubstr(": the script was stopped: the game is closing"));
  stop = false;
  EXPECT_EQ(Eval(lua, "return 1 + 1"), "2");
}

// The stop request is asked at a call's first instruction, and at the next instruction after an
// interrupt of the main thread (which a close request sends), not only every kInstructionStep
// instructions: where each instruction costs milliseconds, that would be seconds later.
TEST_F(LuaLimitsTest, AStopRequestIsSeenAtTheNextInstruction) {
  lua.SetFunction("RequestStop", [] {
    stop = true;
    os::InterruptMainThread();
  });
  const lua::ChunkOutcome interrupted = lua.RunChunk("RequestStop() after = 1");
  EXPECT_THAT(interrupted.error, HasSubstr("]:1: the script was stopped: the game is closing"));
  stop = false;
  EXPECT_EQ(Eval(lua, "return tostring(after)"), "nil") << "ran on after the request";
  stop = true;
  const lua::ChunkOutcome requested = lua.RunChunk("before = 1");
  EXPECT_THAT(requested.error, HasSubstr("]:1: the script was stopped: the game is closing"));
  stop = false;
  EXPECT_EQ(Eval(lua, "return tostring(before)"), "nil") << "ran while a stop was requested";

  // An interrupt that finds nothing to stop costs the call nothing: the count goes on in whole
  // steps, and work far under the budget is not stopped.
  lua.SetFunction("Interrupt", [] { os::InterruptMainThread(); });
  EXPECT_EQ(Eval(lua,
                 "local n = 0 for round = 1, 10 do Interrupt() "
                 "for i = 1, 20000 do n = n + 1 end end return n"),
            "200000");
}

// A call whose instructions each take milliseconds (comparing two distinct equal strings of
// 8 MiB) is stopped by its time, at the next instruction after it is up, on its line.
TEST(LuaTimeLimitTest, ACallPastItsTimeIsStoppedWhateverItsInstructionsCost) {
  lua::State lua(lua::Limits{.memoryBytes = std::size_t{64} << 20,
                             .instructionsPerCall = 1'000'000,
                             .timePerCall = std::chrono::milliseconds(500)});
  lua.OpenLibraries({lua::Library::base, lua::Library::string});
  lua_test::SetLongString(lua, "a", std::size_t{8} << 20);
  lua_test::SetLongString(lua, "b", std::size_t{8} << 20);
  const lua::ChunkOutcome stopped = lua.RunChunk("local same\nwhile true do same = a == b end");
  EXPECT_EQ(stopped.status, lua::Status::runtime);
  EXPECT_TRUE(stopped.outOfTime);
  EXPECT_THAT(stopped.error, HasSubstr("\"]:2: the script was stopped after running for 500 ms "
                                       "in one call, the most a call may run"));
  EXPECT_THAT(stopped.error, HasSubstr("stack traceback:"));
  const lua::ChunkOutcome caught =
      lua.RunChunk("while true do pcall(function() while a == b do end end) end");
  EXPECT_TRUE(caught.outOfTime) << "a script's pcall does not catch it";

  // The next call has its own time, and the budget, not the time, stops an endless loop of
  // cheap instructions.
  EXPECT_EQ(Eval(lua, "return #a"), "8388608");
  const lua::ChunkOutcome loop = lua.RunChunk("while true do end");
  EXPECT_FALSE(loop.outOfTime);
  EXPECT_THAT(loop.error, HasSubstr("the script was stopped after 1000000 instructions"));
}

// The call's timer stops a call when its time is up, whatever came before it: a short call that
// armed the timer a fifth of a call's time before the long call started (it expires when the
// long call still has that fifth left, and is armed again for what is left: armed again for a
// whole call's time, it would let the call run four fifths past its time), or a timer that has
// gone quiet since. Without the timer, only the count hook would stop the call, after
// kInstructionStep instructions, each a comparison of 128 MiB: several seconds past its time.
// The margin, half the call's time, is several times what a busy machine adds (the comparison
// under way when the time is up, and the wait for the core).
TEST(LuaTimeLimitTest, TheTimerStopsACallWhenItsTimeIsUp) {
  constexpr std::chrono::milliseconds kTime{1000};
  lua::State lua(lua::Limits{.memoryBytes = std::size_t{768} << 20, .timePerCall = kTime});
  lua.OpenLibraries({lua::Library::base});
  lua_test::SetLongString(lua, "a", std::size_t{128} << 20);
  lua_test::SetLongString(lua, "b", std::size_t{128} << 20);
  const lua::ChunkOutcome compare =
      lua.RunChunk("return function() local a, b = a, b repeat until a ~= b end");
  ASSERT_TRUE(compare.ok()) << compare.error;
  const struct {
    const char* name;
    std::chrono::milliseconds pause;  // after a short call, before the one that runs too long
  } cases[] = {
      {"the timer armed by a short call expires during the call", kTime / 5},
      {"the timer has gone quiet", kTime + std::chrono::milliseconds(500)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(Eval(lua, "return 1"), "1");
    std::this_thread::sleep_for(row.pause);
    const auto start = std::chrono::steady_clock::now();
    const lua::CallOutcome stopped = lua.Call(compare.result);
    const auto ran = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(stopped.outOfTime) << stopped.error;
    EXPECT_GE(ran, kTime);
    EXPECT_LT(ran, kTime + kTime / 2);
  }
}

TEST_F(LuaLimitsTest, MemoryPastTheLimitFailsAndIsGivenBack) {
  const std::size_t before = lua.MemoryInUse();
  EXPECT_GT(before, 0u);
  const char* growing[] = {
      "local t = {} for i = 1, 1e9 do t[i] = i end",
      "local t = {} for i = 1, 1e9 do t[i] = tostring(i) .. 'padding' end",
      "local s = string.rep('x', 1 << 20) while true do s = s .. s end",
      // A script's pcall does not catch running out of memory: each new try would fill the
      // state again and cost another full collection of it.
      "local fill = function() local t = {} for i = 1, 1e9 do t[i] = i end end "
      "while true do pcall(fill) end",
      "local s = string.rep('x', 3 << 20) "
      "while true do pcall(function() return s .. s .. s end) end",
      "local s = string.rep('x', 3 << 20) "
      "local ok = pcall(function() return s .. s .. s end) return 'caught'",
      // Last: what it keeps is let go below.
      "kept = {} for i = 1, 1e9 do kept[#kept + 1] = {i} end",
  };
  for (const char* source : growing) {
    SCOPED_TRACE(source);
    const lua::ChunkOutcome outcome = lua.RunChunk(source);
    EXPECT_EQ(outcome.status, lua::Status::memory);
    EXPECT_THAT(outcome.error, AllOf(StartsWith("sol: memory error: "),
                                     HasSubstr("not enough memory: the scripts may hold at most "
                                               "8 MiB")));
    EXPECT_LE(lua.MemoryInUse(), kMemory + kMemory / 16);
  }
  EXPECT_LT(lua.PeakCallInstructions(), kBudget);
  // What a failed script left behind in a global still counts (the state is at its limit);
  // once it is let go, the state works as before.
  lua.SetGlobal("kept", lua::Reference());
  lua.CollectGarbage();
  EXPECT_LT(lua.MemoryInUse(), before + (std::size_t{1} << 20));
  EXPECT_EQ(Eval(lua, "local t = {} for i = 1, 1000 do t[i] = i end return #t"), "1000");
}

// A memory failure stops its call as the other bounds do: from the refusal on, no script code
// of the call runs, neither a __close that Lua runs as the memory error unwinds (directly or
// under a script's pcall), nor a handler given to xpcall, nor the script's next instruction when
// Lua's emergency collection made room after all. Also in a state with a memory limit alone,
// which has no count hook until a call is refused memory. The data is made before each call:
// `s` is a quarter of the limit, so five of it are refused even in the failing call's margin.
TEST(LuaMemoryFailureTest, NoScriptCodeRunsPastAMemoryFailure) {
  constexpr std::size_t kMemory = std::size_t{8} << 20;
  const struct {
    const char* name;
    lua::Limits limits;
  } states[] = {
      {"all limits", {.memoryBytes = kMemory, .instructionsPerCall = 5'000'000, .callLevels = 100}},
      {"a memory limit alone", {.memoryBytes = kMemory}},
  };
  const char* failing[] = {
      "local c <close> = C local u = s .. s .. s .. s .. s",
      "pcall(function() local c <close> = C local u = s .. s .. s .. s .. s end) ran = ran + 1",
      // The collector is stopped: the garbage fills the limit, and the refused allocation goes
      // through once the emergency collection has taken it back.
      "for i = 1, 10 do local garbage = s .. i end ran = ran + 1",
      "xpcall(function() for i = 1, 10 do local garbage = s .. i end end, "
      "function(m) ran = ran + 1 return m end)",
  };
  for (const auto& [name, limits] : states) {
    lua::State lua(limits);
    lua.OpenLibraries({lua::Library::base, lua::Library::string});
    lua_test::SetLongString(lua, "s", kMemory / 4);
    ASSERT_TRUE(
        lua_test::Runs(lua, "C = setmetatable({}, {__close = function() ran = ran + 1 end})"));
    for (const char* source : failing) {
      SCOPED_TRACE(std::string(name) + ": " + source);
      ASSERT_TRUE(lua_test::Runs(lua, "ran = 0"));
      lua_gc(lua.Handle(), LUA_GCSTOP);
      const lua::ChunkOutcome outcome = lua.RunChunk(source);
      lua_gc(lua.Handle(), LUA_GCRESTART);
      EXPECT_EQ(outcome.status, lua::Status::memory) << outcome.error;
      EXPECT_THAT(outcome.error, StartsWith("sol: memory error: not enough memory: the scripts "
                                            "may hold at most 8 MiB (a block of "));
      EXPECT_EQ(Eval(lua, "return ran"), "0");
    }
    EXPECT_EQ(Eval(lua, "local t = {} for i = 1, 1000 do t[i] = i end return #t"), "1000");
  }
}

// Runs a script that doubles a string under an address-space limit 256 MiB above what the
// process uses, with a scripts' limit far above that; prints the error and exits with 0 when it
// was a memory failure that does not blame the scripts' limit.
[[noreturn, maybe_unused]] void DoubleAStringPastAnAddressSpaceLimit() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256u << 20);
  const rlimit limit{room, room};
  setrlimit(RLIMIT_AS, &limit);
  lua::State lua(lua::Limits{.memoryBytes = std::size_t{4} << 30});
  lua.OpenLibraries({lua::Library::base, lua::Library::string});
  const lua::ChunkOutcome outcome =
      lua.RunChunk("local s = string.rep('x', 1 << 20) for i = 1, 12 do s = s .. s end");
  std::fprintf(stderr, "%s\n", outcome.error.c_str());
  const bool named =
      outcome.status == lua::Status::memory && outcome.error.find("may hold") == std::string::npos;
  std::_Exit(named ? 0 : 1);
}

// A block the system refuses (here past an address-space limit, in a process of its own) is
// not blamed on the scripts' limit, which refused nothing. The sanitizer build reserves address
// space of its own, so the limit would stop it first.
TEST(LuaMemoryDeathTest, ABlockTheSystemRefusesIsNamedAsSuch) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address-space limits and the address sanitizer do not mix";
#else
  EXPECT_EXIT(DoubleAStringPastAnAddressSpaceLimit(), ::testing::ExitedWithCode(0),
              "not enough memory: the system refused a block of [0-9]+ bytes \\(the scripts "
              "held [0-9]+ MiB\\)");
#endif
}

TEST(LuaStateLifetimeTest, HandlesOutlivingTheStateAreReleasedWithIt) {
  lua::Reference table;
  lua::Reference copy;
  bool destroyed = false;
  struct Flag {
    explicit Flag(bool* flag) : flag(flag) {}
    ~Flag() { *flag = true; }
    bool* flag;
  };
  {
    lua::State lua;
    lua.OpenLibraries({lua::Library::base});
    table = lua.NewTable();
    copy = table;
    // A function holding a handle on a value of its own state: a cycle only closing breaks.
    lua::Reference captured = lua.NewTable();
    auto flag = std::make_shared<Flag>(&destroyed);
    lua.SetFunction("Held", [captured, flag]() { return captured.Type(); });
    EXPECT_EQ(Eval(lua, "return Held()"), std::to_string(LUA_TTABLE));
    EXPECT_TRUE(copy.RawEquals(table));
  }
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(table.Attached());
  EXPECT_FALSE(copy.Attached());
  EXPECT_EQ(table.Type(), LUA_TNONE);
  table.Reset();
}

}  // namespace
