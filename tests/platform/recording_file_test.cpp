/*
 * Checks how input recordings become text and come back: RecordingText and WriteRecordingText
 * print a recording, SaveRecordingFile and LoadRecordingFile carry it to and from a file, and
 * ParseRecording reads text under a RecordingLimits. Small helpers build JSON documents and
 * recordings full of awkward floats, which are written, read back and compared bit for bit. The
 * refusal cases feed malformed, mistyped or oversized text and match only a telling part of each
 * error message. Files are read in 64 KiB pieces, and the limits' stopRequested is asked before
 * each piece, so tests can count pieces read and halt a read partway.
 */
#include "platform/recording_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;
using testing_support::TempFolder;

// One frame object with `states` button states all 3 and `ranges` range values all 0.5; counts
// other than 24 are how the short-array refusals are produced.
json Frame(int index, std::size_t states, std::size_t ranges) {
  return {{"Frame Index", index},
          {"Button States", json(std::vector<int>(states, 3))},
          {"Range Values", json(std::vector<double>(ranges, 0.5))}};
}

// Wraps frames with seeds 7 and -8; the negative gameplay seed is read back as its unsigned 32-bit
// bits, 4294967288.
json Document(json frames) {
  return {{"Frames", std::move(frames)}, {"Standard RNG Seed", 7}, {"Gameplay RNG Seed", -8}};
}

// A recording whose ranges hold floats of every printed form: zero, negative zero, a fraction
// without an exact decimal, the largest float, a subnormal, large and small exponents.
InputRecording OddRecording(int frames) {
  InputRecording recording;
  recording.standardSeed = 3000000000u;  // above the signed range: written negative
  recording.gameplaySeed = 42;
  const float odd[] = {0.0f,   -0.0f, 0.1f,     -0.25f, FLT_MAX,
                       1e-40f, 1e20f, -3.5e-7f, 1.0f,   123456.7f};
  // Each frame shifts the states and floats by one action, so that over ten frames every odd float
  // lands on every action.
  for (int index = 0; index < frames; ++index) {
    RecordedFrame frame;
    frame.frameIndex = index;
    for (std::size_t action = 0; action < frame.states.size(); ++action) {
      // The states cycle through all four values 0..3; for example, frame 1, action 0 gives (0 +
      // 1) % 4 = 1.
      frame.states[action] =
          static_cast<ButtonState>((action + static_cast<std::size_t>(index)) % 4);
      // The index wraps over the ten floats; for example, frame 2, action 9 gives (9 + 2) % 10 =
      // 1, which is negative zero.
      frame.ranges[action] = odd[(action + static_cast<std::size_t>(index)) % std::size(odd)];
    }
    recording.frames.push_back(frame);
  }
  return recording;
}

void ExpectSameRecording(const InputRecording& read, const InputRecording& written) {
  EXPECT_EQ(read.standardSeed, written.standardSeed);
  EXPECT_EQ(read.gameplaySeed, written.gameplaySeed);
  // This is an assertion rather than an expectation, so the loop below never indexes past the
  // shorter frame list.
  ASSERT_EQ(read.frames.size(), written.frames.size());
  for (std::size_t i = 0; i < read.frames.size(); ++i) {
    EXPECT_EQ(read.frames[i].frameIndex, written.frames[i].frameIndex);
    EXPECT_EQ(read.frames[i].states, written.frames[i].states) << "frame " << i;
    // Compared bit for bit: negative zero stays negative.
    EXPECT_EQ(0, std::memcmp(read.frames[i].ranges.data(), written.frames[i].ranges.data(),
                             sizeof(float) * read.frames[i].ranges.size()))
        << "frame " << i;
  }
}

