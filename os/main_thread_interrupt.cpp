/*
 * Routes one real-time signal to a single recorded thread. Installation stores the action and that
 * thread's id in atomics and installs the handler. InterruptMainThread then sends the signal
 * straight to that thread, and InterruptTimer has a kernel timer send it there carrying a context
 * pointer. The handler passes that pointer on only for timer-sent signals, and before installation
 * both senders do nothing.
 */
#include "os/main_thread_interrupt.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace os {
namespace {

// The thread the interrupt is aimed at (0 before installation), and its action.
std::atomic<pid_t> mainThread{0};
std::atomic<InterruptAction> interruptAction{nullptr};

int InterruptSignal() { return SIGRTMIN; }

void OnInterrupt(int, siginfo_t* info, void*) {
  const InterruptAction action = interruptAction.load(std::memory_order_relaxed);
  if (action == nullptr) return;
  // Only a timer expiry sets si_code to SI_TIMER, so a signal from tgkill hands the action null.
  action(info != nullptr && info->si_code == SI_TIMER ? info->si_value.sival_ptr : nullptr);
}

pid_t CurrentThread() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

}  // namespace

void InstallMainThreadInterrupt(InterruptAction action) {
  interruptAction.store(action, std::memory_order_relaxed);
  struct sigaction handler {};
  handler.sa_sigaction = OnInterrupt;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(InterruptSignal(), &handler, nullptr);
  // Stored last, with release, so a thread that loads a non-zero id with acquire also sees the
  // action stored above.
  mainThread.store(CurrentThread(), std::memory_order_release);
}

void InterruptMainThread() {
  const pid_t thread = mainThread.load(std::memory_order_acquire);
  if (thread == 0) return;
  // tgkill, unlike pthread_kill, is async-signal-safe; it reaches that thread only.
  ::syscall(SYS_tgkill, ::getpid(), thread, InterruptSignal());
}

InterruptTimer::InterruptTimer(void* context) {
  const pid_t thread = mainThread.load(std::memory_order_acquire);
  if (thread == 0) return;
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = InterruptSignal();
  event.sigev_value.sival_ptr = context;
  event._sigev_un._tid = thread;
  valid_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
}

InterruptTimer::~InterruptTimer() {
  if (valid_) ::timer_delete(timer_);
}

void InterruptTimer::Arm(std::chrono::nanoseconds delay) {
  if (!valid_) return;
  // A zero it_value would disarm the timer instead of starting it, so a zero or negative delay
  // becomes 1 ns and fires at once.
  if (delay <= std::chrono::nanoseconds::zero()) delay = std::chrono::nanoseconds(1);
  itimerspec when{};
  // The delay is split into whole seconds and the rest: 1.5 s gives tv_sec 1 and tv_nsec
  // 500000000.
  when.it_value.tv_sec = static_cast<time_t>(delay.count() / 1'000'000'000);
  when.it_value.tv_nsec = static_cast<long>(delay.count() % 1'000'000'000);
  ::timer_settime(timer_, 0, &when, nullptr);
}

void InterruptTimer::Disarm() {
  if (!valid_) return;
  const itimerspec stopped{};
  ::timer_settime(timer_, 0, &stopped, nullptr);
}

}  // namespace os
