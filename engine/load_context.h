#pragma once
// What a load step needs to load what a component or a system names: drawing resources,
// sounds, documents and the prefab files of the scene they belong to. It is handed, by
// reference, to every load (the entity reader and its component load steps, prefab
// instantiation, the systems' preloads); nothing loads through the engine's globals. The game's
// context is built by the composition root from the render context's resource cache, the sound
// system, the document system and the scene system; tests hand small fakes.
//
//   LoadContext loading{resources, sounds, documents, prefabs};
//   std::set<int> ids = DeserializeEntities(loading, sceneDocument, "GAME/Scenes/level1.json");

#include "engine/document_loader.h"
#include "engine/prefab_scenes.h"
#include "engine/resource_provider.h"
#include "engine/sound_loader.h"

struct LoadContext {
  ResourceProvider& resources;
  SoundLoader& sounds;
  DocumentLoader& documents;
  PrefabScenes& prefabs;
};
