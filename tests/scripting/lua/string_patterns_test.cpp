/*
 * Checks the string library that scripts use (find, match, gmatch, gsub) against Lua's stock
 * string library, and checks that pattern work counts against a call's instruction budget.
 * StockLua holds a plain Lua state with only the base, table and string libraries. Each
 * StringPatternsTest builds both states and loads kHelpers into each, then evaluates every case
 * expression in both and compares the two results with one expected text. The budget test uses a
 * separate state that has only an instruction limit, and it reads PeakCallInstructions after each
 * stopped chunk.
 */
#include "scripting/lua/string_patterns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lualib.h>

#include <memory>
#include <string>

#include "scripting/lua/pattern_matcher.h"
#include "scripting/lua/state.h"
#include "tests/scripting/lua/lua_test_support.h"

namespace {

using lua_test::Eval;
using lua_test::Runs;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Joins a call's results with ',' (tostring of each); gmatch loops join their rounds with '|'.
constexpr char kHelpers[] =
    "function show(...)\n"
    "  local t = {}\n"
    "  for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end\n"
    "  return table.concat(t, ',')\n"
    "end\n"
    "function each(s, p, init)\n"
    "  local t = {}\n"
    "  for a, b in string.gmatch(s, p, init) do t[#t + 1] = b == nil and a or show(a, b) end\n"
    "  return table.concat(t, '|')\n"
    "end\n";

// Lua's own string library in a plain state: the reference the replacements must agree with.
class StockLua {
 public:
  // The unique_ptr calls lua_close as its deleter, so the reference state is closed when the
  // fixture is destroyed. Running kHelpers here defines show and each globally, just as SetUp does
  // for the state under test. Its result string is discarded.
  StockLua() : state_(luaL_newstate(), &lua_close) {
    lua_State* L = state_.get();
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    // Each luaL_requiref call leaves its module table on the stack, and with the last argument 1
    // it also sets the global name. Clearing the three tables here lets every Run start from an
    // empty stack.
    lua_settop(L, 0);
    Run(kHelpers);
  }
  // The first result as text, or "error: " and the message.
  std::string Run(const std::string& source) {
    lua_State* L = state_.get();
    // The || short-circuits, so lua_pcall runs only on a chunk that loaded. Either failure leaves
    // the message at the top of the stack. Asking for exactly one result keeps only the first one,
    // and a chunk that returns nothing yields nil.
    if (luaL_loadstring(L, source.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
      std::string message = std::string("error: ") + lua_tostring(L, -1);
      lua_settop(L, 0);
      return message;
    }
    // luaL_tolstring pushes a converted string that lives in the Lua state. It is copied into a
    // std::string before lua_settop pops it, and the pop leaves the stack empty for the next Run.
    std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
    lua_settop(L, 0);
    return text;
  }

 private:
  // The deleter is a plain function pointer, so the deleter type matches lua_close's signature
  // without a wrapper.
  std::unique_ptr<lua_State, void (*)(lua_State*)> state_;
};

// Each test gets a fresh state under test and a fresh reference state, so globals set by one case
// cannot carry into another test.
class StringPatternsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua.OpenLibraries(
        {lua::Library::base, lua::Library::math, lua::Library::table, lua::Library::string});
    // ASSERT_TRUE in SetUp ends the test before its body runs if the helpers fail to load, since
    // every case depends on show or each.
    ASSERT_TRUE(Runs(lua, kHelpers));
  }
  lua::State lua;
  StockLua stock;
};

