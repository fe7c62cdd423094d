#pragma once
// An exclusive lock that one process holds on a folder for as long as it keeps it, so that two
// games never write the same player files at once.
//
//   os::FolderLock lock(folder + "/Kelvaris.lock");
//   if (lock.State() == os::FolderLockState::kHeldElsewhere) RefuseToStart(lock.Problem());
//
// The lock is flock(LOCK_EX | LOCK_NB) on a descriptor the object keeps open; it is released
// when the object is destroyed or the process ends in any way (a crash or kill -9 included),
// since the kernel drops it with the last descriptor. The lock file itself means nothing: it is
// created when missing, its contents are never read or written, and it is never deleted, so a
// file left behind never locks anyone out. A second FolderLock on the same file, in this process
// or another, finds it held. Where the file cannot be opened as a regular file or the file
// system does not lock, the state is kUnsupported and Problem() says why. Nothing throws.

#include <string>

namespace os {

enum class FolderLockState {
  kHeld,           // this object holds the lock
  kHeldElsewhere,  // another process (or another FolderLock) holds it
  kUnsupported,    // the lock cannot be taken here; nobody can be kept out
};

class FolderLock {
 public:
  explicit FolderLock(const std::string& lockFilePath);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  FolderLockState State() const { return state; }
  // Why the lock is not held, naming the lock file; empty when it is held.
  const std::string& Problem() const { return problem; }

 private:
  int descriptor = -1;
  FolderLockState state = FolderLockState::kUnsupported;
  std::string problem;
};

}  // namespace os
