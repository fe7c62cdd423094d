#include "scripting/lua/state.h"

#include <lauxlib.h>
#include <lualib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "os/main_thread_interrupt.h"
#include "os/whole_file.h"
#include "scripting/lua/detail/state_data.h"
#include "scripting/lua/library_charges.h"
#include "scripting/lua/string_patterns.h"

namespace lua {
namespace {

constexpr char kModulesKey[] = "kelvaris.modules";
constexpr std::string_view kEnumerationError =
    "sol: cannot modify the elements of an enumeration table";

int Panic(lua_State* L) {
  std::string message = "unprotected error in call to Lua API (";
  message += lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : std::string(kUnknownError);
  message += ")";
  throw Error(message);
}

// An error message as the error text holds it: whole up to kMaxErrorMessageBytes, else its
// first kMaxErrorMessageBytes and a note. A script's message may be as long as its memory
// allows; only the part a reader needs is copied out of the state. Cut where the message is
// made: by the message handler for an error while running, after loading for a syntax error.
std::string CutMessage(const char* message, std::size_t length) {
  if (length <= kMaxErrorMessageBytes) return std::string(message, length);
  std::string cut(message, kMaxErrorMessageBytes);
  cut += "\n... (cut: " + std::to_string(length) + " bytes in all)";
  return cut;
}

// The message handler of every protected call: the message followed by the traceback.
// A message past kMaxErrorMessageBytes is cut first (CutMessage).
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

// The error value at the top of the stack as text; `isString` tells whether it was one.
std::string ErrorValue(lua_State* L, bool& isString) {
  isString = lua_type(L, -1) == LUA_TSTRING;
  if (!isString) return std::string(kUnknownError);
  std::size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  return std::string(text, length);
}

// Base library replacements that load text chunks only. Upvalue 1 is the original function;
// `modeIndex` is the position of its mode argument.
template <int modeIndex>
int CallWithTextMode(lua_State* L) {
  if (lua_gettop(L) < modeIndex) lua_settop(L, modeIndex);
  lua_pushliteral(L, "t");
  lua_replace(L, modeIndex);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Loads the file named by argument 1 as a text chunk and pushes the function, or pushes why it
// may not be read and returns false. The file is read through the operating-system layer, as
// every file of the game: it must be named (Lua would read standard input and wait for it) and
// be a regular file (a pipe or device could block the game, or never end). As Lua's own file
// loader does, a first line starting with '#' and a UTF-8 byte order mark are skipped. The
// file's size is charged to the running call before it is compiled, as load charges its
// source.
bool LoadTextFile(lua_State* L, const char* function) {
  if (lua_type(L, 1) != LUA_TSTRING) {
    lua_pushfstring(L, "%s needs a file name: standard input is not read", function);
    return false;
  }
  const char* name = lua_tostring(L, 1);
  std::string text;
  const os::WholeFileRead read = os::ReadWholeFile(name, text);
  if (read == os::WholeFileRead::kNotOpened) {
    lua_pushfstring(L, "cannot open %s: no such file", name);
    return false;
  }
  if (read == os::WholeFileRead::kNotRegular) {
    lua_pushfstring(L, "cannot read %s: not a regular file", name);
    return false;
  }
  if (read != os::WholeFileRead::kRead) {
    lua_pushfstring(L, "cannot read %s: it %s", name, os::DescribeWholeFileRead(read).c_str());
    return false;
  }
  detail::ChargeWork(L, text.size());
  std::string_view chunk = text;
  if (chunk.starts_with("\xEF\xBB\xBF")) chunk.remove_prefix(3);
  // The comment line's end stays, so that line numbers count from the file's first line.
  if (chunk.starts_with('#')) chunk.remove_prefix(std::min(chunk.find('\n'), chunk.size()));
  const std::string chunkName = std::string("@") + name;
  return luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), "t") == LUA_OK;
}

int DoFileText(lua_State* L) {
  lua_settop(L, 1);
  if (!LoadTextFile(L, "dofile")) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// loadfile's failures are results, not errors: nil and the message. A third argument is the
// chunk's environment.
int LoadFileText(lua_State* L) {
  const bool hasEnvironment = !lua_isnone(L, 3);
  if (!LoadTextFile(L, "loadfile")) {
    luaL_pushfail(L);
    lua_insert(L, -2);
    return 2;
  }
  if (hasEnvironment) {
    lua_pushvalue(L, 3);
    if (lua_setupvalue(L, -2, 1) == nullptr) lua_pop(L, 1);
  }
  return 1;
}

// pcall and xpcall that let a stopped call go on stopping: when the stop error reaches them,
// they raise it again instead of returning it, so the script cannot carry on past its stop.
// Running out of memory stops the call too: a script that caught it would only fail again,
// each time after a full emergency collection of the whole state.
int ProtectedCallKeepingStops(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  detail::StateData* data = detail::GetStateData(L);
  if ((data->stopping || data->memoryRefused) && !lua_toboolean(L, 1)) {
    data->stopping = true;
    lua_settop(L, 2);
    return lua_error(L);
  }
  return lua_gettop(L);
}

// setmetatable as the manual gives it, except that it refuses a metatable with a finalizer:
// Lua runs finalizers with hooks off, so no instruction budget or stop request could end one
// that loops. Only a raw __gc counts, as it is the one Lua looks at when the metatable is set.
int SetMetatableWithoutFinalizer(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const int kind = lua_type(L, 2);
  luaL_argexpected(L, kind == LUA_TNIL || kind == LUA_TTABLE, 2, "nil or table");
  if (kind == LUA_TTABLE) {
    lua_pushliteral(L, "__gc");
    const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
    lua_pop(L, 1);
    if (finalizer) {
      return luaL_error(L,
                        "setmetatable: a metatable with a __gc field is refused (scripts "
                        "may not install finalizers)");
    }
  }
  if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) {
    return luaL_error(L, "cannot change a protected metatable");
  }
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Lua's allocator contract, counting what is held and refusing to grow past the limit.
void* Allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* data = static_cast<detail::StateData*>(userData);
  if (block == nullptr) oldSize = 0;  // it then tells the kind of object, not a size
  if (newSize == 0) {
    std::free(block);
    data->memoryInUse -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize && data->memoryLimit != 0) {
    // Past the limit, Lua collects the whole state and asks again; after one refusal, the
    // failing call ends in the margin, so its error and traceback need no further collection.
    const bool margin = data->callDepth == 0 || data->memoryRefused;
    const std::size_t allowed = data->memoryLimit + (margin ? data->memoryLimit / 16 : 0);
    if (data->memoryInUse - oldSize + newSize > allowed) {
      if (data->callDepth != 0) {
        data->memoryRefused = true;
        data->refusedBytes = newSize;
      }
      return nullptr;
    }
  }
  void* grown = std::realloc(block, newSize);
  if (grown == nullptr) {
    if (data->callDepth != 0) {
      data->systemRefused = true;
      data->refusedBytes = newSize;
    }
    return nullptr;
  }
  data->memoryInUse = data->memoryInUse - oldSize + newSize;
  return grown;
}

// Stops the running call with an error naming the line the script was on: `level` 0 from a
// hook, which runs inside the function it interrupts; 1 from a C function the script called.
[[noreturn]] void Stop(lua_State* L, detail::StateData& data, int level) {
  data.stopping = true;
  luaL_where(L, level);
  lua_insert(L, -2);
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

// Nanoseconds of the steady clock (clock_gettime on CLOCK_MONOTONIC: async-signal-safe).
std::int64_t SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Stops the running call when a stop is requested, its instruction budget is spent or the
// state's memory limit refused it an allocation (even one that a collection then allowed).
void StopPastBudget(lua_State* L, detail::StateData& data, int level) {
  if (data.memoryRefused && !data.stopping) {
    lua_pushliteral(L, "not enough memory");
    Stop(L, data, level);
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

// load with text chunks only, its source charged to the running call (a reader function's
// pieces as it returns them). A stop raised while reading ends in load's own protected parse;
// it is raised again here, naming the script's line, so the script cannot go on past it.
int LoadChargingSource(lua_State* L) {
  detail::ChargeChunkSource(L, 1);
  const int results = CallWithTextMode<3>(L);
  detail::StateData* data = detail::GetStateData(L);
  if (data->stopping) StopPastBudget(L, *data, 1);
  return results;
}

// Runs every kInstructionStep instructions while script code runs, and at the next instruction
// after an interrupt (InterruptRunningCall), which sets a count of 1 so that the hook comes at
// once. Such a forced run is not counted (the count since the last step is lost, at most one
// step's worth) and sets the step again: left in place, a count of 1 would be charged as a
// whole step each time and cut the budget a thousandfold.
void CountInstructions(lua_State* L, lua_Debug*) {
  detail::StateData* data = detail::GetStateData(L);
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
  detail::StateData* data = detail::GetStateData(L);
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

// Marks script code running for the lifetime of the object; the outermost call starts and
// ends with a fresh instruction count, and starts with a fresh count to the next hook, so a
// call stops at the same point whatever ran before it (and reports the same error each time).
// The outermost call of a state with a time limit or stop request can be interrupted: the
// call's timer runs (InterruptRunningCall), and a stop already requested is asked for at its
// first instruction.
class CallScope {
 public:
  explicit CallScope(lua_State* L) : L_(L), data_(*detail::GetStateData(L)) {
    if (data_.callDepth++ != 0) return;
    Restart();
    if (lua_gethook(L) == nullptr) return;
    lua_sethook(L, &CountInstructions, LUA_MASKCOUNT, kInstructionStep);
    const std::int64_t now = SteadyNow();
    data_.callStarted.store(now, std::memory_order_relaxed);
    previous_ = interruptibleCall.exchange(L, std::memory_order_relaxed);
    // Armed after the call is published: an expiry from here on finds the call and its start.
    if (data_.callTimer != nullptr &&
        data_.callTimerExpiry.load(std::memory_order_relaxed) <= now) {
      const std::chrono::nanoseconds time = data_.timePerCall;
      data_.callTimerExpiry.store(now + time.count(), std::memory_order_relaxed);
      data_.callTimer->Arm(time);
    }
    if (data_.stopRequested != nullptr && data_.stopRequested()) InterruptRunningCall(nullptr);
  }
  ~CallScope() {
    if (--data_.callDepth != 0) return;
    if (lua_gethook(L_) != nullptr) interruptibleCall.store(previous_, std::memory_order_relaxed);
    if (data_.instructionsUsed > data_.peakInstructions) {
      data_.peakInstructions = data_.instructionsUsed;
    }
    Restart();
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  void Restart() {
    data_.instructionsUsed = 0;
    data_.stopping = false;
    data_.outOfTime = false;
    data_.memoryRefused = false;
    data_.systemRefused = false;
    data_.refusedBytes = 0;
  }
  lua_State* L_;
  detail::StateData& data_;
  lua_State* previous_ = nullptr;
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

CallEnd EndOfCall(lua_State* L, int status) {
  const detail::StateData& data = *detail::GetStateData(L);
  CallEnd end;
  end.status = status != LUA_OK && data.memoryRefused ? LUA_ERRMEM : status;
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

// The error text of a failed call or chunk; a memory error names what refused it, at the end
// of its first line.
std::string ErrorText(lua_State* L, const CallEnd& end, bool& isString) {
  std::string text = ErrorValue(L, isString);
  if (!end.memoryNote.empty()) {
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    text.insert(lineEnd, end.memoryNote);
  }
  return text;
}

void WrapLoader(lua_State* L, const char* name, lua_CFunction wrapper) {
  lua_getglobal(L, name);
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcclosure(L, wrapper, 1);
  lua_setglobal(L, name);
}

int RefuseEnumerationWrite(lua_State* L) {
  lua_pushlstring(L, kEnumerationError.data(), kEnumerationError.size());
  return lua_error(L);
}

void PushModules(lua_State* L) {
  if (lua_getfield(L, LUA_REGISTRYINDEX, kModulesKey) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kModulesKey);
  }
}

}  // namespace

void detail::ChargeWork(lua_State* L, std::uint64_t instructions) {
  StateData* data = GetStateData(L);
  data->instructionsUsed += instructions;
  StopPastBudget(L, *data, 1);
}

std::string ChunkNameFor(std::string_view source) {
  if (source.size() <= kChunkNameLength) return std::string(source);
  std::string name(source.substr(0, kChunkNameLength));
  name += "...";
  return name;
}

State::State(Limits limits) : data_(std::make_unique<detail::StateData>()) {
  data_->memoryLimit = limits.memoryBytes;
  data_->instructionsPerCall = limits.instructionsPerCall;
  data_->callLevels = limits.callLevels;
  data_->stopRequested = limits.stopRequested;
  data_->timePerCall = limits.timePerCall;
  state_ = lua_newstate(&Allocate, data_.get());
  if (state_ == nullptr) throw std::bad_alloc();
  data_->main = state_;
  *static_cast<detail::StateData**>(lua_getextraspace(state_)) = data_.get();
  lua_atpanic(state_, &Panic);
  if (limits.instructionsPerCall != 0 || limits.callLevels != 0 ||
      limits.stopRequested != nullptr || limits.timePerCall.count() != 0) {
    lua_sethook(state_, &CountInstructions, LUA_MASKCOUNT, kInstructionStep);
  }
  if (limits.stopRequested != nullptr || limits.timePerCall.count() != 0) {
    os::InstallMainThreadInterrupt(&InterruptRunningCall);
  }
  if (limits.timePerCall.count() != 0) {
    data_->callTimer = std::make_unique<os::InterruptTimer>(data_.get());
  }
}

State::~State() {
  // Release every handle first, so none touches the state after it is gone.
  for (Reference* reference = data_->references; reference != nullptr;) {
    Reference* next = reference->next_;
    luaL_unref(state_, LUA_REGISTRYINDEX, reference->ref_);
    reference->state_ = nullptr;
    reference->ref_ = LUA_NOREF;
    reference->previous_ = nullptr;
    reference->next_ = nullptr;
    reference = next;
  }
  data_->references = nullptr;
  lua_close(state_);
}

std::size_t State::MemoryInUse() const { return data_->memoryInUse; }

std::size_t State::MemoryLimit() const { return data_->memoryLimit; }

void State::CollectGarbage() { lua_gc(state_, LUA_GCCOLLECT); }

bool State::StopRequested() const {
  return data_->stopRequested != nullptr && data_->stopRequested();
}

std::uint64_t State::PeakCallInstructions() const { return data_->peakInstructions; }

void State::OpenLibraries(std::initializer_list<Library> libraries) {
  for (Library library : libraries) {
    switch (library) {
      case Library::base:
        luaL_requiref(state_, LUA_GNAME, luaopen_base, 1);
        detail::ChargeLibraryWork(state_, "_G");
        WrapLoader(state_, "load", &LoadChargingSource);
        WrapLoader(state_, "loadfile", &LoadFileText);
        WrapLoader(state_, "pcall", &ProtectedCallKeepingStops);
        WrapLoader(state_, "xpcall", &ProtectedCallKeepingStops);
        lua_pushcfunction(state_, &SetMetatableWithoutFinalizer);
        lua_setglobal(state_, "setmetatable");
        lua_pushcfunction(state_, &DoFileText);
        lua_setglobal(state_, "dofile");
        break;
      case Library::math:
        luaL_requiref(state_, LUA_MATHLIBNAME, luaopen_math, 1);
        break;
      case Library::table:
        luaL_requiref(state_, LUA_TABLIBNAME, luaopen_table, 1);
        detail::ChargeLibraryWork(state_, LUA_TABLIBNAME);
        break;
      case Library::string:
        luaL_requiref(state_, LUA_STRLIBNAME, luaopen_string, 1);
        detail::ChargeLibraryWork(state_, LUA_STRLIBNAME);
        detail::ReplacePatternFunctions(state_);
        break;
    }
    lua_pop(state_, 1);
  }
}

Reference State::Globals() const {
  lua_pushglobaltable(state_);
  return Reference::Pop(state_);
}

Reference State::Global(std::string_view name) const {
  lua_pushglobaltable(state_);
  lua_pushlstring(state_, name.data(), name.size());
  lua_rawget(state_, -2);
  lua_remove(state_, -2);
  return Reference::Pop(state_);
}

void State::SetGlobal(std::string_view name, const Reference& value) {
  lua_pushglobaltable(state_);
  lua_pushlstring(state_, name.data(), name.size());
  value.Push(state_);
  lua_rawset(state_, -3);
  lua_pop(state_, 1);
}

Reference State::NewTable() {
  lua_newtable(state_);
  return Reference::Pop(state_);
}

Reference State::NewEnvironment() {
  lua_newtable(state_);
  lua_createtable(state_, 0, 1);
  lua_pushglobaltable(state_);
  lua_setfield(state_, -2, "__index");
  lua_setmetatable(state_, -2);
  return Reference::Pop(state_);
}

ChunkOutcome State::RunChunk(std::string_view source, const Reference* environment,
                             std::string_view chunkName) {
  ChunkOutcome outcome;
  const int base = lua_gettop(state_);
  lua_pushcfunction(state_, &Traceback);
  const std::string name = chunkName.empty() ? ChunkNameFor(source) : std::string(chunkName);
  CallEnd end;
  {
    const CallScope running(state_);
    int status = luaL_loadbufferx(state_, source.data(), source.size(), name.c_str(), "t");
    if (status != LUA_OK && lua_type(state_, -1) == LUA_TSTRING) {
      // A syntax error names the token it met, which may be as long as the source.
      const std::string cut = CutMessage(lua_tostring(state_, -1), lua_rawlen(state_, -1));
      lua_pushlstring(state_, cut.data(), cut.size());
      lua_replace(state_, -2);
    }
    if (status == LUA_OK) {
      if (environment != nullptr) {
        environment->Push(state_);
        if (lua_setupvalue(state_, -2, 1) == nullptr) lua_pop(state_, 1);
      }
      status = lua_pcall(state_, 0, 1, base + 1);
    }
    end = EndOfCall(state_, status);
  }
  outcome.status = static_cast<Status>(end.status);
  outcome.outOfTime = end.outOfTime;
  if (end.status == LUA_OK) {
    outcome.result = Reference::Pop(state_);
  } else {
    bool isString = false;
    const std::string message = ErrorText(state_, end, isString);
    outcome.error = ChunkErrorText(outcome.status, isString, message);
  }
  lua_settop(state_, base);
  return outcome;
}

int State::BeginCall(const Reference& function) {
  const int base = lua_gettop(state_);
  lua_pushcfunction(state_, &Traceback);
  function.Push(state_);
  return base;
}

CallOutcome State::FinishCall(int base, int argumentCount) {
  CallOutcome outcome;
  CallEnd end;
  {
    const CallScope running(state_);
    end = EndOfCall(state_, lua_pcall(state_, argumentCount, 0, base + 1));
  }
  outcome.status = static_cast<Status>(end.status);
  outcome.outOfTime = end.outOfTime;
  if (end.status != LUA_OK) {
    bool isString = false;
    outcome.error = ErrorText(state_, end, isString);
  }
  lua_settop(state_, base);
  return outcome;
}

ChunkOutcome State::RequireModule(std::string_view name, std::string_view source,
                                  std::string_view chunkName) {
  PushModules(state_);
  lua_pushlstring(state_, name.data(), name.size());
  if (lua_rawget(state_, -2) != LUA_TNIL) {
    ChunkOutcome loaded;
    loaded.result = Reference::Pop(state_);
    lua_pop(state_, 1);
    return loaded;
  }
  lua_pop(state_, 2);

  ChunkOutcome outcome = RunChunk(source, nullptr, chunkName);
  if (!outcome.ok()) return outcome;
  PushModules(state_);
  lua_pushlstring(state_, name.data(), name.size());
  if (outcome.result.Valid()) {
    outcome.result.Push(state_);
  } else {
    lua_pushboolean(state_, 1);  // loaded, with no value
  }
  lua_rawset(state_, -3);
  lua_pop(state_, 1);
  if (outcome.result.Valid()) SetGlobal(name, outcome.result);
  return outcome;
}

bool State::IsModuleLoaded(std::string_view name) const {
  PushModules(state_);
  lua_pushlstring(state_, name.data(), name.size());
  const bool loaded = lua_rawget(state_, -2) != LUA_TNIL;
  lua_pop(state_, 2);
  return loaded;
}

void State::NewEnumeration(
    std::string_view name,
    std::initializer_list<std::pair<std::string_view, lua_Integer>> members) {
  lua_newtable(state_);                                          // the proxy
  lua_createtable(state_, 0, 2);                                 // its metatable
  lua_createtable(state_, 0, static_cast<int>(members.size()));  // the members
  for (const auto& [member, value] : members) {
    lua_pushlstring(state_, member.data(), member.size());
    lua_pushinteger(state_, value);
    lua_rawset(state_, -3);
  }
  lua_setfield(state_, -2, "__index");
  lua_pushcfunction(state_, &RefuseEnumerationWrite);
  lua_setfield(state_, -2, "__newindex");
  detail::LockMetatable(state_);
  lua_setmetatable(state_, -2);
  lua_setglobal(state_, std::string(name).c_str());
}

}  // namespace lua
