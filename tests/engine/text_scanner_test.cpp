/*
 * Tests TextScanner, which reads white-space-separated tokens from a text or a file. A read
 * succeeds only when the whole token parses. A failed read still consumes the token and leaves the
 * output unchanged, and reading past the end also leaves outputs unchanged. Overlong tokens are
 * cut but stay one token, and counts are checked against an upper bound. Characters are read one
 * at a time, skipping white space, and Line reports the line of the last token. Files open even
 * from backslashed paths; missing files, directories and non-regular files read as empty.
 */
#include "engine/text_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

TEST(TextScanner, NumbersMustFillTheWholeToken) {
  struct IntCase {
    const char* token;
    int base;
    bool ok;
    int value;
  };
  // With base 0 the prefix picks the base: "0x1F" is 31, "017" is octal 15, and "08" fails because
  // 8 is not an octal digit. With base 10, "0x1F" stops at 'x', so it fails. "2147483648" is one
  // past the largest int and is rejected.
  const IntCase ints[] = {
      {"42", 10, true, 42},
      {"-7", 10, true, -7},
      {"+3", 10, true, 3},
      {"12abc", 10, false, 0},
      {"1.5", 10, false, 0},
      {"x", 10, false, 0},
      {"2147483647", 10, true, 2147483647},
      {"2147483648", 10, false, 0},
      {"99999999999", 10, false, 0},
      {"0x1F", 10, false, 0},
      {"0x1F", 0, true, 31},
      {"017", 0, true, 15},
      {"017", 10, true, 17},
      {"-0x10", 0, true, -16},
      {"08", 0, false, 0},
  };
  for (const IntCase& testCase : ints) {
    TextScanner scanner = TextScanner::FromText(testCase.token);
    // The value -99 is a sentinel: it must survive every failed read, which proves that failures
    // leave the output unchanged.
    int value = -99;
    EXPECT_EQ(scanner.ReadInt(value, testCase.base), testCase.ok)
        << testCase.token << " base " << testCase.base;
    EXPECT_EQ(value, testCase.ok ? testCase.value : -99) << testCase.token;
  }

  struct FloatCase {
    const char* token;
    bool ok;
    float value;
  };
  // inf, nan and the overflow 1e999 are rejected. The underflow 1e-60 is accepted as 0.
  const FloatCase floats[] = {
      {"1.5", true, 1.5f},   {"-0.25", true, -0.25f}, {"2e3", true, 2000.0f},
      {"7", true, 7.0f},     {"1e-60", true, 0.0f},  // underflow reads as zero, like the C library
      {"inf", false, 0.0f},  {"nan", false, 0.0f},    {"1e999", false, 0.0f},
      {"1.5x", false, 0.0f}, {"abc", false, 0.0f},
  };
  for (const FloatCase& testCase : floats) {
    TextScanner scanner = TextScanner::FromText(testCase.token);
    float value = -99.0f;
    EXPECT_EQ(scanner.ReadFloat(value), testCase.ok) << testCase.token;
    EXPECT_EQ(value, testCase.ok ? testCase.value : -99.0f) << testCase.token;
  }
}

