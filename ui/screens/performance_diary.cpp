#include "ui/screens/performance_diary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "engine/json_file.h"
#include "engine/user_folders.h"
#include "engine/whole_file.h"

namespace {

constexpr std::size_t kReservedEntries = 100;

void ReportReadProblem(const std::string& problem) {
  std::fprintf(stderr, "Failed to deserialize diary data: %s\n", problem.c_str());
}

// How many of a file's problems are named one by one: a file of thousands of damaged records
// would otherwise print a line for each.
constexpr std::size_t kNamedReadProblems = 5;

// The first kNamedReadProblems of `read`'s problems, then one line counting the rest.
void ReportReadProblems(const DiaryReadResult& read, const std::string& path) {
  const std::size_t named = std::min(read.problems.size(), kNamedReadProblems);
  for (std::size_t i = 0; i < named; ++i) ReportReadProblem(read.problems[i]);
  if (read.problems.size() == named) return;
  ReportReadProblem(path + ": " + std::to_string(read.problems.size() - named) +
                    " more problems not named one by one; " + std::to_string(read.skippedRecords) +
                    " damaged records skipped in all");
}

void ReportWriteProblem(const std::string& problem) {
  std::fprintf(stderr, "Failed to serialize diary data: %s\n", problem.c_str());
}

// The local calendar date of `moment`, "%Y-%m-%d"; empty if the moment has no local date.
std::string LocalDate(std::time_t moment) {
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return {};
  char text[11] = {};
  if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) return {};
  return text;
}

// A save that leaves the diary as it is: what() is the failure as the files name it, `why` says
// in plain words why the diary is not written.
class SaveRefused : public std::runtime_error {
 public:
  SaveRefused(const std::string& failure, std::string why)
      : std::runtime_error(failure), why(std::move(why)) {}
  std::string why;
};

// "1 run of this session is not saved", for the runs added since the last save.
std::string RunsNotSaved(std::size_t runs) {
  if (runs == 0) return "the diary is not saved";
  if (runs == 1) return "1 run of this session is not saved";
  return std::to_string(runs) + " runs of this session are not saved";
}

// Why the diary's own rewrite failed, by the step that failed.
std::string WhyNotWritten(const FileWriteError& error, const std::string& folder) {
  if (error.Step() == "Unable to open file for writing") {
    return "no file can be made in the save folder " + folder;
  }
  if (error.Step() == "Unable to write file") {
    return "the new diary could not be written out whole in the save folder " + folder;
  }
  return "the new diary cannot take the old one's place";
}

// Writes `contents` to `beside`, a file the diary keeps next to itself at `diaryPath` (its
// `role`: copy kept aside, archive) before the diary is replaced. A failure refuses the save,
// naming the diary with the file beside it as the cause ("<step>: <diary> (its <role> <beside>:
// <reason>)"); `why` says what that means for the diary.
void WriteBesideDiary(const std::string& diaryPath, const char* role, const std::string& beside,
                      std::string_view contents, const char* why) {
  try {
    WriteFileAtomically(beside, contents);
  } catch (const FileWriteError& error) {
    throw SaveRefused(error.Step() + ": " + diaryPath + " (its " + role + " " + error.Path() +
                          ": " + error.Reason() + ")",
                      why);
  }
}

}  // namespace

PerformanceDiary::PerformanceDiary() {
  try {
    folder = GetSaveDataFolder();
  } catch (const std::exception& error) {
    // The diary stays empty and saves report that they cannot write.
    ReportReadProblem(std::string("no per-user data folder (") + error.what() + ")");
  }
}

std::string PerformanceDiary::FilePath() const { return folder + "/" + kFileName; }

void PerformanceDiary::DiaryEnsureLoaded() {
  entries.clear();
  entries.reserve(kReservedEntries);
  sortKey = DiarySortKey::Grade;
  sortPending = false;
  dirty = false;
  unsavedRuns = 0;
  backupKept = false;
  loadedWhole = true;
  if (folder.empty()) return;

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    ReportReadProblem("cannot create the folder " + folder + " (" + error.message() + ")");
    return;
  }
  DiaryLoad();
  if (sortPending) {
    DiarySortEntries(entries, sortKey);
    sortPending = false;
  }
}

