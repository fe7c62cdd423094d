#include "scripting/lua/detail/call_bounds.h"

#include <lauxlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "os/main_thread_interrupt.h"

namespace lua::detail {
namespace {

// Nanoseconds of the steady clock (clock_gettime on CLOCK_MONOTONIC: async-signal-safe).
std::int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CountInstructions(lua_State* L, lua_Debug*);

// Whether the state's limits need the count hook while its calls run. A state with a memory
// limit alone needs it only in a call refused memory, until that call ends.
bool NeedsCountHook(const StateData& data) {
  return data.instructionsPerCall != 0 || data.callLevels != 0 || data.stopRequested != nullptr ||
         data.timePerCall.count() != 0;
}

// Makes the count hook come at every instruction, where a stopped call meets its stop again;
// installs it for the running call when the state has none.
void HookEveryInstruction(lua_State* L) {
  if (lua_gethook(L) == nullptr || lua_gethookcount(L) != 1) {
    lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, 1);
  }
}

// Makes the running call stopped, with `message` as its stop: every later instruction of it
// meets the stop again.
void MarkStopped(lua_State* L, StateData& data, std::string message) {
  data.stopMessage = std::move(message);
  data.stopping = true;
  HookEveryInstruction(L);
}

// Raises the stop of a call that has been stopped: the same message, so that the error that
// reaches C++ says what stopped the call wherever Lua was when it met the stop again.
[[noreturn]] void RaiseStopAgain(lua_State* L, const StateData& data) {
  lua_pushlstring(L, data.stopMessage.data(), data.stopMessage.size());
  lua_error(L);
  std::abort();  // lua_error does not return
}

// Pushes "<source>:<line>: " for the nearest script function from stack level `level` out, as
// luaL_where does for one level; "" when there is none. A stop met in a C function that a
// library function called (the reader load calls) is so named by the line of the script.
void PushScriptLine(lua_State* L, int level) {
  lua_Debug frame;
  for (; lua_getstack(L, level, &frame) != 0; ++level) {
    lua_getinfo(L, "Sl", &frame);
    if (frame.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", frame.short_src, frame.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

// Stops the running call with the message at the top of the stack, preceded by the line the
// script was on: from `level` 0 in a hook, which runs inside the function it interrupts; from 1
// in a C function the script called.
[[noreturn]] void Stop(lua_State* L, StateData& data, int level) {
  PushScriptLine(L, level);
  lua_insert(L, -2);
  lua_concat(L, 2);
  std::size_t length = 0;
  const char* message = lua_tolstring(L, -1, &length);
  MarkStopped(L, data, std::string(message, length));
  lua_error(L);
  std::abort();  // lua_error does not return
}

// Stops the running call when it has been stopped already, a stop is requested, its instruction
// budget is spent or it was refused an allocation (even one that a collection then allowed).
void StopPastBudget(lua_State* L, StateData& data, int level) {
  if (data.stopping) RaiseStopAgain(L, data);
  if (data.MemoryFailed()) {
    // Lua's own message, without a line: the failure may have unwound the function it happened
    // in already, and the stop be met in a __close that Lua runs as it unwinds.
    MarkStopped(L, data, "not enough memory");
    RaiseStopAgain(L, data);
  }
  if (data.stopRequested != nullptr && data.stopRequested()) {
    lua_pushliteral(L, "the script was stopped: the game is closing");
    Stop(L, data, level);
  }
  if (data.instructionsPerCall != 0 && data.instructionsUsed > data.instructionsPerCall) {
    lua_pushfstring(L,
                    "the script was stopped after %I instructions in one call, the most a call "
                    "may run (an endless loop?)",
                    static_cast<lua_Integer>(data.instructionsPerCall));
    Stop(L, data, level);
  }
  if (data.timePerCall.count() != 0 && data.callDepth != 0 &&
      SteadyNow() - data.callStarted.load(std::memory_order_relaxed) >=
          std::chrono::nanoseconds(data.timePerCall).count()) {
    data.outOfTime = true;
    lua_pushfstring(L,
                    "the script was stopped after running for %I ms in one call, the most a "
                    "call may run",
                    static_cast<lua_Integer>(data.timePerCall.count()));
    Stop(L, data, level);
  }
}

// Runs every kInstructionStep instructions while script code runs, at the next instruction
// after an interrupt (InterruptRunningCall), which sets a count of 1 so that the hook comes at
// once, and at every instruction of a stopped call. A forced run is not counted (the count
// since the last step is lost, at most one step's worth) and sets the step again: left in
// place, a count of 1 would be charged as a whole step each time and cut the budget a
// thousandfold.
void CountInstructions(lua_State* L, lua_Debug*) {
  StateData* data = GetStateData(L);
  if (data->stopping) {
    HookEveryInstruction(L);
    RaiseStopAgain(L, *data);
  }
  if (lua_gethookcount(L) == kInstructionStep) {
    data->instructionsUsed += kInstructionStep;
  } else {
    lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, kInstructionStep);
  }
  StopPastBudget(L, *data, 0);
  lua_Debug deeper;
  if (data->callLevels != 0 && lua_getstack(L, data->callLevels, &deeper) != 0) {
    lua_pushfstring(L,
                    "the script was stopped: its calls nest deeper than %d levels (an endless "
                    "recursion?)",
                    data->callLevels);
    Stop(L, *data, 0);
  }
}

// The state whose outermost call from C++ runs now, for the interrupt; null between calls.
std::atomic<lua_State*> interruptibleCall{nullptr};

// The main-thread interrupt's action (a signal handler): makes the count hook of the running
// call come at its next instruction, where it asks for the stop request and the call's time.
// lua_sethook may be called from a signal handler (Lua's own interpreter stops a running chunk
// this way on Ctrl+C).
//
// The call timer is not armed and disarmed around every call, which would cost two system calls
// each: a call arms it only when it is not armed, and it is left running when the call ends.
// When it expires during a call of its state that still has time, it is armed again for the
// rest of that time; during no call of its state it is left to rest (and its context is not
// touched: the state may be gone), and the next call arms it again. So it comes at most about
// once a call's time while scripts run, and the call past its time is stopped when it is up.
void InterruptRunningCall(void* timer) {
  lua_State* L = interruptibleCall.load(std::memory_order_relaxed);
  if (L == nullptr) return;
  StateData* data = GetStateData(L);
  if (timer != nullptr) {
    if (timer != data) return;  // a timer of a state that runs no call now
    const std::int64_t now = SteadyNow();
    const std::int64_t expiry = data->callStarted.load(std::memory_order_relaxed) +
                                std::chrono::nanoseconds(data->timePerCall).count();
    if (now < expiry) {
      data->callTimerExpiry.store(expiry, std::memory_order_relaxed);
      data->callTimer->Arm(std::chrono::nanoseconds(expiry - now));
      return;
    }
  }
  lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, 1);
}

// The error value at the top of the stack as text; `isString` tells whether it was one.
std::string ErrorValue(lua_State* L, bool& isString) {
  isString = lua_type(L, -1) == LUA_TSTRING;
  if (!isString) return std::string(kUnknownError);
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  return std::string(text, length);
}

// The message handler a script gave xpcall (upvalue 1), run only for an error the script may
// catch: a stopped call's message goes on as it is. Lua calls the handler where the error is
// raised, before unwinding; for a stop raised by the count hook, hooks are off there, so a
// script's handler would run with no bound at all.
int HandleUnlessStopped(lua_State* L) {
  const StateData& data = *GetStateData(L);
  if (data.stopping || data.MemoryFailed()) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

}  // namespace

void InstallCallBounds(lua_State* L, StateData& data) {
  const bool timed = data.timePerCall.count() != 0;
  if (NeedsCountHook(data)) lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, kInstructionStep);
  if (data.stopRequested != nullptr || timed) os::InstallMainThreadInterrupt(&InterruptRunningCall);
  if (timed) data.callTimer = std::make_unique<os::InterruptTimer>(&data);
}

void ChargeWork(lua_State* L, std::uint64_t instructions) {
  StateData* data = GetStateData(L);
  data->instructionsUsed += instructions;
  StopPastBudget(L, *data, 1);
}

void RefuseMemory(StateData& data, std::size_t bytes, bool byTheLimit) {
  (byTheLimit ? data.memoryRefused : data.systemRefused) = true;
  data.refusedBytes = bytes;
  HookEveryInstruction(data.main);
}

void StopAgainIfStopped(lua_State* L) {
  const StateData& data = *GetStateData(L);
  if (data.stopping) RaiseStopAgain(L, data);
}

CallScope::CallScope(lua_State* L) : L_(L), data_(*GetStateData(L)) {
  if (data_.callDepth++ != 0) return;
  Restart();
  if (lua_gethook(L) == nullptr) return;
  lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, kInstructionStep);
  const std::int64_t now = SteadyNow();
  data_.callStarted.store(now, std::memory_order_relaxed);
  previous_ = interruptibleCall.exchange(L, std::memory_order_relaxed);
  interruptible_ = true;
  // Armed after the call is published: an expiry from here on finds the call and its start.
  if (data_.callTimer != nullptr && data_.callTimerExpiry.load(std::memory_order_relaxed) <= now) {
    const std::chrono::nanoseconds time = data_.timePerCall;
    data_.callTimerExpiry.store(now + time.count(), std::memory_order_relaxed);
    data_.callTimer->Arm(time);
  }
  if (data_.stopRequested != nullptr && data_.stopRequested()) InterruptRunningCall(nullptr);
}

