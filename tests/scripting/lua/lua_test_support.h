#pragma once
// Running small Lua snippets against a lua::State in tests.

#include <gtest/gtest.h>
#include <lua.h>

#include <cstddef>
#include <string>

#include "scripting/lua/state.h"

namespace lua_test {

// Runs `source` in the globals and returns its first result as text: strings as they are,
// numbers in Lua's text form ("3", "1.5"), nil as "nil", booleans as "true"/"false"; a failed
// run gives its error text.
inline std::string Eval(lua::State& lua, const std::string& source) {
  lua::ChunkOutcome outcome = lua.RunChunk(source);
  if (!outcome.ok()) return outcome.error;
  lua_State* L = lua.Handle();
  outcome.result.Push(L);
  std::string text;
  switch (lua_type(L, -1)) {
    case LUA_TNIL:
      text = "nil";
      break;
    case LUA_TBOOLEAN:
      text = lua_toboolean(L, -1) ? "true" : "false";
      break;
    case LUA_TSTRING:
    case LUA_TNUMBER:
      text = lua_tostring(L, -1);
      break;
    default:
      text = lua_typename(L, lua_type(L, -1));
      break;
  }
  lua_pop(L, 1);
  return text;
}

// Runs `source` (in `environment`, else the globals): success, or a failure that shows the
// chunk's error, so that `ASSERT_TRUE(Runs(lua, setup))` says why a setup failed instead of
// only "false".
inline ::testing::AssertionResult Runs(lua::State& lua, const std::string& source,
                                       const lua::Reference* environment = nullptr) {
  const lua::ChunkOutcome outcome = lua.RunChunk(source, environment);
  if (outcome.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the chunk failed: " << outcome.error;
}

// Sets the global `name` to a string of `bytes` bytes of 'x' whose last byte is `last`, made
// from C++ outside any call: a test's bounded call then meets only the work it checks, however
// slow the machine. Each such string is a distinct object, so comparing two equal ones reads
// both whole.
inline void SetLongString(lua::State& lua, const char* name, std::size_t bytes, char last = 'x') {
  std::string text(bytes, 'x');
  if (bytes != 0) text.back() = last;
  lua_State* L = lua.Handle();
  lua_pushlstring(L, text.data(), text.size());
  lua_setglobal(L, name);
}

}  // namespace lua_test
