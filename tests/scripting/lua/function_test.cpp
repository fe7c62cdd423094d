/*
 * Tests how C++ callables registered with lua::State::SetFunction meet scripts: arguments convert
 * by lenient rules, vectors and Fields come back as fresh tables, an integer argument out of range
 * skips the call, thrown exceptions become Lua errors once the callable's locals are destroyed,
 * and bound usertype arguments are type-checked. Most tests use the fixture's state, whose SetUp
 * opens three libraries and registers five echo functions. Eval runs each snippet and reads back
 * its first result as text.
 */
#include "scripting/lua/function.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "scripting/lua/state.h"
#include "tests/scripting/lua/lua_test_support.h"

namespace {

using lua_test::Eval;
using lua_test::Runs;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Only DARK's value 2 and the fallback 0 appear in the cases; Shade returns the underlying int, so
// a refused conversion reads as "0".
enum class Shade : int { NONE = 0, DARK = 2 };

// Bound as a usertype in the last test, with only `x` exposed to scripts.
struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

class LuaFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.OpenLibraries({lua::Library::base, lua::Library::math, lua::Library::string});
    // Each function hands its converted argument straight back, so the text Eval reads shows
    // exactly how the argument was converted.
    lua.SetFunction("Text", [](std::string text) { return text; });
    lua.SetFunction("Int", [](int value) { return value; });
    lua.SetFunction("Shade", [](Shade shade) { return static_cast<int>(shade); });
    lua.SetFunction("Real", [](double value) { return value; });
    lua.SetFunction(
        "Pair", [](int a, std::string_view b) { return std::to_string(a) + "|" + std::string(b); });
  }
  lua::State lua;
};

// Worked bound: 2147483647.4 rounds to 2147483647, which fits in int, while 2147483647.6 rounds to
// 2147483648, which does not, so that call is skipped and the script sees nil.
TEST_F(LuaFunctionTest, ArgumentsConvertByTheForgivingRules) {
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      // Strings: a string as it is, a number in its Lua text form, anything else "".
      {"Text('abc')", "abc"},
      {"Text(12)", "12"},
      {"Text(1.5)", "1.5"},
      {"Text(2^53)", "9.007199254741e+15"},
      {"Text(true)", ""},
      {"Text({})", ""},
      {"Text()", ""},
      // Integers: integers unchanged, floats rounded half away from zero, numeric strings as
      // numbers, anything else 0.
      {"Int(7)", "7"},
      {"Int(3.6)", "4"},
      {"Int(2.5)", "3"},
      {"Int(-2.5)", "-3"},
      {"Int(-2147483648)", "-2147483648"},
      {"Int(2147483647.4)", "2147483647"},
      {"Int('5')", "5"},
      {"Int('five')", "0"},
      {"Int(nil)", "0"},
      {"Int()", "0"},
      // Out of range: the function is not called, the script gets nil.
      {"Int(2^31)", "nil"},
      {"Int(2147483647.6)", "nil"},
      {"Int(-2^31 - 0.6)", "nil"},
      {"Int(2^40 // 1)", "nil"},
      {"Int(math.mininteger)", "nil"},
      {"Int(0/0)", "nil"},
      {"Int(math.huge)", "nil"},
      {"Int(-math.huge)", "nil"},
      // Enumerations: integral numbers only, 0 on failure.
      {"Shade(2)", "2"},
      {"Shade(2.0)", "2"},
      {"Shade(2.5)", "0"},
      {"Shade('2')", "2"},
      {"Shade('two')", "0"},
      {"Shade(2^40 // 1)", "0"},
      // Numbers: numbers and numeric strings, anything else 0.
      {"Real(1.25)", "1.25"},
      {"Real(3)", "3.0"},
      {"Real('1.5')", "1.5"},
      {"Real('x')", "0.0"},
      {"Real()", "0.0"},
      // Several arguments, missing ones neutral.
      {"Pair(1.4, 2)", "1|2"},
      {"Pair()", "0|"},
  };
  for (const auto& row : cases) {
    // The call is prefixed with "return" so that Eval reports its value, including the nil of a
    // skipped call.
    EXPECT_EQ(Eval(lua, std::string("return ") + row.call), row.result) << row.call;
  }
}

