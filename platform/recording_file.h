#pragma once
// Reading and writing the recording file (the JSON document of input_recording.h), streamed:
// neither direction holds the file's text or a document tree of it, so a recording of any
// length costs only its frames in memory (196 bytes per update; 20 minutes are 72,000 updates).
//
//   std::string path = RecordingPath();
//   InputRecording recording = LoadRecordingFile(path);   // throws, naming the file
//   SaveRecordingFile(recording, path);                    // in one step, as SaveJsonFile does
//
// The text written is the one SaveJsonFile writes for the document (keys in sorted order,
// indented by 4 blanks, floats in their shortest exact form, no line end after the last brace),
// so either can read what the other wrote. Reading takes the keys in any order, ignores keys it
// does not know and values past the 24th of an array, and refuses a recording that cannot be
// replayed as a whole:
//   - the messages LoadJsonFile gives for the file ("Unable to open file for reading: <path>",
//     "Unable to read file: <path> (it is larger than N bytes)", ..., the JSON library's parse
//     error for malformed JSON, "arrays and objects are nested deeper than 256 levels");
//   - the JSON library's type error 302 for a value of the wrong kind, with the value's JSON
//     pointer: "[json.exception.type_error.302] (/Frames/3/Button States/5) type must be
//     number, but is string" (a missing "Frame Index" is null);
//   - std::runtime_error for the rest: no "Frames" array, more frames than the ceiling, a
//     frame that is not an object, a state or range array that is missing or holds fewer than 24
//     values, a state outside 0..3, a frame index outside the int range, a seed outside the 32
//     bits (signed or unsigned spelling), a range value that is not a finite float, a missing
//     seed, a stretch of text longer than kMaxRecordingTokenBytes that the JSON library would
//     gather whole (below), a read stopped by `RecordingLimits::stopRequested`.
// A "Frames" array without frames is a recorded run of no updates: it reads, and replays nothing.
// Floats are truncated toward zero where an integer is read; a range value may be a boolean
// (1 or 0).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_recording.h"

// Most updates a recording holds: 12 hours at 60 updates a second (about 500 MB of frames).
// Recording stops adding frames there, so every recording written can be replayed.
constexpr std::size_t kMaxRecordedFrames = std::size_t{12} * 60 * 60 * 60;

// Largest recording file read: 8 GiB. A frame's written form takes at most about 1.6 KB, so a
// recording at the frame ceiling stays far below it.
constexpr std::uint64_t kMaxRecordingFileBytes = std::uint64_t{8} << 30;

// Longest stretch of text the JSON library's lexer is let gather at once. The lexer keeps every
// byte from the start of a string or number to the start of the next one (the string or number
// itself and the brackets, separators, blanks and literals after it), so a huge string, key or
// number, or a huge run of "null," or "[]," between them, would be held whole before the reader
// sees it. A recording's longest stretch is a key name or a number with the punctuation after
// it, a few dozen bytes; a file past the bound is refused as soon as the bound is passed:
//   "a string longer than 4096 bytes at byte <where it starts>"
//   "a number longer than 4096 bytes at byte <where it starts>"
//   "more than 4096 bytes from byte <where they start> start no new string or number"
constexpr std::size_t kMaxRecordingTokenBytes = 4 * 1024;

struct RecordingLimits {
  std::size_t maxFrames = kMaxRecordedFrames;
  std::uint64_t maxBytes = kMaxRecordingFileBytes;
  // Asked before each piece of a file is read (64 KiB); when it answers true (the game is
  // closing) the read stops at once, refused with "the read stopped at byte N as the game is
  // closing". A file at the size ceiling takes minutes to read.
  std::function<bool()> stopRequested;
};

// Normalizes `path` in place and reads the recording there, then writes
// "\nSuccessfully loaded from <path>\n" and a line end to standard output, as LoadJsonFile
// does. Throws as listed above.
InputRecording LoadRecordingFile(std::string& path, const RecordingLimits& limits = {});

// Reads a recording from its text (`limits.maxBytes` does not apply). Throws as listed above.
InputRecording ParseRecording(std::string_view text, const RecordingLimits& limits = {});

// Writes the recording's text piece by piece through `write`; stops and returns false as soon as
// `write` does.
bool WriteRecordingText(const InputRecording& recording,
                        const std::function<bool(std::string_view)>& write);

// The recording's text whole, for recordings small enough to hold (tests, tools).
std::string RecordingText(const InputRecording& recording);

// Normalizes `path` in place and replaces the file there with the recording's text in one step
// (WriteFileAtomically), then writes "\nSuccessfully saved to <path>\n" and a line end to
// standard output, as SaveJsonFile does. Throws std::runtime_error when the file cannot be
// written; the previous file is then left as it was.
void SaveRecordingFile(const InputRecording& recording, std::string& path);

// Writes the recording's text, as SaveRecordingFile does, to a new file under the first of
// `names` (normalized, all in one folder) at which nothing exists, and says so as SaveRecordingFile
// does. No file is ever replaced (WriteNewFileAtomically). Returns the path written; empty, with
// nothing written or said, when every name is taken. Throws std::runtime_error when the file
// cannot be written.
std::string SaveNewRecordingFile(const InputRecording& recording,
                                 const std::vector<std::string>& names);