void PerformanceDiary::DiaryLoad() {
  const std::string path = FilePath();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (error) ReportReadProblem("cannot look for " + path + " (" + error.message() + ")");
    return;
  }
  loadedWhole = false;
  std::string text;
  errno = 0;
  const WholeFileRead read = ReadWholeFile(path, text);
  if (read == WholeFileRead::kNotOpened) {
    const int reason = errno;
    ReportReadProblem("Unable to open file for reading: " + path +
                      (reason != 0 ? " (" + std::string(std::strerror(reason)) + ")" : ""));
    entries.clear();
    return;
  }
  if (read != WholeFileRead::kRead) {
    ReportReadProblem("Unable to read file: " + path + " (it " + DescribeWholeFileRead(read) + ")");
    entries.clear();
    return;
  }
  DiaryReadResult records = ReadDiaryText(text, path);
  ReportReadProblems(records, path);
  loadedWhole = records.ReadWhole();
  entries = std::move(records.entries);
  entries.reserve(kReservedEntries);
  sortPending = true;
}

void PerformanceDiary::DiaryAddListener(std::function<void()> listener) {
  if (listener) listeners.push_back(std::move(listener));
}

bool PerformanceDiary::DiaryAddEntry(const std::string& grade, std::int32_t score,
                                     const std::string& runType, const std::string& time,
                                     std::int32_t timeMillis, bool completed) {
  if (!DiaryValidateEntry(grade, score, runType, time)) return false;

  const std::time_t now = std::time(nullptr);
  DiaryEntry entry;
  entry.grade = grade;
  entry.score = score;
  entry.runType = runType;
  entry.time = time;
  entry.timeMillis = timeMillis;
  entry.date = LocalDate(now);
  entry.dateMillis = static_cast<std::int64_t>(now);
  entry.completed = completed;
  entry.gradeRank = DiaryGradeRank(grade);
  entries.push_back(std::move(entry));

  dirty = true;
  ++unsavedRuns;
  DiarySortEntries(entries, sortKey);
  DiarySave();
  CallListeners();
  return true;
}

void PerformanceDiary::DiarySetSortKey(DiarySortKey key) {
  if (key == sortKey) return;
  sortKey = key;
  DiarySortEntries(entries, sortKey);
  CallListeners();
}

void PerformanceDiary::DiaryResort() {
  DiarySortEntries(entries, sortKey);
  CallListeners();
}

bool PerformanceDiary::DiarySave() {
  // `dirty` stays set on a failure, so DiaryShutdown tries again.
  const auto notSaved = [&](const std::string& failure, const std::string& why) {
    ReportWriteProblem(failure + "; " + RunsNotSaved(unsavedRuns) + (why.empty() ? "" : ": ") +
                       why);
    return false;
  };
  if (folder.empty()) {
    return notSaved("no per-user data folder to write " + std::string(kFileName) + " to",
                    "the game cannot tell where the player's files are kept");
  }
  std::string withoutBackup;  // why the backup could not be written, when it could not
  try {
    // The file as it is now, read once for the merge and the backup.
    std::string onDisk;
    const WholeFileRead read = ReadWholeFile(FilePath(), onDisk);
    if (read == WholeFileRead::kRead) MergeRunsOnDisk(onDisk);
    std::string text = WriteDiaryText(entries);
    KeepBackup(read, onDisk, withoutBackup);
    if (text.size() > kMaxWholeFileBytes) text = ArchiveOldestRuns(text.size());
    WriteFileAtomically(FilePath(), text);
  } catch (const SaveRefused& failure) {
    return notSaved(failure.what(), failure.why);
  } catch (const FileWriteError& failure) {
    return notSaved(failure.what(), WhyNotWritten(failure, folder));
  } catch (const std::exception& failure) {
    return notSaved(failure.what(), "");
  }
  if (!withoutBackup.empty()) {
    ReportWriteProblem(FilePath() + " is saved without its backup, since the backup cannot be " +
                       "written: " + withoutBackup);
  }
  backupKept = true;
  dirty = false;
  unsavedRuns = 0;
  return true;
}

