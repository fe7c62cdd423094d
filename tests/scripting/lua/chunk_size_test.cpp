#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.h>

#include <fstream>
#include <string>

#include "scripting/lua/state.h"
#include "tests/scripting/lua/lua_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using lua_test::Eval;
using ::testing::HasSubstr;

// A chunk that returns 1, padded with a comment to `bytes` bytes: quick to compile at any
// length, so that only the bound can refuse it.
std::string PaddedChunk(std::size_t bytes) {
  std::string text = "return 1 --";
  text.resize(bytes, 'x');
  return text;
}

void SetGlobalText(lua::State& lua, const char* name, const std::string& text) {
  lua_pushlstring(lua.Handle(), text.data(), text.size());
  lua_setglobal(lua.Handle(), name);
}

// Lua compiles some texts in time that grows with the square of their length, inside one C
// call that no bound of the call can interrupt: every way a text is compiled refuses one past
// kMaxChunkBytes before compiling it, as a text that fails to load, and takes one at the bound.
// The texts and files are made before the calls.
TEST(LuaChunkSizeTest, TextsPastTheBoundAreNotCompiled) {
  lua::State lua(
      lua::Limits{.memoryBytes = std::size_t{16} << 20, .instructionsPerCall = 5'000'000});
  lua.OpenLibraries({lua::Library::base, lua::Library::string});
  testing_support::TempFolder folder;
  const std::string atBound = (folder.path / "at_bound.lua").string();
  const std::string past = (folder.path / "past.lua").string();
  std::ofstream(atBound) << PaddedChunk(lua::kMaxChunkBytes);
  std::ofstream(past) << PaddedChunk(lua::kMaxChunkBytes + 1);
  SetGlobalText(lua, "atBound", PaddedChunk(lua::kMaxChunkBytes));
  SetGlobalText(lua, "past", PaddedChunk(lua::kMaxChunkBytes + 1));
  SetGlobalText(lua, "atBoundFile", atBound);
  SetGlobalText(lua, "pastFile", past);

  const lua::ChunkOutcome refused = lua.RunChunk(PaddedChunk(lua::kMaxChunkBytes + 1));
  EXPECT_EQ(refused.status, lua::Status::syntax);
  EXPECT_EQ(refused.error,
            "sol: syntax error: the text to compile is 65537 bytes long, longer than the 65536 "
            "bytes one chunk may be");
  EXPECT_TRUE(lua.RunChunk(PaddedChunk(lua::kMaxChunkBytes)).ok());

  // Each loader as a script calls it: what it returns for the text at the bound and past it.
  const struct {
    const char* atBound;
    const char* past;
    const char* error;  // in what `past` returns
  } loaders[] = {
      {"return load(atBound)()", "return select(2, load(past))",
       "the text to compile is 65537 bytes long, longer than the 65536 bytes one chunk may be"},
      {"local done return load(function() if not done then done = true return atBound end end)()",
       "local done return select(2, load(function() if not done then done = true return past "
       "end end))",
       "the text to compile is 65537 bytes long, longer than the 65536 bytes one chunk may be"},
      // A reader's pieces count together, however they are cut.
      {"local i = 0 return load(function() i = i + 1 return atBound:sub(i, i) end)()",
       "local i = 0 return select(2, load(function() i = i + 1 return past:sub(i, i) end))",
       "the text to compile is 65537 bytes long"},
      {"return loadfile(atBoundFile)()", "return select(2, loadfile(pastFile))",
       "is longer than the 65536 bytes one chunk may be"},
      {"return dofile(atBoundFile)", "dofile(pastFile)",
       "is longer than the 65536 bytes one chunk may be"},
  };
  for (const auto& row : loaders) {
    SCOPED_TRACE(row.past);
    EXPECT_EQ(Eval(lua, row.atBound), "1");
    EXPECT_THAT(Eval(lua, row.past), HasSubstr(row.error));
  }
}

}  // namespace
