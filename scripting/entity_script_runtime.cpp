// LuaScriptSystem: loading entity scripts, calling their functions by name, reporting errors.

#include <lua.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/decs.h"
#include "engine/engine_clock.h"
#include "engine/entity_manager.h"
#include "engine/whole_file.h"
#include "os/file_path.h"
#include "os/file_stamp.h"
#include "scripting/lua_script_system.h"

namespace {

struct ScriptCall {
  int entity;
  std::string script;
  lua::Reference environment;
};

}  // namespace

void LuaScriptSystem::ReportLuaError(std::string_view source, std::string_view file,
                                     std::string_view error) {
  errorLog.Report(source, file, error, Now());
}

void LuaScriptSystem::ReportFailedCall(std::string_view source, std::string_view file,
                                       const lua::CallOutcome& outcome) {
  ReportLuaError(source, file, outcome.error);
  if (outcome.status != lua::Status::memory || stoppedForMemory) return;
  stoppedForMemory = true;
  ReportLuaError(source, file,
                 "the scripts hold the most memory they may (" +
                     std::to_string(lua.MemoryLimit() >> 20) +
                     " MiB): no script runs until the next scene");
}

void LuaScriptSystem::StopForTheSceneIfOutOfTime(int entity, const std::string& script,
                                                 const lua::CallOutcome& outcome) {
  if (!outcome.outOfTime) return;
  const auto record = entityScripts.find(entity);
  if (record == entityScripts.end() || !record->second.stoppedForTime.insert(script).second) {
    return;
  }
  ReportLuaError(ScriptFile(entity, script),
                 "the script ran for the longest time a call may run: it is not called again "
                 "until the next scene");
}

std::string LuaScriptSystem::ScriptFile(int entity, std::string_view script,
                                        std::string_view message) const {
  std::string file = AliasOf(entity) + "->" + std::string(script);
  if (!message.empty()) {
    // The message may be megabytes long; the log keeps only the start of a file text.
    file += "->";
    file += message.substr(0, ScriptErrorLog::kMaxFileBytes);
  }
  return file;
}

lua::FieldOutcome LuaScriptSystem::ReadScriptField(int entity, const std::string& script,
                                                   std::string_view message,
                                                   const lua::Reference& table,
                                                   std::string_view key) {
  lua::FieldOutcome read = table.Field(key);
  if (!read.ok()) {
    ReportFailedCall(ScriptFile(entity, script), ScriptFile(entity, script, message), read);
    StopForTheSceneIfOutOfTime(entity, script, read);
  }
  return read;
}

void LuaScriptSystem::RetryAfterMemoryFailure() {
  if (!stoppedForMemory) return;
  lua.CollectGarbage();
  const std::size_t held = lua.MemoryInUse();
  const std::size_t limit = lua.MemoryLimit();
  if (static_cast<double>(held) < kScriptMemoryResumeFraction * static_cast<double>(limit)) {
    stoppedForMemory = false;
    return;
  }
  ReportLuaError("scene_load", "the scripts still hold " + std::to_string(held >> 20) +
                                   " MiB of at most " + std::to_string(limit >> 20) +
                                   " MiB after a collection: no script runs in this scene");
}

double LuaScriptSystem::Now() const {
  if (DECS::HasInstance()) return DECS::Instance().Clock().Now();
  return SteadyEngineClock().Now();
}

std::string LuaScriptSystem::AliasOf(int entity) const {
  return entityManager != nullptr ? entityManager->GetName(entity) : std::string();
}

const std::string& LuaScriptSystem::SourceOf(const std::string& path, std::string_view reportAs) {
  static const std::string kNoSource;
  const std::string file = os::NormalizePath(path);
  // Asking the file system which file the path names costs one stat, so a new spelling of a
  // cached file is found without remembering the spelling.
  const std::optional<os::FileIdentity> named = os::IdentifyFile(file);
  if (named) {
    if (const auto cached = sourceCache.find(*named); cached != sourceCache.end()) {
      return cached->second;
    }
  }
  std::string source;
  // The read replaces the identity with that of the file it opened, so the text is kept under
  // the file it came from even when the path changed between the two looks.
  os::FileIdentity read = named.value_or(os::FileIdentity{});
  const WholeFileRead result = ReadWholeFile(file, source, kMaxWholeFileBytes, &read);
  const bool opened = result == WholeFileRead::kRead || result == WholeFileRead::kReadFailed ||
                      result == WholeFileRead::kTooLarge;
  const auto report = [&] {
    ReportLuaError(reportAs, "the script file " + path + " " + DescribeWholeFileRead(result));
  };
  if (!named && !opened) {
    const std::size_t spelling =
        std::hash<std::string>{}(std::filesystem::path(file).lexically_normal().string());
    if (missingSources.insert(spelling).second) report();
    return kNoSource;
  }
  const auto [entry, added] = sourceCache.try_emplace(read, std::move(source));
  // A file that cannot be read is cached all the same, so the report comes once and the script
  // runs as an empty one.
  if (added && result != WholeFileRead::kRead) report();
  return entry->second;
}

