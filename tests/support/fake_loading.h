#pragma once
// Load contexts for tests, fuzzers and benchmarks: nothing is loaded (every handle -1, every
// sound -1, no document), and prefabs are read from "GAME/Assets/Entity Prefabs/" under the
// working folder, kept for the life of the fake, and belong to no scene.
//
//   testing_support::NoLoading loading;
//   DeserializeEntities(loading.context, document, "scene.json");
//
// A test that watches one kind of load swaps its own fake in for that one:
//   LoadContext watched{myResources, loading.sounds, loading.documents, loading.prefabs};

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "components/prefab_cache.h"
#include "engine/load_context.h"

namespace testing_support {

// A fake that watches some requests derives from it and overrides those.
class NoResources : public ResourceProvider {
 public:
  int GetTexture(const std::string&, int, int, int) override { return -1; }
  bool HasTexture(const std::string&) const override { return false; }
  int CreateTexture(int, int, const std::uint8_t*, const std::string&, int, int) override {
    return -1;
  }
  int GetMesh(const std::string&) override { return -1; }
  int GetMaterial(const std::string&) override { return -1; }
};

class NoSounds final : public SoundLoader {
 public:
  int LoadSound(const std::string&, const std::string&, bool) override { return -1; }
};

class NoDocuments final : public DocumentLoader {
 public:
  Rml::ElementDocument* LoadDocument(const std::string&) override { return nullptr; }
};

class PrefabFilesWithoutScenes final : public PrefabScenes {
 public:
  const nlohmann::json* FindPrefab(const std::string& prefabName) override {
    return files.Find(prefabName);
  }
  std::string OwningScene(const std::string&) const override { return ""; }

 private:
  PrefabCache files;
};

struct NoLoading {
  NoResources resources;
  NoSounds sounds;
  NoDocuments documents;
  PrefabFilesWithoutScenes prefabs;
  LoadContext context{resources, sounds, documents, prefabs};
};

}  // namespace testing_support
