#pragma once
// Opening a file for reading, and reading it whole into memory with a ceiling on its size.
//
//   std::string text;
//   const os::WholeFileRead result = os::ReadWholeFile("GAME/Shaders/Vertex/Sprite.glsl", text);
//   if (result != os::WholeFileRead::kRead) Report(path, os::DescribeWholeFileRead(result));
//
// Every file the game reads goes through OpenFileForReading: it opens without blocking and
// refuses anything but a regular file, so a FIFO, a device such as /dev/zero or a folder can
// neither hold the game inside open() (a FIFO blocks there until a writer appears, and a close
// signal does not interrupt it) nor feed it bytes without end. ReadWholeFile also stops at a
// ceiling, so a regular file far larger than any the game ships is refused. The path is used
// as given (callers normalise it first). Nothing throws except std::bad_alloc.

#include <cstddef>
#include <string>

#include "os/file_stamp.h"

namespace os {

// Largest file read whole by default: 8 MiB, many times the largest data file of the game.
constexpr std::size_t kMaxWholeFileBytes = 8u * 1024u * 1024u;

enum class WholeFileRead {
  kRead,        // `contents` holds the file
  kNotOpened,   // the file does not exist or cannot be opened
  kNotRegular,  // it is a FIFO, a device, a socket or a folder
  kReadFailed,  // it opened but a read failed
  kTooLarge,    // it holds more than the ceiling
};

// Opens `path` with O_RDONLY | O_NONBLOCK | O_CLOEXEC and checks, with fstat on the descriptor
// it got, that it is a regular file. Returns the descriptor (the caller closes it), or -1 with
// the reason in `problem` (kNotOpened or kNotRegular). O_NONBLOCK changes nothing for the reads
// of a regular file.
int OpenFileForReading(const std::string& path, WholeFileRead& problem,
                       FileIdentity* identity = nullptr);

// Replaces `contents` with the file's bytes; on any result but kRead `contents` is empty. When
// `identity` is given and the file was opened, it receives the identity of the file read (taken
// from the open descriptor, so it is the file whose bytes `contents` holds).
WholeFileRead ReadWholeFile(const std::string& path, std::string& contents,
                            std::size_t maxBytes = kMaxWholeFileBytes,
                            FileIdentity* identity = nullptr);

// A short text for a result, for error lines: "cannot be opened", "is not a regular file",
// "cannot be read", "is larger than 8388608 bytes".
std::string DescribeWholeFileRead(WholeFileRead result, std::size_t maxBytes = kMaxWholeFileBytes);

}  // namespace os