CallScope::~CallScope() {
  if (--data_.callDepth != 0) return;
  if (interruptible_) interruptibleCall.store(previous_, std::memory_order_relaxed);
  // The hook a memory failure installed is only for the call it stopped.
  if (!NeedsCountHook(data_) && lua_gethook(L_) != nullptr) lua_sethook(L_, nullptr, 0, 0);
  if (data_.instructionsUsed > data_.peakInstructions) {
    data_.peakInstructions = data_.instructionsUsed;
  }
  Restart();
}

void CallScope::Restart() {
  data_.instructionsUsed = 0;
  data_.stopping = false;
  data_.stopMessage.clear();
  data_.outOfTime = false;
  data_.memoryRefused = false;
  data_.systemRefused = false;
  data_.refusedBytes = 0;
}

CallEnd EndOfCall(lua_State* L, int status) {
  const StateData& data = *GetStateData(L);
  CallEnd end;
  end.status = status != LUA_OK && data.MemoryFailed() ? LUA_ERRMEM : status;
  end.outOfTime = status != LUA_OK && data.outOfTime;
  if (end.status != LUA_ERRMEM) return end;
  const std::string bytes = std::to_string(data.refusedBytes);
  if (data.memoryRefused) {
    end.memoryNote = ": the scripts may hold at most " + std::to_string(data.memoryLimit >> 20) +
                     " MiB (a block of " + bytes + " bytes was refused)";
  } else if (data.systemRefused) {
    end.memoryNote = ": the system refused a block of " + bytes + " bytes (the scripts held " +
                     std::to_string(data.memoryInUse >> 20) + " MiB)";
  }
  return end;
}

