/*
 * Reimplements string.find, string.match, string.gmatch and string.gsub on top of PatternMatcher,
 * so matching, searching and copying are charged to the running call through ChargeWork. Each
 * entry point is wrapped by RaisingPatternErrors, which turns a thrown PatternError into a Lua
 * error. FindOrMatch and Gsub call MatchAt at successive offsets and stop after the first try when
 * the matcher reports the pattern anchored. The gmatch iterator keeps its progress in closure
 * upvalues between calls. Every path that builds a matcher calls Flush before it returns normally.
 */
#include "scripting/lua/string_patterns.h"

#include <lauxlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "scripting/lua/detail/state_data.h"
#include "scripting/lua/pattern_matcher.h"

namespace lua::detail {
namespace {

constexpr std::size_t npos = PatternMatcher::npos;

// Adapts ChargeWork to the callback shape PatternMatcher takes; the context is the lua_State
// handed to the matcher alongside it at each construction here.
void ChargeCaller(void* context, std::uint64_t steps) {
  ChargeWork(static_cast<lua_State*>(context), steps);
}

// Keeps the length, so embedded zero bytes stay part of the text; raises a Lua argument error for
// a value that is neither a string nor a number.
std::string_view StringArgument(lua_State* L, int index) {
  std::size_t length = 0;
  const char* text = luaL_checklstring(L, index, &length);
  return {text, length};
}

// A start position argument (1 first, -1 last, 0 and anything before the first meaning the
// first) as an offset; past the end it is more than `size`.
std::size_t StartOffset(lua_Integer position, std::size_t size) {
  // Examples with size 5: position 2 gives 1, -1 gives 4, -5 gives 0, -9 and 0 give 0, and 7 gives
  // 6, which callers treat as past the end.
  if (position > 0) return static_cast<std::size_t>(position) - 1;
  if (position == 0 || position < -static_cast<lua_Integer>(size)) return 0;
  return size - static_cast<std::size_t>(-position);
}

// Raises a PatternError as a Lua error naming the script's line, once the C++ frames that
// threw it are gone.
template <int (*Body)(lua_State*)>
int RaisingPatternErrors(lua_State* L) {
  // The message is copied out of the exception so that luaL_error runs after the catch block, with
  // no live exception object left behind.
  std::string message;
  try {
    return Body(L);
  } catch (const PatternError& error) {
    message = error.what();
  }
  return luaL_error(L, "%s", message.c_str());
}

void PushCapture(lua_State* L, const PatternMatcher& matcher, std::string_view subject, int index) {
  const PatternCapture& capture = matcher.Capture(index);
  // A capture still open when the match ended cannot be returned; a position capture pushes its
  // 1-based index, so one at offset 3 pushes 4.
  if (capture.length == PatternCapture::kUnfinished) throw PatternError("unfinished capture");
  if (capture.length == PatternCapture::kPosition) {
    lua_pushinteger(L, static_cast<lua_Integer>(capture.start) + 1);
  } else {
    lua_pushlstring(L, subject.data() + capture.start, static_cast<std::size_t>(capture.length));
  }
}

// Pushes capture `index`, or the whole match [start, end) for capture 0 of a pattern without
// captures.
void PushOneCapture(lua_State* L, const PatternMatcher& matcher, std::string_view subject,
                    int index, std::size_t start, std::size_t end) {
  if (index < matcher.CaptureCount()) {
    PushCapture(L, matcher, subject, index);
  } else if (index == 0) {
    lua_pushlstring(L, subject.data() + start, end - start);
  } else {
    // The index is zero-based, so the message adds one to show what the script wrote: index 1 with
    // no captures reports %2.
    throw PatternError("invalid capture index %" + std::to_string(index + 1) +
                       " in replacement string");
  }
}

// Pushes every capture, or the whole match when the pattern has none and `wholeWithout`;
// returns how many values it pushed.
int PushCaptures(lua_State* L, const PatternMatcher& matcher, std::string_view subject,
                 std::size_t start, std::size_t end, bool wholeWithout) {
  // find passes wholeWithout false, so a capture-free pattern adds nothing after its two
  // positions; match, gmatch and a function replacement get the whole match as one value.
  const int count = matcher.CaptureCount() == 0 && wholeWithout ? 1 : matcher.CaptureCount();
  // Grows the Lua stack first and raises a Lua error if that many slots cannot be had.
  luaL_checkstack(L, count, "too many captures");
  for (int index = 0; index < count; ++index) {
    PushOneCapture(L, matcher, subject, index, start, end);
  }
  return count;
}

// The first place at or after `from` where `text` occurs in `subject`, a step charged for
// each byte compared.
std::size_t FindPlain(lua_State* L, std::string_view subject, std::string_view text,
                      std::size_t from) {
  // Callers keep from at most subject.size(), so the subtraction cannot wrap; an empty text
  // matches at from, even when from equals the size.
  if (text.size() > subject.size() - from) return npos;
  if (text.empty()) return from;
  const std::size_t last = subject.size() - text.size();
  std::uint64_t steps = 0;
  std::size_t found = npos;
  for (std::size_t at = from; at <= last; ++at) {
    // One step per start offset tried, plus the text's length when the first byte agrees; charging
    // every kPatternChargeStep lets a budget overrun take effect during a long scan, not only
    // after it.
    ++steps;
    if (subject[at] == text[0]) {
      steps += text.size();
      if (subject.compare(at, text.size(), text) == 0) {
        found = at;
        break;
      }
    }
    if (steps >= kPatternChargeStep) {
      ChargeWork(L, steps);
      steps = 0;
    }
  }
  // Charges the remainder, whether or not a match was found.
  ChargeWork(L, steps);
  return found;
}

int FindOrMatch(lua_State* L, bool find) {
  const std::string_view subject = StringArgument(L, 1);
  const std::string_view pattern = StringArgument(L, 2);
  const std::size_t from = StartOffset(luaL_optinteger(L, 3, 1), subject.size());
  // A start past the end fails at once, such as position 7 on a 5-byte subject (offset 6); offset
  // 5 goes on so an empty pattern can still match at the end.
  if (from > subject.size()) {
    luaL_pushfail(L);
    return 1;
  }
  // Argument 4 true, or a pattern the matcher reports as plain, takes the byte search; match never
  // does, since its result is captures rather than positions.
  if (find && (lua_toboolean(L, 4) || PatternMatcher::IsPlain(pattern))) {
    const std::size_t at = FindPlain(L, subject, pattern, from);
    if (at == npos) {
      luaL_pushfail(L);
      return 1;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(at) + 1);
    // The inclusive 1-based end equals the exclusive offset at + size: "lo" found at offset 2
    // gives 3 and 4.
    lua_pushinteger(L, static_cast<lua_Integer>(at + pattern.size()));
    return 2;
  }
  // With PatternAnchor::honoured the matcher may report the pattern anchored, and the loop then
  // tries only the first offset.
  PatternMatcher matcher(subject, pattern, PatternAnchor::honoured, &ChargeCaller, L);
  std::size_t start = from;
  do {
    const std::size_t end = matcher.MatchAt(start);
    if (end != npos) {
      matcher.Flush();
      if (!find) return PushCaptures(L, matcher, subject, start, end, true);
      lua_pushinteger(L, static_cast<lua_Integer>(start) + 1);
      lua_pushinteger(L, static_cast<lua_Integer>(end));
      return 2 + PushCaptures(L, matcher, subject, start, end, false);
    }
  } while (start++ < subject.size() && !matcher.Anchored());
  matcher.Flush();
  luaL_pushfail(L);
  return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int Match(lua_State* L) { return FindOrMatch(L, false); }

// The iterator gmatch returns. Upvalues: 1 the subject, 2 the pattern, 3 where the next search
// starts, 4 where the last match ended (-1 before the first).
int GmatchNext(lua_State* L) {
  std::size_t length = 0;
  const char* text = lua_tolstring(L, lua_upvalueindex(1), &length);
  const std::string_view subject(text, length);
  const char* patternText = lua_tolstring(L, lua_upvalueindex(2), &length);
  const std::string_view pattern(patternText, length);
  // Upvalue 3 only ever holds a value from 0 to size + 1, so the cast is exact.
  const auto from = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(3)));
  const lua_Integer lastEnd = lua_tointeger(L, lua_upvalueindex(4));
  // The matcher uses PatternAnchor::literal and Anchored() is never asked here, so every offset
  // from `from` on is tried.
  PatternMatcher matcher(subject, pattern, PatternAnchor::literal, &ChargeCaller, L);
  for (std::size_t start = from; start <= subject.size(); ++start) {
    const std::size_t end = matcher.MatchAt(start);
    // An empty match where the last one ended is not another match.
    if (end == npos || static_cast<lua_Integer>(end) == lastEnd) continue;
    // Both upvalues 3 and 4 become end. Tracing "a*" over "ba": the first call gives "" at 0 (end
    // 0); the second skips the empty match at 0 and gives "a" (end 2); the third skips offset 2
    // and ends.
    lua_pushinteger(L, static_cast<lua_Integer>(end));
    lua_pushvalue(L, -1);
    lua_replace(L, lua_upvalueindex(3));
    lua_replace(L, lua_upvalueindex(4));
    matcher.Flush();
    return PushCaptures(L, matcher, subject, start, end, true);
  }
  matcher.Flush();
  // The upvalues stay unchanged, so a further call repeats the same failing search and again
  // returns nothing.
  return 0;
}

int Gmatch(lua_State* L) {
  const std::string_view subject = StringArgument(L, 1);
  // Only checks that the pattern is a string; luaL_checklstring converts a number in place, so the
  // iterator later reads upvalue 2 as a string.
  StringArgument(L, 2);
  std::size_t from = StartOffset(luaL_optinteger(L, 3, 1), subject.size());
  // A start past the end becomes size + 1, so the iterator's loop, which stops after size, never
  // runs.
  if (from > subject.size()) from = subject.size() + 1;
  // Drops the start argument, so exactly subject, pattern, from and -1 become the closure's four
  // upvalues.
  lua_settop(L, 2);
  lua_pushinteger(L, static_cast<lua_Integer>(from));
  lua_pushinteger(L, -1);
  lua_pushcclosure(L, &RaisingPatternErrors<&GmatchNext>, 4);
  return 1;
}

// Appends the replacement string (argument 3) for the match [start, end): "%0" the match,
// "%1" to "%9" its captures, "%%" a percent sign.
void AddReplacementText(lua_State* L, luaL_Buffer& buffer, PatternMatcher& matcher,
                        std::string_view subject, std::size_t start, std::size_t end) {
  std::size_t length = 0;
  // Argument 3 may be a number; lua_tolstring converts it to its string form in place.
  const char* text = lua_tolstring(L, 3, &length);
  const std::string_view replacement(text, length);
  for (std::size_t at = 0; at < replacement.size(); ++at) {
    const char c = replacement[at];
    if (c != '%') {
      luaL_addchar(&buffer, c);
      continue;
    }
    // A lone '%' at the end reads as '\0' and falls through to the error.
    const char code = ++at < replacement.size() ? replacement[at] : '\0';
    if (code == '%') {
      luaL_addchar(&buffer, '%');
    } else if (code >= '0' && code <= '9') {
      // "%1" maps to capture index 0, so in a capture-free pattern "%1" gives the whole match
      // through PushOneCapture; "%0" always gives the whole match.
      const int index = code == '0' ? 0 : code - '1';
      if (code == '0') {
        lua_pushlstring(L, subject.data() + start, end - start);
      } else {
        PushOneCapture(L, matcher, subject, index, start, end);
      }
      // The pushed piece's length is charged as copying work before luaL_addvalue moves it into
      // the buffer.
      matcher.Count(lua_rawlen(L, -1));
      luaL_addvalue(&buffer);
    } else {
      throw PatternError("invalid use of '%' in replacement string");
    }
  }
  // Scanning the replacement itself is charged once per match, by its length.
  matcher.Count(replacement.size());
}

// Appends what replaces the match [start, end), given by argument 3 of type `kind`.
void AddReplacement(lua_State* L, luaL_Buffer& buffer, PatternMatcher& matcher,
                    std::string_view subject, std::size_t start, std::size_t end, int kind) {
  if (kind == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    const int count = PushCaptures(L, matcher, subject, start, end, true);
    lua_call(L, count, 1);
  } else if (kind == LUA_TTABLE) {
    // A table is indexed by the first capture, or by the whole match when there are none;
    // lua_gettable may run an __index metamethod.
    PushOneCapture(L, matcher, subject, 0, start, end);
    lua_gettable(L, 3);
  } else {
    AddReplacementText(L, buffer, matcher, subject, start, end);
    return;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false: the match stays
    lua_pop(L, 1);
    luaL_addlstring(&buffer, subject.data() + start, end - start);
    matcher.Count(end - start);
    return;
  }
  // Numbers pass lua_isstring and are added in their string form.
  if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  matcher.Count(lua_rawlen(L, -1));
  luaL_addvalue(&buffer);
}

int Gsub(lua_State* L) {
  const std::string_view subject = StringArgument(L, 1);
  const std::string_view pattern = StringArgument(L, 2);
  const int kind = lua_type(L, 3);
  // The default limit, size + 1, is at least the number of possible matches: one per offset,
  // including the end.
  const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(subject.size()) + 1);
  luaL_argexpected(
      L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
      3, "string/function/table");
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  PatternMatcher matcher(subject, pattern, PatternAnchor::honoured, &ChargeCaller, L);
  std::size_t at = 0;
  // An empty match ending where the last match ended is not replaced: "a*" over "baa" with "-"
  // gives "-b-" and a count of 2.
  std::size_t lastEnd = npos;
  lua_Integer replaced = 0;
  while (replaced < most) {
    const std::size_t end = matcher.MatchAt(at);
    if (end != npos && end != lastEnd) {
      ++replaced;
      AddReplacement(L, buffer, matcher, subject, at, end, kind);
      at = lastEnd = end;
    } else if (at < subject.size()) {
      luaL_addchar(&buffer, subject[at++]);
      matcher.Count(1);
    } else {
      break;
    }
    // An anchored pattern gets a single round at offset 0, either one replacement or one copied
    // byte.
    if (matcher.Anchored()) break;
  }
  // Copies whatever the loop did not reach, such as the tail left once the count limit was hit.
  luaL_addlstring(&buffer, subject.data() + at, subject.size() - at);
  matcher.Count(subject.size() - at);
  matcher.Flush();
  luaL_pushresult(&buffer);
  lua_pushinteger(L, replaced);
  return 2;
}

}  // namespace

void ReplacePatternFunctions(lua_State* L) {
  const luaL_Reg functions[] = {
      {"find", &RaisingPatternErrors<&Find>},
      {"match", &RaisingPatternErrors<&Match>},
      {"gmatch", &RaisingPatternErrors<&Gmatch>},
      {"gsub", &RaisingPatternErrors<&Gsub>},
      {nullptr, nullptr},
  };
  // Overwrites those four fields of the table at the top of the stack and leaves the table in
  // place.
  luaL_setfuncs(L, functions, 0);
}

}  // namespace lua::detail
