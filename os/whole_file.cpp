/*
 * Opens a path without blocking and keeps the descriptor only for a regular file, optionally
 * reporting its device and inode from that descriptor. ReadWholeFile builds on this, reading 8 KiB
 * chunks until end of file, a failed read or the size ceiling. DescribeWholeFileRead turns each
 * result into a short phrase for error lines.
 */
#include "os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

int OpenFileForReading(const std::string& path, WholeFileRead& problem, FileIdentity* identity) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    problem = WholeFileRead::kNotOpened;
    return -1;
  }
  struct stat status {};
  // The check runs on the open descriptor, not on the path, so the file tested is the one later
  // read even if the path is replaced meanwhile.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    problem = WholeFileRead::kNotRegular;
    return -1;
  }
  if (identity != nullptr) {
    *identity = {static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino)};
  }
  return descriptor;
}

WholeFileRead ReadWholeFile(const std::string& path, std::string& contents, std::size_t maxBytes,
                            FileIdentity* identity) {
  contents.clear();
  WholeFileRead result = WholeFileRead::kRead;
  const int descriptor = OpenFileForReading(path, result, identity);
  if (descriptor < 0) return result;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof(buffer));
    if (count == 0) break;
    if (count < 0) {
      // A read interrupted by a signal is retried rather than counted as a failure.
      if (errno == EINTR) continue;
      result = WholeFileRead::kReadFailed;
      break;
    }
    // Checked before appending, so at most the ceiling is ever held, even for a file that grows
    // while it is read.
    if (contents.size() + static_cast<std::size_t>(count) > maxBytes) {
      // With a ceiling of 10 bytes, 8 held and 4 more read, the 4 are refused and the result is
      // kTooLarge.
      result = WholeFileRead::kTooLarge;
      break;
    }
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  // Any failure drops the bytes gathered so far, so a caller never receives part of a file.
  if (result != WholeFileRead::kRead) contents.clear();
  return result;
}

std::string DescribeWholeFileRead(WholeFileRead result, std::size_t maxBytes) {
  switch (result) {
    case WholeFileRead::kRead:
      return "was read";
    case WholeFileRead::kNotOpened:
      return "cannot be opened";
    case WholeFileRead::kNotRegular:
      return "is not a regular file";
    case WholeFileRead::kReadFailed:
      return "cannot be read";
    case WholeFileRead::kTooLarge:
      return "is larger than " + std::to_string(maxBytes) + " bytes";
  }
  // Reached only by a value outside the enumerators.
  return "cannot be read";
}

}  // namespace os
