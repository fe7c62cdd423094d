#include "components/prefab_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_clock.h"

namespace {

using testing::StartsWith;

class SetClock final : public EngineClock {
 public:
  double Now() const override { return now; }
  double now = 0.0;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A script asking for refused names a thousand times a second for ten seconds: in each interval
// the first few different ones are named, the rest counted on one line naming the last, and
// every line stays short however long the name.
TEST(PrefabCacheTest, RefusalsAreNamedAFewAtATimeThenCounted) {
  const struct {
    std::string name;  // asked for at every call; with a number after it when `numbered`
    bool numbered;
    std::string named;  // the start of the line a refusal prints
  } cases[] = {
      {"a/b", false, "Prefab : refused prefab name 'a/b': a prefab name is not empty"},
      {"a/", true, "Prefab : refused prefab name 'a/"},
      {"../" + std::string(100'000, 'x'), false,
       "Prefab : refused prefab name '../" + std::string(PrefabCache::kQuotedNameBytes - 3, 'x') +
           "... (100003 bytes)'"},
      {std::string(5000, 'a'), false, "Prefab : cannot check 'GAME/"},
  };
  for (const auto& row : cases) {
    SetClock clock;
    testing::internal::CaptureStderr();
    {
      PrefabCache cache(clock);
      for (int call = 0; call < 10'000; ++call) {
        clock.now = call / 1000.0;
        EXPECT_EQ(cache.Find(row.numbered ? row.name + std::to_string(call) : row.name), nullptr);
      }
    }
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
    // Two intervals of 5000 calls: the named lines, then the count.
    const std::size_t named = row.numbered ? PrefabCache::kNamedRefusals : 1;
    ASSERT_EQ(lines.size(), 2 * (named + 1)) << row.named;
    for (std::size_t interval = 0; interval < 2; ++interval) {
      for (std::size_t line = 0; line < named; ++line) {
        EXPECT_THAT(lines[interval * (named + 1) + line], StartsWith(row.named));
      }
      EXPECT_THAT(lines[interval * (named + 1) + named],
                  StartsWith("Prefab : " + std::to_string(5000 - named) +
                             " more prefab names refused, not named one by one; the last: " +
                             row.named.substr(9)));
    }
    for (const std::string& line : lines) EXPECT_LT(line.size(), 400u) << row.named;
  }
}

}  // namespace
