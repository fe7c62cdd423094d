/*
 * Checks how os::ReadWholeFile sorts a path into a WholeFileRead outcome (read, too large, not
 * regular, not opened) against a byte ceiling, and that os::OpenFileForReading hands out a
 * descriptor only for a regular file. Each read runs through RunBounded, whose exit code reports
 * both the outcome and whether the output string held exactly the expected bytes.
 */
#include "os/whole_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "tests/support/bounded_run.h"
#include "tests/support/temp_folder.h"

namespace {

using os::WholeFileRead;

// Each kind of path, read in a child with a bounded wait: only a regular file within the
// ceiling is read; a FIFO, a device and a folder are refused without blocking or reading.
TEST(WholeFile, OnlyARegularFileWithinTheCeilingIsRead) {
  testing_support::TempFolder folder;
  // The name gives no hint that this path is a FIFO and not a file.
  const std::filesystem::path fifo = folder.path / "settings.json";
  ASSERT_TRUE(testing_support::MakeFifo(fifo));
  std::ofstream(folder.path / "small.txt") << "twelve bytes";
  std::ofstream(folder.path / "ceiling.txt") << std::string(100, 'x');
  // At a ceiling of 100 the 100-byte file is read and the 101-byte one is too large, so the
  // ceiling itself is allowed.
  std::ofstream(folder.path / "large.txt") << std::string(101, 'x');
  // The default ceiling, 8 MiB, exactly and one byte past it (files with a hole: quick to make).
  for (const auto& [name, size] : {std::pair{"8MiB.txt", 8388608}, {"8MiB+1.txt", 8388609}}) {
    std::ofstream(folder.path / name).close();
    // resize_file lengthens the empty file to 8388608 (8 × 1024 × 1024) bytes, or one more,
    // without writing them.
    std::filesystem::resize_file(folder.path / name, size);
  }
  std::filesystem::create_directory(folder.path / "folder");
  constexpr std::size_t kSmallCeiling = 100;
  const struct {
    std::string path;
    std::size_t ceiling;
    WholeFileRead expected;
  } cases[] = {
      {(folder.path / "small.txt").string(), kSmallCeiling, WholeFileRead::kRead},
      {(folder.path / "ceiling.txt").string(), kSmallCeiling, WholeFileRead::kRead},
      {(folder.path / "large.txt").string(), kSmallCeiling, WholeFileRead::kTooLarge},
      {(folder.path / "8MiB.txt").string(), os::kMaxWholeFileBytes, WholeFileRead::kRead},
      {(folder.path / "8MiB+1.txt").string(), os::kMaxWholeFileBytes, WholeFileRead::kTooLarge},
      {fifo.string(), kSmallCeiling, WholeFileRead::kNotRegular},
      {"/dev/zero", kSmallCeiling, WholeFileRead::kNotRegular},
      {(folder.path / "folder").string(), kSmallCeiling, WholeFileRead::kNotRegular},
      {(folder.path / "missing.txt").string(), kSmallCeiling, WholeFileRead::kNotOpened},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    // A refused read is therefore expected to leave contents empty, not at its starting "stale".
    std::string expected;  // the file's bytes when it is read, else nothing
    if (testCase.expected == WholeFileRead::kRead) {
      // The expected bytes are read here with plain ifstream, independent of the code under test.
      std::ifstream file(testCase.path, std::ios::binary);
      expected.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const auto run = testing_support::RunBounded([&] {
      std::string contents = "stale";
      const WholeFileRead result = os::ReadWholeFile(testCase.path, contents, testCase.ceiling);
      // Exit code 100 marks wrong contents; otherwise the outcome's own value is returned, so one
      // exit code checks both the result and the bytes.
      return contents == expected ? static_cast<int>(result) : 100;
    });
    ASSERT_TRUE(run.ended) << "the read did not end";
    EXPECT_EQ(run.exitCode, static_cast<int>(testCase.expected));
  }
}

TEST(WholeFile, OpenFileForReadingGivesADescriptorOfARegularFileOnly) {
  testing_support::TempFolder folder;
  std::ofstream(folder.path / "sound.wav") << "RIFF";
  // Preset to kRead so the later checks show that each failing call wrote its own outcome.
  WholeFileRead problem = WholeFileRead::kRead;
  const int descriptor = os::OpenFileForReading((folder.path / "sound.wav").string(), problem);
  ASSERT_GE(descriptor, 0);
  char bytes[8] = {};
  // Asking for 8 bytes returns the 4 of "RIFF", so the descriptor reads the file from its start.
  EXPECT_EQ(read(descriptor, bytes, sizeof(bytes)), 4);
  close(descriptor);

  // /dev/null exists but is a device, so it is refused as kNotRegular, unlike the missing path's
  // kNotOpened.
  EXPECT_EQ(os::OpenFileForReading("/dev/null", problem), -1);
  EXPECT_EQ(problem, WholeFileRead::kNotRegular);
  EXPECT_EQ(os::OpenFileForReading((folder.path / "missing").string(), problem), -1);
  EXPECT_EQ(problem, WholeFileRead::kNotOpened);
}

}  // namespace
