/*
 * Checks RecordingToJson and RecordingFromJson. A recording written to JSON and parsed back keeps
 * its seeds, frame indices, button states and range values. An empty recording still writes a
 * "Frames" array. A document with anything that could not be replayed throws instead of yielding a
 * partial recording: a wrong shape, short arrays, a missing seed, or a number outside the type it
 * is read into. Frame and Document build a valid document that each failing case breaks in exactly
 * one place.
 */
#include "platform/input_recording.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

// Every state is 3 and every range 0.5; the tests use 24 of each as the full length, and fewer is
// refused.
json Frame(int index, std::size_t states, std::size_t ranges) {
  return {{"Frame Index", index},
          {"Button States", json(std::vector<int>(states, 3))},
          {"Range Values", json(std::vector<double>(ranges, 0.5))}};
}

json Document(json frames) {
  // A negative seed belongs to the valid baseline, so signed spellings of seeds are accepted.
  return {{"Frames", std::move(frames)}, {"Standard RNG Seed", 7}, {"Gameplay RNG Seed", -8}};
}

TEST(InputRecording, WrittenRecordingReadsBackTheSame) {
  InputRecording recording;
  recording.standardSeed = 3000000000u;  // above the signed range: written negative
  recording.gameplaySeed = 42;
  for (int index = 0; index < 3; ++index) {
    RecordedFrame frame;
    frame.frameIndex = index;
    frame.states.fill(ButtonState::FALSE);
    // The three frames differ only in SEND_RING, whose state comes from the frame index cast to
    // ButtonState and whose range steps by -0.25.
    frame.states[SEND_RING] = static_cast<ButtonState>(index);
    frame.ranges.fill(0.0f);
    frame.ranges[SEND_RING] = -0.25f * static_cast<float>(index);
    recording.frames.push_back(frame);
  }
  const json document = RecordingToJson(recording);
  // Button states are written as one entry per action: 24 here.
  EXPECT_EQ(document["Frames"][1]["Button States"].size(), 24u);
  // Range values are written as JSON floats, not integers, even where the value is whole.
  EXPECT_TRUE(document["Frames"][1]["Range Values"][0].is_number_float());

  // The round trip goes through text, so the unsigned seed above the signed range must survive
  // being dumped and parsed again.
  const InputRecording read = RecordingFromJson(json::parse(document.dump()));
  EXPECT_EQ(read.standardSeed, recording.standardSeed);
  EXPECT_EQ(read.gameplaySeed, recording.gameplaySeed);
  ASSERT_EQ(read.frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.frames[i].frameIndex, recording.frames[i].frameIndex);
    EXPECT_EQ(read.frames[i].states, recording.frames[i].states);
    EXPECT_EQ(read.frames[i].ranges, recording.frames[i].ranges);
  }
}

TEST(InputRecording, RunOfNoUpdatesStillWritesTheFramesKey) {
  // A default-constructed recording has no frames, yet the key and an empty array are still
  // written.
  const json document = RecordingToJson(InputRecording{});
  ASSERT_TRUE(document.contains("Frames"));
  EXPECT_TRUE(document["Frames"].is_array());
  EXPECT_TRUE(document["Frames"].empty());
}

TEST(InputRecording, DocumentsThatCannotBeReplayedAreRefusedWhole) {
  // Three documents are built here and broken in place: a seed erased, a state of 4, and a string
  // among the ranges.
  json missingSeed = Document(json::array({Frame(0, 24, 24)}));
  missingSeed.erase("Gameplay RNG Seed");
  json stateOutOfRange = Document(json::array({Frame(0, 24, 24)}));
  stateOutOfRange["Frames"][0]["Button States"][5] = 4;
  json stringRange = Document(json::array({Frame(0, 24, 24)}));
  stringRange["Frames"][0]["Range Values"][2] = "fast";
  // Numbers out of the range of what they are read into: converting them was undefined.
  const auto withValue = [](const char* key, json value) {
    json document = Document(json::array({Frame(0, 24, 24)}));
    // "Frame Index" replaces the first frame's index, "Range Values" replaces its first range, and
    // any other key is treated as a top-level seed.
    if (std::string(key) == "Frame Index") {
      document["Frames"][0][key] = std::move(value);
    } else if (std::string(key) == "Range Values") {
      document["Frames"][0][key][0] = std::move(value);
    } else {
      document[key] = std::move(value);
    }
    return document;
  };

  const struct {
    const char* name;
    json document;
  } cases[] = {
      {"not an object", json::array()},
      {"no frames key", {{"Standard RNG Seed", 1}, {"Gameplay RNG Seed", 2}}},
      {"no frames", Document(json::array())},
      {"short button states", Document(json::array({Frame(0, 24, 24), Frame(1, 23, 24)}))},
      {"short range values", Document(json::array({Frame(0, 24, 10)}))},
      {"frame not an object", Document(json::array({1}))},
      {"missing seed", missingSeed},
      {"state outside 0..3", stateOutOfRange},
      {"range of the wrong kind", stringRange},
      {"frame index float beyond 64 bits", withValue("Frame Index", 1e19)},
      {"frame index float below 64 bits", withValue("Frame Index", -1e300)},
      {"frame index beyond int", withValue("Frame Index", std::int64_t{1} << 40)},
      {"frame index unsigned beyond 64-bit signed", withValue("Frame Index", ~std::uint64_t{0})},
      {"seed float beyond 64 bits", withValue("Standard RNG Seed", 3e19)},
      {"seed beyond 32 bits", withValue("Gameplay RNG Seed", std::int64_t{1} << 33)},
      {"range beyond float", withValue("Range Values", 1e39)},
  };
  // Any std::exception is accepted: the test asks only that the whole document is refused.
  for (const auto& row : cases) {
    EXPECT_THROW(RecordingFromJson(row.document), std::exception) << row.name;
  }
  // The unbroken baseline must read, so each throw above comes from the one change its row made.
  EXPECT_NO_THROW(RecordingFromJson(Document(json::array({Frame(0, 24, 24)}))));
}

TEST(InputRecording, NumbersAtTheEdgesOfTheirRangeAreRead) {
  // Each value sits just inside what it is read into, and each must be read rather than refused.
  json document = Document(json::array({Frame(0, 24, 24)}));
  document["Standard RNG Seed"] = -2147483648.0;  // the signed spelling, as a float
  document["Gameplay RNG Seed"] = 4294967295u;    // the unsigned spelling
  document["Frames"][0]["Frame Index"] = 2147483647.9;
  document["Frames"][0]["Button States"][0] = 3.5;
  document["Frames"][0]["Range Values"][0] = -3.4e38;
  const InputRecording read = RecordingFromJson(document);
  // -2147483648 read into an unsigned 32-bit seed wraps to 2147483648, so the signed and unsigned
  // spellings name the same seed.
  EXPECT_EQ(read.standardSeed, 2147483648u);
  EXPECT_EQ(read.gameplaySeed, 4294967295u);
  // 2147483647.9 truncates toward zero to the largest int, and the state 3.5 likewise reads as 3.
  EXPECT_EQ(read.frames[0].frameIndex, 2147483647);
  EXPECT_EQ(read.frames[0].states[0], static_cast<ButtonState>(3));
  EXPECT_FLOAT_EQ(read.frames[0].ranges[0], -3.4e38f);
}

}  // namespace
