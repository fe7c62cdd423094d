/*
 * Checks how SoundBank turns its `_pairs` entries into loader calls. Each entry is an optional
 * alias, a space, then a path. A leading "./" or ".\" is dropped and backslashes become slashes,
 * while spaces later in the path are kept. An entry with no alias uses its path as the alias, and
 * every call carries the bank's loop flag. The bank keeps the first id it gets back and counts
 * every entry, even when no sound was made.
 */
#include "components/sound_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sound_loader.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_loading.h"

namespace {

// Numbers sounds from `next` on, as a sound system already holding that many would.
class RecordingLoader : public SoundLoader {
 public:
  // Logs each call as alias|path|loop-or-once and hands out ids from `next`, so the first call
  // answers 5, the second 6.
  int LoadSound(const std::string& path, const std::string& alias, bool loop) override {
    calls.push_back(alias + "|" + path + "|" + (loop ? "loop" : "once"));
    return next++;
  }
  std::vector<std::string> calls;
  int next = 5;
};

class SoundBankTest : public testing_support::EngineFixture {};

TEST_F(SoundBankTest, LoadsEveryEntryThroughTheLoader) {
  RecordingLoader loader;
  SoundBank bank;
  bank._loop = true;
  bank._pairs = {"a .\\GAME\\Assets\\Audio\\a.wav", "b ./GAME/Assets/Audio/b b.ogg",
                 "GAME/Assets/Audio/c.wav"};
  bank.Load(loader);
  EXPECT_EQ(loader.calls, (std::vector<std::string>{
                              "a|GAME/Assets/Audio/a.wav|loop",
                              "b|GAME/Assets/Audio/b b.ogg|loop",
                              "GAME/Assets/Audio/c.wav|GAME/Assets/Audio/c.wav|loop",
                          }));
  EXPECT_EQ(bank.firstSound, 5);
  EXPECT_EQ(bank.soundCount, 3);
}

TEST_F(SoundBankTest, EntriesTheLoaderRefusesStillCount) {
  SoundBank bank;
  bank._pairs = {"a a.wav", "b b.wav"};
  testing_support::NoSounds nothing;
  bank.Load(nothing);
  EXPECT_EQ(bank.firstSound, -1);
  EXPECT_EQ(bank.soundCount, 2);
}

}  // namespace
