#include "scripting/lua/library_charges.h"

#include <lauxlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "scripting/lua/detail/state_data.h"
#include "scripting/lua/state.h"

namespace lua::detail {
namespace {

using Units = std::uint64_t;
using Cost = Units (*)(lua_State*);

// Far past any budget, and far from overflowing the count it is added to.
constexpr Units kMostUnits = Units{1} << 60;
// Bytes of the state's memory a full collection handles for one unit.
constexpr Units kCollectedBytesPerUnit = 32;
// A number written as text: up to about twenty bytes, and the formatting that makes them.
constexpr Units kNumberTextUnits = 16;

Units Sum(Units a, Units b) { return std::min(a + b, kMostUnits); }

Units Product(Units a, Units b) {
  if (a == 0 || b == 0) return 0;
  return a > kMostUnits / b ? kMostUnits : a * b;
}

// The count of whole numbers from `first` to `last`; 0 when `last` is before `first`.
Units Span(lua_Integer first, lua_Integer last) {
  if (last < first) return 0;
  const Units span = static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first) + 1u;
  return span == 0 ? kMostUnits : std::min(span, kMostUnits);  // 0: the whole integer range
}

// The length of the string argument at `index`; 0 for anything else (numbers are short).
Units StringLength(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TSTRING ? lua_rawlen(L, index) : 0;
}

// The integer argument at `index`, or `fallback` when it is absent or not an integer (the
// function itself then raises the error).
lua_Integer IntegerOr(lua_State* L, int index, lua_Integer fallback) {
  int isInteger = 0;
  const lua_Integer value = lua_tointegerx(L, index, &isInteger);
  return isInteger != 0 ? value : fallback;
}

// The length the table functions take of the argument at `index`: its raw length, or what its
// __len metamethod answers (run here as the function runs it, so counted like any script code).
lua_Integer LengthOf(lua_State* L, int index) {
  const int kind = lua_type(L, index);
  if (kind != LUA_TTABLE && kind != LUA_TSTRING && kind != LUA_TUSERDATA) return 0;
  if (luaL_getmetafield(L, index, "__len") == LUA_TNIL) {
    return kind == LUA_TUSERDATA ? 0 : static_cast<lua_Integer>(lua_rawlen(L, index));
  }
  lua_pop(L, 1);
  return luaL_len(L, index);
}

// A string position as the string functions read it: 1 first, -1 last; `start` positions
// before the first read as 1, `end` positions past the last as the last.
lua_Integer StartPosition(lua_Integer position, lua_Integer length) {
  if (position > 0) return position;
  if (position == 0 || position < -length) return 1;
  return length + position + 1;
}

lua_Integer EndPosition(lua_Integer position, lua_Integer length) {
  if (position > length) return length;
  if (position >= 0) return position;
  if (position < -length) return 0;
  return length + position + 1;
}

// The bytes of s[start..end] for the string argument at 1, with the given default positions.
Units SliceOf(lua_State* L, lua_Integer defaultStart, bool endDefaultsToStart) {
  const auto length = static_cast<lua_Integer>(StringLength(L, 1));
  const lua_Integer start = IntegerOr(L, 2, defaultStart);
  const lua_Integer end = IntegerOr(L, 3, endDefaultsToStart ? start : -1);
  return Span(StartPosition(start, length), EndPosition(end, length));
}

// The sum of the numbers written in a pack format: the sizes its options ask for.
Units FormatSizes(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return 0;
  std::size_t length = 0;
  const char* format = lua_tolstring(L, index, &length);
  Units sizes = 0;
  Units number = 0;
  for (std::size_t at = 0; at <= length; ++at) {
    if (at < length && format[at] >= '0' && format[at] <= '9') {
      number = Sum(Product(number, 10), static_cast<Units>(format[at] - '0'));
      continue;
    }
    sizes = Sum(sizes, number);
    number = 0;
  }
  return sizes;
}

// Replaces the value at `index` with its text, made as luaL_tolstring makes it (its __tostring
// or __name, for a table or userdata), and charges the text's length as it is made: a __tostring
// may hand back a text of many megabytes, which the function would then copy or write whole.
// The function called next finds the text where the value was, and makes nothing again.
void ReplaceWithCharges(lua_State* L, int index) {
  std::size_t length = 0;
  luaL_tolstring(L, index, &length);
  lua_replace(L, index);
  ChargeWork(L, 1 + length);
}

// ---- The base library ----

// print writes each argument's text: made here first, each charged before the next is made.
Units PrintCost(lua_State* L) {
  for (int index = 1; index <= lua_gettop(L); ++index) ReplaceWithCharges(L, index);
  return 0;
}

Units ToStringCost(lua_State* L) {
  if (lua_isnone(L, 1)) return 1;  // tostring raises its own error
  ReplaceWithCharges(L, 1);
  return 0;
}

// error(message, level) with a level adds the position to a string message: a copy of it.
Units ErrorCost(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING || IntegerOr(L, 2, 1) <= 0) return 1;
  return 1 + StringLength(L, 1);
}

