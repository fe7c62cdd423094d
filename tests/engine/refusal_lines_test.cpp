#include "engine/refusal_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"
#include "tests/support/printed_lines.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using testing_support::FakeClock;
using testing_support::PrintedLines;

long CountContaining(const std::vector<std::string>& lines, const std::string& part) {
  long found = 0;
  for (const std::string& line : lines) found += line.find(part) != std::string::npos ? 1 : 0;
  return found;
}

// Calls `report(refusals, update, call)` `calls` times an update at sixty updates a second for
// `seconds`, the due counts printed at each update as the engine does, then lets the lines go;
// returns what was printed.
std::vector<std::string> Flood(double seconds, int calls,
                               const std::function<void(RefusalLines&, int, int)>& report) {
  FakeClock clock;
  testing::internal::CaptureStderr();
  {
    RefusalLines refusals(clock);
    for (int update = 0; update < seconds * 60; ++update) {
      clock.now = update / 60.0;
      refusals.PrintDueCounts();
      for (int call = 0; call < calls; ++call) report(refusals, update, call);
    }
  }
  return PrintedLines(testing::internal::GetCapturedStderr());
}

// One source asking again and again: its first lines as they come, then, once a window is
// over, one line with the count and the last line; the next window starts afresh.
TEST(RefusalLinesTest, ASourceGetsAFewLinesAWindowThenACount) {
  const std::string longLine = "S : " + std::string(1000, 'x');
  const struct {
    const char* name;
    std::function<std::string(int update, int call)> line;
    std::vector<std::string> firstWindow;  // the lines of the first five seconds
  } cases[] = {
      {"the same line",
       [](int, int) { return std::string("S : bad 'a'"); },
       {"S : bad 'a'", "src : 2999 more lines not printed one by one; the last: S : bad 'a'"}},
      {"a new line each call",
       [](int update, int call) { return "S : bad " + std::to_string(update * 10 + call); },
       {"S : bad 0", "S : bad 1", "S : bad 2",
        "src : 2997 more lines not printed one by one; the last: S : bad 2999"}},
      {"a long line",
       [&](int, int) { return longLine; },
       {longLine, "src : 2999 more lines not printed one by one; the last: " +
                      longLine.substr(0, RefusalLines::kQuotedBytes) + "... (1004 bytes)"}},
  };
  for (const auto& row : cases) {
    const std::vector<std::string> lines = Flood(
        12.0, 10,
        [&](RefusalLines& refusals, int u, int c) { refusals.Report("src", row.line(u, c)); });
    // Windows at 0, 5 and 10 s, each with its lines and its count (the last when the lines go).
    ASSERT_EQ(lines.size(), 3 * row.firstWindow.size()) << row.name;
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + row.firstWindow.size()),
                ElementsAreArray(row.firstWindow))
        << row.name;
    const std::size_t printedInWindow = row.firstWindow.size() - 1;
    EXPECT_THAT(lines.back(),
                StartsWith("src : " + std::to_string(1200 - printedInWindow) + " more lines"))
        << row.name;
  }
}

// Many sources and many count lines: the sources remembered are bounded, the rest reported
// together, and the count lines of all sources together are bounded in each window, the rest
// summed on one line naming the source with the most.
TEST(RefusalLinesTest, SourcesAndCountLinesAreBoundedInAll) {
  const std::string kSum =
      "^RefusalLines : [0-9]+ more lines of [0-9]+ sources not printed one by one; the most "
      "from source[0-9]+: [0-9]+$";
  const struct {
    const char* name;
    int sources;     // the calls of an update go round this many sources, each with its own line
    long mostLines;  // in 30 s
    std::vector<std::string> named;
  } cases[] = {
      {"as many sources as are remembered",
       static_cast<int>(RefusalLines::kMaxSources),
       400,
       {kSum}},
      {"ten times more",
       10 * static_cast<int>(RefusalLines::kMaxSources),
       400,
       {kSum, "other sources : "}},
      // The sources forgotten at each window make room for as many new ones.
      {"a new source every call", 1'000'000, 400, {"other sources : "}},
  };
  for (const auto& row : cases) {
    int next = 0;
    const std::vector<std::string> lines = Flood(30.0, 100, [&](RefusalLines& refusals, int, int) {
      const std::string source = "source" + std::to_string(next++ % row.sources);
      refusals.Report(source, source + " : bad");
    });
    EXPECT_LE(static_cast<long>(lines.size()), row.mostLines) << row.name;
    // At most kCountLinesPerWindow count lines and one sum in each of the six windows.
    EXPECT_LE(CountContaining(lines, "not printed one by one"),
              6 * static_cast<long>(RefusalLines::kCountLinesPerWindow + 1) + 1)
        << row.name;
    for (const std::string& named : row.named) {
      EXPECT_THAT(lines, testing::Contains(testing::ContainsRegex(named))) << row.name;
    }
  }
}

// A source that goes quiet is forgotten once its window is over and room is needed: a new
// source then gets its own lines again, not the lumped ones.
TEST(RefusalLinesTest, QuietSourcesMakeRoomForNewOnes) {
  FakeClock clock;
  testing::internal::CaptureStderr();
  {
    RefusalLines refusals(clock);
    for (std::size_t source = 0; source < RefusalLines::kMaxSources; ++source) {
      refusals.Report("old" + std::to_string(source), "old line");
    }
    refusals.Report("new0", "new line 0");
    clock.Advance(RefusalLines::kWindowSeconds);
    refusals.Report("new1", "new line 1");
    refusals.Report("new1", "new line 1");
  }
  const std::vector<std::string> lines = PrintedLines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), RefusalLines::kMaxSources + 3);
  EXPECT_EQ(lines[RefusalLines::kMaxSources], "new line 0");
  EXPECT_EQ(lines[RefusalLines::kMaxSources + 1], "new line 1");
  EXPECT_EQ(lines[RefusalLines::kMaxSources + 2],
            "new1 : 1 more line not printed one by one; the last: new line 1")
      << "the repeat is counted under new1 itself, not with other sources";
}

}  // namespace