// Builds long stretches from pieces of more than one byte, such as an escaped quote, whose length
// the lexer must count by bytes.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The text of `what`'s error, or "" when it did not throw.
template <class Read>
std::string ErrorOf(Read&& what) {
  // Only std::exception is caught; anything else thrown leaves the test as a failure of its own.
  try {
    what();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The file keeps the form the game has always written: the document printed whole by the JSON
// library, as SaveJsonFile prints it.
TEST(RecordingFile, TextIsTheDocumentAsSaveJsonFilePrintsIt) {
  // Zero frames checks the empty "Frames" array, and three frames checks the separators between
  // frames.
  for (const int frames : {0, 1, 3}) {
    const InputRecording recording = OddRecording(frames);
    // The expected text is built independently of RecordingText, with the seeds taken as signed
    // 32-bit values, so 3000000000 prints as -1294967296.
    json document = {{"Frames", json::array()},
                     {"Standard RNG Seed", static_cast<std::int32_t>(recording.standardSeed)},
                     {"Gameplay RNG Seed", static_cast<std::int32_t>(recording.gameplaySeed)}};
    for (const RecordedFrame& frame : recording.frames) {
      json states = json::array();
      json ranges = json::array();
      for (std::size_t action = 0; action < frame.states.size(); ++action) {
        states.push_back(static_cast<int>(frame.states[action]));
        // Each float is widened to a double before it is stored, so the printed form is that of
        // the double (0.1f does not print as 0.1); the reader must narrow it back to the same
        // bits.
        ranges.push_back(static_cast<double>(frame.ranges[action]));
      }
      document["Frames"].push_back(
          {{"Frame Index", frame.frameIndex}, {"Button States", states}, {"Range Values", ranges}});
    }
    // Indent 4, ASCII not forced, and invalid UTF-8 replaced rather than thrown; RecordingText
    // must match this byte for byte.
    EXPECT_EQ(RecordingText(recording),
              document.dump(4, ' ', false, json::error_handler_t::replace))
        << frames << " frames";
  }
}

TEST(RecordingFile, SavedRecordingLoadsBackTheSame) {
  TempFolder folder;
  // Forty frames run the ten-float rotation four times, so each odd float passes through every
  // action.
  const InputRecording written = OddRecording(40);
  std::string path = (folder.path / "macro.txt").string();
  testing::internal::CaptureStdout();
  SaveRecordingFile(written, path);
  const InputRecording read = LoadRecordingFile(path);
  const std::string output = testing::internal::GetCapturedStdout();
  ExpectSameRecording(read, written);
  // The success lines are set off by blank lines on both sides; a save or a load that printed
  // nothing would fail here.
  EXPECT_NE(output.find("\nSuccessfully saved to " + path + "\n\n"), std::string::npos) << output;
  EXPECT_NE(output.find("\nSuccessfully loaded from " + path + "\n\n"), std::string::npos)
      << output;
}

// Three minutes of updates make a file above the 8 MiB that JSON files are read whole up to.
TEST(RecordingFile, RecordingLargerThanTheWholeFileCeilingLoads) {
  TempFolder folder;
  // 3 × 60 × 60 = 10,800 frames, that is three minutes at 60 updates a second.
  const InputRecording written = OddRecording(3 * 60 * 60);
  std::string path = (folder.path / "macro.txt").string();
  testing::internal::CaptureStdout();
  SaveRecordingFile(written, path);
  const InputRecording read = LoadRecordingFile(path);
  testing::internal::GetCapturedStdout();
  // Without this check, a format that printed smaller could leave the file under the ceiling, and
  // the test would pass without testing the large-file path.
  EXPECT_GT(std::filesystem::file_size(path), 8u * 1024u * 1024u);
  ExpectSameRecording(read, written);
}

TEST(RecordingFile, WriterStopsAtTheFirstFailedWrite) {
  int writes = 0;
  // The sink refuses the first piece it gets; the writer must report false and ask for no further
  // writes, as `writes` staying at 1 shows.
  EXPECT_FALSE(WriteRecordingText(OddRecording(200), [&writes](std::string_view) {
    ++writes;
    return false;
  }));
  EXPECT_EQ(writes, 1);
}

TEST(RecordingFile, RecordingsThatCannotBeReplayedAreRefusedWithWhatIsWrong) {
  json stateOutOfRange = Document(json::array({Frame(0, 24, 24)}));
  stateOutOfRange["Frames"][0]["Button States"][5] = 4;
  json missingIndex = Document(json::array({Frame(0, 24, 24)}));
  missingIndex["Frames"][0].erase("Frame Index");
  json statesObject = Document(json::array({Frame(0, 24, 24)}));
  statesObject["Frames"][0]["Button States"] = json::object();
  json rangesMissing = Document(json::array({Frame(0, 24, 24)}));
  rangesMissing["Frames"][0].erase("Range Values");
  json missingSeed = Document(json::array({Frame(0, 24, 24)}));
  missingSeed.erase("Gameplay RNG Seed");
  // `value` in place of the first value of `key` (an element of an array, else the value).
  const auto withValue = [](const char* key, json value) {
    json document = Document(json::array({Frame(0, 24, 24), Frame(1, 24, 24)}));
    const std::string name = key;
    if (name == "Frame Index") {
      document["Frames"][1][key] = std::move(value);
    } else if (name == "Range Values" || name == "Button States") {
      document["Frames"][1][key][2] = std::move(value);
    } else {
      document[key] = std::move(value);
    }
    return document.dump();
  };

  // Byte offsets count from 0: in {"Notes": the value starts at byte 10, so of 300 brackets the
  // one at byte 265 is the 257th level, counting the object. A run is measured from the start of
  // the last string or number, or from the document's start: the key "More" starts at byte 13, and
  // a document of blanks counts from byte 0.
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"not an object", "[]", "the document has no \"Frames\" array"},
      {"no frames key", R"({"Standard RNG Seed": 1, "Gameplay RNG Seed": 2})",
       "the document has no \"Frames\" array"},
      {"frames not an array", withValue("Frames", 5), "the document has no \"Frames\" array"},
      {"short button states", Document(json::array({Frame(0, 24, 24), Frame(1, 23, 24)})).dump(),
       "frame 1 \"Button States\" holds fewer than 24 values"},
      {"short range values", Document(json::array({Frame(0, 24, 10)})).dump(),
       "frame 0 \"Range Values\" holds fewer than 24 values"},
      {"states not an array", statesObject.dump(), "frame 0 \"Button States\" is not an array"},
      {"ranges missing", rangesMissing.dump(), "frame 0 \"Range Values\" is not an array"},
      {"frame not an object", Document(json::array({Frame(0, 24, 24), 1})).dump(),
       "frame 1 is not an object"},
      {"frame an array", Document(json::array({json::array()})).dump(), "frame 0 is not an object"},
      {"missing seed", missingSeed.dump(), "\"Gameplay RNG Seed\" is missing"},
      {"state outside 0..3", stateOutOfRange.dump(), "frame 0 holds a button state 4 outside 0..3"},
      // Values of the wrong kind: the JSON library's type error, with where the value is.
      {"range a string", withValue("Range Values", "fast"),
       "[json.exception.type_error.302] (/Frames/1/Range Values/2) type must be number, but is "
       "string"},
      {"state a boolean", withValue("Button States", true),
       "(/Frames/1/Button States/2) type must be number, but is boolean"},
      {"state an array", withValue("Button States", json::array({1})),
       "(/Frames/1/Button States/2) type must be number, but is array"},
      {"frame index an object", withValue("Frame Index", json::object()),
       "(/Frames/1/Frame Index) type must be number, but is object"},
      {"frame index missing", missingIndex.dump(),
       "(/Frames/0/Frame Index) type must be number, but is null"},
      {"seed a string", withValue("Standard RNG Seed", "7"),
       "(/Standard RNG Seed) type must be number, but is string"},
      // Numbers outside what they are read into: converting them is undefined.
      {"frame index float beyond 64 bits", withValue("Frame Index", 1e19), "is outside"},
      {"frame index float below 64 bits", withValue("Frame Index", -1e300), "is outside"},
      {"frame index beyond int", withValue("Frame Index", std::int64_t{1} << 40), "is outside"},
      {"frame index unsigned beyond 64-bit signed", withValue("Frame Index", ~std::uint64_t{0}),
       "is outside"},
      {"seed float beyond 64 bits", withValue("Standard RNG Seed", 3e19), "is outside"},
      {"seed beyond 32 bits", withValue("Gameplay RNG Seed", std::int64_t{1} << 33), "is outside"},
      {"range beyond float", withValue("Range Values", 1e39),
       "frame 1 holds a range value 1e+39 that is not a finite float"},
      // What LoadJsonFile refuses before any reader sees the document.
      {"cut short", R"({"Frames": [)", "[json.exception.parse_error.101]"},
      {"empty", "", "[json.exception.parse_error.101]"},
      {"trailing text", Document(json::array({Frame(0, 24, 24)})).dump() + " x",
       "[json.exception.parse_error.101]"},
      {"comment", "/* */" + Document(json::array({Frame(0, 24, 24)})).dump(),
       "[json.exception.parse_error.101]"},
      {"nested too deep in a key the reader skips",
       R"({"Notes": )" + std::string(300, '[') + std::string(300, ']') + "}",
       "arrays and objects are nested deeper than 256 levels at byte 265"},
      // Stretches the JSON library's lexer would gather whole, however long.
      {"long string value", R"({"Notes": ")" + std::string(5000, 'x') + "\"}",
       "a string longer than 4096 bytes at byte 10"},
      {"long string with escaped quotes", R"({"Notes": ")" + Repeat("\\\"", 2500) + "\"}",
       "a string longer than 4096 bytes at byte 10"},
      {"long key", "{\"" + std::string(5000, 'k') + "\": 1}",
       "a string longer than 4096 bytes at byte 1"},
      {"long number", R"({"Notes": -1)" + std::string(5000, '0') + "}",
       "a number longer than 4096 bytes at byte 10"},
      {"long fraction", R"({"Notes": 0.)" + std::string(5000, '5') + "}",
       "a number longer than 4096 bytes at byte 10"},
      {"long run of literals", R"({"Notes": [)" + Repeat("null,", 1000) + "true]}",
       "more than 4096 bytes from byte 1 start no new string or number"},
      {"long run of brackets", R"({"Notes": 1, "More": [)" + Repeat("[],", 2000) + "[]]}",
       "more than 4096 bytes from byte 13 start no new string or number"},
      {"long run of blanks", "{" + std::string(5000, ' ') + "}",
       "more than 4096 bytes from byte 0 start no new string or number"},
      // What the parser refuses before it comes to the byte past the bound is refused as such.
      {"malformed before a long stretch", R"({"Notes": x)" + std::string(5000, ' ') + "}",
       "[json.exception.parse_error.101] parse error at line 1, column 11"},
      {"no frames before a long stretch", R"({"Frames": 5)" + std::string(5000, ' ') + "}",
       "the document has no \"Frames\" array"},
  };
  // Each error is matched as a substring, so a case may give only the part that names what is
  // wrong, such as "is outside".
  for (const auto& row : cases) {
    const std::string error = ErrorOf([&] { ParseRecording(row.text); });
    EXPECT_NE(error.find(row.error), std::string::npos)
        << row.name << ": \"" << error << "\" does not say \"" << row.error << "\"";
  }
  // The untouched document parses, so each refusal above comes from the one change made to it.
  EXPECT_NO_THROW(ParseRecording(Document(json::array({Frame(0, 24, 24)})).dump()));
}

