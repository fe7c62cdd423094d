#include "os/close_request.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <initializer_list>

#include "os/main_thread_interrupt.h"

namespace os {
namespace {

constexpr int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A second signal sooner than this after the first is the same request.
constexpr long kSameRequestNanoseconds = 1'000'000'000;

constexpr char kDeadlineLine[] =
    "Kelvaris: the game did not close within 5 seconds of the close request; it ends now\n";
static_assert(kCloseDeadlineSeconds == 5, "the deadline line names the deadline");
constexpr char kSecondRequestLine[] = "Kelvaris: a second close request; the game ends at once\n";

// 0: none; 1: a request waits to be taken; 2: the request was taken and shutdown runs.
volatile std::sig_atomic_t requestState = 0;
// The signal of the first request, for the exit status.
volatile std::sig_atomic_t requestSignal = 0;
// Set while the deadline's line is being written.
volatile std::sig_atomic_t deadlineReporting = 0;
// When the first signal came (CLOCK_MONOTONIC). Written and read only by the close handlers,
// which block each other, and by the installation before any handler runs.
timespec firstSignalTime{};

// Only async-signal-safe calls below: write, alarm, clock_gettime, _exit, tgkill.
void WriteLine(const char* text, std::size_t length) {
  const ssize_t ignored = ::write(2, text, length);
  static_cast<void>(ignored);
}

void OnDeadline(int) {
  // Should the line's write block (standard error a full pipe), the next alarm comes back here
  // and ends the process without it.
  if (deadlineReporting != 0) _exit(128 + requestSignal);
  deadlineReporting = 1;
  ::alarm(1);
  WriteLine(kDeadlineLine, sizeof(kDeadlineLine) - 1);
  _exit(128 + requestSignal);
}

void OnCloseSignal(int signalNumber) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (requestState == 0) {
    firstSignalTime = now;
    requestSignal = signalNumber;
    requestState = 1;
    ::alarm(kCloseDeadlineSeconds);
    InterruptMainThread();
    return;
  }
  const long long elapsed = (now.tv_sec - firstSignalTime.tv_sec) * 1'000'000'000LL +
                            (now.tv_nsec - firstSignalTime.tv_nsec);
  if (elapsed < kSameRequestNanoseconds) return;
  WriteLine(kSecondRequestLine, sizeof(kSecondRequestLine) - 1);
  _exit(128 + signalNumber);  // async-signal-safe, unlike exit
}

void ClearRequest() {
  ::alarm(0);
  requestState = 0;
  requestSignal = 0;
  deadlineReporting = 0;
  firstSignalTime = {};
}

}  // namespace

void InstallCloseRequestHandlers() {
  ClearRequest();
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : kCloseSignals) sigaddset(&action.sa_mask, signalNumber);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : kCloseSignals) sigaction(signalNumber, &action, nullptr);

  struct sigaction deadline {};
  deadline.sa_handler = OnDeadline;
  sigemptyset(&deadline.sa_mask);
  deadline.sa_flags = SA_RESTART | SA_NODEFER;  // re-entered when the line's write blocks
  sigaction(SIGALRM, &deadline, nullptr);
}

void RemoveCloseRequestHandlers() {
  ClearRequest();
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGALRM})
    std::signal(signalNumber, SIG_DFL);
}

bool CloseRequestPending() { return requestState == 1; }

bool CloseRequested() { return requestState != 0; }

bool TakeCloseRequest() {
  if (requestState != 1) return false;
  requestState = 2;
  return true;
}

}  // namespace os
