#include "os/close_request.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What a game that stops answering does after a close signal: nothing, for longer than the
// deadline (and then it exits with status 0, which a test expecting the deadline refuses).
[[noreturn]] void HangPastTheDeadline() {
  const auto until =
      std::chrono::steady_clock::now() + 4 * std::chrono::seconds(os::kCloseDeadlineSeconds);
  while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  std::_Exit(0);
}

constexpr const char* kDeadlineLine =
    "Kelvaris: the game did not close within 5 seconds of the close request; it ends now";

TEST(CloseRequest, EachSignalIsTakenOnceAndARepeatWithinASecondIsTheSameRequest) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    os::InstallCloseRequestHandlers();
    EXPECT_FALSE(os::TakeCloseRequest());
    EXPECT_FALSE(os::CloseRequestPending());
    EXPECT_FALSE(os::CloseRequested());
    std::raise(signalNumber);
    EXPECT_TRUE(os::CloseRequestPending());
    EXPECT_TRUE(os::CloseRequestPending()) << "asking does not take it";
    std::raise(SIGTERM);  // a session manager's second TERM, at once
    EXPECT_TRUE(os::TakeCloseRequest());
    EXPECT_FALSE(os::CloseRequestPending()) << "a taken request is served, not pending";
    EXPECT_TRUE(os::CloseRequested()) << "code that runs until the loop ends still sees it";
    EXPECT_FALSE(os::TakeCloseRequest()) << "a request is taken once";
    std::raise(signalNumber);  // still within the second: the shutdown goes on
    EXPECT_FALSE(os::TakeCloseRequest());
    EXPECT_TRUE(os::CloseRequested());
  }
  os::RemoveCloseRequestHandlers();
  EXPECT_FALSE(os::CloseRequested());
}

TEST(CloseRequestDeathTest, ASecondSignalAfterASecondEndsAtOnce) {
  EXPECT_EXIT(
      {
        os::InstallCloseRequestHandlers();
        std::raise(SIGINT);
        os::TakeCloseRequest();  // shutdown under way
        std::this_thread::sleep_for(1100ms);
        std::raise(SIGHUP);
        std::_Exit(0);  // not reached
      },
      testing::ExitedWithCode(128 + SIGHUP), "a second close request; the game ends at once");
}

// The deadline runs from the signal, whether or not anything ever takes the request, and
// whether the game hangs before or after taking it.
TEST(CloseRequestDeathTest, AGameThatDoesNotCloseEndsAtTheDeadlineWithALine) {
  EXPECT_EXIT(
      {
        os::InstallCloseRequestHandlers();
        std::raise(SIGTERM);
        HangPastTheDeadline();  // the request is never taken
      },
      testing::ExitedWithCode(128 + SIGTERM), kDeadlineLine);
  EXPECT_EXIT(
      {
        os::InstallCloseRequestHandlers();
        std::raise(SIGINT);
        os::TakeCloseRequest();
        HangPastTheDeadline();  // the shutdown hangs
      },
      testing::ExitedWithCode(128 + SIGINT), kDeadlineLine);
}

// Standard error is a pipe nobody reads, already full: the deadline's line cannot be written,
// and the process still ends.
TEST(CloseRequestDeathTest, TheDeadlineEndsTheGameWhenItsLineCannotBeWritten) {
  EXPECT_EXIT(
      {
        int full[2];
        if (pipe(full) != 0) std::_Exit(2);
        fcntl(full[1], F_SETFL, O_NONBLOCK);
        const char filler[4096] = {};
        while (write(full[1], filler, sizeof(filler)) > 0) {
        }
        fcntl(full[1], F_SETFL, 0);
        dup2(full[1], 2);
        os::InstallCloseRequestHandlers();
        std::raise(SIGTERM);
        HangPastTheDeadline();
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
