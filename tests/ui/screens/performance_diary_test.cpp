// The diary in the per-user folder: loading damaged files without losing what is readable,
// adding runs (stamped, sorted, saved, listeners told), sort keys, the backup and failed saves.

#include "ui/screens/performance_diary.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json_file.h"
#include "engine/user_folders.h"
#include "engine/whole_file.h"
#include "tests/support/bounded_run.h"
#include "tests/support/temp_folder.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Record(const std::string& grade, int score, const std::string& runType,
                   int timeMillis) {
  return R"({"completed": true, "date": "2025-03-07", "dateMillis": 1741305600, "grade": ")" +
         grade + R"(", "runType": ")" + runType + R"(", "score": )" + std::to_string(score) +
         R"(, "time": "t", "timeMillis": )" + std::to_string(timeMillis) + "}";
}

class PerformanceDiaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = GetSaveDataFolder() + "/Zivav.json";
    std::filesystem::create_directories(GetSaveDataFolder());
  }

  void WriteDiaryFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  // Loads with standard error captured into `errors`.
  void Load(PerformanceDiary& diary) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    diary.DiaryEnsureLoaded();
    testing::internal::GetCapturedStdout();
    errors = testing::internal::GetCapturedStderr();
  }

  testing_support::ScopedTempHome home;
  std::string path;
  std::string errors;
};

TEST_F(PerformanceDiaryTest, DamagedFilesLoseOnlyWhatCannotBeReadAndStayUntilBackedUp) {
  const struct {
    const char* name;
    std::string text;
    std::vector<int> scores;  // loaded, in grade order
    const char* error;        // nullptr: no error line
  } cases[] = {
      {"missing", "", {}, nullptr},
      {"empty array", "[]", {}, nullptr},
      {"truncated",
       "[" + Record("A", 1, "SUNDREL", 5) + ",{\"compl",
       {1},
       "record 1 skipped: the file ends inside it"},
      {"object root", R"({"grade": "S"})", {}, "not an array"},
      {"wrong types among good records",
       "[" + Record("B", 2, "SUNDREL", 5) + R"(,{"completed": 1},)" + Record("S", 3, "FLORETH", 5) +
           R"(,"text",)" + Record("A", 9, "FLORETH", 5) + "]",
       {3, 9, 2},
       "\"completed\": type must be boolean"},
      {"huge numbers",
       "[" + Record("A", 1, "SUNDREL", 5) +
           R"(,{"completed": true, "date": "d", "dateMillis": 1, "grade": "S", "runType": "SUNDREL",
                "score": 99999999999999999999, "time": "t", "timeMillis": 5}])",
       {1},
       "out of range"},
      {"binary", std::string("\0\xFF[", 3), {}, "Failed to deserialize diary data: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* suffix : {"", ".bak", ".bad"}) std::filesystem::remove(path + suffix);
    if (std::string(c.name) != "missing") WriteDiaryFile(c.text);

    PerformanceDiary diary;
    Load(diary);
    std::vector<int> scores;
    for (const DiaryEntry& entry : diary.Entries()) scores.push_back(entry.score);
    EXPECT_EQ(scores, c.scores);
    if (c.error == nullptr) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
      EXPECT_NE(errors.find(path), std::string::npos) << errors;
    }
    if (std::string(c.name) == "missing") {
      diary.DiaryShutdown();  // nothing to save: no file appears
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    // The file stays as it was until a run is added; then the old bytes are copied aside: to
    // the backup when every record was read, else kept as ".bad".
    EXPECT_EQ(ReadFile(path), c.text);
    const bool whole = c.error == nullptr;
    const std::string aside = path + (whole ? ".bak" : ".bad");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(diary.DiaryAddEntry("C", 0, "SUNDREL", "t", 1, false));
    const std::string saveErrors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(saveErrors, whole ? ""
                                : "Diary : '" + path +
                                      "' could not be read whole; it is kept "
                                      "as '" +
                                      aside + "' and the runs that could be read are saved\n");
    EXPECT_EQ(ReadFile(aside), c.text);
    EXPECT_FALSE(std::filesystem::exists(path + (whole ? ".bad" : ".bak")));
    EXPECT_EQ(diary.Entries().size(), c.scores.size() + 1);

    // Later saves keep the first copy.
    ASSERT_TRUE(diary.DiaryAddEntry("C", 0, "SUNDREL", "t", 1, false));
    EXPECT_EQ(ReadFile(aside), c.text);
  }
}