Units ArgumentCount(lua_State* L) { return static_cast<Units>(lua_gettop(L)); }

Units FirstStringCost(lua_State* L) { return 1 + StringLength(L, 1); }

Units RawEqualCost(lua_State* L) { return 1 + std::min(StringLength(L, 1), StringLength(L, 2)); }

// A full collection and a step (which may finish a whole cycle) handle the whole state.
// The options that change how the collector runs are refused here, before the function runs:
// stopped, or set to run seldom ("incremental" and "generational" with their parameters,
// "setpause", "setstepmul"), the collector would let a script's garbage fill the memory limit,
// or make every later allocation of every script wait on it for the rest of the run.
Units CollectGarbageCost(lua_State* L) {
  const char* option = luaL_optstring(L, 1, "collect");
  for (const char* refused : {"stop", "incremental", "generational", "setpause", "setstepmul"}) {
    if (std::strcmp(option, refused) == 0) {
      luaL_error(L,
                 "collectgarbage: the option '%s' is refused (scripts may not change how the "
                 "collector runs)",
                 option);
    }
  }
  for (const char* whole : {"collect", "step"}) {
    if (std::strcmp(option, whole) == 0) {
      return 1 + GetStateData(L)->memoryInUse / kCollectedBytesPerUnit;
    }
  }
  return 1;
}

// ---- The table library ----

Units ConcatCost(lua_State* L) {
  const lua_Integer first = IntegerOr(L, 3, 1);
  const lua_Integer last = lua_isnoneornil(L, 4) ? LengthOf(L, 1) : IntegerOr(L, 4, 0);
  const Units count = Span(first, last);
  const Units separator = StringLength(L, 2);
  // The elements are counted first, so a count past the budget stops before they are read.
  ChargeWork(L, Sum(count, Product(count, separator)));
  // Without a budget nothing is stopped, and the elements need not be read twice.
  if (GetStateData(L)->instructionsPerCall == 0 || lua_type(L, 1) != LUA_TTABLE) return 0;
  Units bytes = 0;
  for (lua_Integer index = first; index <= last; ++index) {
    const int kind = lua_geti(L, 1, index);
    bytes = Sum(bytes, kind == LUA_TNUMBER ? kNumberTextUnits : StringLength(L, -1));
    lua_pop(L, 1);
    if (index == last) break;  // last may be the largest integer
  }
  return bytes;
}

// insert(t, pos, value) moves the elements from pos on; insert(t, value) appends.
Units InsertCost(lua_State* L) {
  if (lua_gettop(L) != 3) return 1;
  return 1 + Span(IntegerOr(L, 2, 1), LengthOf(L, 1));
}

// remove(t, pos) moves the elements after pos; remove(t) takes the last.
Units RemoveCost(lua_State* L) {
  if (lua_isnoneornil(L, 2)) return 1;
  return 1 + Span(IntegerOr(L, 2, 1), LengthOf(L, 1));
}

