#pragma once
// Interrupting the main thread: a signal of the game's own (the first real-time signal the C
// library leaves free), aimed at the main thread alone, whose handler runs one action there.
//
// Code that may run long on the main thread, inside a library that must not be touched from
// another thread (a script in the Lua state), uses it to learn at once that it should stop:
// when a close request arrives, which a process-wide signal may deliver to any thread (the
// audio layer and the GL driver run threads of their own), or when a timer it armed expires.
// The action runs inside a signal handler, so it may do only async-signal-safe work, such as
// setting a flag or a hook the interrupted code looks at soon.
//
//   os::InstallMainThreadInterrupt(&OnInterrupt);  // on the main thread
//   os::InterruptTimer timer(&owner);              // a one-shot timer aimed at that thread
//   timer.Arm(std::chrono::seconds(1));            // OnInterrupt(&owner) runs in a second ...
//   timer.Disarm();                                // ... unless disarmed first
//   os::InterruptMainThread();                     // OnInterrupt(nullptr), from any thread
//
// The signal is distinct from SIGALRM, which the close request's deadline uses. It is
// installed with SA_RESTART, and comes only when something asks for it, so the interrupted
// thread's system calls are seldom disturbed.

#include <chrono>
#include <ctime>

namespace os {

// Run on the main thread, inside the signal handler; must be async-signal-safe. `timer` is the
// context of the InterruptTimer whose expiry interrupted the thread, null for InterruptMainThread.
using InterruptAction = void (*)(void* timer);

// Installs the interrupt's handler with `action`, and makes the calling thread the one the
// interrupt is aimed at. Installing again replaces both.
void InstallMainThreadInterrupt(InterruptAction action);

// Makes the main thread run the action soon. Async-signal-safe, from any thread; does nothing
// before InstallMainThreadInterrupt.
void InterruptMainThread();

// A one-shot timer that interrupts the main thread (the thread that installed the interrupt,
// as it was when the timer was made) when it expires, handing the action `context`. An expiry
// already on its way when the timer is destroyed may still come: the action must not take the
// context for a live object unless it knows it is one.
class InterruptTimer {
 public:
  explicit InterruptTimer(void* context = nullptr);
  ~InterruptTimer();
  InterruptTimer(const InterruptTimer&) = delete;
  InterruptTimer& operator=(const InterruptTimer&) = delete;

  // False when the system gave no timer: arming it then does nothing.
  bool Valid() const { return valid_; }
  // Starts the timer, or starts it again, to expire `delay` from now. Async-signal-safe.
  void Arm(std::chrono::nanoseconds delay);
  // Stops the timer; an expiry not delivered yet may still come.
  void Disarm();

 private:
  timer_t timer_{};
  bool valid_ = false;
};

}  // namespace os
