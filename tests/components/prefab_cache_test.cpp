#include "components/prefab_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/refusal_lines.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/printed_lines.h"

namespace {

using testing::StartsWith;

using testing_support::FakeClock;
using testing_support::PrintedLines;

// A script asking for refused names a thousand times a second for ten seconds: through the
// engine's refusal lines, in each window the first few different ones are named, the rest
// counted on one line naming the last, and every line stays short however long the name.
TEST(PrefabCacheTest, RefusalsAreNamedAFewAtATimeThenCounted) {
  const struct {
    std::string name;  // asked for at every call; with a number after it when `numbered`
    bool numbered;
    std::string named;  // the start of the line a refusal prints
  } cases[] = {
      {"a/b", false, "Prefab : refused prefab name 'a/b': a prefab name is not empty"},
      {"a/", true, "Prefab : refused prefab name 'a/"},
      {"../" + std::string(100'000, 'x'), false,
       "Prefab : refused prefab name '../" + std::string(RefusalLines::kQuotedBytes - 3, 'x') +
           "... (100003 bytes)'"},
      {std::string(5000, 'a'), false, "Prefab : cannot check 'GAME/"},
  };
  for (const auto& row : cases) {
    FakeClock clock;
    testing::internal::CaptureStderr();
    {
      RefusalLines refusals(clock);
      PrefabCache cache(refusals);
      for (int call = 0; call < 10'000; ++call) {
        clock.now = call / 1000.0;
        EXPECT_EQ(cache.Find(row.numbered ? row.name + std::to_string(call) : row.name), nullptr);
      }
    }
    const std::vector<std::string> lines = PrintedLines(testing::internal::GetCapturedStderr());
    // Two windows of 5000 calls: the named lines, then the count.
    const std::size_t named = row.numbered ? RefusalLines::kLinesPerSource : 1;
    ASSERT_EQ(lines.size(), 2 * (named + 1)) << row.named;
    for (std::size_t interval = 0; interval < 2; ++interval) {
      for (std::size_t line = 0; line < named; ++line) {
        EXPECT_THAT(lines[interval * (named + 1) + line], StartsWith(row.named));
      }
      EXPECT_THAT(lines[interval * (named + 1) + named],
                  StartsWith(std::string(PrefabCache::kRefusalSource) + " : " +
                             std::to_string(5000 - named) +
                             " more lines not printed one by one; the last: " +
                             row.named.substr(0, RefusalLines::kQuotedBytes)));
    }
    for (const std::string& line : lines) EXPECT_LT(line.size(), 400u) << row.named;
  }
}

}  // namespace