// Every row is checked against its expected text and against Lua's own library, so an
// expectation cannot drift from what scripts were written against. An expected text starting
// with "error: " means an error whose message holds the rest.
TEST_F(StringPatternsTest, MatchAsLuasOwnLibraryDoes) {
  // Each row pairs a Lua expression with the text that show or each produces from it. The expected
  // text is "nil" when the first result is nil, or "error: " plus a message fragment.
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      // Classes and their complements.
      {"show(string.find('hello world 42', '%d+'))", "13,14"},
      {"show(string.match('abc123DEF', '%a+'))", "abc"},
      {"show(string.match('12ab', '%A+'))", "12"},
      {"show(string.match('abc123', '%D+'))", "abc"},
      {"show(string.match('abc123DEF', '%u+'))", "DEF"},
      {"show(string.match('ABcd', '%U+'))", "cd"},
      {"show(string.match('abCD', '%l+'))", "ab"},
      {"show(string.match('abCD', '%L+'))", "CD"},
      {"show(string.match('a,b;c', '%p+'))", ","},
      {"show(string.match('!!ab', '%P+'))", "ab"},
      {"show(string.match(' \\t x y', '%s+'))", " \t "},
      {"show(string.match(' \\t x y', '%S+'))", "x"},
      {"show(string.match('ab!?cd', '%w+'))", "ab"},
      {"show(string.match('ab!?cd', '%W+'))", "!?"},
      {"show(string.match('\\1\\2ab', '%c+'))", "\x01\x02"},
      {"show(string.match('\\1\\2ab', '%C+'))", "ab"},
      {"show(string.match('zzbeefG', '%x+'))", "beef"},
      {"show(string.match('ffzz', '%X+'))", "zz"},
      {"show(string.match(' \\tab c', '%g+'))", "ab"},
      {"show(string.match('a.b', '%.'))", "."},
      {"show(string.match('x\\200y', '[\\128-\\255]'))", "\xC8"},
      // Sets.
      {"show(string.match('hello-world_1', '[%w_]+'))", "hello"},
      {"show(string.match('xxabcabd', '[a-c]+'))", "abcab"},
      {"show(string.match('  foo bar', '[^%s]+'))", "foo"},
      {"show(string.match('a]b', '[]]'))", "]"},
      {"show(string.match(']]abc]', '[^]]+'))", "abc"},
      {"show(string.match('b-a-x', '[a-]+'))", "-a-"},
      {"show(string.match('x-y', '[%-]'))", "-"},
      {"show(string.match('Q9', '[^%d]'))", "Q"},
      // Anchors; '^' and '$' elsewhere are ordinary characters.
      {"show(string.find('abc', '^b'))", "nil"},
      {"show(string.find('abc', '^a'))", "1,1"},
      {"show(string.find('abc', 'c$'))", "3,3"},
      {"show(string.find('abcb', 'b$'))", "4,4"},
      {"show(string.find('a$c', '$c'))", "2,3"},
      {"show(string.match('a^b', 'a^b'))", "a^b"},
      // Captures, position captures, balance, frontier, back-references.
      {"show(string.find('key=val', '(%w+)=(%w+)'))", "1,7,key,val"},
      {"show(string.match('  key = value  ', '^%s*(%w+)%s*=%s*(%w+)%s*$'))", "key,value"},
      {"show(string.match('hello', '()ll()'))", "3,5"},
      {"show(string.match('abcd', '((a)(b))'))", "ab,a,b"},
      {"show(string.match('x(a(b)c)y', '%b()'))", "(a(b)c)"},
      {"show(string.match('say \"hi\" now', '%b\"\"'))", "\"hi\""},
      {"show(string.find('the cat', '%f[%w]cat'))", "5,7"},
      {"show(string.gsub('THE (quick) fox', '%f[%a]%a+', 'W'))", "W (W) W,3"},
      {"show(string.find('x THE', '%f[%a]%u+%f[%A]'))", "3,5"},
      {"show(string.match([[x = \"it's\"]], [[([\"'])(.-)%1]]))", "\",it's"},
      {"show(string.find('abcabc', '(abc)%1'))", "1,6,abc"},
      {"show(string.find('abab', '()%1'))", "nil"},
      // Quantifiers.
      {"show(string.match('aaab', 'a-b'))", "aaab"},
      {"show(string.match('aaab', 'a*'))", "aaa"},
      {"show(string.match('b', 'a+'))", "nil"},
      {"show(string.match('ab', 'a?b'))", "ab"},
      {"show(string.match('b', 'a?b'))", "b"},
      {"show(string.match('<a><b>', '<.->'))", "<a>"},
      {"show(string.match('<a><b>', '<.*>'))", "<a><b>"},
      {"show(string.match('aaa', 'a-$'))", "aaa"},
      {"show(string.match('', '.*'))", ""},
      // gsub with string, table and function replacements, and a most count.
      {"show(string.gsub('hello world', '(%w+)', '<%1>'))", "<hello> <world>,2"},
      {"show(string.gsub('abc', '%w', '%0%0'))", "aabbcc,3"},
      {"show(string.gsub('abc', '%w', '%1'))", "abc,3"},
      {"show(string.gsub('50', '%d+', '%0%%'))", "50%,1"},
      {"show(string.gsub('abc', '', '-'))", "-a-b-c-,4"},
      {"show(string.gsub('hello world', '%w*', 'x'))", "x x,2"},
      {"show(string.gsub('hello world', 'o', '0', 1))", "hell0 world,1"},
      {"show(string.gsub('hello', 'l', 'L', 0))", "hello,0"},
      {"show(string.gsub('aaa', '^a', 'b'))", "baa,1"},
      {"show(string.gsub('abc', 'b', 7))", "a7c,1"},
      {"show(string.gsub('hello', '()l', '%1'))", "he34o,2"},
      {"show(string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 3}))", "Ann is 3,2"},
      {"show(string.gsub('$a $b', '%$(%w+)', {a = '1'}))", "1 $b,2"},
      {"show(string.gsub('1 2 3', '%d', function(d) return d * 2 end))", "2 4 6,3"},
      {"show(string.gsub('abc', '%w', function(c) if c == 'b' then return false end "
       "return c:upper() end))",
       "AbC,3"},
      {"show(string.gsub('k=v', '(%w)=(%w)', function(k, v) return v .. k end))", "vk,1"},
      // gmatch: its rounds, a start position, and '^' as an ordinary character.
      {"each('one two  three', '%a+')", "one|two|three"},
      {"each('a=1, b=2', '(%w+)=(%w+)')", "a,1|b,2"},
      {"each('a1b2c3', '%a%d', 3)", "b2|c3"},
      {"each('a1b2c3', '%a%d', -2)", "c3"},
      {"each('a1b2c3', '%a%d', 10)", ""},
      {"each('^a^a', '^a')", "^a|^a"},
      {"each('abc', 'x*')", "|||"},
      {"each('ab', '()')", "1|2|3"},
      // Start positions and plain find.
      {"show(string.find('abcabc', 'b', 3))", "5,5"},
      {"show(string.find('abcabc', 'b.', -3))", "5,6"},
      {"show(string.find('abc', 'a', 10))", "nil"},
      {"show(string.find('abc', '', 4))", "4,3"},
      {"show(string.find('abc', '', 5))", "nil"},
      {"show(string.find('abc', 'a', -10))", "1,1"},
      {"show(string.find('abc', 'a', 0))", "1,1"},
      {"show(string.match('hello', 'l+', 4))", "l"},
      {"show(string.find('a.b', '.', 1, true))", "2,2"},
      {"show(string.find('a+b', '+b', 1, true))", "2,3"},
      {"show(string.find('abc', '%a', 1, true))", "nil"},
      {"show(string.find('abc', 'bc', 1, true))", "2,3"},
      {"show(('x.y'):find('.', 1, true))", "2,2"},
      // Malformed patterns and replacements.
      {"string.find('abc', '[a')", "error: malformed pattern (missing ']')"},
      {"string.match('abc', '%')", "error: malformed pattern (ends with '%')"},
      {"string.match('abc', '(')", "error: unfinished capture"},
      {"string.match('abc', 'a)')", "error: invalid pattern capture"},
      {"string.match('aa', '%1')", "error: invalid capture index %1"},
      {"string.match('a', '%f')", "error: missing '[' after '%f' in pattern"},
      {"string.match('a', '%b')", "error: malformed pattern (missing arguments to '%b')"},
      {"string.match('a', string.rep('()', 33))", "error: too many captures"},
      {"string.match(string.rep('a', 300), string.rep('a?', 300))", "error: pattern too complex"},
      {"string.gsub('abc', '(a)', '%2')", "error: invalid capture index %2 in replacement"},
      {"string.gsub('abc', 'a', '%x')", "error: invalid use of '%' in replacement string"},
      {"string.gsub('abc', 'a', {a = {}})", "error: invalid replacement value (a table)"},
      {"string.gsub('abc', 'a', true)", "error: bad argument #3 to 'gsub'"},
  };
  // The cases run one after another in the same two states. None of them assigns a global, so the
  // order does not matter.
  for (const auto& row : cases) {
    SCOPED_TRACE(row.expression);
    // The "return " prefix makes the expression's value the chunk's first result. show has already
    // folded several results into one string, so for example show(string.find('key=val',
    // '(%w+)=(%w+)')) returns "1,7,key,val".
    const std::string source = std::string("return ") + row.expression;
    const std::string ours = Eval(lua, source);
    const std::string reference = stock.Run(source);
    const std::string_view expected = row.expected;
    // Error messages differ between the two states in their prefixes. The state under test adds
    // "sol: runtime error: " and a traceback, so for an error row only the stock result's "error:
    // " prefix is compared.
    if (expected.starts_with("error: ")) {
      // Raised with the script's line, as Lua's own errors are.
      EXPECT_THAT(ours, StartsWith("sol: runtime error: [string \"return"));
      EXPECT_THAT(ours, HasSubstr("\"]:1: " + std::string(expected.substr(7))));
      EXPECT_THAT(reference, StartsWith("error: "));
    } else {
      // Both results must equal the written text exactly, so the row fails if either the
      // replacement or the stock library differs from it.
      EXPECT_EQ(ours, expected);
      EXPECT_EQ(reference, expected);
    }
  }
}

