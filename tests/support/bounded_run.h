#pragma once
// Running a load that could block for good (a FIFO's open) or read without end (/dev/zero) in a
// forked child with a bounded wait, so that a regression fails the test instead of hanging it.
//
//   const auto run = testing_support::RunBounded([&] { return Load(fifo) ? 0 : 1; });
//   ASSERT_TRUE(run.ended) << "the load blocked";
//   EXPECT_EQ(run.exitCode, 1);
//   EXPECT_THAT(run.output, HasSubstr(fifo));

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace testing_support {

struct BoundedRun {
  bool ended = false;  // false: killed at the limit
  int exitCode = -1;   // what the load returned, when it ended by itself
  std::string output;  // the child's standard output and standard error
};

// Forks; the child runs `load` with its standard output and error going to a file and exits
// with what `load` returns. The parent waits up to `limit`, then kills the child.
inline BoundedRun RunBounded(const std::function<int()>& load,
                             std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  BoundedRun run;
  std::string outputPath =
      (std::filesystem::temp_directory_path() / "kelvaris-bounded-XXXXXX").string();
  const int outputFile = mkstemp(outputPath.data());
  if (outputFile < 0) return run;
  std::fflush(nullptr);  // or the child would print the parent's pending output again
  std::cout.flush();
  const pid_t child = fork();
  if (child == 0) {
    dup2(outputFile, 1);
    dup2(outputFile, 2);
    const int code = load();
    std::cout.flush();
    std::fflush(nullptr);
    _exit(code);
  }
  close(outputFile);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (child > 0) {
    if (waitpid(child, &status, WNOHANG) == child) {
      run.ended = WIFEXITED(status);
      if (run.ended) run.exitCode = WEXITSTATUS(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream file(outputPath);
  run.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  std::filesystem::remove(outputPath);
  return run;
}

// Makes a FIFO at `path`; false when it cannot.
inline bool MakeFifo(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

}  // namespace testing_support
