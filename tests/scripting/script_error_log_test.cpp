#include "scripting/script_error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scripting/lua/state.h"

namespace {

using ::testing::HasSubstr;

std::string Report(const std::string& file, const std::string& error) {
  return "[**LUA ERROR**]\nIN FILE: " + file + "\nERROR: " + error + "\n";
}

long Reports(const std::string& printed) {
  long found = 0;
  for (std::size_t at = printed.find("[**LUA ERROR**]"); at != std::string::npos;
       at = printed.find("[**LUA ERROR**]", at + 1)) {
    ++found;
  }
  return found;
}

// An error as lua::State gives it: the message, then a traceback `frames` calls deep, each
// frame naming its script by the script's first line, as Lua names a chunk made from text.
std::string ErrorWithTraceback(const std::string& message, int frames) {
  const std::string chunk = "[string \"-- Main menu: the buttons, their sounds and the pane...\"]";
  std::string error = chunk + ":41: " + message + "\nstack traceback:\n\t[C]: in function 'error'";
  const char* functions[] = {"upvalue 'highlight'", "upvalue 'refresh'", "field 'select'",
                             "method 'redraw'", "field 'update'"};
  for (int frame = 0; frame < frames; ++frame) {
    error += "\n\t" + chunk + ":" + std::to_string(40 - frame * 7) + ": in " +
             functions[frame % std::size(functions)];
  }
  return error;
}

TEST(ScriptErrorLogTest, ARepeatingErrorIsPrintedOnceThenCountedEveryFewSeconds) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  const std::string error = "move.lua:3: attempt to index a nil value\nstack traceback:\n\t...";
  // One error a frame for twelve seconds at 60 frames a second.
  for (int frame = 0; frame < 720; ++frame) {
    const double now = frame / 60.0;
    log.PrintDueCounts(now);
    log.Report("hero->move", "hero->move", error, now);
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
  log.Report("hero->move", "hero->move", "a", 0.0);
  log.Report("hero->jump", "hero->jump", "a", 0.0);
  log.Report("hero->move", "hero->move", "b", 0.0);
  log.Report("hero->move", "hero->move", "a", 0.1);
  EXPECT_EQ(out.str(),
            Report("hero->move", "a") + Report("hero->jump", "a") + Report("hero->move", "b"));

  // Forgetting prints what waits and starts afresh: the next report is printed whole.
  out.str("");
  log.Forget();
  EXPECT_EQ(out.str(), Report("hero->move", "repeated 1 more time since its report: a"));
  out.str("");
  log.Report("hero->move", "hero->move", "a", 0.2);
  EXPECT_EQ(out.str(), Report("hero->move", "a"));
}

TEST(ScriptErrorLogTest, ErrorsThatNeverRepeatAreNotKeptWithoutBound) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  // Two new errors a second: each is printed.
  for (int value = 0; value < 10'000; ++value) {
    log.Report("hero->move", "hero->move", "bad value " + std::to_string(value), value * 0.5);
  }
  log.Report("hero->move", "hero->move", "bad value 9999", 5000.0);
  log.Forget();
  EXPECT_EQ(Reports(out.str()), 10'001) << "forgetting reports without repeats prints nothing";
  EXPECT_THAT(out.str(), HasSubstr("ERROR: bad value 9999\n"));
  EXPECT_THAT(out.str(), HasSubstr("repeated 1 more time since its report: bad value 9999"))
      << "the newest reports are still known";
}

// A report is kept whole up to the bound, so a traceback deep enough to name `update` is
// printed; past it the text is cut with a note giving its size before any cut, also when
// lua::State had cut the message already.
TEST(ScriptErrorLogTest, ReportsAreWholeUpToTheBoundThenCutWithTheirFullSize) {
  const std::size_t limit = ScriptErrorLog::kMaxErrorBytes;
  const std::string traceback = "\nstack traceback:\n\t[C]: in function 'error'";
  const std::string deep = ErrorWithTraceback("attempt to index a nil value (field 'pane')", 5);
  // lua::State's text for a 48 MiB message: its first bytes, its note, the traceback.
  const std::size_t huge = std::size_t{48} << 20;
  const std::string prefix = "sol: runtime error: ";
  const std::string stateCut = prefix + std::string(lua::kMaxErrorMessageBytes, 'm') +
                               "\n... (cut: " + std::to_string(huge) + " bytes in all)";
  const std::string longTraceback = "\nstack traceback:" + std::string(limit, 't');
  const struct {
    std::string file;
    std::string error;
    std::string printedFile;
    std::string printedError;
  } cases[] = {
      {"a->b", deep, "a->b", deep},
      {"a->b", std::string(limit, 'e'), "a->b", std::string(limit, 'e')},
      {"a->b", std::string(limit + 1, 'e'), "a->b",
       std::string(limit, 'e') + "\n... (cut: " + std::to_string(limit + 1) + " bytes in all)"},
      {"a->b", "m.lua:1: " + std::string(1 << 20, 'x') + traceback, "a->b",
       "m.lua:1: " + std::string(limit - 9, 'x') +
           "\n... (cut: " + std::to_string((1 << 20) + 9 + traceback.size()) + " bytes in all)"},
      {"a->b", stateCut + traceback, "a->b", stateCut + traceback},
      {"a->b", stateCut + longTraceback, "a->b",
       (stateCut + longTraceback).substr(0, limit) + "\n... (cut: " +
           std::to_string(prefix.size() + huge + longTraceback.size()) + " bytes in all)"},
      {std::string(1 << 20, 'f'), "e", std::string(ScriptErrorLog::kMaxFileBytes, 'f') + "...",
       "e"},
  };
  ASSERT_GT(deep.size(), 512u);
  for (const auto& row : cases) {
    std::ostringstream out;
    ScriptErrorLog log(out);
    log.Report("a->b", row.file, row.error, 0.0);
    log.Report("a->b", row.file, row.error, 0.1);
    ASSERT_LT(out.str().size(), limit + 1024) << row.error.size();
    EXPECT_EQ(out.str(), Report(row.printedFile, row.printedError)) << row.error.size();
    out.str("");
    log.Forget();
    const std::size_t quoted =
        std::min(row.printedError.find('\n'), ScriptErrorLog::kMaxQuotedBytes);
    EXPECT_EQ(out.str(), Report(row.printedFile, "repeated 1 more time since its report: " +
                                                     row.printedError.substr(0, quoted)))
        << "the cut report is the one remembered";
  }
}

// A script failing with a new message text every time (the handler's argument changes): its
// rate is kept by the script, so a few reports a second are printed and the rest counted on a
// line every few seconds that names the script; another script's first error comes through.
TEST(ScriptErrorLogTest, AFloodOfNewMessageTextsIsCountedByItsScript) {
  std::ostringstream out;
  ScriptErrorLog log(out);
  const std::string boom = ErrorWithTraceback("Boom" + std::string(600, '!'), 3);
  const auto file = [](int call) { return "menu->flood->Boom " + std::to_string(call); };
  // 2000 calls in the first second.
  for (int call = 0; call < 2000; ++call) {
    const double now = call / 2000.0;
    log.PrintDueCounts(now);
    log.Report("menu->flood", file(call), boom, now);
    if (call == 30) log.Report("hero->move", "hero->move", "move.lua:3: once", now);
  }
  log.PrintDueCounts(6.0);
  EXPECT_EQ(
      out.str(),
      Report(file(0), boom) + Report(file(1), boom) + Report(file(2), boom) +
          Report("hero->move", "move.lua:3: once") +
          Report("menu->flood",
                 "1997 more new errors left out (at most 3 a second are printed "
                 "for one script), the last: " +
                     boom.substr(0, std::min(boom.find('\n'), ScriptErrorLog::kMaxQuotedBytes))));
}

long CountLines(const std::string& printed) {
  long found = 0;
  for (const char* count : {"ERROR: repeated ", " left out (", " not printed one by one"}) {
    for (std::size_t at = printed.find(count); at != std::string::npos;
         at = printed.find(count, at + 1)) {
      ++found;
    }
  }
  return found;
}

// Floods at sixty updates a second, the log watched for half a minute, print a bounded amount:
// few count lines however many scripts fail, each flood naming its source with a count, and a
// flood that ends stops printing.
TEST(ScriptErrorLogTest, FloodsKeptUpPrintLittleAndNameTheirSource) {
  const std::string boom = ErrorWithTraceback("Boom" + std::string(600, '!'), 3);
  // As lua::State gives a 5,000-byte message, 25 calls deep.
  const std::string deep = ErrorWithTraceback(
      std::string(lua::kMaxErrorMessageBytes, 'm') + "\n... (cut: 5000 bytes in all)", 25);
  const std::string alias(240, 'A');
  const long windows = static_cast<long>(30 / ScriptErrorLog::kRepeatInterval);
  const long boundedCountLines =
      windows * static_cast<long>(ScriptErrorLog::kCountLinesPerInterval + 1) + 1;
  const struct {
    const char* name;
    int sources;  // the calls of an update go round this many scripts
    int callsPerUpdate;
    bool newText;  // a new file text each call, else each script's is the same
    const std::string& error;
    int floodSeconds;
    std::size_t mostBytes;
    long mostCountLines;
    const char* named;  // a count line naming the source
  } floods[] = {
      {"one script, a new message text each call, for ten seconds", 1, 50, true, boom, 10, 64 << 10,
       2, "IN FILE: flood0\nERROR: [0-9]+ more new errors left out"},
      {"300 scripts, more than are remembered", 300, 50, true, boom, 30, 3 << 20, boundedCountLines,
       " and others\nERROR: [0-9]+ more errors not printed one by one"},
      {"249 scripts of one entity failing deep at every update", 249, 249, false, deep, 30, 1 << 20,
       boundedCountLines, "IN FILE: A+->flood[0-9]+( and others)?\nERROR: [0-9]+ more"},
  };
  for (const auto& flood : floods) {
    std::ostringstream out;
    ScriptErrorLog log(out);
    int call = 0;
    for (int frame = 0; frame < 30 * 60; ++frame) {
      const double now = frame / 60.0;
      log.PrintDueCounts(now);
      if (frame >= flood.floodSeconds * 60) continue;
      for (int i = 0; i < flood.callsPerUpdate; ++i, ++call) {
        const std::string source =
            (flood.newText ? "" : alias + "->") + "flood" + std::to_string(call % flood.sources);
        const std::string file = flood.newText ? source + "->Boom " + std::to_string(call) : source;
        log.Report(source, file, flood.error, now);
      }
    }
    EXPECT_LT(out.str().size(), flood.mostBytes) << flood.name;
    EXPECT_LE(CountLines(out.str()), flood.mostCountLines) << flood.name;
    EXPECT_THAT(out.str(), testing::ContainsRegex(flood.named)) << flood.name;
  }
}

// The line counting what was left out says which cap left it out.
TEST(ScriptErrorLogTest, TheLeftOutLineNamesTheCap) {
  struct Call {
    std::string source;
    double at;
  };
  const auto many = [](int count, double at) {
    std::vector<Call> calls;
    for (int i = 0; i < count; ++i) calls.push_back({"entity" + std::to_string(i) + "->main", at});
    return calls;
  };
  std::vector<Call> both = {
      {"hero->move", 0.0}, {"hero->move", 0.0}, {"hero->move", 0.0}, {"hero->move", 0.0}};
  for (const Call& call : many(10, 1.0)) both.push_back(call);
  both.push_back({"hero->move", 1.0});
  const struct {
    const char* name;
    std::vector<Call> calls;
    std::string line;
  } cases[] = {
      {"one script over its own cap",
       {{"hero->move", 0.0}, {"hero->move", 0.0}, {"hero->move", 0.0}, {"hero->move", 0.1}},
       "IN FILE: hero->move\nERROR: 1 more new error left out (at most 3 a second are printed for "
       "one script), the last: bad"},
      {"many scripts over the cap of all",
       [&] {
         std::vector<Call> calls = many(10, 0.0);
         calls.push_back({"hero->move", 0.0});
         return calls;
       }(),
       "IN FILE: hero->move\nERROR: 1 more new error left out (at most 10 (16384 bytes) a second "
       "are printed for all scripts), the last: bad"},
      {"both, in two seconds", both,
       "IN FILE: hero->move\nERROR: 2 more new errors left out (at most 3 a second are printed "
       "for one script, 10 (16384 bytes) for all scripts), the last: bad"},
  };
  for (const auto& row : cases) {
    std::ostringstream out;
    ScriptErrorLog log(out);
    int call = 0;
    for (const Call& c : row.calls)
      log.Report(c.source, c.source, "bad " + std::to_string(call++), c.at);
    out.str("");
    log.PrintDueCounts(10.0);
    EXPECT_THAT(out.str(), HasSubstr(row.line)) << row.name;
    EXPECT_EQ(Reports(out.str()), 1) << row.name;
  }
}

// Past the reports or the sources remembered, all of them are forgotten, and what they had
// waiting is summed on one line; so is what waits when a scene ends.
TEST(ScriptErrorLogTest, ForgettingPrintsOneLine) {
  const struct {
    const char* name;
    std::function<void(ScriptErrorLog&)> flood;
    long printed;  // whole reports
    std::string forgotten;
    std::string atForget;
  } cases[] = {
      {"300 sources with a report left out each",
       [](ScriptErrorLog& log) {
         for (int i = 0; i < ScriptErrorLog::kNewReportsPerSecondInAll; ++i) {
           const std::string filler = "filler" + std::to_string(i);
           log.Report(filler, filler, "bad", 0.0);
         }
         for (int i = 0; i < 300; ++i) {
           // Each text built by appending: the release build's optimiser misreads
           // `"literal" + std::to_string(i)` as an overlapping copy.
           const std::string number = std::to_string(i);
           std::string source = "s";
           source += number;
           std::string error = "bad ";
           error += number;
           log.Report(source, source + "->Boom", error, 0.0);
         }
       },
       ScriptErrorLog::kNewReportsPerSecondInAll,
       "IN FILE: s0 and others\nERROR: 246 more errors not printed one by one (246 new errors "
       "left out), the most from s0: 1\n",
       "IN FILE: s246 and others\nERROR: 54 more errors not printed one by one (54 new errors "
       "left out), the most from s246: 1\n"},
      {"300 reports repeated once each",
       [](ScriptErrorLog& log) {
         for (int i = 0; i < 300; ++i) {
           const std::string error = "bad value " + std::to_string(i);
           log.Report("hero->move", "hero->move", error, i * 0.5);
           log.Report("hero->move", "hero->move", error, i * 0.5 + 0.1);
         }
       },
       300, "IN FILE: hero->move\nERROR: 256 more errors not printed one by one (256 repeats)\n",
       "IN FILE: hero->move\nERROR: 44 more errors not printed one by one (44 repeats)\n"},
  };
  for (const auto& row : cases) {
    std::ostringstream out;
    ScriptErrorLog log(out);
    row.flood(log);
    EXPECT_EQ(Reports(out.str()), row.printed + 1) << row.name;
    EXPECT_THAT(out.str(), HasSubstr(row.forgotten)) << row.name;
    out.str("");
    log.Forget();
    EXPECT_EQ(out.str(), "[**LUA ERROR**]\n" + row.atForget) << row.name;
  }
}

}  // namespace
