#include "os/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {

namespace {

// Opens the lock file without blocking (a FIFO in its place would otherwise wait for a writer)
// and without following a symbolic link out of the folder; read-only where it cannot be
// created or written, which is enough to lock it.
int OpenLockFile(const std::string& path) {
  constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
  int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  if (descriptor < 0) descriptor = ::open(path.c_str(), O_RDONLY | kFlags);
  return descriptor;
}

}  // namespace

FolderLock::FolderLock(const std::string& lockFilePath) {
  descriptor = OpenLockFile(lockFilePath);
  if (descriptor < 0) {
    problem = "cannot open the lock file " + lockFilePath + " (" + std::strerror(errno) + ")";
    return;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    problem = "the lock file " + lockFilePath + " is not a regular file";
    ::close(descriptor);
    descriptor = -1;
    return;
  }
  int result = 0;
  do {
    result = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    state = FolderLockState::kHeld;
    return;
  }
  const int error = errno;
  state = error == EWOULDBLOCK ? FolderLockState::kHeldElsewhere : FolderLockState::kUnsupported;
  problem = (state == FolderLockState::kHeldElsewhere
                 ? "another process holds the lock on " + lockFilePath
                 : "cannot lock " + lockFilePath + " (" + std::strerror(error) + ")");
  ::close(descriptor);
  descriptor = -1;
}

FolderLock::~FolderLock() {
  if (descriptor >= 0) ::close(descriptor);
}

}  // namespace os
