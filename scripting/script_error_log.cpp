#include "scripting/script_error_log.h"

#include <utility>

namespace {

// The file text as the log keeps it: its first kMaxFileBytes, with "..." when it had more.
std::string KeptFileText(std::string_view file) {
  if (file.size() <= ScriptErrorLog::kMaxFileBytes) return std::string(file);
  std::string kept(file.substr(0, ScriptErrorLog::kMaxFileBytes));
  kept += "...";
  return kept;
}

std::string_view ErrorFirstLine(std::string_view text) { return text.substr(0, text.find('\n')); }

}  // namespace

std::string ScriptErrorLog::CutError(std::string_view error) {
  if (error.size() <= kMaxErrorBytes) return std::string(error);
  std::string kept(error.substr(0, kMaxErrorBytes));
  kept += "\n... (cut: " + std::to_string(error.size()) + " bytes in all)";
  return kept;
}

void ScriptErrorLog::Print(std::string_view file, std::string_view error) {
  out_ << "[**LUA ERROR**]\nIN FILE: " << file << "\nERROR: " << error << std::endl;
}

void ScriptErrorLog::PrintCount(const std::string& key, Remembered& report, double now) {
  const std::string_view file = std::string_view(key).substr(0, report.fileBytes);
  const std::string_view error = std::string_view(key).substr(report.fileBytes + 1);
  std::string line = "repeated " + std::to_string(report.repeats) +
                     (report.repeats == 1 ? " more time" : " more times") + " since its report: ";
  line += ErrorFirstLine(error);
  Print(file, line);
  report.repeats = 0;
  report.printedAt = now;
}

void ScriptErrorLog::PrintLeftOut(const std::string& file, NewReports& reports) {
  std::string line = std::to_string(reports.leftOut) +
                     (reports.leftOut == 1 ? " more new error" : " more new errors") +
                     " left out (at most " + std::to_string(kNewReportsPerSecond) +
                     " a second are printed), the last: " + reports.lastLeftOut;
  Print(file, line);
  reports.leftOut = 0;
  reports.lastLeftOut.clear();
}

bool ScriptErrorLog::AdmitNew(const std::string& file, std::string_view error, double now) {
  auto known = newReports_.find(file);
  if (known == newReports_.end()) {
    if (newReports_.size() >= kMaxRemembered) {
      for (auto& [name, reports] : newReports_) {
        if (reports.leftOut > 0) PrintLeftOut(name, reports);
      }
      newReports_.clear();
    }
    NewReports fresh;
    fresh.secondStart = now;
    known = newReports_.emplace(file, std::move(fresh)).first;
  }
  NewReports& reports = known->second;
  if (now - reports.secondStart >= 1.0) {
    reports.secondStart = now;
    reports.printed = 0;
  }
  if (now - secondStart_ >= 1.0) {
    secondStart_ = now;
    printedInSecond_ = 0;
  }
  if (reports.printed < kNewReportsPerSecond && printedInSecond_ < kNewReportsPerSecondInAll) {
    ++reports.printed;
    ++printedInSecond_;
    return true;
  }
  if (reports.leftOut++ == 0) reports.leftOutSince = now;
  reports.lastLeftOut = ErrorFirstLine(error);
  return false;
}

void ScriptErrorLog::Report(std::string_view file, std::string_view error, double now) {
  // Cut before anything else copies them: the texts may be megabytes long.
  std::string key = KeptFileText(file);
  const std::size_t fileBytes = key.size();
  key += '\0';
  key += CutError(error);
  const auto known = reports_.find(key);
  if (known != reports_.end()) {
    Remembered& report = known->second;
    ++report.repeats;
    if (now - report.printedAt >= kRepeatInterval) PrintCount(key, report, now);
    return;
  }
  const std::string_view keptFile = std::string_view(key).substr(0, fileBytes);
  const std::string_view keptError = std::string_view(key).substr(fileBytes + 1);
  if (!AdmitNew(std::string(keptFile), keptError, now)) return;
  if (reports_.size() >= kMaxRemembered) Forget();
  Print(keptFile, keptError);
  reports_.emplace(std::move(key), Remembered{fileBytes, now, 0});
}

void ScriptErrorLog::PrintDueCounts(double now) {
  for (auto& [key, report] : reports_) {
    if (report.repeats > 0 && now - report.printedAt >= kRepeatInterval) {
      PrintCount(key, report, now);
    }
  }
  for (auto& [file, reports] : newReports_) {
    if (reports.leftOut > 0 && now - reports.leftOutSince >= kRepeatInterval) {
      PrintLeftOut(file, reports);
    }
  }
}

void ScriptErrorLog::Forget() {
  for (auto& [key, report] : reports_) {
    if (report.repeats > 0) PrintCount(key, report, report.printedAt);
  }
  reports_.clear();
  // The counts of what was left out are printed, but each file text's second goes on: a
  // fresh start must not let a flood through.
  for (auto& [file, reports] : newReports_) {
    if (reports.leftOut > 0) PrintLeftOut(file, reports);
  }
}