TEST(RecordingFile, MoreFramesThanTheCeilingAreRefused) {
  RecordingLimits limits;
  limits.maxFrames = 2;
  const std::string two = RecordingText(OddRecording(2));
  const std::string three = RecordingText(OddRecording(3));
  // Exactly maxFrames frames are accepted; the bound is inclusive.
  EXPECT_EQ(ParseRecording(two, limits).frames.size(), 2u);
  EXPECT_EQ(ErrorOf([&] { ParseRecording(three, limits); }),
            "the recording holds more than 2 frames");
}

TEST(RecordingFile, FilesThatCannotBeReadAreRefusedAsLoadJsonFileRefusesThem) {
  TempFolder folder;
  const std::string recording = RecordingText(OddRecording(2));
  std::ofstream(folder.path / "macro.txt") << recording;
  std::filesystem::create_directories(folder.path / "folder.txt");
  RecordingLimits small;
  // One byte under the file's size, so the file just exceeds the ceiling.
  small.maxBytes = recording.size() - 1;

  const RecordingLimits defaults;
  const struct {
    const char* name;
    const char* file;
    const RecordingLimits* limits;
    std::string error;
  } cases[] = {
      {"missing", "none.txt", &defaults, "Unable to open file for reading: "},
      {"a folder", "folder.txt", &defaults, " (it is not a regular file)"},
      {"above the ceiling", "macro.txt", &small,
       " (it is larger than " + std::to_string(small.maxBytes) + " bytes)"},
  };
  for (const auto& row : cases) {
    std::string path = (folder.path / row.file).string();
    const std::string error = ErrorOf([&] { LoadRecordingFile(path, *row.limits); });
    EXPECT_NE(error.find(row.error), std::string::npos) << row.name << ": " << error;
    // Each refusal must also name the file it was about.
    EXPECT_NE(error.find(path), std::string::npos) << row.name << ": " << error;
  }
  // A ceiling equal to the file's size reads it, so maxBytes is inclusive.
  small.maxBytes = recording.size();
  std::string path = (folder.path / "macro.txt").string();
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadRecordingFile(path, small).frames.size(), 2u);
  testing::internal::GetCapturedStdout();
}