TEST_F(LuaFunctionTest, VectorsAndFieldsBecomeNewTables) {
  // Range(3) yields {0, 10, 20}; Lua indexes from 1, so t[1] is 0, t[3] is 20 and #t is 3.
  lua.SetFunction("Range", [](int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(i * 10);
    return values;
  });
  lua.SetFunction("Where", [](double x) {
    // The y value of -1.0f prints as "-1.0" because it reaches Lua as a float, not an integer.
    return lua::Fields<float, 2>{{{"x", static_cast<float>(x)}, {"y", -1.0f}}};
  });
  EXPECT_EQ(Eval(lua, "local t = Range(3); return #t .. ' ' .. t[1] .. ' ' .. t[3]"), "3 0 20");
  EXPECT_EQ(Eval(lua, "return #Range(0)"), "0");
  EXPECT_EQ(Eval(lua, "local p = Where(1.5); return p.x .. ' ' .. p.y"), "1.5 -1.0");
  // Each call makes a table of its own.
  EXPECT_EQ(Eval(lua, "local a = Where(1); a.x = 9; return Where(1).x"), "1.0");
}

TEST_F(LuaFunctionTest, OutOfRangeArgumentsSkipTheCall) {
  // NaN and 1e300 are outside int's range, so only the first and last Touch calls run, leaving
  // `calls` at 2.
  int calls = 0;
  lua.SetFunction("Touch", [&calls](int) { ++calls; });
  ASSERT_TRUE(Runs(lua, "Touch(1); Touch(0/0); Touch(1e300); Touch(2)"));
  EXPECT_EQ(calls, 2);
  // A function with a result still gives one value, nil; one without gives none.
  EXPECT_EQ(Eval(lua, "return select('#', Int(0/0))"), "1");
  EXPECT_EQ(Eval(lua, "return select('#', Touch(0/0))"), "0");
}

TEST_F(LuaFunctionTest, ExceptionsBecomeLuaErrorsAfterTheStackUnwinds) {
  // Its destructor sets the flag, proving the lambda's locals are destroyed before the error
  // reaches Lua.
  struct Guard {
    explicit Guard(bool* released) : released(released) {}
    ~Guard() { *released = true; }
    bool* released;
  };
  bool released = false;
  lua.SetFunction("Fail", [&released](std::string message) -> int {
    Guard guard(&released);
    if (message == "lua") throw lua::Error("bad value");
    throw std::runtime_error(message);
  });
  EXPECT_EQ(Eval(lua, "local ok, e = pcall(Fail, 'boom'); return tostring(ok) .. ' ' .. e"),
            "false boom");
  EXPECT_TRUE(released);
  released = false;
  // Without pcall the error reaches RunChunk, which prefixes it and appends a traceback.
  const lua::ChunkOutcome unprotected = lua.RunChunk("Fail('lua')");
  EXPECT_THAT(unprotected.error, StartsWith("sol: runtime error: bad value\nstack traceback:"));
  EXPECT_TRUE(released);
  // The state is usable afterwards.
  EXPECT_EQ(Eval(lua, "return Int(3)"), "3");
}

TEST_F(LuaFunctionTest, BoundTypeArgumentsAreChecked) {
  lua.NewUsertype<Point>("Point").Member("x", &Point::x);
  lua.SetFunction("MakePoint", [](double x) { return Point{static_cast<float>(x), 0.0f}; });
  lua.SetFunction("PointX", [](const Point& point) { return point.x; });
  // A pointer parameter accepts nil as nullptr, giving -1, but a table is still refused as not a
  // Point.
  lua.SetFunction("MaybeX", [](const Point* point) { return point ? point->x : -1.0f; });
  EXPECT_EQ(Eval(lua, "return PointX(MakePoint(1.5))"), "1.5");
  EXPECT_EQ(Eval(lua, "return MaybeX(nil)"), "-1.0");
  for (const char* call : {"PointX(3)", "PointX()", "MaybeX({})"}) {
    EXPECT_THAT(lua.RunChunk(call).error, HasSubstr("bad argument #1: Point expected, got "))
        << call;
  }
}

}  // namespace
