#include "os/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Sets the file's modification time to `seconds` and `nanoseconds` past the epoch.
void SetModified(const std::filesystem::path& file, long seconds, long nanoseconds = 0) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Each way of changing a file gives it a new stamp; leaving it alone keeps the stamp. Every
// change keeps whatever it does not mean to change (the size or the time) as it was, so each
// part of the stamp is shown to count on its own.
TEST(FileStamp, EveryChangeToAFileGivesANewStamp) {
  testing_support::TempFolder folder;
  const std::filesystem::path file = folder.path / "font.ttf";
  const std::filesystem::path other = folder.path / "other.ttf";
  const struct {
    const char* change;
    std::function<void()> apply;
    bool changes;
  } cases[] = {
      {"nothing", [] {}, false},
      {"same size, same time, other bytes",
       [&] {
         std::ofstream(file, std::ios::binary) << "BBBB";
         SetModified(file, 1000);
       },
       false},
      {"size", [&] { std::ofstream(file, std::ios::binary) << "AAAAA"; }, true},
      {"modification time", [&] { SetModified(file, 2000); }, true},
      {"rewritten at the same size within the same second",
       [&] {
         std::ofstream(file, std::ios::binary) << "BBBB";
         SetModified(file, 1000, 500'000'000);
       },
       true},
      {"replaced by a rename, same size and time",
       [&] {
         std::ofstream(other, std::ios::binary) << "AAAA";
         SetModified(other, 1000);
         std::filesystem::rename(other, file);
       },
       true},
      {"removed", [&] { std::filesystem::remove(file); }, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.change);
    std::ofstream(file, std::ios::binary) << "AAAA";
    SetModified(file, 1000);
    const os::FileStamp before = os::StampFile(file.string());
    ASSERT_TRUE(before.exists);
    EXPECT_EQ(before.size, 4u);
    testCase.apply();
    EXPECT_EQ(os::StampFile(file.string()) != before, testCase.changes);
  }
}

TEST(FileStamp, AMissingFileHasTheEmptyStamp) {
  testing_support::TempFolder folder;
  EXPECT_EQ(os::StampFile((folder.path / "none.ttf").string()), os::FileStamp{});
  EXPECT_EQ(os::StampFile(""), os::FileStamp{});
}

// Every spelling of a path and every link to a file name one file; a copy is another file.
TEST(FileIdentity, EverySpellingAndLinkOfAFileIsOneFile) {
  testing_support::TempFolder folder;
  std::filesystem::create_directory(folder.path / "scripts");
  const std::filesystem::path file = folder.path / "scripts" / "big.lua";
  std::ofstream(file) << "return 1";
  std::filesystem::create_symlink(file, folder.path / "link.lua");
  std::filesystem::create_hard_link(file, folder.path / "hard.lua");
  std::filesystem::copy_file(file, folder.path / "copy.lua");
  const std::string root = folder.path.string();
  const auto identity = os::IdentifyFile(file.string());
  ASSERT_TRUE(identity.has_value());
  for (const std::string& same :
       {root + "/scripts/./big.lua", root + "//scripts//big.lua",
        root + "/scripts/../scripts/big.lua", root + "/link.lua", root + "/hard.lua"}) {
    SCOPED_TRACE(same);
    EXPECT_EQ(os::IdentifyFile(same), identity);
  }
  EXPECT_NE(os::IdentifyFile(root + "/copy.lua"), identity);
  EXPECT_EQ(os::IdentifyFile(root + "/none.lua"), std::nullopt);
}

}  // namespace