// The stretch is refused while the lexer gathers it, not once it holds the whole of it: a
// 1 MiB string is refused in the first 64 KiB piece read.
TEST(RecordingFile, LongStretchIsRefusedBeforeTheRestOfTheFileIsRead) {
  TempFolder folder;
  std::ofstream(folder.path / "macro.txt")
      << R"({"Notes": ")" + std::string(std::size_t{1} << 20, 'x') + "\", \"Frames\": []}";
  int piecesRead = 0;
  RecordingLimits limits;
  // Asked once before each piece is read; returning false lets the read go on, so the count is the
  // number of pieces read.
  limits.stopRequested = [&piecesRead] {
    ++piecesRead;
    return false;
  };
  std::string path = (folder.path / "macro.txt").string();
  EXPECT_EQ(ErrorOf([&] { LoadRecordingFile(path, limits); }),
            "a string longer than 4096 bytes at byte 10");
  // A count of 1 shows the refusal came inside the first piece, while the string's start plus 4096
  // bytes was still within it.
  EXPECT_EQ(piecesRead, 1);
}

// `tail` at byte `at` of the text, after an array of numbers (each a stretch of two bytes).
std::string AfterNumbersUpTo(std::size_t at, std::string_view tail) {
  // The prefix is 11 bytes, so `at` must be at least 11. For at = 65534, pairs of "1," raise the
  // size to 65533, and one blank then puts the tail at byte 65534. Each "1" starts a new number,
  // so the padding never forms a long stretch of its own.
  std::string text = R"({"Notes": [)";
  while (text.size() + 2 <= at) text += "1,";
  text.append(at - text.size(), ' ');
  return text.append(tail);
}

