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
// of times a frame: in each kRefusalInterval seconds the first kNamedRefusals different ones
// are printed (the name quoted up to kQuotedNameBytes), and the rest, the same ones again
// included, are counted, on one line at the first refusal after the interval (or when the
// cache goes):
//   Prefab : 9997 more prefab names refused, not named one by one; the last: <its line>
// A missing file passes silently. Neither is kept, so what is kept is bounded by the prefab
// files there are. Prefab files are not expected to change while the game runs.

#include <cstddef>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine_clock.h"

class PrefabCache {
 public:
  // Refusals printed one by one in each interval, and the interval, in seconds.
  static constexpr std::size_t kNamedRefusals = 3;
  static constexpr double kRefusalInterval = 5.0;
  // The most bytes of a refused name a line quotes.
  static constexpr std::size_t kQuotedNameBytes = 128;

  // Times refusals on a steady clock, or on `clock`, which must outlive the cache.
  PrefabCache();
  explicit PrefabCache(const EngineClock& clock);
  // Prints the count of refusals still waiting.
  ~PrefabCache();
  PrefabCache(const PrefabCache&) = delete;
  PrefabCache& operator=(const PrefabCache&) = delete;

  // The prefab's entity object, or null when there is none to use (see above). The document
  // stays where it is for the life of the cache.
  const nlohmann::json* Find(const std::string& prefabName);

 private:
  // Name → the parsed entity object, or null for a file that cannot be used. Held by pointer,
  // so the files that include this header need only the JSON library's declarations.
  std::unordered_map<std::string, std::unique_ptr<const nlohmann::json>> documents_;

  // Prints `line` (a refused name or unchecked file), or counts it (see above).
  void Refuse(const std::string& line);
  void PrintRefusalCount();

  const EngineClock& clock_;
  double intervalStart_ = -std::numeric_limits<double>::infinity();
  std::vector<std::string> named_;  // the lines printed in the current interval
  long long unnamed_ = 0;
  std::string lastUnnamed_;
};