std::string CutMessage(const char* message, std::size_t length) {
  if (length <= kMaxErrorMessageBytes) return std::string(message, length);
  std::string cut(message, kMaxErrorMessageBytes);
  cut += "\n... (cut: " + std::to_string(length) + " bytes in all)";
  return cut;
}

int Traceback(lua_State* L) {
  const char* message = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
  if (message == nullptr) {
    luaL_traceback(L, L, kUnknownError.data(), 1);
    return 1;
  }
  const std::string cut = CutMessage(message, lua_rawlen(L, 1));
  luaL_traceback(L, L, cut.c_str(), 1);
  return 1;
}

std::string ErrorText(lua_State* L, const CallEnd& end, bool& isString) {
  std::string text = ErrorValue(L, isString);
  if (!end.memoryNote.empty()) {
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    text.insert(lineEnd, end.memoryNote);
  }
  return text;
}

CallOutcome RunBoundedCall(lua_State* L, int argumentCount, int resultCount) {
  const int handler = lua_gettop(L) - argumentCount;
  lua_pushcfunction(L, &Traceback);
  lua_insert(L, handler);
  CallEnd end;
  {
    const CallScope running(L);
    end = EndOfCall(L, lua_pcall(L, argumentCount, resultCount, handler));
  }
  CallOutcome outcome;
  outcome.status = static_cast<Status>(end.status);
  outcome.outOfTime = end.outOfTime;
  if (end.status == LUA_OK) {
    lua_remove(L, handler);
    return outcome;
  }
  bool isString = false;
  outcome.error = ErrorText(L, end, isString);
  lua_settop(L, handler - 1);
  return outcome;
}

// Running out of memory stops the call too: a script that caught it would only fail again,
// each time after a full emergency collection of the whole state.
int ProtectedCallKeepingStops(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  StateData* data = GetStateData(L);
  if ((data->stopping || data->MemoryFailed()) && !lua_toboolean(L, 1)) {
    lua_settop(L, 2);
    if (!data->stopping) {
      // A memory error reached the script's pcall first: it becomes the call's stop.
      const char* message = lua_tostring(L, 2);
      MarkStopped(L, *data, message != nullptr ? message : "not enough memory");
    }
    return lua_error(L);
  }
  return lua_gettop(L);
}

int ProtectedCallWithHandlerKeepingStops(lua_State* L) {
  if (lua_type(L, 2) == LUA_TFUNCTION) {
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &HandleUnlessStopped, 1);
    lua_replace(L, 2);
  }
  return ProtectedCallKeepingStops(L);
}

}  // namespace lua::detail