// A file is read in pieces of 64 KiB: a string, an escape, a number or a stretch that runs on
// into the next piece is followed on there.
TEST(RecordingFile, StretchesAreFollowedAcrossPieces) {
  constexpr std::size_t kPiece = 64 * 1024;
  const std::string rest = R"(, "Frames": [], "Standard RNG Seed": 1, "Gameplay RNG Seed": 2})";
  // With the string at byte 64000, its 4002 bytes plus "]," make 4004, and 92 blanks put the next
  // key's quote at 68096, which is 4096 bytes on and past the piece boundary at 65536; 93 blanks
  // make 4097.
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"escaped quote first in a piece",
       AfterNumbersUpTo(kPiece - 2, "\"\\\"" + std::string(5000, 'x') + "\"]" + rest),
       "a string longer than 4096 bytes at byte 65534"},
      {"number into the next piece",
       AfterNumbersUpTo(kPiece - 6, "-" + std::string(5000, '1') + "]" + rest),
       "a number longer than 4096 bytes at byte 65530"},
      // 4,096 bytes from the string's start to the next key's, then one more.
      {"stretch at the bound",
       AfterNumbersUpTo(
           64000, "\"" + std::string(4000, 'x') + "\"]," + std::string(92, ' ') + rest.substr(2)),
       ""},
      {"stretch past the bound",
       AfterNumbersUpTo(
           64000, "\"" + std::string(4000, 'x') + "\"]," + std::string(93, ' ') + rest.substr(2)),
       "more than 4096 bytes from byte 64000 start no new string or number"},
  };
  TempFolder folder;
  std::string path = (folder.path / "macro.txt").string();
  for (const auto& row : cases) {
    // The file is truncated before each case, so a shorter case leaves nothing of a longer one
    // behind.
    std::ofstream(path, std::ios::trunc) << row.text;
    testing::internal::CaptureStdout();
    // An expected error of "" means the load must succeed; stdout is captured because a successful
    // load prints its line.
    EXPECT_EQ(ErrorOf([&] { LoadRecordingFile(path); }), row.error) << row.name;
    testing::internal::GetCapturedStdout();
  }
}

