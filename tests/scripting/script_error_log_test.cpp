#include "scripting/script_error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

using ::testing::HasSubstr;

std::string Report(const std::string& file, const std::string& error) {
  return "[**LUA ERROR**]\nIN FILE: " + file + "\nERROR: " + error + "\n";
}

TEST(ScriptErrorLogTest, ARepeatingErrorIsPrintedOnceThenCountedEveryFewSeconds) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  const std::string error = "move.lua:3: attempt to index a nil value\nstack traceback:\n\t...";
  // One error a frame for twelve seconds at 60 frames a second.
  for (int frame = 0; frame < 720; ++frame) {
    const double now = frame / 60.0;
    log.PrintDueCounts(now);
    log.Report("hero->move", error, now);
  }
  const std::string countLine = "move.lua:3: attempt to index a nil value";
  EXPECT_EQ(out.str(),
            Report("hero->move", error) +
                Report("hero->move", "repeated 299 more times since its report: " + countLine) +
                Report("hero->move", "repeated 300 more times since its report: " + countLine));
  out.str("");
  log.PrintDueCounts(100.0);
  EXPECT_EQ(out.str(),
            Report("hero->move", "repeated 120 more times since its report: " + countLine))
      << "a count still waiting comes once its time is due";
  out.str("");
  log.PrintDueCounts(200.0);
  EXPECT_EQ(out.str(), "") << "nothing waits";
}

TEST(ScriptErrorLogTest, DifferentErrorsAndFilesArePrintedEach) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  log.Report("hero->move", "a", 0.0);
  log.Report("hero->jump", "a", 0.0);
  log.Report("hero->move", "b", 0.0);
  log.Report("hero->move", "a", 0.1);
  EXPECT_EQ(out.str(),
            Report("hero->move", "a") + Report("hero->jump", "a") + Report("hero->move", "b"));

  // Forgetting prints what waits and starts afresh: the next report is printed whole.
  out.str("");
  log.Forget();
  EXPECT_EQ(out.str(), Report("hero->move", "repeated 1 more time since its report: a"));
  out.str("");
  log.Report("hero->move", "a", 0.2);
  EXPECT_EQ(out.str(), Report("hero->move", "a"));
}

TEST(ScriptErrorLogTest, ErrorsThatNeverRepeatAreNotKeptWithoutBound) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  // Two new errors a second: each is printed.
  for (int value = 0; value < 10'000; ++value) {
    log.Report("hero->move", "bad value " + std::to_string(value), value * 0.5);
  }
  log.Report("hero->move", "bad value 9999", 5000.0);
  log.Forget();
  EXPECT_THAT(out.str(), HasSubstr("ERROR: bad value 9999\n"));
  EXPECT_THAT(out.str(), HasSubstr("repeated 1 more time since its report: bad value 9999"))
      << "the newest reports are still known";
}

// Texts of any length are kept and printed cut, with a note; a text within the bound is whole.
TEST(ScriptErrorLogTest, LongTextsAreCutBeforeTheyAreKept) {
  const std::size_t limit = ScriptErrorLog::kMaxErrorBytes;
  const std::string traceback = "\nstack traceback:\n\t[C]: in function 'error'";
  const struct {
    std::string file;
    std::string error;
    std::string printedFile;
    std::string printedError;
  } cases[] = {
      {"a->b", std::string(limit, 'e'), "a->b", std::string(limit, 'e')},
      {"a->b", std::string(limit + 1, 'e'), "a->b",
       std::string(limit, 'e') + "\n... (cut: " + std::to_string(limit + 1) + " bytes in all)"},
      {"a->b", "m.lua:1: " + std::string(1 << 20, 'x') + traceback, "a->b",
       "m.lua:1: " + std::string(limit - 9, 'x') +
           "\n... (cut: " + std::to_string((1 << 20) + 9 + traceback.size()) + " bytes in all)"},
      {std::string(1 << 20, 'f'), "e", std::string(ScriptErrorLog::kMaxFileBytes, 'f') + "...",
       "e"},
  };
  for (const auto& row : cases) {
    std::ostringstream out;
    ScriptErrorLog log(out);
    log.Report(row.file, row.error, 0.0);
    log.Report(row.file, row.error, 0.1);
    ASSERT_LT(out.str().size(), 1024u) << row.error.size();
    EXPECT_EQ(out.str(), Report(row.printedFile, row.printedError)) << row.error.size();
    out.str("");
    log.Forget();
    EXPECT_EQ(out.str(),
              Report(row.printedFile, "repeated 1 more time since its report: " +
                                          row.printedError.substr(0, row.printedError.find('\n'))))
        << "the cut report is the one remembered";
  }
}

// A script failing with a new text every frame: a few reports a second are printed, the rest
// counted on a line every few seconds; another script's first error still comes through.
TEST(ScriptErrorLogTest, AFloodOfNewErrorsIsCountedNotPrinted) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  const auto error = [](int frame) { return "menu.lua:2: " + std::to_string(frame) + "\n..."; };
  // Sixty frames a second for ten seconds.
  for (int frame = 0; frame < 600; ++frame) {
    const double now = frame / 60.0;
    log.PrintDueCounts(now);
    log.Report("menu->flood", error(frame), now);
    if (frame == 30) log.Report("hero->move", "move.lua:3: once", now);
  }
  std::string expected;
  for (int second = 0; second < 10; ++second) {
    for (int frame = second * 60; frame < second * 60 + 3; ++frame) {
      expected += Report("menu->flood", error(frame));
    }
    if (second == 0) expected += Report("hero->move", "move.lua:3: once");
    // The count comes five seconds after the first one left out (frame 3): 57 a second.
    if (second == 5) {
      expected += Report("menu->flood",
                         "285 more new errors left out (at most 3 a second are printed), the "
                         "last: menu.lua:2: 299");
    }
  }
  EXPECT_EQ(out.str(), expected);
}

// Many scripts failing at once: no more than the limit for all of them a second.
TEST(ScriptErrorLogTest, NewErrorsOfAllScriptsTogetherAreBounded) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  for (int script = 0; script < 50; ++script) {
    log.Report("entity" + std::to_string(script) + "->main", "bad", 0.0);
  }
  log.Report("entity0->main", "bad", 0.5);  // a repeat: counted as ever
  const std::string printed = out.str();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'),
            3 * ScriptErrorLog::kNewReportsPerSecondInAll);
  out.str("");
  log.Report("late->main", "bad", 1.0);
  EXPECT_EQ(out.str(), Report("late->main", "bad")) << "a new second, a new allowance";
  out.str("");
  log.Forget();
  EXPECT_THAT(out.str(), HasSubstr("IN FILE: entity10->main\nERROR: 1 more new error left out "
                                   "(at most 3 a second are printed), the last: bad\n"));
  EXPECT_THAT(out.str(), HasSubstr("IN FILE: entity0->main\nERROR: repeated 1 more time"));
}

}  // namespace