// A diary that is a FIFO (whose open blocked the game before its first frame, for good) or
// /dev/zero is refused at once with a line naming it and reads as empty; the load runs in a
// child with a bounded wait.
TEST_F(PerformanceDiaryTest, AFileThatIsNotARegularFileIsRefusedWithoutBlocking) {
  ASSERT_TRUE(testing_support::MakeFifo(path));
  for (const std::string& file : {path, std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    if (file != path) {
      std::filesystem::remove(path);
      ASSERT_EQ(symlink(file.c_str(), path.c_str()), 0);
    }
    const auto run = testing_support::RunBounded([&] {
      PerformanceDiary diary;
      diary.DiaryEnsureLoaded();
      return diary.Entries().empty() ? 0 : 1;
    });
    ASSERT_TRUE(run.ended) << "reading the diary did not end";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("Unable to read file: " + path + " (it is not a regular file)"),
              std::string::npos)
        << run.output;
  }
}

TEST_F(PerformanceDiaryTest, RunsThatCouldNotBeReadSurviveTheSessionsAfter) {
  // The first save of each session backs up the file it replaces; a damaged file backed up that
  // way was lost at the second session, which backed up the first one's reduced file over it.
  const auto session = [this](std::size_t expectedRuns) {
    PerformanceDiary diary;
    Load(diary);
    EXPECT_EQ(diary.Entries().size(), expectedRuns) << errors;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(diary.DiaryAddEntry("B", 7, "FLORETH", "t", 1, false));
    diary.DiaryShutdown();
    return testing::internal::GetCapturedStderr();
  };
  const auto runsIn = [](const std::string& file) {
    const DiaryReadResult read = ReadDiaryText(ReadFile(file), file);
    EXPECT_TRUE(read.ReadWhole()) << file;
    return read.entries.size();
  };

  const std::string original = "[" + Record("S", 1, "SUNDREL", 5) +
                               ",\n{\"completed\": true, \"score\": 2x},\n" +
                               Record("A", 3, "FLORETH", 5) + "]";
  WriteDiaryFile(original);
  EXPECT_NE(session(2).find("kept as '" + path + ".bad'"), std::string::npos);
  EXPECT_NE(errors.find("record 1 skipped"), std::string::npos) << errors;
  EXPECT_EQ(ReadFile(path + ".bad"), original);
  EXPECT_EQ(runsIn(path), 3u);

  // The next session reads its file whole: it is backed up, and the damaged one stays.
  EXPECT_EQ(session(3), "");
  EXPECT_EQ(errors, "");
  EXPECT_EQ(ReadFile(path + ".bad"), original);
  EXPECT_EQ(runsIn(path + ".bak"), 3u);
  EXPECT_EQ(runsIn(path), 4u);

  // Damaged again (cut short): kept beside the first, which is never overwritten.
  const std::string cut = ReadFile(path).substr(0, 300);
  WriteDiaryFile(cut);
  EXPECT_NE(session(1).find("kept as '" + path + ".2.bad'"), std::string::npos);
  EXPECT_EQ(ReadFile(path + ".bad"), original);
  EXPECT_EQ(ReadFile(path + ".2.bad"), cut);
  EXPECT_EQ(runsIn(path), 2u);
}

