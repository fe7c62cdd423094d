#pragma once
// ScriptErrorLog: prints script error reports so that an error repeating every frame, or a
// script failing with a new text every frame, does not flood the log.
//
//   ScriptErrorLog log(std::cout);
//   log.Report("hero->move", "move.lua:3: attempt to index a nil value ...", now);  // printed
//   log.Report("hero->move", "move.lua:3: attempt to index a nil value ...", now);  // counted
//   log.PrintDueCounts(now + 5);   // "... ERROR: repeated 1 more time since its report: ..."
//
// A report is the file text (what failed: "<alias>-><script>") and the error text (message and
// traceback). The first time a report comes, it is printed whole:
//   [**LUA ERROR**]
//   IN FILE: <file>
//   ERROR: <error>
// The same report again (same file and error text) is only counted. At most once every
// kRepeatInterval seconds per report, a count of the repeats since it was last printed is
// printed in the same form, its ERROR line being "repeated <n> more time(s) since its report: "
// and the error's first line. Forget prints the counts still waiting and forgets every report,
// so the next one is printed whole again. Times are in seconds of a clock that never goes back.
//
// Bounds, so that what scripts do cannot make the log hold or print without end: a file text
// is cut to kMaxFileBytes and an error text to kMaxErrorBytes, followed by a note saying so,
// before either is copied (a report is keyed and printed by its cut texts). New reports (not
// repeats) are printed at most kNewReportsPerSecond a second for one file text and
// kNewReportsPerSecondInAll for all of them together; the rest are counted per file text, and
// at most once every kRepeatInterval seconds a line in the same form says how many were left
// out: "<n> more new error(s) left out (at most ... a second are printed), the last: " and the
// first line of the last one left out. A report left out is not remembered: if it comes again
// it is new again.

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

class ScriptErrorLog {
 public:
  // The shortest time between two count lines of one report, in seconds.
  static constexpr double kRepeatInterval = 5.0;
  // Reports remembered at most; past it, the counts are printed and all are forgotten. The same
  // bound holds for the file texts whose new reports are being counted.
  static constexpr std::size_t kMaxRemembered = 256;
  // The most bytes of a file text and of an error text kept and printed; enough for a message,
  // its position and the first lines of its traceback.
  static constexpr std::size_t kMaxFileBytes = 256;
  static constexpr std::size_t kMaxErrorBytes = 512;
  // New reports printed at most in one second for one file text, and for all together.
  static constexpr int kNewReportsPerSecond = 3;
  static constexpr int kNewReportsPerSecondInAll = 10;

  explicit ScriptErrorLog(std::ostream& out) : out_(out) {}

  // Prints the report, or counts it when it was printed before or too many new ones came in
  // the last second; flushes what it prints.
  void Report(std::string_view file, std::string_view error, double now);
  // Prints the count of every report that has repeats waiting, and of every file text that has
  // reports left out, whose last count line is at least kRepeatInterval old.
  void PrintDueCounts(double now);
  // Prints every waiting count and forgets all reports.
  void Forget();

  // The error text as the log keeps it: whole up to kMaxErrorBytes, else its first
  // kMaxErrorBytes followed by "\n... (cut: <n> bytes in all)".
  static std::string CutError(std::string_view error);

 private:
  struct Remembered {
    std::size_t fileBytes = 0;  // the key's file text, before its NUL
    double printedAt = 0.0;
    long long repeats = 0;  // since the last line printed for it
  };
  // New reports of one file text: those printed in the current second and those left out.
  struct NewReports {
    double secondStart = 0.0;
    int printed = 0;
    long long leftOut = 0;  // since the last count line
    double leftOutSince = 0.0;
    std::string lastLeftOut;  // the first line of the last report left out
  };

  void Print(std::string_view file, std::string_view error);
  void PrintCount(const std::string& key, Remembered& report, double now);
  void PrintLeftOut(const std::string& file, NewReports& reports);
  // True when a new report of `file` may be printed now; counts it as left out otherwise.
  bool AdmitNew(const std::string& file, std::string_view error, double now);

  std::ostream& out_;
  // Keyed by the cut file text, a NUL and the cut error text.
  std::map<std::string, Remembered> reports_;
  // Keyed by the cut file text.
  std::map<std::string, NewReports> newReports_;
  // New reports printed in the current second, for all file texts together.
  double secondStart_ = 0.0;
  int printedInSecond_ = 0;
};
