#pragma once
// RefusalLines: the lines the engine prints when it cuts, refuses or ignores what a message, a
// script or a file asked, held to a few per source, so that a script repeating a bad request
// thousands of times a frame cannot flood the log. One per engine (DECS::Refusals()).
//
//   refusals.Report("SceneSystem scene", "SceneSystem : ignored 'scene a b': ...");
//   refusals.Report("ActionListSystem add_action", line, stdout);  // the stream it goes to
//
// A source names what asked: the system and the message's command word, say; never the whole
// request, which whoever asks can vary (a source is kept to its first kMaxSourceBytes). In each
// kWindowSeconds of a source, the first kLinesPerSource different lines are printed as they
// come; the rest, the same lines again included, are counted, and once the window is over one
// line gives their count and the last of them:
//   <source> : 4997 more lines not printed one by one; the last: <line>
// the line quoted whole up to kQuotedBytes, else by its start and its size (Quoted). A count
// line comes from PrintDueCounts, which the engine calls once a pass, or before the next line
// of its source.
//
// Bounds: at most kMaxSources sources are remembered. To make room, sources whose window is over
// and that have nothing waiting are forgotten; past that, new sources are reported together
// under kOtherSources. At most kCountLinesPerWindow count lines are printed in kWindowSeconds for
// all sources together; the counts past them are summed on one line, printed when the next
// window starts (or when the object goes):
//   RefusalLines : 81234 more lines of 12 sources not printed one by one; the most from <it>: 40000
// Times come from the engine's clock.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_clock.h"
#include "engine/line_allowance.h"

class RefusalLines {
 public:
  static constexpr std::size_t kLinesPerSource = 3;
  static constexpr double kWindowSeconds = 5.0;
  static constexpr std::size_t kMaxSources = 32;
  static constexpr std::size_t kMaxSourceBytes = 64;
  static constexpr std::size_t kCountLinesPerWindow = 4;
  static constexpr std::size_t kQuotedBytes = 128;
  static constexpr std::string_view kOtherSources = "other sources";

  // `clock` must outlive this object.
  explicit RefusalLines(const EngineClock& clock);
  // Prints the counts still waiting.
  ~RefusalLines();
  RefusalLines(const RefusalLines&) = delete;
  RefusalLines& operator=(const RefusalLines&) = delete;

  // Prints `line` (without its newline) to `out`, or counts it under `source` (see above).
  void Report(std::string_view source, std::string_view line, std::FILE* out = stderr);
  // Prints the count of every source whose window is over, and the sum past the bound on count
  // lines when its window is over. Cheap when nothing is due.
  void PrintDueCounts();

  // `text` whole up to kQuotedBytes, else its first kQuotedBytes, "... (" its size " bytes)".
  static std::string Quoted(std::string_view text);

 private:
  struct Source {
    double windowStart = 0.0;
    std::vector<std::size_t> printed;  // hashes of the lines printed in this window
    long long unprinted = 0;
    std::string last;  // the last line counted, quoted
    std::FILE* out = stderr;
  };
  // Counts past the bound on count lines, waiting for their line.
  struct Sum {
    long long lines = 0;
    long long sources = 0;
    std::string most;
    long long mostLines = 0;
  };

  using Sources = std::map<std::string, Source, std::less<>>;

  // The source's entry, made when new (see the bounds above).
  Sources::iterator Find(std::string_view source, double now);
  void PrintCount(const std::string& name, Source& source, double now);
  void PrintDue(double now);
  void PrintSum();

  const EngineClock& clock_;
  Sources sources_;
  LineAllowance countLines_{kCountLinesPerWindow, kWindowSeconds};
  Sum sum_;
  // The earliest time a count waiting is due.
  double nextDue_ = std::numeric_limits<double>::infinity();
};
