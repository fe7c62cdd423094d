#pragma once
// ScriptErrorLog: prints script error reports so that an error repeating every frame, or a
// script failing with a new text every frame, does not flood the log.
//
//   ScriptErrorLog log(std::cout);
//   log.Report("hero->move", "hero->move", "move.lua:3: attempt to index ...", now);  // printed
//   log.Report("hero->move", "hero->move", "move.lua:3: attempt to index ...", now);  // counted
//   log.PrintDueCounts(now + 5);   // "... ERROR: repeated 1 more time since its report: ..."
//
// A report has a source (the script that failed, "<alias>-><script>", or a fixed name such as
// "lua_delayed_call" where no script did), a file text (what failed, printed: the source, and
// for a message function "-><message>" with its argument) and an error text (message and
// traceback). The first time a report comes, it is printed whole:
//   [**LUA ERROR**]
//   IN FILE: <file>
//   ERROR: <error>
// The same report again (same file and error text) is only counted. At most once every
// kRepeatInterval seconds per report, a count of the repeats since it was last printed is
// printed in the same form, its ERROR line being "repeated <n> more time(s) since its report: "
// and the start of the error's first line.
//
// New reports (not repeats) are printed at most kNewReportsPerSecond a second for one source
// and kNewReportsPerSecondInAll, and kNewReportBytesPerSecondInAll bytes, a second for all of
// them together (the first report of a second is always printed whole): the rates are kept by
// source, not by file text, so a script that fails with a new message text every time is held
// all the same. The rest are counted per source, and at most once every kRepeatInterval seconds
// a line names the source and how many were left out: IN FILE is the source, the ERROR line
// "<n> more new error(s) left out (at most 3 a second are printed for one script)" (or "... 10
// (16384 bytes) a second are printed for all scripts", or both, by the caps that applied), ",
// the last: " and the start of the first line of the last one left out. A report left out is
// not remembered: if it comes again it is new again.
//
// The count lines ("repeated", "left out") of all reports and sources together are at most
// kCountLinesPerInterval in kRepeatInterval seconds (the engine's LineAllowance, as its refusal
// lines have); the counts past them wait with what was forgotten (below), so many failing
// scripts print one summed line rather than a line each.
//
// Bounds, so that what scripts do cannot make the log hold or print without end: a file text
// is cut to kMaxFileBytes and an error text to kMaxErrorBytes, followed by a note saying so,
// before either is copied (a report is keyed and printed by its cut texts). kMaxErrorBytes
// holds a report whole whenever lua::State kept its message whole (lua::kMaxErrorMessageBytes),
// traceback included; the note, like lua::State's, gives the size of the text before any cut.
// At most kMaxRemembered reports and kMaxRemembered sources are remembered; past either, all
// of that kind are forgotten, and what they had waiting (repeats, reports left out) is summed
// on one line naming the source or file text with the most:
//   IN FILE: <the one with the most>[ and others]
//   ERROR: <n> more errors not printed one by one (<a> new errors left out, <b> repeats)[, the
//          most from <it>: <its count>]
// That line comes at once, or, if one came in the last kRepeatInterval seconds, with the next
// due counts. Forget (at a new scene) prints what waits on one line: the usual count line when
// one report or source has something waiting, the sum otherwise; it forgets every report, so
// the next one is printed whole again, while the sources' seconds go on. Times are in seconds
// of a clock that never goes back.

#include <cstddef>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/line_allowance.h"

class ScriptErrorLog {
 public:
  // The shortest time between two count lines of one report or source, in seconds.
  static constexpr double kRepeatInterval = 5.0;
  // Reports remembered at most, and sources; past either, that kind is forgotten (see above).
  static constexpr std::size_t kMaxRemembered = 256;
  // The most bytes of a file text or source kept and printed.
  static constexpr std::size_t kMaxFileBytes = 256;
  // The most bytes of an error text kept and printed: lua::State's longest message (4 KiB, then
  // its note) with a traceback of Lua's usual two dozen lines.
  static constexpr std::size_t kMaxErrorBytes = 8192;
  // The most bytes of an error's first line that a count line quotes.
  static constexpr std::size_t kMaxQuotedBytes = 256;
  // New reports printed at most in one second for one source, and for all together.
  static constexpr int kNewReportsPerSecond = 3;
  static constexpr int kNewReportsPerSecondInAll = 10;
  static constexpr std::size_t kNewReportBytesPerSecondInAll = 16384;
  // Count lines printed at most in kRepeatInterval seconds, for all reports and sources.
  static constexpr std::size_t kCountLinesPerInterval = 8;