TEST_F(PerformanceDiaryTest, AddedRunIsStampedPlacedByTheKeySavedAndAnnounced) {
  WriteDiaryFile("[" + Record("S", 10, "FLORETH", 3000) + "," + Record("B", 20, "SUNDREL", 1000) +
                 "]");
  PerformanceDiary diary;
  Load(diary);
  EXPECT_EQ(diary.SortKey(), DiarySortKey::Grade);
  int told = 0;
  diary.DiaryAddListener([&] { ++told; });

  diary.DiarySetSortKey(DiarySortKey::Grade);  // already the key: nobody is told
  EXPECT_EQ(told, 0);
  diary.DiarySetSortKey(DiarySortKey::Time);
  EXPECT_EQ(told, 1);

  // Refused runs change nothing and write nothing.
  const std::string before = ReadFile(path);
  EXPECT_FALSE(diary.DiaryAddEntry("A-", 5, "SUNDREL", "t", 1, true));
  EXPECT_FALSE(diary.DiaryAddEntry("a", 5, "SUNDREL", "t", 1, true));
  EXPECT_FALSE(diary.DiaryAddEntry("A", -5, "SUNDREL", "t", 1, true));
  EXPECT_FALSE(diary.DiaryAddEntry("A", 5, "sundrel", "t", 1, true));
  EXPECT_FALSE(diary.DiaryAddEntry("A", 5, "SUNDREL", "", 1, true));
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(diary.Entries().size(), 2u);
  EXPECT_EQ(told, 1);

  const std::int64_t earliest = std::time(nullptr);
  ASSERT_TRUE(diary.DiaryAddEntry("A", 30, "SUNDREL", "00 min 02 sec", 2000, true));
  const std::int64_t latest = std::time(nullptr);
  EXPECT_EQ(told, 2);
  EXPECT_FALSE(diary.IsDirty());
  ASSERT_EQ(diary.Entries().size(), 3u);
  const DiaryEntry& added = diary.Entries()[1];  // between 1000 and 3000 ms
  EXPECT_EQ(added.score, 30);
  EXPECT_GE(added.dateMillis, earliest);
  EXPECT_LE(added.dateMillis, latest);
  const std::time_t stamp = static_cast<std::time_t>(added.dateMillis);
  char expectedDate[11] = {};
  std::strftime(expectedDate, sizeof expectedDate, "%Y-%m-%d", std::localtime(&stamp));
  EXPECT_EQ(added.date, expectedDate);

  // The file holds the list in its order; a fresh diary reads it back in grade order.
  const DiaryReadResult onDisk = ReadDiaryDocument(nlohmann::json::parse(ReadFile(path)), path);
  ASSERT_EQ(onDisk.entries.size(), 3u);
  EXPECT_EQ(onDisk.entries[0].timeMillis, 1000);
  EXPECT_EQ(onDisk.entries[1].timeMillis, 2000);
  EXPECT_EQ(onDisk.entries[2].timeMillis, 3000);
  PerformanceDiary again;
  Load(again);
  ASSERT_EQ(again.Entries().size(), 3u);
  EXPECT_EQ(again.Entries()[0].grade, "S");
  EXPECT_EQ(again.Entries()[1].grade, "A");
  EXPECT_EQ(again.Entries()[1].dateMillis, added.dateMillis);

  diary.DiaryResort();
  EXPECT_EQ(told, 3);
  diary.DiaryShutdown();
  diary.DiaryResort();
  EXPECT_EQ(told, 3);  // listeners are gone
  EXPECT_TRUE(diary.Entries().empty());
}

TEST_F(PerformanceDiaryTest, ListenerAddingAListenerDuringTheCallIsSafe) {
  PerformanceDiary diary;
  Load(diary);
  int first = 0;
  int second = 0;
  diary.DiaryAddListener([&] {
    ++first;
    diary.DiaryAddListener([&] { ++second; });
  });
  diary.DiaryAddListener(nullptr);  // ignored
  diary.DiaryResort();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  diary.DiaryResort();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
}

TEST_F(PerformanceDiaryTest, FailedSaveIsReportedKeptDirtyAndRetriedAtShutdown) {
  // A folder where the file should be: it can neither be read nor replaced.
  std::filesystem::create_directories(path);
  PerformanceDiary diary;
  Load(diary);
  EXPECT_NE(errors.find("Failed to deserialize diary data: "), std::string::npos) << errors;
  EXPECT_TRUE(diary.Entries().empty());

  testing::internal::CaptureStderr();
  EXPECT_TRUE(diary.DiaryAddEntry("S+", 1, "FLORETH", "t", 1, true));
  errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("Failed to serialize diary data: "), std::string::npos) << errors;
  EXPECT_NE(errors.find(path), std::string::npos) << errors;
  EXPECT_TRUE(diary.IsDirty());
  EXPECT_EQ(diary.Entries().size(), 1u);

  // Once the way is clear, shutdown writes the run that was not saved.
  std::filesystem::remove(path);
  testing::internal::CaptureStderr();
  diary.DiaryShutdown();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const DiaryReadResult onDisk = ReadDiaryDocument(nlohmann::json::parse(ReadFile(path)), path);
  ASSERT_EQ(onDisk.entries.size(), 1u);
  EXPECT_EQ(onDisk.entries[0].grade, "S+");
}

