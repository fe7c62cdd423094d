#include "rml/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Rml {

bool ReadFileWhole(const String& path, String& contents, String& error, std::size_t max_bytes) {
  contents.clear();
  error.clear();
  // Opened without blocking and checked on the descriptor itself: a FIFO would hold open()
  // until a writer came, and a device or a folder is not a file to read.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    error = "cannot be opened";
    return false;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    error = "is not a regular file";
    return false;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(descriptor, buffer, sizeof(buffer));
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      error = "cannot be read";
      break;
    }
    // Checked before appending, so no more than the ceiling is ever held.
    if (contents.size() + static_cast<std::size_t>(count) > max_bytes) {
      error = "is larger than " + std::to_string(max_bytes) + " bytes";
      break;
    }
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(descriptor);
  if (!error.empty()) {
    contents.clear();
    return false;
  }
  return true;
}

}  // namespace Rml
