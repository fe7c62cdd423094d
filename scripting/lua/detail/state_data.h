#pragma once
// What the binding layer keeps per Lua state, reachable from any lua_State* of it through the
// state's extra space.

#include <lua.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace os {
class InterruptTimer;
}

namespace lua {
class Reference;
}

namespace lua::detail {

struct StateData {
  lua_State* main = nullptr;
  // Head of the list of live handles (lua::Reference), released when the state closes.
  Reference* references = nullptr;

  // The state's limits (see lua::Limits in state.h).
  std::size_t memoryLimit = 0;
  std::uint64_t instructionsPerCall = 0;
  int callLevels = 0;
  bool (*stopRequested)() = nullptr;
  std::chrono::milliseconds timePerCall{0};
  // Interrupts the thread when the outermost call's time is up; null without a time limit
  // (complete where a StateData is made or destroyed: state.cpp).
  std::unique_ptr<os::InterruptTimer> callTimer;

  // Bytes the state's allocator has handed out and not taken back.
  std::size_t memoryInUse = 0;
  // Protected calls from C++ now running, nested ones included (0: no script code runs).
  int callDepth = 0;
  // Instructions run since the outermost running call began, counted in steps of the hook.
  std::uint64_t instructionsUsed = 0;
  // The most instructions any outermost call has run.
  std::uint64_t peakInstructions = 0;
  // When the outermost running call began, in nanoseconds of the steady clock; read by the
  // interrupt's signal handler too.
  std::atomic<std::int64_t> callStarted{0};
  // When the call timer, if armed, expires (same clock); a time past means it is not armed.
  std::atomic<std::int64_t> callTimerExpiry{0};
  // Set once the running call has been stopped for running past its time.
  bool outOfTime = false;
  // Set once the running call has been stopped (budget spent, time up, a stop requested, memory
  // refused); until the outermost call returns, every instruction of it meets the stop again
  // (call_bounds.h), with the same message.
  bool stopping = false;
  std::string stopMessage;
  // Set once the memory limit has refused an allocation of the running call; the call then
  // ends as a memory failure.
  bool memoryRefused = false;
  // Set once the system refused the running call an allocation within the limit (its memory
  // is exhausted, or an address-space limit was reached).
  bool systemRefused = false;
  // The size of the allocation last refused, by the limit or the system, in the running call.
  std::size_t refusedBytes = 0;

  // True once the running call has been refused an allocation, by the limit or the system.
  bool MemoryFailed() const { return memoryRefused || systemRefused; }
};

// Counts `instructions` of work a C function did for the running call (instructions its
// script did not run on the virtual machine, such as matching a pattern) and stops the call,
// naming the line of the script that called the function, when its budget is spent or a stop
// is requested. To be called only from a C function called by a script.
void ChargeWork(lua_State* L, std::uint64_t instructions);

inline StateData* GetStateData(lua_State* L) {
  return *static_cast<StateData**>(lua_getextraspace(L));
}

}  // namespace lua::detail
