/*
 * Keeps one window per source: Report finds or makes the source's entry, starts a new window when
 * the old one is over (printing its waiting count first), and then either prints the line or
 * counts it and brings nextDue_ forward. PrintDue, run once a pass and when the source map is
 * full, prints the counts whose window has ended. PrintCount passes every count line through the
 * shared countLines_ allowance and adds any refused count to sum_, which PrintSum writes to stderr
 * once the allowance window is over or when the object is destroyed.
 */
#include "engine/refusal_lines.h"

#include <algorithm>

namespace {

std::string Counted(long long count, std::string_view what) {
  // Counted(1, "source") gives "1 source"; Counted(3, "source") gives "3 sources".
  return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

}  // namespace

RefusalLines::RefusalLines(const EngineClock& clock) : clock_(clock) {}

RefusalLines::~RefusalLines() {
  // Every waiting count is printed here whether or not its window is over, still through the
  // allowance; whatever it refuses reaches the sum printed next.
  const double now = clock_.Now();
  for (auto& [name, source] : sources_) PrintCount(name, source, now);
  PrintSum();
}

std::string RefusalLines::Quoted(std::string_view text) {
  // A 200-byte text becomes its first 128 bytes followed by "... (200 bytes)".
  if (text.size() <= kQuotedBytes) return std::string(text);
  return std::string(text.substr(0, kQuotedBytes)) + "... (" + std::to_string(text.size()) +
         " bytes)";
}

RefusalLines::Sources::iterator RefusalLines::Find(std::string_view source, double now) {
  // Names longer than 64 bytes are shortened, so two sources that share their first 64 bytes share
  // one entry.
  std::string_view name = source.substr(0, kMaxSourceBytes);
  auto known = sources_.find(name);
  if (known != sources_.end()) return known;
  if (sources_.size() >= kMaxSources) {
    // Printing the due counts first sets their waiting counts to zero, which lets more entries
    // pass the erase test below.
    PrintDue(now);
    std::erase_if(sources_, [now](const auto& entry) {
      return entry.second.unprinted == 0 && now - entry.second.windowStart >= kWindowSeconds;
    });
  }
  // When the map is still full, the new source is counted under kOtherSources; that entry is made
  // past the bound if it does not exist yet, so the map can hold one entry more than kMaxSources.
  if (sources_.size() >= kMaxSources) {
    name = kOtherSources;
    known = sources_.find(name);
    if (known != sources_.end()) return known;
  }
  Source fresh;
  fresh.windowStart = now;
  return sources_.emplace(std::string(name), std::move(fresh)).first;
}

void RefusalLines::Report(std::string_view source, std::string_view line, std::FILE* out) {
  const double now = clock_.Now();
  const auto found = Find(source, now);
  Source& reported = found->second;
  // The previous window's count line is printed before this report, so it comes ahead of the lines
  // of the new window.
  if (now - reported.windowStart >= kWindowSeconds) {
    PrintCount(found->first, reported, now);
    reported.windowStart = now;
    reported.printed.clear();
  }
  // The count line goes to the stream of the latest report of its source.
  reported.out = out;
  // Only hashes are kept, so a repeat of a printed line, and a fourth different line, are both
  // counted instead of printed.
  const std::size_t hash = std::hash<std::string_view>{}(line);
  if (reported.printed.size() < kLinesPerSource &&
      std::ranges::find(reported.printed, hash) == reported.printed.end()) {
    reported.printed.push_back(hash);
    std::fprintf(out, "%.*s\n", static_cast<int>(line.size()), line.data());
    return;
  }
  // The first line counted in a window makes the end of that window due; a window begun at 10.0
  // with a line counted at 11.0 is due at 15.0.
  if (reported.unprinted == 0) {
    nextDue_ = std::min(nextDue_, reported.windowStart + kWindowSeconds);
  }
  ++reported.unprinted;
  reported.last = Quoted(line);
}

void RefusalLines::PrintCount(const std::string& name, Source& source, double now) {
  if (source.unprinted == 0) return;
  // Take allows at most four count lines in each five seconds across all sources together.
  if (countLines_.Take(now)) {
    std::fprintf(source.out, "%s : %s not printed one by one; the last: %s\n", name.c_str(),
                 Counted(source.unprinted, "more line").c_str(), source.last.c_str());
  } else {
    ++sum_.sources;
    sum_.lines += source.unprinted;
    // On equal counts the source summed first stays the most.
    if (source.unprinted > sum_.mostLines) {
      sum_.most = name;
      sum_.mostLines = source.unprinted;
    }
  }
  source.unprinted = 0;
  source.last.clear();
}

void RefusalLines::PrintSum() {
  if (sum_.lines == 0) return;
  std::fprintf(stderr, "RefusalLines : %s of %s not printed one by one; the most from %s: %lld\n",
               Counted(sum_.lines, "more line").c_str(), Counted(sum_.sources, "source").c_str(),
               sum_.most.c_str(), sum_.mostLines);
  sum_ = Sum();
}

void RefusalLines::PrintDue(double now) {
  // Take starts a new allowance window and uses one of its places, so the sum line counts against
  // the four count lines.
  if (sum_.lines > 0 && countLines_.WindowOver(now)) {
    countLines_.Take(now);
    PrintSum();
  }
  // Before nextDue_ nothing can be due, so a pass with nothing waiting skips the walk over the
  // sources.
  if (now >= nextDue_) {
    // Recomputed from the sources that still wait because their window is not over yet.
    nextDue_ = std::numeric_limits<double>::infinity();
    for (auto& [name, source] : sources_) {
      if (source.unprinted == 0) continue;
      if (now - source.windowStart >= kWindowSeconds) {
        PrintCount(name, source, now);
      } else {
        nextDue_ = std::min(nextDue_, source.windowStart + kWindowSeconds);
      }
    }
  }
}

void RefusalLines::PrintDueCounts() { PrintDue(clock_.Now()); }
