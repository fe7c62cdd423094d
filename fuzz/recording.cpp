// Input recordings: any bytes are parsed as a recording file, streamed as the game reads one. The
// reader may refuse a file by throwing (the input system catches it and plays nothing back).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "platform/recording_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A low frame ceiling, so that the limit is reached too.
  RecordingLimits limits;
  limits.maxFrames = 64;
  try {
    (void)ParseRecording(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  } catch (const std::exception&) {
  }
  return 0;
}
