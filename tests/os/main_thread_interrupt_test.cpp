#include "os/main_thread_interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "os/close_request.h"

namespace {

using namespace std::chrono_literals;

// What the interrupt's action saw: how often it ran, on which thread and with which timer's
// context last.
std::atomic<int> interrupts{0};
std::atomic<long> interruptedThread{0};
std::atomic<void*> interruptingTimer{nullptr};

void CountInterrupt(void* timer) {
  interruptedThread.store(::syscall(SYS_gettid));
  interruptingTimer.store(timer);
  interrupts.fetch_add(1);
}

long ThisThread() { return ::syscall(SYS_gettid); }

// Waits (sleeping, which the interrupt cuts short) up to `limit` for `count` interrupts.
bool WaitForInterrupts(int count, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (interrupts.load() < count && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(1ms);
  }
  return interrupts.load() >= count;
}

class MainThreadInterrupt : public ::testing::Test {
 protected:
  void SetUp() override {
    interrupts = 0;
    interruptedThread = 0;
    interruptingTimer = nullptr;
    os::InstallMainThreadInterrupt(&CountInterrupt);
  }
};

TEST_F(MainThreadInterrupt, ATimerRunsTheActionOnTheMainThreadOnceWhenItExpires) {
  int owner = 0;
  os::InterruptTimer timer(&owner);
  ASSERT_TRUE(timer.Valid());
  timer.Arm(5ms);
  ASSERT_TRUE(WaitForInterrupts(1, 10s));
  EXPECT_EQ(interruptedThread.load(), ThisThread());
  EXPECT_EQ(interruptingTimer.load(), &owner);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(interrupts.load(), 1) << "a one-shot timer";

  // Disarmed before it expires, it never runs the action; armed again, it does. The delay is
  // far longer than the thread may wait for the core between the two calls on a busy machine.
  timer.Arm(1s);
  timer.Disarm();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(interrupts.load(), 1);
  timer.Arm(1ms);
  EXPECT_TRUE(WaitForInterrupts(2, 10s));
}

// A close signal handled on another thread (here the only one that does not block it) still
// interrupts the main thread, which is where a running script must learn of it.
TEST_F(MainThreadInterrupt, ACloseSignalHandledOnAnotherThreadInterruptsTheMainThread) {
  os::InstallCloseRequestHandlers();
  sigset_t close;
  sigemptyset(&close);
  sigaddset(&close, SIGTERM);
  sigset_t previous;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &close, &previous), 0);
  std::atomic<long> handlerThread{0};
  std::thread other([&handlerThread] {
    sigset_t open;
    sigemptyset(&open);
    sigaddset(&open, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &open, nullptr);
    handlerThread = ThisThread();
    ::kill(::getpid(), SIGTERM);  // a process-wide signal: only this thread can take it
  });
  other.join();
  EXPECT_TRUE(WaitForInterrupts(1, 10s));
  EXPECT_EQ(interruptedThread.load(), ThisThread());
  EXPECT_NE(interruptedThread.load(), handlerThread.load());
  EXPECT_TRUE(os::CloseRequested());
  os::RemoveCloseRequestHandlers();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TEST_F(MainThreadInterrupt, AnInterruptFromAnyThreadRunsOnTheMainThread) {
  std::thread([] { os::InterruptMainThread(); }).join();
  ASSERT_TRUE(WaitForInterrupts(1, 10s));
  EXPECT_EQ(interruptedThread.load(), ThisThread());
  EXPECT_EQ(interruptingTimer.load(), nullptr);
}

}  // namespace