void PerformanceDiary::KeepBackup(WholeFileRead read, const std::string& contents,
                                  std::string& withoutBackup) {
  if (backupKept) return;
  const std::string path = FilePath();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (error) {
      throw SaveRefused("cannot look for " + path + " (" + error.message() + ")",
                        "the game cannot tell whether a diary there would be replaced");
    }
    backupKept = true;  // nothing of the player's to keep
    return;
  }
  if (read == WholeFileRead::kTooLarge) {
    // Too large to read, so too large to copy: it is renamed aside whole instead.
    std::string aside;
    try {
      aside = KeepFileAside(path);
    } catch (const std::exception& error) {
      throw SaveRefused(std::string(error.what()) + ", and it " + DescribeWholeFileRead(read),
                        "the diary is too large to read and cannot be kept aside, so it is left "
                        "as it is");
    }
    std::fprintf(stderr,
                 "Diary : '%s' is larger than the %zu bytes the game reads; it is kept as '%s' "
                 "and the runs of this session are saved\n",
                 path.c_str(), kMaxWholeFileBytes, aside.c_str());
    backupKept = true;
    return;
  }
  if (read != WholeFileRead::kRead) {
    // Without a copy the file is not replaced: it may hold runs this diary could not read.
    throw SaveRefused(
        "Unable to keep a backup of " + path + " (it " + DescribeWholeFileRead(read) + ")",
        read == WholeFileRead::kNotRegular
            ? "something that is not a file (a folder, a device) stands at the diary's name, "
              "and the game does not replace it"
            : "the diary cannot be read, so it is left as it is rather than replaced without a "
              "copy of the runs it holds");
  }
  if (loadedWhole) {
    // The diary was read whole and its rewrite replaces it in one step: the backup only guards
    // it, so a backup that cannot be written does not stop the save (DiarySave says so).
    try {
      WriteFileAtomically(BackupPath(), contents);
      backupKept = true;
    } catch (const FileWriteError& error) {
      withoutBackup = error.what();
    }
    return;
  }
  // The backup is rewritten by the first save of every session, and the next session reads the
  // file this save writes: the runs that could not be read would be lost from both.
  const std::string aside = FreeAsidePath(path, ".bad");
  if (aside.empty()) {
    throw SaveRefused("Unable to keep " + path + " aside: " + std::to_string(kMaxFilesKeptAside) +
                          " diaries that could not be read are kept already",
                      "the diary holds runs that could not be read and every name for a copy "
                      "kept aside is taken (" +
                          path + ".bad to " + path + "." + std::to_string(kMaxFilesKeptAside) +
                          ".bad), so it is left as it is until one is freed");
  }
  WriteBesideDiary(path, "copy kept aside", aside, contents,
                   "the diary holds runs that could not be read and cannot be copied aside, so "
                   "it is left as it is");
  std::fprintf(stderr,
               "Diary : '%s' could not be read whole; it is kept as '%s' and the runs that "
               "could be read are saved\n",
               path.c_str(), aside.c_str());
  backupKept = true;
}

void PerformanceDiary::MergeRunsOnDisk(const std::string& text) {
  const std::string path = FilePath();
  // A run is known by all of its members; each copy held here accounts for one copy on disk.
  using RunKey = std::tuple<std::string, std::int32_t, std::string, std::string, std::int32_t,
                            std::string, std::int64_t, bool>;
  const auto keyOf = [](const DiaryEntry& entry) {
    return RunKey(entry.grade, entry.score, entry.runType, entry.time, entry.timeMillis, entry.date,
                  entry.dateMillis, entry.completed);
  };
  std::map<RunKey, std::size_t> held;
  for (const DiaryEntry& entry : entries) ++held[keyOf(entry)];
  std::size_t merged = 0;
  for (DiaryEntry& entry : ReadDiaryText(text, path).entries) {
    std::size_t& copies = held[keyOf(entry)];
    if (copies > 0) {
      --copies;
    } else {
      entries.push_back(std::move(entry));
      ++merged;
    }
  }
  if (merged == 0) return;
  DiarySortEntries(entries, sortKey);
  std::fprintf(stderr,
               "Diary : %zu runs saved to '%s' by another game on the same data folder are kept "
               "with this one's\n",
               merged, path.c_str());
}