// A pattern that backtracks without end is stopped by the call's budget; Lua's own matcher
// would run for hours inside one C function, where the count hook never runs.
TEST(StringPatternsBudgetTest, MatchingPastTheBudgetIsStopped) {
  // Only the instruction limit is set here, so the stop messages below come from the budget and
  // not from memory, time or call depth.
  constexpr std::uint64_t kBudget = 2'000'000;
  lua::State lua(lua::Limits{.instructionsPerCall = kBudget});
  lua.OpenLibraries({lua::Library::base, lua::Library::string});
  // Each source does all of its heavy work inside a single library call. The first four run ten
  // lazy '.-' items against 20000 'a's with no 'b', the fifth runs a plain find over a
  // 4,000,000-byte subject, and the last builds a 100-byte replacement for each of a million
  // matches.
  const char* slow[] = {
      "string.find(string.rep('a', 20000), '.-.-.-.-.-.-.-.-.-.-b')",
      "string.match(string.rep('a', 20000), '.-.-.-.-.-.-.-.-.-.-b')",
      "for w in string.gmatch(string.rep('a', 20000), '.-.-.-.-.-.-.-.-.-.-b') do end",
      "string.gsub(string.rep('a', 20000), '.-.-.-.-.-.-.-.-.-.-b', '')",
      "local a = string.rep('a', 1e6) string.find(a .. a .. a .. a, a:sub(1, 1000) .. 'b', 1, "
      "true)",
      "string.gsub(string.rep('a', 1e6), 'a', string.rep('b', 100))",
  };
  // Every source must end with the budget message. The peak may pass kBudget by no more than two
  // pattern charge steps plus a fixed allowance of 1100, so the charge is checked often enough to
  // stop the work close to the limit.
  for (const char* source : slow) {
    SCOPED_TRACE(source);
    const lua::ChunkOutcome outcome = lua.RunChunk(source);
    EXPECT_THAT(outcome.error,
                HasSubstr("]:1: the script was stopped after 2000000 instructions in one call"));
    // Stopped within a step of charging past the budget.
    EXPECT_LE(lua.PeakCallInstructions(), kBudget + 2 * lua::kPatternChargeStep + 1100);
  }
  // Small work in a loop is charged too, so the loop's budget covers it.
  const lua::ChunkOutcome loop =
      lua.RunChunk("local s = string.rep('a', 900) while true do s:find('b', 1, true) end");
  // Each find over the 900 bytes is cheap, but the loop never ends. It is stopped only because
  // every library call is charged as well as the loop's own instructions, so the message is
  // checked only up to "after".
  EXPECT_THAT(loop.error, HasSubstr("the script was stopped after"));
}

}  // namespace