Units MoveCost(lua_State* L) { return 1 + Span(IntegerOr(L, 2, 1), IntegerOr(L, 3, 0)); }

Units UnpackCost(lua_State* L) {
  const lua_Integer first = IntegerOr(L, 2, 1);
  const lua_Integer last = lua_isnoneornil(L, 3) ? LengthOf(L, 1) : IntegerOr(L, 3, 0);
  return 1 + Span(first, last);
}

// sort partitions the elements about ⌊log₂n⌋+1 times over (as a balanced quicksort does), each
// time comparing every element with a pivot: n·(⌊log₂n⌋+1) comparisons. In Lua's own order a
// comparison of two strings reads up to the shorter one's length, so it costs at most the
// length of the element compared with the pivot, equal strings or the same string included:
// all the comparisons of one partitioning read at most the strings' total length. A comparison
// function, or a __lt or __index metamethod, is script code, counted and timed as it runs.
Units SortCost(lua_State* L) {
  const lua_Integer count = LengthOf(L, 1);
  if (count < 2) return 1;
  const auto n = static_cast<Units>(count);
  const auto partitionings = static_cast<Units>(std::bit_width(n));
  // The comparisons are counted first, so a count past the budget stops before the elements
  // are read.
  ChargeWork(L, Product(n, partitionings));
  if (GetStateData(L)->instructionsPerCall == 0 || lua_type(L, 1) != LUA_TTABLE ||
      !lua_isnoneornil(L, 2)) {
    return 0;
  }
  Units bytes = 0;
  for (lua_Integer index = 1; index <= count; ++index) {
    lua_geti(L, 1, index);
    bytes = Sum(bytes, StringLength(L, -1));
    lua_pop(L, 1);
  }
  return Product(bytes, partitionings);
}

// ---- The string library ----

Units ByteCost(lua_State* L) { return 1 + SliceOf(L, 1, true); }

Units SubCost(lua_State* L) { return 1 + SliceOf(L, 1, false); }

Units FormatCost(lua_State* L) {
  Units units = ArgumentCount(L);
  for (int index = 1; index <= lua_gettop(L); ++index) {
    units = Sum(units, StringLength(L, index));
  }
  return units;
}

// format's "%s" of a value that is not a string makes the value's text (its __tostring): each
// such text is made here and charged, then format copies it as a string argument. The format
// is read as format reads it: '%', flags, width, precision, then the conversion.
Units FormatTextCost(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* format = lua_tolstring(L, 1, &length);
    int argument = 1;
    for (std::size_t at = 0; at < length; ++at) {
      if (format[at] != '%') continue;
      if (++at < length && format[at] == '%') continue;
      while (at < length && std::strchr("-+ #0123456789.", format[at]) != nullptr) ++at;
      if (at >= length) break;
      if (++argument > lua_gettop(L)) break;
      const int kind = lua_type(L, argument);
      if (format[at] == 's' && kind != LUA_TSTRING && kind != LUA_TNUMBER) {
        ReplaceWithCharges(L, argument);
      }
    }
  }
  return FormatCost(L);
}

// rep(s, n, sep) makes n copies (each a step, also for an empty text).
Units RepCost(lua_State* L) {
  const lua_Integer count = IntegerOr(L, 2, 0);
  if (count <= 0) return 1;
  const Units piece = std::max<Units>(1, Sum(StringLength(L, 1), StringLength(L, 3)));
  return Product(static_cast<Units>(count), piece);
}

Units PackCost(lua_State* L) { return Sum(FormatCost(L), FormatSizes(L, 1)); }

// unpack(format, data, pos): each "s" or "z" option may copy or scan the rest of the data.
Units UnpackStringCost(lua_State* L) {
  Units variable = 0;
  if (lua_type(L, 1) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* format = lua_tolstring(L, 1, &length);
    variable = static_cast<Units>(std::count(format, format + length, 's') +
                                  std::count(format, format + length, 'z'));
  }
  const Units fixed = Sum(FirstStringCost(L), FormatSizes(L, 1));
  return Sum(fixed, Product(variable, StringLength(L, 2)));
}