// What a save does with each thing in its way, in a session of one run: a diary read whole is
// saved when only its backup cannot be written; otherwise the run stays unsaved (tried again at
// shutdown), each line says so and why, and nothing at the diary's names is replaced. The
// session runs in a child; the rows about permissions run it as another user when the tests run
// as root, whom permissions do not stop.
TEST_F(PerformanceDiaryTest, ASaveThatCannotReplaceTheDiarySaysTheRunIsNotSavedAndWhy) {
  const std::string folder = GetSaveDataFolder();
  const std::string oneRun = "[" + Record("S", 1, "SUNDREL", 5) + "]";
  const std::string damaged = "[" + Record("S", 1, "SUNDREL", 5) + R"(, {"score": 2x}])";
  const std::string notSaved = "; 1 run of this session is not saved: ";
  const struct {
    const char* name;
    std::function<void()> before;     // before the session
    std::function<void()> restrict;   // then, the permissions the session meets
    std::function<void()> afterLoad;  // in the session, after the diary is loaded
    bool asAnotherUser;
    std::string line;        // each failed save's line, or the one line of a save
    std::size_t runsOnDisk;  // 0: the diary (when there is one) is left as it was
  } cases[] = {
      {"the backup's name taken by a folder",
       [&] {
         WriteDiaryFile(oneRun);
         std::filesystem::create_directory(path + ".bak");
       },
       nullptr, nullptr, false,
       "Failed to serialize diary data: " + path +
           " is saved without its backup, since the backup cannot be written: Unable to replace "
           "file: " +
           path + ".bak (" + std::strerror(EISDIR) + ")\n",
       2},
      {"the diary's name taken by a folder", [&] { std::filesystem::create_directory(path); },
       nullptr, nullptr, false,
       "Failed to serialize diary data: Unable to keep a backup of " + path +
           " (it is not a regular file)" + notSaved +
           "something that is not a file (a folder, a device) stands at the diary's name, and the "
           "game does not replace it\n",
       0},
      {"the save folder replaced by a file", nullptr, nullptr,
       [&] {
         std::filesystem::remove_all(folder);
         std::ofstream(folder) << "a file";
       },
       false,
       "Failed to serialize diary data: Unable to open file for writing: " + path + " (" +
           std::strerror(ENOTDIR) + ")" + notSaved + "no file can be made in the save folder " +
           folder + "\n",
       0},
      {"a save folder the game may not write", [&] { WriteDiaryFile(oneRun); },
       [&] { std::filesystem::permissions(folder, std::filesystem::perms(0555)); }, nullptr, true,
       "Failed to serialize diary data: Unable to open file for writing: " + path + " (" +
           std::strerror(EACCES) + ")" + notSaved + "no file can be made in the save folder " +
           folder + "\n",
       0},
      {"a diary the game may not read", [&] { WriteDiaryFile(oneRun); },
       [&] { std::filesystem::permissions(path, std::filesystem::perms::none); }, nullptr, true,
       "Failed to serialize diary data: Unable to keep a backup of " + path +
           " (it cannot be opened)" + notSaved +
           "the diary cannot be read, so it is left as it is rather than replaced without a copy "
           "of the runs it holds\n",
       0},
      {"a damaged diary with every name for a copy kept aside taken",
       [&] {
         WriteDiaryFile(damaged);
         std::ofstream(path + ".bad") << "kept";
         for (int number = 2; number <= kMaxFilesKeptAside; ++number) {
           std::ofstream(path + "." + std::to_string(number) + ".bad") << "kept";
         }
       },
       nullptr, nullptr, false,
       "Failed to serialize diary data: Unable to keep " + path +
           " aside: 100 diaries that could not be read are kept already" + notSaved +
           "the diary holds runs that could not be read and every name for a copy kept aside is "
           "taken (" +
           path + ".bad to " + path + ".100.bad), so it is left as it is until one is freed\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.before) c.before();
    const std::string diaryBefore = ReadFile(path);
    if (c.restrict) c.restrict();
    if (c.asAnotherUser) {
      std::filesystem::permissions(home.folder.path, std::filesystem::perms(0755));
    }
    const auto run = testing_support::RunBounded([&] {
      constexpr uid_t kNobody = 65534;
      if (c.asAnotherUser && geteuid() == 0 &&
          (setresgid(kNobody, kNobody, kNobody) != 0 ||
           setresuid(kNobody, kNobody, kNobody) != 0)) {
        return 77;
      }
      PerformanceDiary diary;
      diary.DiaryEnsureLoaded();
      if (c.afterLoad) c.afterLoad();
      std::fprintf(stderr, "--- the session's run\n");
      diary.DiaryAddEntry("A", 2, "SUNDREL", "t", 1, true);
      diary.DiaryShutdown();
      return diary.IsDirty() ? 1 : 0;
    });
    std::filesystem::permissions(home.folder.path, std::filesystem::perms(0700));
    if (std::filesystem::is_directory(folder)) {
      std::filesystem::permissions(folder, std::filesystem::perms(0755));
    }
    if (std::filesystem::is_regular_file(path)) {
      std::filesystem::permissions(path, std::filesystem::perms(0644));
    }
    ASSERT_TRUE(run.ended);
    if (run.exitCode == 77) GTEST_SKIP() << "the tests run as root and cannot become another user";
    const std::size_t marker = run.output.find("--- the session's run\n");
    ASSERT_NE(marker, std::string::npos) << run.output;
    const std::string lines = run.output.substr(marker + 22);

    if (c.runsOnDisk > 0) {
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(lines, c.line);  // shutdown finds nothing left to save
      EXPECT_EQ(ReadDiaryText(ReadFile(path), path).entries.size(), c.runsOnDisk);
    } else {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(lines, c.line + c.line);  // the run's save, then shutdown's
      EXPECT_EQ(ReadFile(path), diaryBefore);
    }
  }
  // The last row's copies kept aside are as they were.
  EXPECT_EQ(ReadFile(path + ".bad"), "kept");
  EXPECT_EQ(ReadFile(path + ".100.bad"), "kept");
}

// A session of two runs says only what its second save changed: a backup that cannot be written
// is named once, by the session's first save, and a save that fails after a good one counts only
// the run added since.
TEST_F(PerformanceDiaryTest, ASessionsSecondSaveReportsOnlyWhatIsNew) {
  const std::string folder = GetSaveDataFolder();
  const struct {
    const char* name;
    std::function<void()> before;       // before the session
    std::function<void()> betweenRuns;  // after the first run's save
    std::string lines;                  // the two saves' lines
  } cases[] = {
      {"the backup's name taken by a folder",
       [&] {
         WriteDiaryFile("[" + Record("S", 1, "SUNDREL", 5) + "]");
         std::filesystem::create_directory(path + ".bak");
       },
       nullptr,
       "Failed to serialize diary data: " + path +
           " is saved without its backup, since the backup cannot be written: Unable to replace "
           "file: " +
           path + ".bak (" + std::strerror(EISDIR) + ")\n"},
      {"the diary's name taken by a folder after a good save", nullptr,
       [&] {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       },
       "Failed to serialize diary data: Unable to replace file: " + path + " (" +
           std::strerror(EISDIR) +
           "); 1 run of this session is not saved: the new diary cannot take the old one's "
           "place\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (c.before) c.before();
    PerformanceDiary diary;
    Load(diary);
    testing::internal::CaptureStderr();
    diary.DiaryAddEntry("A", 2, "SUNDREL", "t", 1, true);
    if (c.betweenRuns) c.betweenRuns();
    diary.DiaryAddEntry("B", 3, "FLORETH", "t", 2, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.lines);
  }
}

// A diary damaged throughout (one line of 51,781 damaged records printed 7.5 MB) names its first
// few problems and counts the rest in one line.
TEST_F(PerformanceDiaryTest, AFileOfManyDamagedRecordsNamesTheFirstFewAndCountsTheRest) {
  std::string text = "[" + Record("S", 1, "SUNDREL", 5);
  for (int record = 0; record < 8; ++record) text += R"(, {"completed": true, "score": 2x})";
  WriteDiaryFile(text + "]");
  PerformanceDiary diary;
  Load(diary);
  EXPECT_EQ(diary.Entries().size(), 1u);
  std::vector<std::string> lines;
  std::istringstream stream(errors);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u) << errors;
  const std::string prefix = "Failed to deserialize diary data: " + path + ": ";
  for (int record = 1; record <= 5; ++record) {
    EXPECT_TRUE(
        lines[record - 1].starts_with(prefix + "record " + std::to_string(record) + " skipped: "))
        << lines[record - 1];
  }
  EXPECT_EQ(lines[5], prefix +
                          "3 more problems not named one by one; 8 damaged records skipped "
                          "in all");
}

TEST_F(PerformanceDiaryTest, DiaryThatCannotBeOpenedIsReportedWithItsPath) {
  // A socket is there but cannot be opened as a file, even by a user who may read any file.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(GetSaveDataFolder());  // a short relative name fits sun_path
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "Zivav.json");
  const int bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  std::filesystem::current_path(previous);
  ASSERT_EQ(bound, 0);

  PerformanceDiary diary;
  Load(diary);
  ::close(listener);
  EXPECT_TRUE(
      errors.starts_with("Failed to deserialize diary data: Unable to open file for "
                         "reading: " +
                         path))
      << errors;
  EXPECT_TRUE(diary.Entries().empty());
}