EntityScriptRecord& LuaScriptSystem::RecordOf(int entity) {
  EntityScriptRecord& record = entityScripts[entity];
  if (record.serial == 0) record.serial = nextSerial++;
  return record;
}

std::uint64_t LuaScriptSystem::SerialOf(int entity) const {
  const auto record = entityScripts.find(entity);
  return record != entityScripts.end() ? record->second.serial : 0;
}

void LuaScriptSystem::LoadEntityScript(int entity, const std::string& name,
                                       const std::string& path) {
  if (ScriptsHalted()) return;
  lua::Reference environment = lua.NewEnvironment();
  const std::string file = ScriptFile(entity, name);
  // Not copied: a chunk's top level may load other scripts, but the cache only ever adds
  // entries, and an entry stays where it is when others are added.
  const std::string& source = SourceOf(path, file);
  const std::uint64_t serial = SerialOf(entity);
  lua::ChunkOutcome chunk = lua.RunChunk(source, &environment);
  if (!chunk.ok()) {
    ReportFailedCall(file, chunk);
    return;
  }
  // The chunk's top level may have destroyed its own entity or dropped every record; the
  // script then belongs to nothing and is not stored.
  if (serial != 0 && SerialOf(entity) != serial) return;
  RecordOf(entity).scripts[name] = environment;

  const int resultType = chunk.result.Type();
  if (resultType != LUA_TTABLE && resultType != LUA_TUSERDATA) return;
  // Neither the record nor the map may be held across init: the script can destroy its own
  // entity or clear every record.
  const lua::Reference init = ReadScriptField(entity, name, {}, chunk.result, "init").value;
  if (init.Valid()) {
    const lua::CallOutcome outcome = lua.Call(init, entity);
    if (!outcome.ok()) ReportFailedCall(file, AliasOf(entity), outcome);
    StopForTheSceneIfOutOfTime(entity, name, outcome);
  }
  environment.RawSet("behavior", chunk.result);
}

void LuaScriptSystem::CallScriptFunction(std::string_view message, int entity) {
  if (ScriptsHalted()) return;
  const std::size_t blank = message.find(' ');
  const std::string functionName(message.substr(0, blank));
  const std::string argument =
      blank == std::string_view::npos ? std::string() : std::string(message.substr(blank + 1));

  // The calls are listed first: a called function may destroy entities, clear the records or
  // load new scripts while the walk goes on.
  std::vector<ScriptCall> calls;
  const auto addCalls = [&](int target) {
    const auto record = entityScripts.find(target);
    if (record == entityScripts.end()) return;
    for (const auto& [script, environment] : record->second.scripts) {
      calls.push_back({target, script, environment});
    }
  };
  if (entity < 0) {
    for (int target : entities) addCalls(target);
  } else {
    addCalls(entity);
  }

  for (const ScriptCall& call : calls) {
    if (ScriptsHalted()) return;
    // Skip a script whose record was dropped or replaced by an earlier call.
    const auto record = entityScripts.find(call.entity);
    if (record == entityScripts.end()) continue;
    const auto script = record->second.scripts.find(call.script);
    if (script == record->second.scripts.end() || !script->second.RawEquals(call.environment) ||
        record->second.stoppedForTime.contains(call.script)) {
      continue;
    }
    const lua::Reference function =
        ReadScriptField(call.entity, call.script, message, call.environment, functionName).value;
    if (!function.Valid()) continue;
    const lua::CallOutcome outcome = lua.Call(function, argument);
    // The log's rates are kept by the script, whatever the message's text.
    if (!outcome.ok()) {
      ReportFailedCall(ScriptFile(call.entity, call.script),
                       ScriptFile(call.entity, call.script, message), outcome);
    }
    StopForTheSceneIfOutOfTime(call.entity, call.script, outcome);
  }
}
