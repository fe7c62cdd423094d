#pragma once
// PrefabCache: prefab files read and parsed once, then kept.
//
//   PrefabCache prefabs;
//   if (const nlohmann::json* prefab = prefabs.Find("Enemy")) DeserializeEntity(*prefab, ...);
//
// The first time a prefab name is asked for, "GAME/Assets/Entity Prefabs/<name>.json" is read
// and parsed; the document is kept, so a prefab created again and again (by a script, every
// frame) costs no file access. A file that exists but cannot be used (unreadable, malformed, not
// an object) is reported once on standard error, naming the prefab and what is wrong, and is
// then refused silently. A refused name (empty, or holding '/', '\\' or "..") and a file whose
// presence cannot be checked are reported at each call, but a script may ask for them thousands
// of times a frame: they go through the engine's refusal lines (engine/refusal_lines.h) under
// one source, kRefusalSource, so a few are printed (the name quoted by RefusalLines::Quoted)
// and the rest counted on one line naming the last. A missing file passes silently. Neither is
// kept, so what is kept is bounded by the prefab files there are. Prefab files are not expected
// to change while the game runs.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

class RefusalLines;

class PrefabCache {
 public:
  // The source refusals are reported under.
  static constexpr std::string_view kRefusalSource = "Prefab refusals";

  // Reports refusals through `refusals`, which must outlive the cache; without it, through lines
  // of the cache's own on a steady clock until ReportRefusalsTo names the engine's.
  PrefabCache();
  explicit PrefabCache(RefusalLines& refusals);
  ~PrefabCache();
  PrefabCache(const PrefabCache&) = delete;
  PrefabCache& operator=(const PrefabCache&) = delete;

  // The prefab's entity object, or null when there is none to use (see above). The document
  // stays where it is for the life of the cache.
  const nlohmann::json* Find(const std::string& prefabName);

  // Reports later refusals through `refusals`, which must outlive the cache.
  void ReportRefusalsTo(RefusalLines& refusals) { refusals_ = &refusals; }

 private:
  // Name → the parsed entity object, or null for a file that cannot be used. Held by pointer,
  // so the files that include this header need only the JSON library's declarations.
  std::unordered_map<std::string, std::unique_ptr<const nlohmann::json>> documents_;

  // Lines of the cache's own, for a cache made without the engine's.
  std::unique_ptr<RefusalLines> ownRefusals_;
  RefusalLines* refusals_;
};