  explicit ScriptErrorLog(std::ostream& out) : out_(out) {}

  // Prints the report, or counts it when it was printed before or too many new ones of its
  // source, or of all, came in the last second; flushes what it prints.
  void Report(std::string_view source, std::string_view file, std::string_view error, double now);
  // Prints the count of every report that has repeats waiting, of every source that has
  // reports left out, and of what was forgotten, whose last count line is at least
  // kRepeatInterval old.
  void PrintDueCounts(double now);
  // Prints what waits, on one line at most, and forgets all reports.
  void Forget();

  // The error text as the log keeps it: whole up to kMaxErrorBytes, else its first
  // kMaxErrorBytes followed by "\n... (cut: <n> bytes in all)", n being the size before any
  // cut (lua::State's note in the text, if any, counted back to the size it gives).
  static std::string CutError(std::string_view error);

 private:
  struct Remembered {
    std::size_t fileBytes = 0;  // the key's file text, before its NUL
    double printedAt = 0.0;
    long long repeats = 0;  // since the last line printed for it
  };
  // New reports of one source: those printed in the current second and those left out, by the
  // cap that left them out.
  struct Source {
    double secondStart = 0.0;
    int printed = 0;
    long long leftOutOfScript = 0;  // by kNewReportsPerSecond, since the last count line
    long long leftOutOfAll = 0;     // by kNewReportsPerSecondInAll
    double leftOutSince = 0.0;
    std::string lastLeftOut;  // the start of the first line of the last report left out
    long long LeftOut() const { return leftOutOfScript + leftOutOfAll; }
  };
  // What forgotten reports and sources had waiting, summed until its line is printed.
  struct Forgotten {
    long long leftOut = 0;
    long long repeats = 0;
    std::string most;  // the source or file text with the largest count
    long long mostCount = 0;
    bool several = false;  // more than one source or file text counted
    double printedAt = -std::numeric_limits<double>::infinity();
    bool Waiting() const { return leftOut > 0 || repeats > 0; }
  };

  void Print(std::string_view file, std::string_view error);
  void PrintCount(const std::string& key, Remembered& report, double now);
  void PrintLeftOut(const std::string& source, Source& reports);
  // The same within the bound on count lines; past it, the count waits in forgotten_.
  void CountRepeats(const std::string& key, Remembered& report, double now);
  void CountLeftOut(const std::string& source, Source& reports, double now);
  void PrintForgotten(double now);
  // Prints forgotten_ when something waits there and its last line is kRepeatInterval old.
  void PrintForgottenIfDue(double now);
  // Adds a count of `name` to forgotten_.
  void AddForgotten(const std::string& name, long long leftOut, long long repeats);
  // Sums and forgets every remembered report; its repeats wait in forgotten_.
  void ForgetReports();
  // True when a new report of `source`, of `bytes` printed, may be printed now; counts it as
  // left out otherwise.
  bool AdmitNew(std::string_view source, std::string_view error, std::size_t bytes, double now);

  std::ostream& out_;
  // Keyed by the cut file text, a NUL and the cut error text.
  std::map<std::string, Remembered> reports_;
  // Keyed by the cut source.
  std::map<std::string, Source> sources_;
  Forgotten forgotten_;
  // New reports printed in the current second, for all sources together.
  double secondStart_ = 0.0;
  int printedInSecond_ = 0;
  std::size_t bytesInSecond_ = 0;
  LineAllowance countLines_{kCountLinesPerInterval, kRepeatInterval};
};