std::string PerformanceDiary::ArchiveOldestRuns(std::size_t wholeTextBytes) {
  // Oldest first; the runs kept fill three quarters of the ceiling, so that thousands of runs
  // are saved before the next archive.
  std::vector<DiaryEntry> byAge = entries;
  std::stable_sort(byAge.begin(), byAge.end(), [](const DiaryEntry& a, const DiaryEntry& b) {
    return a.dateMillis < b.dateMillis;
  });
  const std::size_t averageBytes =
      std::max<std::size_t>(1, wholeTextBytes / std::max<std::size_t>(1, byAge.size()));
  std::size_t keep = std::min(byAge.size(), kMaxWholeFileBytes / 4 * 3 / averageBytes);
  std::vector<DiaryEntry> kept;
  std::string text;
  for (;;) {
    kept.assign(byAge.end() - static_cast<std::ptrdiff_t>(keep), byAge.end());
    DiarySortEntries(kept, sortKey);
    text = WriteDiaryText(kept);
    // The ceiling is checked on the very bytes that are written.
    if (text.size() <= kMaxWholeFileBytes) break;
    if (keep == 0) {
      throw SaveRefused("Unable to write " + FilePath() + " below its size",
                        "not even one run fits in the diary");
    }
    keep -= std::max<std::size_t>(1, keep / 8);
  }

  // The moved runs go into archives that are each readable again, written and synced before the
  // diary is rewritten without them.
  std::vector<DiaryEntry> moved(byAge.begin(), byAge.end() - static_cast<std::ptrdiff_t>(keep));
  std::size_t first = 0;
  while (first < moved.size()) {
    std::size_t count = moved.size() - first;
    std::string archiveText;
    for (;;) {
      archiveText = WriteDiaryText(
          std::vector<DiaryEntry>(moved.begin() + static_cast<std::ptrdiff_t>(first),
                                  moved.begin() + static_cast<std::ptrdiff_t>(first + count)));
      if (archiveText.size() <= kMaxWholeFileBytes) break;
      if (count == 1) {
        throw SaveRefused("Unable to archive a run of " + FilePath(),
                          "a run too large for an archive of its own cannot be moved out of the "
                          "full diary, so it is left as it is");
      }
      count /= 2;
    }
    const std::string archive = FreeAsidePath(FilePath(), ".archive");
    if (archive.empty()) {
      throw SaveRefused("Unable to archive the oldest runs of " + FilePath() + ": " +
                            std::to_string(kMaxFilesKeptAside) + " archives exist already",
                        "the diary is full and every name for an archive of its oldest runs is "
                        "taken, so it is left as it is");
    }
    WriteBesideDiary(FilePath(), "archive", archive, archiveText,
                     "the diary is full and its oldest runs cannot be moved to an archive, so it "
                     "is left as it is");
    std::fprintf(stderr,
                 "Diary : %zu oldest runs moved from '%s' to '%s', so that the diary stays within "
                 "the %zu bytes the game reads\n",
                 count, FilePath().c_str(), archive.c_str(), kMaxWholeFileBytes);
    first += count;
  }
  entries = std::move(kept);
  return text;
}

void PerformanceDiary::DiaryShutdown() {
  if (dirty) DiarySave();
  listeners.clear();
  entries.clear();
}

void PerformanceDiary::CallListeners() {
  // A copy, so a listener that adds another does not disturb this walk.
  const std::vector<std::function<void()>> current = listeners;
  for (const auto& listener : current) listener();
}
