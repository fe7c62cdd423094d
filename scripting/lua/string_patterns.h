#pragma once
// The string library's pattern functions (string.find, string.match, string.gmatch and
// string.gsub) on PatternMatcher, so their work counts against a call's instruction budget.
//
// Lua's own versions match inside one C function, where the count hook never runs: a pattern
// like ".-.-.-.-b" over a long text would hold the game for minutes whatever the budget. These
// behave as the Lua 5.4 manual describes the originals (arguments, negative positions, plain
// find, position captures, gmatch's start position, gsub's replacement by string, table or
// function and its count) and charge every step of matching, searching and copying to the
// running call (lua::detail::ChargeWork), which stops a call past its budget with the line of
// the script that called the function.

#include <lua.h>

namespace lua::detail {

// Replaces the four functions in the string table at the top of the stack.
void ReplacePatternFunctions(lua_State* L);

}  // namespace lua::detail
