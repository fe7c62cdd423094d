#pragma once
// The bounds of a call from C++ into a state's script code: its instruction budget, its call
// levels, its time, the stop request and the memory limit's refusals (lua::Limits in state.h).
//
// The count hook enforces them every kInstructionStep instructions, and at the next instruction
// when the main thread is interrupted (the call's timer, a close request). A bound that is met
// stops the call: an error naming the script's line, raised from the hook or from the C
// function that charged the work. A stop is a state of the call, not an event: from then until
// the outermost call from C++ returns, every instruction of it meets the stop at once, so no
// script code runs past it, neither a script's pcall or xpcall going on, nor the handler a
// script gave xpcall, nor the __close of a to-be-closed variable that Lua runs as the stop
// unwinds.

#include <lua.h>

#include <cstddef>
#include <string>

#include "scripting/lua/detail/state_data.h"
#include "scripting/lua/state.h"

namespace lua::detail {

// Installs what the state's limits (already in `data`) need: the count hook, the main-thread
// interrupt and the call's timer.
void InstallCallBounds(lua_State* L, StateData& data);

// Marks script code running for the lifetime of the object; the outermost call starts and
// ends with a fresh instruction count, and starts with a fresh count to the next hook, so a
// call stops at the same point whatever ran before it (and reports the same error each time).
// The outermost call of a state with a time limit or stop request can be interrupted: the
// call's timer runs, and a stop already requested is asked for at its first instruction.
class CallScope {
 public:
  explicit CallScope(lua_State* L);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  void Restart();
  lua_State* L_;
  StateData& data_;
  lua_State* previous_ = nullptr;
  // Whether this call was published as the one an interrupt stops (the state has the hook).
  bool interruptible_ = false;
};

// How a call ended, read before the call's scope ends: a call that failed after the memory
// limit refused it an allocation failed for memory, whatever error reached C++ (a script's
// pcall, or the stop that followed, may have changed it).
struct CallEnd {
  int status = LUA_OK;
  bool outOfTime = false;
  // For a memory failure: what was refused, and by what, to add to the first line of the
  // error; empty when nothing was refused (Lua's own "block too big", for one).
  std::string memoryNote;
};
CallEnd EndOfCall(lua_State* L, int status);

// The message handler of every protected call from C++: the message (cut by CutMessage)
// followed by the traceback.
int Traceback(lua_State* L);
// An error message as the error text holds it: whole up to kMaxErrorMessageBytes, else its
// first kMaxErrorMessageBytes and a note giving its whole length.
std::string CutMessage(const char* message, std::size_t length);
// The error text of a failed call or chunk, from the error value at the top of the stack;
// `isString` tells whether it was a string. A memory error names what refused it at the end of
// its first line.
std::string ErrorText(lua_State* L, const CallEnd& end, bool& isString);

// Calls the function below the `argumentCount` arguments at the top of the stack as a bounded,
// protected call with Traceback as its handler. On success its `resultCount` results replace
// the function and arguments; on failure they are removed and the outcome holds the error.
CallOutcome RunBoundedCall(lua_State* L, int argumentCount, int resultCount);

// The base library's pcall and xpcall (upvalue 1: Lua's own function), which let a stopped call
// go on stopping: when a stop reaches them they raise it again instead of returning it.
// xpcall's message handler is not run for a stop, only for the errors a script may catch.
int ProtectedCallKeepingStops(lua_State* L);
int ProtectedCallWithHandlerKeepingStops(lua_State* L);

// Records that the running call was refused an allocation of `bytes`, by the memory limit or
// else by the system, and makes the count hook come at its next instruction, which stops it: no
// script code runs past a memory failure, neither a __close Lua runs as the failure unwinds nor
// what follows when Lua's emergency collection let the allocation go through after all. For the
// allocator, which may not raise an error itself; calls run on the state's main thread.
void RefuseMemory(StateData& data, std::size_t bytes, bool byTheLimit);

// Raises the running call's stop again when it has been stopped; for a C function that ran
// script code in a protected call of its own, as load does with a reader function.
void StopAgainIfStopped(lua_State* L);

}  // namespace lua::detail
