// The lock a game holds on its data folder: a second holder is refused, in this process or
// another; it goes with its holder however that ends (kill -9 included), the file left behind
// locks nobody out, and a lock file that is not a regular file never blocks the start.

#include "os/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using os::FolderLock;
using os::FolderLockState;
using testing_support::TempFolder;

TEST(FolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempFolder folder;
  const std::string path = (folder.path / "Kelvaris.lock").string();
  auto first = std::make_unique<FolderLock>(path);
  ASSERT_EQ(first->State(), FolderLockState::kHeld) << first->Problem();
  EXPECT_EQ(first->Problem(), "");

  // flock belongs to the open file description: a second open in the same process conflicts.
  FolderLock second(path);
  EXPECT_EQ(second.State(), FolderLockState::kHeldElsewhere);
  EXPECT_NE(second.Problem().find(path), std::string::npos) << second.Problem();

  first.reset();
  EXPECT_TRUE(std::filesystem::exists(path));  // never deleted, and it means nothing
  FolderLock third(path);
  EXPECT_EQ(third.State(), FolderLockState::kHeld) << third.Problem();
}

TEST(FolderLock, AHolderKilledWithSignalNineLocksNobodyOut) {
  TempFolder folder;
  const std::string path = (folder.path / "Kelvaris.lock").string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FolderLock lock(path);
    const char state = lock.State() == FolderLockState::kHeld ? 'h' : 'x';
    if (::write(ready[1], &state, 1) != 1) ::_exit(2);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(state, 'h');
  EXPECT_EQ(FolderLock(path).State(), FolderLockState::kHeldElsewhere);

  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(FolderLock(path).State(), FolderLockState::kHeld);
}

TEST(FolderLock, ALockFileThatIsNotARegularFileLeavesTheLockUnheldWithoutWaiting) {
  TempFolder folder;
  const std::string fifo = (folder.path / "fifo.lock").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);  // opening it for reading would wait for a writer
  const std::string directory = (folder.path / "folder.lock").string();
  std::filesystem::create_directory(directory);
  for (const std::string& path : {fifo, directory}) {
    SCOPED_TRACE(path);
    const FolderLock lock(path);
    EXPECT_EQ(lock.State(), FolderLockState::kUnsupported);
    EXPECT_NE(lock.Problem().find(path), std::string::npos) << lock.Problem();
  }
}

// A lock file that is a symbolic link is not followed: the link could point anywhere (another
// folder's lock, a file of the player's), and a dangling one would create its target.
TEST(FolderLock, ALockFileThatIsASymbolicLinkIsNotFollowed) {
  TempFolder folder;
  const std::filesystem::path elsewhere = folder.path / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  const std::filesystem::path existing = elsewhere / "Kelvaris.lock";
  const std::filesystem::path missing = elsewhere / "created.lock";
  FolderLock held(existing.string());
  ASSERT_EQ(held.State(), FolderLockState::kHeld) << held.Problem();
  for (const std::filesystem::path& target : {existing, missing}) {
    SCOPED_TRACE(target.string());
    const std::string link = (folder.path / "Kelvaris.lock").string();
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    const FolderLock lock(link);
    EXPECT_EQ(lock.State(), FolderLockState::kUnsupported);
    EXPECT_NE(lock.Problem().find(link), std::string::npos) << lock.Problem();
  }
  EXPECT_FALSE(std::filesystem::exists(missing)) << "a dangling link's target is not created";
}

}  // namespace
