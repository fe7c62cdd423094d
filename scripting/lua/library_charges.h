#pragma once
// The work of the standard library's C functions, charged to the running call's instruction
// budget before they run.
//
// A library function does its work inside one C call, where the count hook never runs: a
// `table.sort` of a million elements or a `string.upper` of 16 MiB takes as long as millions of
// instructions and counts as one. Each function whose work grows with its input is wrapped, so
// that it first charges what that work will cost (lua::detail::ChargeWork) and only then runs:
// a call that would pass the budget is refused before it starts, with the line of the script
// that made it, at the same point on every run. One unit is about one instruction's work: a
// byte or an element handled, a comparison of a sort (n·log2 n for n elements; in Lua's own
// order also each string's length, log2 n times), 32 bytes of a full collection. The functions
// themselves are Lua's own, unchanged; errors name them as before.
//
// Charged: base print, tostring, error (a string message it adds the position to), select,
// tonumber, rawequal, warn, collectgarbage ("collect", "step"; the options that change how the
// collector runs, "stop", "incremental", "generational", "setpause" and "setstepmul", are
// refused with an error naming the option); table concat, insert and remove
// at a position, move, pack, unpack, sort; string byte, char, format, lower, upper, reverse,
// rep, sub, pack, unpack, packsize. The text print, tostring and format's "%s" make of a value
// that is not a string (its __tostring or __name) is charged by its length as it is made. The
// pattern functions charge as they match (string_patterns.h); load charges its source
// (ChargeChunkSource), loadfile and dofile their file's size. Functions whose work does not grow
// with their input (type, rawget, next, the math library, ...) are left as they are; what one of
// them or one instruction costs past the budget's sight is bounded by the call's time
// (lua::Limits::timePerCall).

#include <lua.h>

namespace lua::detail {

// Wraps the charged functions of the library table at the top of the stack (the global table
// for the base library); `library` is the table's name ("_G", "table", "string").
void ChargeLibraryWork(lua_State* L, const char* library);

// For load: charges the length of the chunk at `index` when it is a string; when it is a
// reader function, replaces it with one that charges each piece it returns and raises an error
// once the pieces hold more than lua::kMaxChunkBytes (state.h).
void ChargeChunkSource(lua_State* L, int index);

}  // namespace lua::detail
