/*
 * Prints script error reports while bounding how many are printed and how many are held. Report
 * cuts the texts and looks the result up in reports_: a known one is counted, and a new one must
 * pass AdmitNew's per-source and all-sources caps for one second before it is printed. Repeats
 * wait in Remembered and left-out reports wait in Source until PrintDueCounts finds them
 * kRepeatInterval old. CountRepeats and CountLeftOut print them while countLines_ allows;
 * otherwise, and whenever a map is full or Forget runs, the counts are summed into forgotten_ by
 * AddForgotten and printed by PrintForgotten at most once per interval.
 */
#include "scripting/script_error_log.h"

#include <charconv>
#include <utility>

#include "scripting/lua/state.h"

namespace {

// A file text or source as the log keeps it: its first kMaxFileBytes, with "..." when it had
// more.
std::string KeptFileText(std::string_view file) {
  if (file.size() <= ScriptErrorLog::kMaxFileBytes) return std::string(file);
  std::string kept(file.substr(0, ScriptErrorLog::kMaxFileBytes));
  kept += "...";
  return kept;
}

// The start of the text's first line, as a count line quotes it.
std::string_view QuotedFirstLine(std::string_view text) {
  // find gives npos when there is no newline, so min caps the quote at kMaxQuotedBytes; "a\nb"
  // quotes "a".
  return text.substr(0, std::min(text.find('\n'), ScriptErrorLog::kMaxQuotedBytes));
}

// "1 more new error", "2 more new errors".
std::string Counted(long long count, std::string_view what) {
  return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

constexpr std::string_view kCutNoteStart = "\n... (cut: ";
constexpr std::string_view kCutNoteEnd = " bytes in all)";

// The size of `error` before any cut: lua::State cuts a message to its first
// lua::kMaxErrorMessageBytes and notes the message's size after them, the traceback following.
// Its note is looked for where it can be, just past those bytes and the short text before them.
std::size_t SizeBeforeAnyCut(std::string_view error) {
  // The note is looked for past this offset; a text no longer than it cannot have been cut by
  // lua::State.
  const std::size_t from = lua::kMaxErrorMessageBytes;
  if (error.size() <= from) return error.size();
  // The window covers what may lie between the kept message bytes and this log's own cut, plus
  // room for the note; substr clamps the length to what remains.
  const std::string_view window =
      error.substr(from, ScriptErrorLog::kMaxErrorBytes - from + kCutNoteStart.size() + 20);
  const std::size_t start = window.find(kCutNoteStart);
  if (start == std::string_view::npos) return error.size();
  const char* digits = window.data() + start + kCutNoteStart.size();
  const char* end = window.data() + window.size();
  std::size_t message = 0;
  const auto [past, failure] = std::from_chars(digits, end, message);
  // The note is used only if digits follow its start, its end follows the digits, and the size it
  // gives exceeds the kept bytes, as a real cut's always does.
  if (failure != std::errc() || !std::string_view(past, end - past).starts_with(kCutNoteEnd) ||
      message <= lua::kMaxErrorMessageBytes) {
    return error.size();
  }
  // For a size of 10000 the note has 11 + 5 + 14 = 30 bytes.
  const std::size_t note =
      static_cast<std::size_t>(past - digits) + kCutNoteStart.size() + kCutNoteEnd.size();
  // Keeps the subtraction below from wrapping when the text is shorter than the kept bytes plus
  // the note.
  if (error.size() < lua::kMaxErrorMessageBytes + note) return error.size();
  // The kept bytes and the note stand for the whole message.
  return error.size() - lua::kMaxErrorMessageBytes - note + message;
}

}  // namespace

std::string ScriptErrorLog::CutError(std::string_view error) {
  // The size in the note is the one before any cut, so a text already cut by lua::State reports
  // its full length.
  if (error.size() <= kMaxErrorBytes) return std::string(error);
  std::string kept(error.substr(0, kMaxErrorBytes));
  kept += kCutNoteStart;
  kept += std::to_string(SizeBeforeAnyCut(error));
  kept += kCutNoteEnd;
  return kept;
}

void ScriptErrorLog::Print(std::string_view file, std::string_view error) {
  out_ << "[**LUA ERROR**]\nIN FILE: " << file << "\nERROR: " << error << std::endl;
}

void ScriptErrorLog::PrintCount(const std::string& key, Remembered& report, double now) {
  // The key is file text, NUL, error text; fileBytes marks the split.
  const std::string_view file = std::string_view(key).substr(0, report.fileBytes);
  const std::string_view error = std::string_view(key).substr(report.fileBytes + 1);
  std::string line = "repeated " + std::to_string(report.repeats) +
                     (report.repeats == 1 ? " more time" : " more times") + " since its report: ";
  line += QuotedFirstLine(error);
  Print(file, line);
  // Resetting here makes the next count line of this report wait another full interval.
  report.repeats = 0;
  report.printedAt = now;
}

void ScriptErrorLog::PrintLeftOut(const std::string& source, Source& reports) {
  // The caps that left reports out: one script's, all scripts', or both.
  const std::string script = std::to_string(kNewReportsPerSecond);
  const std::string all = std::to_string(kNewReportsPerSecondInAll) + " (" +
                          std::to_string(kNewReportBytesPerSecondInAll) + " bytes)";
  std::string caps;
  // Which counter is zero tells which cap applied; both being non-zero names both caps.
  if (reports.leftOutOfAll == 0) {
    caps = script + " a second are printed for one script";
  } else if (reports.leftOutOfScript == 0) {
    caps = all + " a second are printed for all scripts";
  } else {
    caps = script + " a second are printed for one script, " + all + " for all scripts";
  }
  Print(source, Counted(reports.LeftOut(), "more new error") + " left out (at most " + caps +
                    "), the last: " + reports.lastLeftOut);
  reports.leftOutOfScript = 0;
  reports.leftOutOfAll = 0;
  reports.lastLeftOut.clear();
}

void ScriptErrorLog::CountRepeats(const std::string& key, Remembered& report, double now) {
  // Past the shared allowance of count lines, the count is moved into forgotten_ instead of being
  // printed.
  if (countLines_.Take(now)) {
    PrintCount(key, report, now);
    return;
  }
  AddForgotten(key.substr(0, report.fileBytes), 0, report.repeats);
  report.repeats = 0;
  // printedAt advances even when nothing was printed, so the report is not retried on every call.
  report.printedAt = now;
}

void ScriptErrorLog::CountLeftOut(const std::string& source, Source& reports, double now) {
  if (countLines_.Take(now)) {
    PrintLeftOut(source, reports);
    return;
  }
  AddForgotten(source, reports.LeftOut(), 0);
  reports.leftOutOfScript = 0;
  reports.leftOutOfAll = 0;
  reports.lastLeftOut.clear();
}

void ScriptErrorLog::AddForgotten(const std::string& name, long long leftOut, long long repeats) {
  const long long count = leftOut + repeats;
  if (count == 0) return;
  // several is set once a second distinct name is counted; on a tie the earlier name stays the
  // most.
  if (forgotten_.mostCount > 0 && name != forgotten_.most) forgotten_.several = true;
  if (count > forgotten_.mostCount) {
    forgotten_.most = name;
    forgotten_.mostCount = count;
  }
  forgotten_.leftOut += leftOut;
  forgotten_.repeats += repeats;
}

void ScriptErrorLog::PrintForgotten(double now) {
  const long long total = forgotten_.leftOut + forgotten_.repeats;
  std::string line = Counted(total, "more error") + " not printed one by one (";
  if (forgotten_.leftOut > 0) line += Counted(forgotten_.leftOut, "new error") + " left out";
  if (forgotten_.leftOut > 0 && forgotten_.repeats > 0) line += ", ";
  if (forgotten_.repeats > 0) line += Counted(forgotten_.repeats, "repeat");
  line += ")";
  if (forgotten_.several) {
    line += ", the most from " + forgotten_.most + ": " + std::to_string(forgotten_.mostCount);
  }
  Print(forgotten_.several ? forgotten_.most + " and others" : forgotten_.most, line);
  forgotten_ = Forgotten();
  // printedAt is set to now so the next summed line waits kRepeatInterval; it starts at minus
  // infinity, so the first one is due at once.
  forgotten_.printedAt = now;
}

void ScriptErrorLog::PrintForgottenIfDue(double now) {
  if (forgotten_.Waiting() && now - forgotten_.printedAt >= kRepeatInterval) PrintForgotten(now);
}

void ScriptErrorLog::ForgetReports() {
  for (const auto& [key, report] : reports_) {
    AddForgotten(key.substr(0, report.fileBytes), 0, report.repeats);
  }
  reports_.clear();
}

bool ScriptErrorLog::AdmitNew(std::string_view source, std::string_view error, std::size_t bytes,
                              double now) {
  std::string name = KeptFileText(source);
  auto known = sources_.find(name);
  if (known == sources_.end()) {
    // All sources are dropped together, including their printed counts and seconds, so each source
    // starts a fresh second afterwards.
    if (sources_.size() >= kMaxRemembered) {
      for (const auto& [forgotten, reports] : sources_)
        AddForgotten(forgotten, reports.LeftOut(), 0);
      sources_.clear();
      PrintForgottenIfDue(now);
    }
    Source fresh;
    fresh.secondStart = now;
    known = sources_.emplace(std::move(name), std::move(fresh)).first;
  }
  Source& reports = known->second;
  // A source's second starts at its first report after the previous one ended, not on whole
  // seconds.
  if (now - reports.secondStart >= 1.0) {
    reports.secondStart = now;
    reports.printed = 0;
  }
  // The all-sources second is kept the same way, but on its own clock.
  if (now - secondStart_ >= 1.0) {
    secondStart_ = now;
    printedInSecond_ = 0;
    bytesInSecond_ = 0;
  }
  const bool scriptCapped = reports.printed >= kNewReportsPerSecond;
  // The first report of a second is printed whole whatever its size.
  const bool allHaveRoom =
      printedInSecond_ < kNewReportsPerSecondInAll &&
      (printedInSecond_ == 0 || bytesInSecond_ + bytes <= kNewReportBytesPerSecondInAll);
  if (!scriptCapped && allHaveRoom) {
    ++reports.printed;
    ++printedInSecond_;
    bytesInSecond_ += bytes;
    return true;
  }
  // leftOutSince marks the first report left out since the last count line; PrintDueCounts waits
  // kRepeatInterval from it.
  if (reports.LeftOut() == 0) reports.leftOutSince = now;
  // When both caps apply, the report is counted against the script cap.
  ++(scriptCapped ? reports.leftOutOfScript : reports.leftOutOfAll);
  reports.lastLeftOut = QuotedFirstLine(error);
  return false;
}

void ScriptErrorLog::Report(std::string_view source, std::string_view file, std::string_view error,
                            double now) {
  // Cut before anything else copies them: the texts may be megabytes long.
  std::string key = KeptFileText(file);
  const std::size_t fileBytes = key.size();
  key += '\0';
  key += CutError(error);
  const auto known = reports_.find(key);
  if (known != reports_.end()) {
    Remembered& report = known->second;
    ++report.repeats;
    if (now - report.printedAt >= kRepeatInterval) CountRepeats(key, report, now);
    return;
  }
  const std::string_view keptError = std::string_view(key).substr(fileBytes + 1);
  // The printed size charged is the whole key: file text, NUL and cut error text.
  if (!AdmitNew(source, keptError, key.size(), now)) return;
  // The map is emptied before the new report goes in, so it holds at most kMaxRemembered reports.
  if (reports_.size() >= kMaxRemembered) {
    ForgetReports();
    PrintForgottenIfDue(now);
  }
  Print(std::string_view(key).substr(0, fileBytes), keptError);
  // A new report starts with no repeats, printed now.
  reports_.emplace(std::move(key), Remembered{fileBytes, now, 0});
}

void ScriptErrorLog::PrintDueCounts(double now) {
  for (auto& [key, report] : reports_) {
    if (report.repeats > 0 && now - report.printedAt >= kRepeatInterval) {
      CountRepeats(key, report, now);
    }
  }
  for (auto& [source, reports] : sources_) {
    if (reports.LeftOut() > 0 && now - reports.leftOutSince >= kRepeatInterval) {
      CountLeftOut(source, reports, now);
    }
  }
  PrintForgottenIfDue(now);
}

void ScriptErrorLog::Forget() {
  // One thing waiting is printed as its own count line; more are summed on one line, so that a
  // scene loaded every frame prints no more than a line each time.
  int waiting = forgotten_.Waiting() ? 2 : 0;
  for (const auto& [key, report] : reports_) waiting += report.repeats > 0 ? 1 : 0;
  for (const auto& [source, reports] : sources_) waiting += reports.LeftOut() > 0 ? 1 : 0;
  if (waiting == 1) {
    for (auto& [key, report] : reports_) {
      // Passing the report's own printedAt leaves its time unchanged; this line bypasses
      // countLines_.
      if (report.repeats > 0) PrintCount(key, report, report.printedAt);
    }
    for (auto& [source, reports] : sources_) {
      if (reports.LeftOut() > 0) PrintLeftOut(source, reports);
    }
  }
  // Counts just printed were reset to zero, and AddForgotten ignores zero counts, so they are not
  // summed twice.
  ForgetReports();
  // Each source's second goes on: a fresh start must not let a flood through.
  for (auto& [source, reports] : sources_) {
    AddForgotten(source, reports.LeftOut(), 0);
    reports.leftOutOfScript = 0;
    reports.leftOutOfAll = 0;
    reports.lastLeftOut.clear();
  }
  // Passing forgotten_'s own printedAt keeps the interval of the next summed line counted from the
  // previous one.
  if (forgotten_.Waiting()) PrintForgotten(forgotten_.printedAt);
}