TEST(TextScanner, FailedReadsConsumeTheTokenAndKeepTheOutput) {
  // A clip line "walk x 8 fast": the bad first frame and rate keep their defaults, and the
  // fields after a bad token are still read in place.
  TextScanner scanner = TextScanner::FromText("walk x 8 fast\nrun 0 4 12.5");
  std::string name;
  int first = 0;
  int last = 1;
  float rate = 60.0f;
  EXPECT_TRUE(scanner.ReadWord(name));
  // "x" fails but is consumed, so the next ReadInt reads 8. "fast" then fails for the rate, and
  // the following ReadWord starts at "run" on the next line.
  EXPECT_FALSE(scanner.ReadInt(first));
  EXPECT_TRUE(scanner.ReadInt(last));
  EXPECT_FALSE(scanner.ReadFloat(rate));
  EXPECT_EQ(name, "walk");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 8);
  EXPECT_EQ(rate, 60.0f);

  EXPECT_TRUE(scanner.ReadWord(name));
  EXPECT_TRUE(scanner.ReadInt(first));
  EXPECT_TRUE(scanner.ReadInt(last));
  EXPECT_TRUE(scanner.ReadFloat(rate));
  EXPECT_EQ(name, "run");
  EXPECT_EQ(rate, 12.5f);

  // A reader that loops "until the end" over tokens it cannot read still finishes.
  TextScanner garbage = TextScanner::FromText("a b c d");
  int reads = 0;
  int value = 5;
  // The reads < 100 bound only stops the loop if AtEnd is never reached. Each failed ReadInt
  // consumes one token, so exactly four reads empty "a b c d".
  while (!garbage.AtEnd() && reads < 100) {
    garbage.ReadInt(value);
    ++reads;
  }
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(value, 5);
}

TEST(TextScanner, EndOfTextLeavesOutputsUnchanged) {
  TextScanner scanner = TextScanner::FromText("tex.png 0\n  \t\n");
  std::string word;
  int count = -1;
  EXPECT_FALSE(scanner.AtEnd());
  EXPECT_TRUE(scanner.ReadWord(word));
  EXPECT_TRUE(scanner.ReadInt(count));
  EXPECT_TRUE(scanner.AtEnd()) << "trailing white space is not more content";

  word = "kept";
  int number = 3;
  float real = 2.5f;
  char character = 'k';
  EXPECT_FALSE(scanner.ReadWord(word));
  EXPECT_FALSE(scanner.ReadInt(number));
  EXPECT_FALSE(scanner.ReadFloat(real));
  // ReadCount and ReadChar also fail at the end without touching their outputs.
  EXPECT_FALSE(scanner.ReadCount(number, 10));
  EXPECT_FALSE(scanner.ReadChar(character));
  EXPECT_EQ(word, "kept");
  EXPECT_EQ(number, 3);
  EXPECT_EQ(real, 2.5f);
  EXPECT_EQ(character, 'k');
}

TEST(TextScanner, OverlongTokensAreCutAndStayOneToken) {
  // With a maximum token length of 4, "abcdefgh" reads as "abcd" and the rest of that token is
  // skipped. "123456" would be cut to "1234", a different number, so the read is refused, but the
  // token is still consumed and the next read finds 7.
  TextScanner scanner = TextScanner::FromText("abcdefgh 12 123456 7", 4);
  std::string word;
  int value = 0;
  EXPECT_TRUE(scanner.ReadWord(word));
  EXPECT_EQ(word, "abcd");
  EXPECT_TRUE(scanner.ReadInt(value)) << "the rest of the cut word must not be the next token";
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(scanner.ReadInt(value)) << "a cut number would be a different number";
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(scanner.ReadInt(value));
  EXPECT_EQ(value, 7);

  const std::string huge(300, 'p');
  TextScanner defaults = TextScanner::FromText(huge + " next");
  EXPECT_TRUE(defaults.ReadWord(word));
  // Without an explicit limit the cut is at kDefaultMaxTokenLength. The 300-character token still
  // counts as a single token.
  EXPECT_EQ(word, std::string(TextScanner::kDefaultMaxTokenLength, 'p'));
  EXPECT_TRUE(defaults.ReadWord(word));
  EXPECT_EQ(word, "next");
}