// A close request during the read of a long recording stops it before the next piece is read.
TEST(RecordingFile, StopRequestEndsTheReadOfAFileAtOnce) {
  TempFolder folder;
  std::string path = (folder.path / "macro.txt").string();
  testing::internal::CaptureStdout();
  SaveRecordingFile(OddRecording(200), path);
  testing::internal::GetCapturedStdout();
  // More than three pieces guarantees that a second piece exists to be stopped before.
  ASSERT_GT(std::filesystem::file_size(path), 3u * 64u * 1024u);

  int asked = 0;
  RecordingLimits limits;
  // The first ask, before piece one, lets the read go on; the second, before piece two, stops it,
  // so the error names byte 65536.
  limits.stopRequested = [&asked] { return ++asked == 2; };
  EXPECT_EQ(ErrorOf([&] { LoadRecordingFile(path, limits); }),
            "the read stopped at byte 65536 as the game is closing");
  EXPECT_EQ(asked, 2);
}

TEST(RecordingFile, WhatTheReaderToleratesIsRead) {
  // Keys in another order, keys it does not know (with nested values), values past the 24th
  // (of any kind), numbers at the edges of their range, booleans as range values.
  json frame = Frame(0, 26, 25);
  frame["Button States"][24] = json::array({json::object({{"a", 1}})});
  frame["Button States"][25] = "more";
  frame["Range Values"][24] = nullptr;
  // A fraction within int range is cut off, so 2147483647.9 reads as 2147483647.
  frame["Frame Index"] = 2147483647.9;
  // 3.5 is accepted and read as state 3.
  frame["Button States"][0] = 3.5;
  // Just inside the float range, whose largest value is about 3.4028e38, so this is not refused as
  // the 1e39 case is.
  frame["Range Values"][0] = -3.4e38;
  // Booleans read as 1 and 0, as the checks below show.
  frame["Range Values"][1] = true;
  frame["Range Values"][2] = false;
  // "Frames" is looked for only at the top level, so this nested one is ignored.
  frame["Comment"] = {{"Frames", json::array()}, {"Button States", 1}};
  // Keys, strings and numbers just short of the longest stretch read.
  frame[std::string(4000, 'k')] = std::string(4000, 'v');
  // The standard seed's number is 12 characters plus 4000 zeros, 4012 bytes, just under the bound;
  // the gameplay seed is the largest unsigned 32-bit value.
  std::string text = R"({"Gameplay RNG Seed": 4294967295, "Notes": [[{"Frames": 1}]],
                         "Standard RNG Seed": -2147483648.)" +
                     std::string(4000, '0') + R"(, "Frames": )" + json::array({frame}).dump() + "}";

  const InputRecording read = ParseRecording(text);
  // -2147483648 is kept as its unsigned 32-bit bits, 2147483648.
  EXPECT_EQ(read.standardSeed, 2147483648u);
  EXPECT_EQ(read.gameplaySeed, 4294967295u);
  ASSERT_EQ(read.frames.size(), 1u);
  EXPECT_EQ(read.frames[0].frameIndex, 2147483647);
  // States are read from the first 24 values only; the extra states, of other kinds, are ignored.
  EXPECT_EQ(read.frames[0].states[0], static_cast<ButtonState>(3));
  EXPECT_EQ(read.frames[0].states[23], static_cast<ButtonState>(3));
  EXPECT_FLOAT_EQ(read.frames[0].ranges[0], -3.4e38f);
  EXPECT_EQ(read.frames[0].ranges[1], 1.0f);
  EXPECT_EQ(read.frames[0].ranges[2], 0.0f);
  // Untouched values keep Frame's 0.5, and the null in slot 24 is past the 24 values read.
  EXPECT_EQ(read.frames[0].ranges[23], 0.5f);

  // A recorded run of no updates: its seeds, and no frames.
  const InputRecording empty = ParseRecording(Document(json::array()).dump());
  EXPECT_EQ(empty.standardSeed, 7u);
  EXPECT_EQ(empty.gameplaySeed, static_cast<std::uint32_t>(-8));
  EXPECT_TRUE(empty.frames.empty());
}

}  // namespace
