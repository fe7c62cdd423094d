// Reading and writing a 20-minute input recording (72,000 updates at 60 a second), the file the
// game reads at start-up to replay a run and writes at the end of a recorded one.
//
//   build/release/bench/bench_recording
//
// Two recordings: "typical" holds what a played run holds (most range values 0, buttons held at
// 1, the pointer and the camera axes moving some of the time), about 1.1 KB per update;
// "every float long" gives every range value a float of full precision, the largest form a frame
// is written in, about 1.6 KB per update. The counters give the file's size, and bytes and
// updates per second.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/quiet_stdout.h"
#include "platform/game_action.h"
#include "platform/input_recording.h"
#include "platform/recording_file.h"

namespace {

constexpr int kUpdates = 20 * 60 * 60;

// Updates of a run: each action pressed at its own rhythm; while `everyFloatLong`, every range
// value is a float printed with all its digits, otherwise the axes move part of the time.
InputRecording MakeRecording(bool everyFloatLong) {
  InputRecording recording;
  recording.standardSeed = 1234;
  recording.gameplaySeed = 5678;
  recording.frames.reserve(kUpdates);
  for (int update = 0; update < kUpdates; ++update) {
    RecordedFrame frame;
    frame.frameIndex = update;
    for (int action = 0; action < kGameActionCount; ++action) {
      const auto at = static_cast<std::size_t>(action);
      const int phase = update % (90 + 17 * action);
      ButtonState state = ButtonState::FALSE;
      if (phase == 0) {
        state = ButtonState::TRIGGERED;
      } else if (phase < 10) {
        state = ButtonState::TRUE;
      } else if (phase == 10) {
        state = ButtonState::RELEASED;
      }
      frame.states[at] = state;
      const float swing = static_cast<float>(((update + 13 * action) % 120) - 60) / 61.0f;
      const bool axis = action == X_AXIS || action == Y_AXIS || action == X_TURN ||
                        action == VIRTUAL_CURSOR_X || action == VIRTUAL_CURSOR_Y;
      if (everyFloatLong || (axis && update % 600 < 200)) {
        frame.ranges[at] = swing;
      } else {
        frame.ranges[at] = phase < 10 ? 1.0f : 0.0f;
      }
    }
    recording.frames.push_back(frame);
  }
  return recording;
}

// A temporary folder for the files, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kelvaris-recording-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  std::filesystem::path path;
};

const char* RecordingName(std::int64_t everyFloatLong) {
  return everyFloatLong != 0 ? "every float long" : "typical";
}

void BM_ReadRecording(benchmark::State& state) {
  BenchFolder folder;
  std::string path = (folder.path / "macro.txt").string();
  {
    QuietStdout quiet;
    SaveRecordingFile(MakeRecording(state.range(0) != 0), path);
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    QuietStdout quiet;
    InputRecording read = LoadRecordingFile(path);
    if (read.frames.size() != static_cast<std::size_t>(kUpdates)) {
      state.SkipWithError("the recording did not read back whole");
    }
    benchmark::DoNotOptimize(read);
  }
  state.SetLabel(RecordingName(state.range(0)));
  state.counters["file_bytes"] = bytes;
  state.counters["bytes_per_second"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["updates_per_second"] =
      benchmark::Counter(kUpdates, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the end of a recorded run costs: the file written in one step (flushed to disk).
void BM_SaveRecording(benchmark::State& state) {
  BenchFolder folder;
  std::string path = (folder.path / "macro.txt").string();
  const InputRecording recording = MakeRecording(state.range(0) != 0);
  for (auto _ : state) {
    QuietStdout quiet;
    SaveRecordingFile(recording, path);
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  state.SetLabel(RecordingName(state.range(0)));
  state.counters["file_bytes"] = bytes;
  state.counters["bytes_per_second"] =
      benchmark::Counter(bytes, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SaveRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
