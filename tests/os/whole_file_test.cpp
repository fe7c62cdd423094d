#include "os/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/bounded_run.h"
#include "tests/support/temp_folder.h"

namespace {

using os::WholeFileRead;

// Each kind of path, read in a child with a bounded wait: only a regular file within the
// ceiling is read; a FIFO, a device and a folder are refused without blocking or reading.
TEST(WholeFile, OnlyARegularFileWithinTheCeilingIsRead) {
  testing_support::TempFolder folder;
  const std::filesystem::path fifo = folder.path / "settings.json";
  ASSERT_TRUE(testing_support::MakeFifo(fifo));
  std::ofstream(folder.path / "small.txt") << "twelve bytes";
  std::ofstream(folder.path / "large.txt") << std::string(101, 'x');
  std::filesystem::create_directory(folder.path / "folder");
  const struct {
    std::string path;
    WholeFileRead expected;
  } cases[] = {
      {(folder.path / "small.txt").string(), WholeFileRead::kRead},
      {(folder.path / "large.txt").string(), WholeFileRead::kTooLarge},
      {fifo.string(), WholeFileRead::kNotRegular},
      {"/dev/zero", WholeFileRead::kNotRegular},
      {(folder.path / "folder").string(), WholeFileRead::kNotRegular},
      {(folder.path / "missing.txt").string(), WholeFileRead::kNotOpened},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    const auto run = testing_support::RunBounded([&] {
      std::string contents = "stale";
      const WholeFileRead result = os::ReadWholeFile(testCase.path, contents, 100);
      const bool contentsRight =
          result == WholeFileRead::kRead ? contents == "twelve bytes" : contents.empty();
      return contentsRight ? static_cast<int>(result) : 100;
    });
    ASSERT_TRUE(run.ended) << "the read did not end";
    EXPECT_EQ(run.exitCode, static_cast<int>(testCase.expected));
  }
}

TEST(WholeFile, OpenFileForReadingGivesADescriptorOfARegularFileOnly) {
  testing_support::TempFolder folder;
  std::ofstream(folder.path / "sound.wav") << "RIFF";
  WholeFileRead problem = WholeFileRead::kRead;
  const int descriptor = os::OpenFileForReading((folder.path / "sound.wav").string(), problem);
  ASSERT_GE(descriptor, 0);
  char bytes[8] = {};
  EXPECT_EQ(read(descriptor, bytes, sizeof(bytes)), 4);
  close(descriptor);

  EXPECT_EQ(os::OpenFileForReading("/dev/null", problem), -1);
  EXPECT_EQ(problem, WholeFileRead::kNotRegular);
  EXPECT_EQ(os::OpenFileForReading((folder.path / "missing").string(), problem), -1);
  EXPECT_EQ(problem, WholeFileRead::kNotOpened);
}

}  // namespace
