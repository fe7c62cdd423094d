#include "scripting/lua/library_charges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "scripting/lua/state.h"
#include "tests/scripting/lua/lua_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using lua_test::Eval;
using lua_test::Runs;
using ::testing::HasSubstr;

constexpr std::uint64_t kBudget = 5'000'000;

// A state with the libraries scripts get, a budget and room to make big tables and strings.
class ScriptState : public lua::State {
 public:
  ScriptState()
      : lua::State(
            lua::Limits{.memoryBytes = std::size_t{256} << 20, .instructionsPerCall = kBudget}) {
    OpenLibraries(
        {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
  }
};

class LibraryChargesTest : public ::testing::Test {
 protected:
  ScriptState lua;
};

// Each loop does its work inside library calls, a few instructions of its own per call: Lua's
// own functions would run for minutes or hours before the count hook ran often enough to spend
// the budget. Charged before they run, each is stopped within its budget plus one call's
// charge, on the line of the call.
TEST(LibraryChargesLoopTest, LoopsOfLibraryWorkAreStoppedWithinTheBudget) {
  const struct {
    const char* setup;  // runs first, in a call of its own
    const char* loop;   // on line 2 of its chunk
    std::uint64_t mostCharge;
  } loops[] = {
      {"t = {} for i = 1, 1e5 do t[i] = (i * 7919) % 1000003 end", "table.sort(t)", 1'700'000},
      {"s = string.rep('x', 1 << 20)", "s:upper()", 1 << 20},
      {"s = string.rep('x', 1 << 20)", "s:lower() s:reverse()", 1 << 20},
      {"s = string.rep('x', 1 << 20)", "string.format('%s', s)", 1 << 20},
      {"s = string.rep('x', 1 << 20)", "s:sub(2)", 1 << 20},
      {"s = string.rep('x', 1 << 20)", "tonumber(s)", 1 << 20},
      {"s = string.rep('x', 1 << 20)", "string.pack('s', s)", 1 << 20},
      {"s = string.rep('x', 1 << 16) t = {} for i = 1, 16 do t[i] = s end", "table.concat(t)",
       1 << 20},
      {"t = {} for i = 1, 1e5 do t[i] = i end", "table.insert(t, 1, 0) table.remove(t, 1)",
       100'000},
      {"t = {} for i = 1, 1e5 do t[i] = i end", "table.move(t, 1, 1e5, 2)", 100'000},
      {"t = {} for i = 1, 1e5 do t[i] = i end", "select('#', table.unpack(t))", 100'000},
      {"t = {} for i = 1, 1e5 do t[i] = {} end", "collectgarbage()", 1'000'000},
  };
  for (const auto& row : loops) {
    SCOPED_TRACE(row.loop);
    ScriptState lua;  // its own, for its own peak
    ASSERT_TRUE(Runs(lua, row.setup));
    const lua::ChunkOutcome outcome =
        lua.RunChunk(std::string("local n = 0\nwhile true do ") + row.loop + " n = n + 1 end");
    EXPECT_EQ(outcome.status, lua::Status::runtime);
    EXPECT_THAT(outcome.error,
                HasSubstr("]:2: the script was stopped after 5000000 instructions in one call"));
    EXPECT_LE(lua.PeakCallInstructions(), kBudget + row.mostCharge + lua::kInstructionStep + 16);
  }
}

// One call whose work alone is past the budget is refused before it starts: nothing is sorted,
// moved, printed or made, however long it would have taken.
TEST_F(LibraryChargesTest, ACallPastTheBudgetIsRefusedBeforeItRuns) {
  ASSERT_TRUE(Runs(lua, "t = {} for i = 1, 1000000 do t[i] = 1000000 - i end"));
  ASSERT_TRUE(Runs(lua, "big = string.rep('x', 3e6) big = big .. big"));
  // Its text is made at once, but copied or written only by the function given it.
  ASSERT_TRUE(Runs(lua, "obj = setmetatable({}, {__tostring = function() return big end})"));
  const std::size_t before = lua.MemoryInUse();
  const char* refused[] = {
      "table.sort(t)",
      "table.move(t, 1, 1e7, 2)",
      "x = table.concat(t, ',')",
      "x = string.rep('ab', 1e7)",
      // No bytes to copy, but a step for each of the copies all the same.
      "x = string.rep('', 1e15)",
      "x = string.rep('', 1e15, '')",
      "table.move({}, 1, 1e12, 1)",
      // Through metamethods that are tables, every step of these would stay inside C.
      "table.remove(setmetatable({}, {__len = function() return 1e12 end, __index = {}, "
      "__newindex = {}}), 1)",
      "x = string.pack('c99999999', '')",
      "x = string.format('%s', big)",
      "x = big:upper()",
      "print(big)",
      "print(obj)",
      "x = tostring(obj)",
      "x = string.format('%s', obj)",
      "x = string.format('%d %-3.2s', 1, obj)",
      "x = string.format('100%% %s', obj)",
      "error(big)",
  };
  for (const char* call : refused) {
    SCOPED_TRACE(call);
    const lua::ChunkOutcome outcome = lua.RunChunk(call);
    EXPECT_THAT(outcome.error, HasSubstr("]:1: the script was stopped after 5000000 instructions"));
    EXPECT_EQ(Eval(lua, "return t[1] .. ',' .. t[2] .. ',' .. #t .. ',' .. tostring(x)"),
              "999999,999998,1000000,nil");
    EXPECT_LT(lua.MemoryInUse(), before + (std::size_t{1} << 20));
  }
  // The same call is refused the same way each time.
  EXPECT_EQ(lua.RunChunk("table.sort(t)").error, lua.RunChunk("table.sort(t)").error);
}

// In Lua's own order a sort compares strings by reading them, one instruction for the whole
// read: it is charged for the bytes its comparisons can read, whether the strings are one object
// or equal copies, and refused before it runs. A sort of short strings, of a few long ones, or
// with a comparison function (script code, counted as it runs) is not.
TEST_F(LibraryChargesTest, ASortIsChargedForTheStringsItsComparisonsRead) {
  constexpr int kCount = 64;
  constexpr std::size_t kLength = std::size_t{64} << 10;  // 64 · 7 comparisons: up to 28 MiB
  ASSERT_TRUE(Runs(lua, "copies, same, short = {}, {}, {}"));
  for (int index = 1; index <= kCount; ++index) {
    lua_test::SetLongString(lua, "long", kLength);
    ASSERT_TRUE(Runs(lua,
                     "copies[#copies + 1] = long same[#same + 1] = copies[1] "
                     "short[#short + 1] = ('%09d'):format(#short * 7919 % 1000)"));
  }
  const struct {
    const char* call;
    bool refused;
  } sorts[] = {
      {"table.sort(copies)", true},
      {"table.sort(same)", true},
      {"table.sort(short) assert(short[1] < short[2])", false},
      {"table.sort({long, 'b', 'a'})", false},
      {"table.sort(copies, function(a, b) return #a < #b end)", false},
  };
  for (const auto& [call, refused] : sorts) {
    SCOPED_TRACE(call);
    const lua::ChunkOutcome outcome = lua.RunChunk(call);
    if (refused) {
      EXPECT_THAT(outcome.error,
                  HasSubstr("]:1: the script was stopped after 5000000 instructions"));
    } else {
      EXPECT_TRUE(outcome.ok()) << outcome.error;
    }
  }
}

// Work within the budget runs as Lua's own functions do, and their errors still name them and
// the script's line.
TEST_F(LibraryChargesTest, WorkWithinTheBudgetRunsAsBefore) {
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"local t = {5, 2, 9, 1} table.sort(t) return table.concat(t, ' ')", "1 2 5 9"},
      {"local t = {1, 2} table.insert(t, 1, 0) table.insert(t, 3) return table.concat(t, ',')",
       "0,1,2,3"},
      {"local t = {1, 2, 3} return table.remove(t, 1) .. table.remove(t) .. #t", "131"},
      {"return table.concat(table.move({1, 2, 3}, 1, 3, 2, {}), ',', 2, 4)", "1,2,3"},
      {"return select('#', table.unpack({1, 2, 3}, 2)) .. table.pack(1, 2).n", "22"},
      {"return ('abc'):upper() .. ('ABC'):lower() .. ('abc'):reverse() .. ('abc'):sub(2)",
       "ABCabccbabc"},
      {"return ('x'):rep(3, '-') .. string.char(65, 66) .. string.byte('AB', -1)", "x-x-xAB66"},
      {"return string.format('%d %s %q', 7, 'a', 'b')", "7 a \"b\""},
      {"return string.unpack('z', string.pack('z', 'hi')) .. string.packsize('i4')", "hi4"},
      {"return load('return 1 + 1')()", "2"},
      {"local parts = {'return ', '40 + 2'} local i = 0 "
       "return load(function() i = i + 1 return parts[i] end)()",
       "42"},
      {"return tonumber('0x10') + tonumber('z', 36) .. tostring(collectgarbage('count') > 0)",
       "51true"},
      {"return rawequal('a', 'a') and select(-1, 1, 2)", "2"},
      {"table.sort(nil)", "error: bad argument #1 to 'sort' (table expected, got nil)"},
      {"table.insert({}, 1, 2, 3)", "error: wrong number of arguments to 'insert'"},
      {"string.rep()", "error: bad argument #1 to 'rep' (string expected, got no value)"},
      {"collectgarbage({})", "error: bad argument #1 to 'collectgarbage' (string expected"},
      {"collectgarbage('step') collectgarbage('restart') return collectgarbage('isrunning')",
       "true"},
      {"return string.format('%s|%5s', setmetatable({}, {__tostring = function() return 'o' "
       "end}), setmetatable({}, {__name = 'N'})):sub(1, 7)",
       "o|N: 0x"},
      {"return tostring(setmetatable({}, {__tostring = function() return 'named' end}))", "named"},
      {"tostring()", "error: bad argument #1 to 'tostring' (value expected)"},
      {"error('plain')", "error: plain"},
      // Stopped, or set to run seldom, the collector would let garbage fill the memory limit or
      // make every later allocation wait on it.
      {"collectgarbage('stop')",
       "error: collectgarbage: the option 'stop' is refused (scripts may not change how the "
       "collector runs)"},
      {"collectgarbage('incremental', 1, 1000, 40)",
       "error: collectgarbage: the option 'incremental' is refused"},
      {"collectgarbage('generational')",
       "error: collectgarbage: the option 'generational' is refused"},
      {"collectgarbage('setpause', 1000)",
       "error: collectgarbage: the option 'setpause' is refused"},
      {"collectgarbage('setstepmul', 1)",
       "error: collectgarbage: the option 'setstepmul' is refused"},
      {"table.concat({{}})", "error: invalid value (table) at index 1 in table for 'concat'"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.expression);
    const std::string result = Eval(lua, row.expression);
    const std::string expected = row.expected;
    if (expected.starts_with("error: ")) {
      EXPECT_THAT(result, HasSubstr("\"]:1: " + expected.substr(7)));
    } else {
      EXPECT_EQ(result, expected);
    }
  }
}

// One call is charged at least what it handles: the bytes it reads, copies, writes or makes
// text of, or the memory a collection walks, however few instructions the script spends on it.
TEST(LibraryChargesCallTest, EachCallIsChargedForWhatItHandles) {
  testing_support::TempFolder folder;
  const std::string script = (folder.path / "script.lua").string();
  std::ofstream(script) << "return 1 --" << std::string(lua::kMaxChunkBytes - 12, 'x') << "\n";
  const std::string setup =
      "s = 'x' for i = 1, 16 do s = s .. s end "
      "o = setmetatable({}, {__tostring = function() return s end})";
  const struct {
    std::string call;
    std::uint64_t leastCharge;
  } calls[] = {
      {"x = s:byte(1, -1)", 1 << 16},
      {"load(s)", 1 << 16},
      {"x = tostring(o)", 1 << 16},
      {"x = string.format('%s', o)", 1 << 16},
      {"print(o)", 1 << 16},
      {"pcall(error, s)", 1 << 16},
      {"loadfile('" + script + "')", 1 << 16},
      {"dofile('" + script + "')", 1 << 16},
      // A step with a large size finishes a whole cycle of the 16 MiB the state holds.
      {"for i = 1, 8 do s = s .. s end collectgarbage('step', 1e9)", (16 << 20) / 32 - 4096},
  };
  for (const auto& [call, leastCharge] : calls) {
    SCOPED_TRACE(call);
    ScriptState lua;
    ASSERT_TRUE(Runs(lua, setup));
    ASSERT_LT(lua.PeakCallInstructions(), leastCharge);
    ::testing::internal::CaptureStdout();
    const lua::ChunkOutcome outcome = lua.RunChunk(call);
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_GE(lua.PeakCallInstructions(), leastCharge);
  }
}

}  // namespace