TEST(TextScanner, CountsOutsideTheirRangeAreRejected) {
  struct Case {
    const char* token;
    bool ok;
  };
  // With a bound of 10, the counts 0 through 10 are accepted. -1, 11, "x" and the non-integer
  // "1e2" are rejected.
  const Case cases[] = {{"0", true},   {"10", true}, {"3", true},   {"11", false},
                        {"-1", false}, {"x", false}, {"1e2", false}};
  for (const Case& testCase : cases) {
    TextScanner scanner = TextScanner::FromText(std::string(testCase.token) + " 4");
    int count = -5;
    EXPECT_EQ(scanner.ReadCount(count, 10), testCase.ok) << testCase.token;
    if (testCase.ok) {
      EXPECT_EQ(count, std::stoi(testCase.token));
    } else {
      EXPECT_EQ(count, -5) << testCase.token;
    }
    int next = 0;
    // Every case is followed by " 4", and reading 4 next shows that the count token was consumed
    // even when it was refused.
    EXPECT_TRUE(scanner.ReadInt(next)) << "the count token is consumed: " << testCase.token;
    EXPECT_EQ(next, 4);
  }
}

TEST(TextScanner, CharactersAreReadOneAtATimeSkippingWhiteSpace) {
  // A tile file: width, height, mode letter, separator, then tiles with or without blanks.
  TextScanner scanner = TextScanner::FromText("3 2 n\n-\n012\n3 4 5\n");
  int width = 0;
  int height = 0;
  char mode = 'x';
  char separator = 'x';
  ASSERT_TRUE(scanner.ReadInt(width));
  ASSERT_TRUE(scanner.ReadInt(height));
  ASSERT_TRUE(scanner.ReadChar(mode));
  ASSERT_TRUE(scanner.ReadChar(separator));
  EXPECT_EQ(mode, 'n');
  EXPECT_EQ(separator, '-');
  std::string tiles;
  char tile = 0;
  while (scanner.ReadChar(tile)) tiles += tile;
  EXPECT_EQ(tiles, "012345");
}

TEST(TextScanner, LineNamesTheLineOfTheLastToken) {
  TextScanner scanner = TextScanner::FromText("a\n\n  b c\nd");
  std::string word;
  EXPECT_EQ(scanner.Line(), 0);
  scanner.ReadWord(word);
  EXPECT_EQ(scanner.Line(), 1);
  scanner.ReadWord(word);
  EXPECT_EQ(scanner.Line(), 3);
  scanner.ReadWord(word);
  EXPECT_EQ(scanner.Line(), 3);
  scanner.ReadWord(word);
  EXPECT_EQ(scanner.Line(), 4);
}

TEST(TextScanner, FilesOpenByTheirNormalizedPathAndMissingOnesReadEmpty) {
  testing_support::TempFolder folder;
  const std::string path = (folder.path / "mesh.txt").string();
  std::ofstream(path) << "std_mesh 2\n3 2\n";

  std::string backslashed = path;
  // Every '/' in the path is turned into '\\', and the scanner must still open the file.
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  TextScanner scanner(backslashed);
  EXPECT_TRUE(scanner.IsOpen());
  std::string word;
  int count = 0;
  EXPECT_TRUE(scanner.ReadWord(word));
  EXPECT_EQ(word, "std_mesh");
  EXPECT_TRUE(scanner.ReadInt(count));
  EXPECT_EQ(count, 2);

  // A missing file and a directory both give a scanner that is not open, is already at its end and
  // leaves outputs unchanged.
  for (const std::string& unreadable :
       {(folder.path / "missing.txt").string(), folder.path.string()}) {
    TextScanner empty(unreadable);
    EXPECT_FALSE(empty.IsOpen()) << unreadable;
    EXPECT_TRUE(empty.AtEnd()) << unreadable;
    word = "kept";
    EXPECT_FALSE(empty.ReadWord(word)) << unreadable;
    EXPECT_EQ(word, "kept");
  }

  // A device without end is not read at all, and says so.
  testing::internal::CaptureStdout();
  // /dev/zero has no end. The scanner refuses it as not a regular file, prints one line on stdout
  // and behaves as empty text.
  const TextScanner endless("/dev/zero");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "TextScanner : '/dev/zero' is not a regular file; read as empty text\n");
  EXPECT_FALSE(endless.IsOpen());
  EXPECT_TRUE(endless.AtEnd());
}

}  // namespace