// Calls the library function kept as upvalue 1 in this frame, after charging what it will do:
// its errors then name it and the script's line as they always did. Only functions without
// upvalues of their own are wrapped (the standard libraries' are).
template <Cost cost>
int Charged(lua_State* L) {
  ChargeWork(L, cost(L));
  const lua_CFunction function = lua_tocfunction(L, lua_upvalueindex(1));
  return function(L);
}

struct ChargedFunction {
  const char* library;
  const char* name;
  lua_CFunction wrapper;
};

constexpr ChargedFunction kChargedFunctions[] = {
    {"_G", "print", &Charged<&PrintCost>},
    {"_G", "tostring", &Charged<&ToStringCost>},
    {"_G", "error", &Charged<&ErrorCost>},
    {"_G", "select", &Charged<&ArgumentCount>},
    {"_G", "tonumber", &Charged<&FirstStringCost>},
    {"_G", "rawequal", &Charged<&RawEqualCost>},
    {"_G", "warn", &Charged<&ArgumentCount>},
    {"_G", "collectgarbage", &Charged<&CollectGarbageCost>},
    {"table", "concat", &Charged<&ConcatCost>},
    {"table", "insert", &Charged<&InsertCost>},
    {"table", "remove", &Charged<&RemoveCost>},
    {"table", "move", &Charged<&MoveCost>},
    {"table", "pack", &Charged<&ArgumentCount>},
    {"table", "unpack", &Charged<&UnpackCost>},
    {"table", "sort", &Charged<&SortCost>},
    {"string", "byte", &Charged<&ByteCost>},
    {"string", "char", &Charged<&ArgumentCount>},
    {"string", "format", &Charged<&FormatTextCost>},
    {"string", "lower", &Charged<&FirstStringCost>},
    {"string", "upper", &Charged<&FirstStringCost>},
    {"string", "reverse", &Charged<&FirstStringCost>},
    {"string", "rep", &Charged<&RepCost>},
    {"string", "sub", &Charged<&SubCost>},
    {"string", "pack", &Charged<&PackCost>},
    {"string", "unpack", &Charged<&UnpackStringCost>},
    {"string", "packsize", &Charged<&FirstStringCost>},
};

// The reader load calls for a chunk given as a function: upvalue 1 is the script's reader,
// upvalue 2 the bytes it has returned so far. Past kMaxChunkBytes it raises an error, which load
// returns as its message.
int ChargingReader(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_call(L, 0, 1);
  const Units piece = StringLength(L, -1);
  const Units read = static_cast<Units>(lua_tointeger(L, lua_upvalueindex(2))) + piece;
  if (read > kMaxChunkBytes) {
    const std::string refused = ChunkTooLongText(read);
    lua_pushlstring(L, refused.data(), refused.size());
    return lua_error(L);
  }
  lua_pushinteger(L, static_cast<lua_Integer>(read));
  lua_replace(L, lua_upvalueindex(2));
  ChargeWork(L, piece);
  return 1;
}

}  // namespace

void ChargeLibraryWork(lua_State* L, const char* library) {
  for (const ChargedFunction& charged : kChargedFunctions) {
    if (std::strcmp(charged.library, library) != 0) continue;
    lua_getfield(L, -1, charged.name);
    bool wrappable = lua_iscfunction(L, -1) != 0;
    if (wrappable && lua_getupvalue(L, -1, 1) != nullptr) {
      lua_pop(L, 1);
      wrappable = false;
    }
    if (!wrappable) {
      lua_pop(L, 1);
      continue;
    }
    lua_pushcclosure(L, charged.wrapper, 1);
    lua_setfield(L, -2, charged.name);
  }
}

void ChargeChunkSource(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TFUNCTION) {
    lua_pushvalue(L, index);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &ChargingReader, 2);
    lua_replace(L, index);
    return;
  }
  ChargeWork(L, StringLength(L, index));
}

}  // namespace lua::detail