TEST_F(PerformanceDiaryTest, TwoGamesOnOneDataFolderKeepEachOthersRuns) {
  WriteDiaryFile("[" + Record("S", 1, "SUNDREL", 5) + "]");
  PerformanceDiary first;
  PerformanceDiary second;
  Load(first);
  Load(second);
  const auto scoresOnDisk = [this] {
    std::multiset<int> scores;
    for (const DiaryEntry& entry : ReadDiaryText(ReadFile(path), path).entries)
      scores.insert(entry.score);
    return scores;
  };

  testing::internal::CaptureStderr();
  ASSERT_TRUE(first.DiaryAddEntry("A", 2, "SUNDREL", "t", 1, true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(second.DiaryAddEntry("B", 3, "FLORETH", "t", 1, false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Diary : 1 runs saved to '" + path +
                "' by another game on the same data folder are kept with this one's\n");
  EXPECT_EQ(scoresOnDisk(), (std::multiset<int>{1, 2, 3}));
  EXPECT_EQ(second.Entries().size(), 3u);  // the table shows the other game's run too

  // Two equal runs, one from each game, are two runs.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(first.DiaryAddEntry("A", 2, "SUNDREL", "t", 1, true));
  first.DiaryShutdown();
  second.DiaryShutdown();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(scoresOnDisk(), (std::multiset<int>{1, 2, 2, 3}));

  // A run the other game saved twice and this one holds once is saved twice.
  WriteDiaryFile("[" + Record("S", 1, "SUNDREL", 5) + "]");
  PerformanceDiary third;
  Load(third);
  WriteDiaryFile("[" + Record("S", 1, "SUNDREL", 5) + "," + Record("S", 1, "SUNDREL", 5) + "]");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(third.DiaryAddEntry("B", 4, "FLORETH", "t", 1, false));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(scoresOnDisk(), (std::multiset<int>{1, 1, 4}));
}

TEST_F(PerformanceDiaryTest, DiaryAtItsSizeCeilingMovesItsOldestRunsToANewArchive) {
  // Records of one length (dates of ten digits), so the file is filled to just below the
  // ceiling: one more run would take it past what the game reads back.
  const auto record = [](int number) {
    return R"({"completed": true, "date": "2025-03-07", "dateMillis": )" +
           std::to_string(1700000000 + number) +
           R"(, "grade": "A", "runType": "SUNDREL", "score": 1000, "time": "t", "timeMillis": 5})";
  };
  std::vector<DiaryEntry> one = ReadDiaryText("[" + record(0) + "]", path).entries;
  const std::size_t oneBytes = WriteDiaryText(one).size();
  one.push_back(one.front());
  const std::size_t perRun = WriteDiaryText(one).size() - oneBytes;
  const std::size_t runs = (kMaxWholeFileBytes - oneBytes) / perRun + 1;
  std::string text = "[";
  for (std::size_t run = 0; run < runs; ++run) text += (run ? "," : "") + record(int(run));
  text += "]";
  WriteDiaryFile(text);
  std::ofstream(path + ".archive") << "an archive of an earlier session";

  PerformanceDiary diary;
  Load(diary);
  ASSERT_EQ(diary.Entries().size(), runs) << errors;

  // The archive is written before the diary is rewritten without the runs it takes: with no
  // name left for an archive, the save fails and the diary keeps every run.
  for (int number = 2; number <= kMaxFilesKeptAside; ++number) {
    std::ofstream(path + "." + std::to_string(number) + ".archive") << "taken";
  }
  testing::internal::CaptureStderr();
  ASSERT_TRUE(diary.DiaryAddEntry("S", 7, "FLORETH", "t", 1, true));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("100 archives exist already"),
            std::string::npos);
  EXPECT_TRUE(diary.IsDirty());
  EXPECT_TRUE(ReadFile(path) == text) << "the diary is as it was";
  for (int number = 2; number <= kMaxFilesKeptAside; ++number) {
    std::filesystem::remove(path + "." + std::to_string(number) + ".archive");
  }

  testing::internal::CaptureStderr();
  ASSERT_TRUE(diary.DiarySave());
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(diary.IsDirty());
  const std::string archive = path + ".2.archive";
  EXPECT_NE(lines.find("oldest runs moved from '" + path + "' to '" + archive +
                       "', so that the diary stays within the 8388608 bytes"),
            std::string::npos)
      << lines;
  EXPECT_EQ(ReadFile(path + ".archive"), "an archive of an earlier session");

  // Both files read back whole; together they hold every run, the archive the oldest.
  std::string kept;
  ASSERT_EQ(ReadWholeFile(path, kept), WholeFileRead::kRead);
  std::string archived;
  ASSERT_EQ(ReadWholeFile(archive, archived), WholeFileRead::kRead);
  const DiaryReadResult inDiary = ReadDiaryText(kept, path);
  const DiaryReadResult inArchive = ReadDiaryText(archived, archive);
  ASSERT_TRUE(inDiary.ReadWhole());
  ASSERT_TRUE(inArchive.ReadWhole());
  EXPECT_EQ(inDiary.entries.size() + inArchive.entries.size(), runs + 1);
  EXPECT_EQ(diary.Entries().size(), inDiary.entries.size());
  std::int64_t newestArchived = 0;
  for (const DiaryEntry& entry : inArchive.entries)
    newestArchived = std::max(newestArchived, entry.dateMillis);
  for (const DiaryEntry& entry : inDiary.entries) EXPECT_GT(entry.dateMillis, newestArchived);

  // The next session reads the diary and saves its run.
  PerformanceDiary next;
  Load(next);
  EXPECT_EQ(next.Entries().size(), inDiary.entries.size()) << errors;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(next.DiaryAddEntry("B", 8, "SUNDREL", "t", 1, false));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(next.IsDirty());
}

TEST_F(PerformanceDiaryTest, DiaryTooLargeToReadIsKeptAsideAndTheNewRunSaved) {
  WriteDiaryFile("[" + std::string(kMaxWholeFileBytes, ' ') + "]");
  std::ofstream(path + ".bad") << "a diary kept aside by an earlier session";
  PerformanceDiary diary;
  Load(diary);
  EXPECT_NE(errors.find("is larger than 8388608 bytes"), std::string::npos) << errors;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(diary.DiaryAddEntry("S", 7, "FLORETH", "t", 1, true));
  const std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("it is kept as '" + path + ".2.bad'"), std::string::npos) << lines;
  EXPECT_FALSE(diary.IsDirty());
  ASSERT_TRUE(std::filesystem::exists(path + ".2.bad"));
  EXPECT_EQ(std::filesystem::file_size(path + ".2.bad"), kMaxWholeFileBytes + 2);
  EXPECT_EQ(ReadFile(path + ".bad"), "a diary kept aside by an earlier session");
  EXPECT_EQ(ReadDiaryText(ReadFile(path), path).entries.size(), 1u);
}

TEST_F(PerformanceDiaryTest, MissingFolderIsCreatedOnLoad) {
  std::filesystem::remove_all(GetSaveDataFolder());
  PerformanceDiary diary;
  Load(diary);
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(std::filesystem::is_directory(GetSaveDataFolder()));
  EXPECT_TRUE(diary.DiaryAddEntry("B", 4, "SUNDREL", "t", 1, false));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".bak"));  // there was nothing to keep
}

}  // namespace
