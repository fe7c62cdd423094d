#include "scripting/lua/state.h"

#include <lauxlib.h>
#include <lualib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "os/main_thread_interrupt.h"  // the call timer the state data owns
#include "os/whole_file.h"
#include "scripting/lua/detail/call_bounds.h"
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
  const os::WholeFileRead read = os::ReadWholeFile(name, text, kMaxChunkBytes);
  if (read == os::WholeFileRead::kNotOpened) {
    lua_pushfstring(L, "cannot open %s: no such file", name);
    return false;
  }
  if (read == os::WholeFileRead::kNotRegular) {
    lua_pushfstring(L, "cannot read %s: not a regular file", name);
    return false;
  }
  if (read == os::WholeFileRead::kTooLarge) {
    lua_pushfstring(L, "cannot load %s: it is longer than the %I bytes one chunk may be", name,
                    static_cast<lua_Integer>(kMaxChunkBytes));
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
      if (data->callDepth != 0) detail::RefuseMemory(*data, newSize, true);
      return nullptr;
    }
  }
  void* grown = std::realloc(block, newSize);
  if (grown == nullptr) {
    if (data->callDepth != 0) detail::RefuseMemory(*data, newSize, false);
    return nullptr;
  }
  data->memoryInUse = data->memoryInUse - oldSize + newSize;
  return grown;
}

// load with text chunks only, its source charged to the running call (a reader function's
// pieces as it returns them) and bounded by kMaxChunkBytes. A stop raised while reading ends in
// load's own protected parse; it is raised again here, so the script cannot go on past it.
int LoadChargingSource(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING && lua_rawlen(L, 1) > kMaxChunkBytes) {
    luaL_pushfail(L);
    const std::string refused = ChunkTooLongText(lua_rawlen(L, 1));
    lua_pushlstring(L, refused.data(), refused.size());
    return 2;
  }
  detail::ChargeChunkSource(L, 1);
  const int results = CallWithTextMode<3>(L);
  detail::StopAgainIfStopped(L);
  return results;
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

std::string ChunkTooLongText(std::size_t bytes) {
  return "the text to compile is " + std::to_string(bytes) + " bytes long, longer than the " +
         std::to_string(kMaxChunkBytes) + " bytes one chunk may be";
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
  detail::InstallCallBounds(state_, *data_);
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
        WrapLoader(state_, "pcall", &detail::ProtectedCallKeepingStops);
        WrapLoader(state_, "xpcall", &detail::ProtectedCallWithHandlerKeepingStops);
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
  if (source.size() > kMaxChunkBytes) {
    outcome.status = Status::syntax;
    outcome.error = ChunkErrorText(outcome.status, true, ChunkTooLongText(source.size()));
    return outcome;
  }
  const int base = lua_gettop(state_);
  lua_pushcfunction(state_, &detail::Traceback);
  const std::string name = chunkName.empty() ? ChunkNameFor(source) : std::string(chunkName);
  detail::CallEnd end;
  {
    const detail::CallScope running(state_);
    int status = luaL_loadbufferx(state_, source.data(), source.size(), name.c_str(), "t");
    if (status != LUA_OK && lua_type(state_, -1) == LUA_TSTRING) {
      // A syntax error names the token it met, which may be as long as the source.
      const std::string cut = detail::CutMessage(lua_tostring(state_, -1), lua_rawlen(state_, -1));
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
    end = detail::EndOfCall(state_, status);
  }
  outcome.status = static_cast<Status>(end.status);
  outcome.outOfTime = end.outOfTime;
  if (end.status == LUA_OK) {
    outcome.result = Reference::Pop(state_);
  } else {
    bool isString = false;
    const std::string message = detail::ErrorText(state_, end, isString);
    outcome.error = ChunkErrorText(outcome.status, isString, message);
  }
  lua_settop(state_, base);
  return outcome;
}

int State::BeginCall(const Reference& function) {
  const int base = lua_gettop(state_);
  function.Push(state_);
  return base;
}

CallOutcome State::FinishCall(int base, int argumentCount) {
  CallOutcome outcome = detail::RunBoundedCall(state_, argumentCount, 0);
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
