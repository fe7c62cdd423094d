#include "components/prefab_cache.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "components/entity_reader.h"
#include "engine/json_file.h"

namespace {

enum class PrefabRead { kRefusedName, kRefusedPath, kMissing, kUnusable, kRead };

// The name as a line quotes it: whole up to kQuotedNameBytes, else its start, "..." and its size.
std::string Quoted(const std::string& name) {
  if (name.size() <= PrefabCache::kQuotedNameBytes) return name;
  return name.substr(0, PrefabCache::kQuotedNameBytes) + "... (" + std::to_string(name.size()) +
         " bytes)";
}

// Reads the prefab file into `file`; reports a file that cannot be used, and says in `refusal`
// why a name or its path is refused (a missing file is neither).
PrefabRead ReadPrefabFile(const std::string& prefabName, JsonFile& file, std::string& refusal) {
  if (!IsSafeDataName(prefabName)) {
    refusal = "refused prefab name '" + Quoted(prefabName) +
              "': a prefab name is not empty and holds no '/', '\\' or \"..\"";
    return PrefabRead::kRefusedName;
  }
  std::string path = PrefabPath(prefabName);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (!error) return PrefabRead::kMissing;
    refusal = "cannot check '" + Quoted(path) + "': " + error.message();
    return PrefabRead::kRefusedPath;
  }
  try {
    LoadJsonFile(file, path);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "Prefab : prefab '%s' not created: %s\n", prefabName.c_str(),
                 failure.what());
    return PrefabRead::kUnusable;
  }
  if (!file.document.is_object()) {
    std::fprintf(stderr, "Prefab : prefab '%s' not created: '%s' holds %s, not an object\n",
                 prefabName.c_str(), path.c_str(), file.document.type_name());
    return PrefabRead::kUnusable;
  }
  return PrefabRead::kRead;
}

const EngineClock& SteadyClock() {
  static const SteadyEngineClock clock;
  return clock;
}

}  // namespace

PrefabCache::PrefabCache() : PrefabCache(SteadyClock()) {}
PrefabCache::PrefabCache(const EngineClock& clock) : clock_(clock) {}
PrefabCache::~PrefabCache() { PrintRefusalCount(); }

const nlohmann::json* PrefabCache::Find(const std::string& prefabName) {
  const auto known = documents_.find(prefabName);
  if (known != documents_.end()) return known->second.get();
  JsonFile file;
  std::string refusal;
  switch (ReadPrefabFile(prefabName, file, refusal)) {
    case PrefabRead::kRefusedName:
    case PrefabRead::kRefusedPath:
      Refuse(refusal);
      return nullptr;
    case PrefabRead::kMissing:
      return nullptr;
    case PrefabRead::kUnusable:
      documents_.emplace(prefabName, nullptr);
      return nullptr;
    case PrefabRead::kRead:
      break;
  }
  auto& kept =
      documents_.emplace(prefabName, std::make_unique<nlohmann::json>(std::move(file.document)))
          .first->second;
  return kept.get();
}

void PrefabCache::Refuse(const std::string& line) {
  const double now = clock_.Now();
  if (now - intervalStart_ >= kRefusalInterval) {
    PrintRefusalCount();
    intervalStart_ = now;
    named_.clear();
  }
  if (named_.size() < kNamedRefusals && std::ranges::find(named_, line) == named_.end()) {
    named_.push_back(line);
    std::fprintf(stderr, "Prefab : %s\n", line.c_str());
    return;
  }
  ++unnamed_;
  lastUnnamed_ = line;
}

void PrefabCache::PrintRefusalCount() {
  if (unnamed_ == 0) return;
  std::fprintf(stderr, "Prefab : %lld more prefab %s refused, not named one by one; the last: %s\n",
               unnamed_, unnamed_ == 1 ? "name" : "names", lastUnnamed_.c_str());
  unnamed_ = 0;
  lastUnnamed_.clear();
}
