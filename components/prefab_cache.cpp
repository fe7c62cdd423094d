/*
 * Keeps each prefab's parsed entity object in a map keyed by name, reading its file only on the
 * first Find. ReadPrefabFile sorts a request into a refused name, a refused path, a missing file,
 * an unusable file or a read document. Find decides from that what to report and what to store.
 * Refusals go through whichever refusal lines the cache points at, its own or ones handed in.
 */
#include "components/prefab_cache.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "components/entity_reader.h"
#include "engine/engine_clock.h"
#include "engine/json_file.h"
#include "engine/refusal_lines.h"

namespace {

enum class PrefabRead { kRefusedName, kRefusedPath, kMissing, kUnusable, kRead };

// Reads the prefab file into `file`; reports a file that cannot be used, and says in `refusal`
// why a name or its path is refused (a missing file is neither).
PrefabRead ReadPrefabFile(const std::string& prefabName, JsonFile& file, std::string& refusal) {
  // Checked before the name becomes a path, so no path is built from a name that could leave the
  // prefab folder.
  if (!IsSafeDataName(prefabName)) {
    refusal = "Prefab : refused prefab name '" + RefusalLines::Quoted(prefabName) +
              "': a prefab name is not empty and holds no '/', '\\' or \"..\"";
    return PrefabRead::kRefusedName;
  }
  std::string path = PrefabPath(prefabName);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    // exists returns false both for an absent file and for a failed check; only the error code
    // tells them apart.
    if (!error) return PrefabRead::kMissing;
    refusal = "Prefab : cannot check '" + RefusalLines::Quoted(path) + "': " + error.message();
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

PrefabCache::PrefabCache()
    : ownRefusals_(std::make_unique<RefusalLines>(SteadyClock())), refusals_(ownRefusals_.get()) {}
PrefabCache::PrefabCache(RefusalLines& refusals) : refusals_(&refusals) {}
PrefabCache::~PrefabCache() = default;

const nlohmann::json* PrefabCache::Find(const std::string& prefabName) {
  const auto known = documents_.find(prefabName);
  // A stored null is returned too, so an unusable file is reported once and not read again.
  if (known != documents_.end()) return known->second.get();
  JsonFile file;
  std::string refusal;
  switch (ReadPrefabFile(prefabName, file, refusal)) {
    case PrefabRead::kRefusedName:
    case PrefabRead::kRefusedPath:
      refusals_->Report(kRefusalSource, refusal);
      return nullptr;
    // Not stored, so a file added later is found by the next call.
    case PrefabRead::kMissing:
      return nullptr;
    case PrefabRead::kUnusable:
      documents_.emplace(prefabName, nullptr);
      return nullptr;
    case PrefabRead::kRead:
      break;
  }
  // The document is moved to the heap, so the returned pointer stays valid as the map grows.
  auto& kept =
      documents_.emplace(prefabName, std::make_unique<nlohmann::json>(std::move(file.document)))
          .first->second;
  return kept.get();
}
