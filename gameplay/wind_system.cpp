/*
 * Computes a wind field over the tile map on the GPU. Init registers the system for entities with
 * a Transform and a WindEmitter and publishes the wind's global shader values. A scene_load
 * message sizes the grid buffer from the "Tilemap" entity. Each Update steps and packs every
 * emitter and flips bufferSelect; while a resource cache is linked, it then uploads the emitters
 * and runs the compute shader over the whole map. DrawWindView reads the same grid buffer to draw
 * it, and SetLinks and Shutdown drop the GPU objects whenever the cache is replaced or unlinked.
 */
#include "gameplay/wind_system.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>

#include "components/physics.h"
#include "components/tilemap.h"
#include "components/transform.h"
#include "components/wind_emitter.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/random_engines.h"
#include "engine/system_manager.h"
#include "render/gl/gpu_binding_slots.h"
#include "render/gl/gpu_mesh.h"
#include "render/gl/shader.h"
#include "render/resource_cache.h"

namespace {

// The renderer's line width is changed to this only while DrawWindView draws, and the earlier
// width is restored afterwards.
constexpr float kViewLineWidth = 7.0f;

// The cached program of the given stages, or null when it did not build.
Shader* CachedProgram(ResourceCache& cache, const std::string& vertex, const std::string& fragment,
                      const std::string& compute) {
  Shader* shader = cache.GetShaderById(cache.GetShader(vertex, fragment, {}, compute));
  // A program that failed to link is treated like a missing one, so callers skip their GPU pass
  // instead of using it.
  return shader != nullptr && shader->IsLinked() ? shader : nullptr;
}

}  // namespace

// The wind keeps blowing behind the pause menu.
WindSystem::WindSystem() { pausable = false; }

WindSystem::~WindSystem() = default;

void WindSystem::Init() {
  level = 1;
  engine = &DECS::Instance();
  if (auto systems = engine->GetManager<SystemManager>()) {
    // The signature names Transform and WindEmitter, the two components Update reads for each
    // entity.
    systems->SetSignature(TypeName<WindSystem>(), {std::string(TypeName<Transform>()),
                                                   std::string(TypeName<WindEmitter>())});
  }
  GlobalUniforms& globals = engine->globalUniforms;
  globals.ints["windDensity"] = kWindDensity;
  // The sampler uniform holds a texture unit index, the same unit Dispatch activates before it
  // binds the noise texture.
  globals.ints["windNoiseMap"] = texture_units::kWindNoise;
  globals.floats["windPerlinScrollSpeed"] = 0.05f;
  globals.floats["maxWindSpeed"] = 1.0f;
  // Publishes "windDirection" now that engine is set; a SetScrollStrength call made before Init
  // only stored the value.
  SetScrollStrength(scrollStrength);
}

void WindSystem::SetScrollStrength(float strength) {
  scrollStrength = strength;
  if (engine != nullptr) {
    // For example, with strength 0.05 and the default direction (0.447, 0.894), "windDirection"
    // becomes about (0.022, 0.045).
    engine->globalUniforms.vec2Values["windDirection"] = strength * scrollDirection;
  }
}

void WindSystem::HandleMessage(const std::string& message) {
  if (IsMessage(message, "scene_load")) {
    ReadMap();
  } else if (IsMessage(message, "WindSystem_ToggleView") || IsMessage(message, "wstv")) {
    viewWind = !viewWind;
  } else if (IsMessage(message, "WindSystem_SetScrollStrength") || IsMessage(message, "wssss")) {
    std::string word;
    float strength = 0.0f;
    // A missing argument or a word that is not a valid float leaves the strength unchanged.
    if (ParseMessageArguments(message, word) && ReadMessageFloat(word, strength)) {
      SetScrollStrength(strength);
    }
  }
}

void WindSystem::ReadMap() {
  if (engine == nullptr) return;
  const auto entities = engine->GetManager<EntityManager>();
  const auto components = engine->GetManager<ComponentManager>();
  if (!entities || !components) return;
  // A scene without a tile map keeps the last grid; asking for its component would only log.
  const int map = entities->FindEntity("Tilemap");
  if (!IsValidEntityId(map) || !components->HasComponent<Tilemap>(map)) return;
  const Tilemap* tilemap = components->GetComponent<Tilemap>(map);
  mapWidth = static_cast<int>(tilemap->width);
  mapHeight = static_cast<int>(tilemap->height);
  const Transform* transform = components->GetComponent<Transform>(map);
  // Only the x scale is used; a map without a Transform counts as scale 1.
  mapScale = transform != nullptr ? transform->_scale.x : 1.0f;
  // Without a linked cache, the map size is still recorded but no grid is created; only a later
  // scene_load with the cache linked creates it.
  if (links.resources == nullptr) return;
  // For a 10 x 8 map this is 10 * 8 * 64 + 1 = 5121 words, where the extra word is the leading
  // bufferSelect slot. The product is computed in size_t, so large maps do not overflow int.
  const std::size_t words =
      static_cast<std::size_t>(mapWidth) * static_cast<std::size_t>(mapHeight) * kWordsPerTile + 1;
  windGrid.Create(words);
}

void WindSystem::Update(float /*dt*/) {
  if (engine == nullptr) return;
  const auto components = engine->GetManager<ComponentManager>();
  if (!components) return;
  std::mt19937& random = engine->randomEngines.gameplay;
  // Cleared every update, so the packed words hold only the emitters visited in this update.
  records.clear();
  ForEachEntity([&](int entity) {
    WindEmitter* emitter = components->GetComponent<WindEmitter>(entity);
    const Transform* transform = components->GetComponent<Transform>(entity);
    if (emitter == nullptr || transform == nullptr) return;
    // Every emitter draws from the shared gameplay engine, so the values it produces depend on the
    // order in which entities are visited.
    StepWindStrength(*emitter, random);
    records.push_back(
        MakeWindEmitterRecord(*emitter, *transform, components->GetComponent<Physics>(entity)));
  });
  PackWindEmitters(records, packedWords);
  // Alternates 0, 1, 0, ... between updates; Dispatch writes it into the grid's first word.
  bufferSelect = 1.0f - bufferSelect;
  // The grass writes its layers' maximum into the same value while drawing; the wind's own
  // passes read 1.
  engine->globalUniforms.floats["maxWindSpeed"] = 1.0f;
  // Without a cache, the emitters are still packed (PackedEmitters shows them), but nothing is
  // sent to the GPU.
  if (links.resources != nullptr) Dispatch();
}

void WindSystem::UploadEmitters() {
  if (emitterBuffer.Elements() < packedWords.size()) {
    // Room for twice as many emitters, so a growing level does not recreate it every update.
    std::vector<std::uint32_t> grown(packedWords);
    // Header plus twice the current emitter blocks plus one more. With 3 emitters the new buffer
    // has room for 7, and with none it has room for 1.
    grown.resize(kWindHeaderWords + 2 * (packedWords.size() - kWindHeaderWords) +
                 kWindEmitterWords);
    emitterBuffer.Create(std::span<const std::uint32_t>(grown));
  } else {
    // Only the packed prefix is rewritten; the buffer keeps its larger size.
    emitterBuffer.Write(0, std::span<const std::uint32_t>(packedWords));
  }
}

void WindSystem::Dispatch() {
  UploadEmitters();
  emitterBuffer.BindBase(gpu_slots::kWindEmitters);
  const float select[] = {bufferSelect};
  // The select flag goes into word 0 of the grid before the validity check, so it is written even
  // when no dispatch follows.
  windGrid.Write(0, std::span<const float>(select));
  windGrid.BindBase(gpu_slots::kWindGrid);
  // With no grid or an empty map, the buffers are bound but nothing is computed.
  if (!windGrid.IsValid() || mapWidth <= 0 || mapHeight <= 0) return;

  Shader* shader = CachedProgram(*links.resources, {}, {}, kComputeShaderPath);
  if (shader == nullptr) return;
  shader->Use();
  shader->ApplyGlobalUniforms(engine->globalUniforms);
  shader->SetInt("mapWidth", mapWidth);
  shader->SetInt("mapHeight", mapHeight);
  shader->SetFloat("mapScale", mapScale);
  const int noise =
      links.resources->GetTexture(kNoiseTexturePath, GL_NEAREST, GL_NEAREST, GL_REPEAT);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kWindNoise));
  // A negative texture id is clamped to 0, which leaves the unit with no texture bound.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(std::max(noise, 0)));
  // One work group of 4 x 4 samples per tile, in two dimensions: a map side is at most 4096
  // tiles, well inside the 65535 groups a dimension allows.
  glDispatchCompute(static_cast<GLuint>(mapWidth), static_cast<GLuint>(mapHeight), 1);
  // The grass and the view read the grid in their vertex shaders.
  glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
}

void WindSystem::DrawWindView(Renderer& renderer) {
  if (!viewWind || links.resources == nullptr || !windGrid.IsValid() || engine == nullptr) return;
  ResourceCache& cache = *links.resources;
  Shader* shader = CachedProgram(cache, kViewVertexPath, kViewFragmentPath, {});
  if (shader == nullptr) return;
  if (lineMesh == nullptr) {
    // Created once on first use; ReleaseGpuObjects resets it, so it is rebuilt from the cache that
    // is linked at that time.
    lineMesh = std::make_unique<GpuMesh>(cache.MeshAt(cache.GetMesh(kLineMeshPath)));
  }
  if (!lineMesh->Bind()) return;
  // Saved so the renderer's line width can be restored after the draw.
  const float lineWidth = renderer.LineWidth();
  renderer.SetLineWidth(kViewLineWidth);
  shader->Use();
  shader->ApplyGlobalUniforms(engine->globalUniforms);
  shader->SetInt("mapWidth", mapWidth);
  shader->SetInt("mapHeight", mapHeight);
  shader->SetFloat("mapScale", mapScale);
  windGrid.BindBase(gpu_slots::kWindGrid);
  // One line per sample of the grid.
  const auto samples = static_cast<GLsizei>((windGrid.Elements() - 1) / 4);
  // Each instance draws the mesh's first two indices as one line.
  glDrawElementsInstanced(GL_LINE_STRIP, 2, GL_UNSIGNED_INT, nullptr, samples);
  renderer.SetLineWidth(lineWidth);
  // Unbinds the vertex array that lineMesh->Bind left bound.
  glBindVertexArray(0);
}

void WindSystem::SetLinks(WindSystemLinks value) {
  // Releases only when the cache pointer changes, and does so before links is replaced, so the
  // objects are deleted while the old cache is still the linked one.
  if (value.resources != links.resources) ReleaseGpuObjects();
  links = value;
}

void WindSystem::ReleaseGpuObjects() {
  windGrid.Release();
  emitterBuffer.Release();
  lineMesh.reset();
}

void WindSystem::Shutdown() {
  ReleaseGpuObjects();
  // With the cache unlinked, Update and DrawWindView skip all GPU work afterwards.
  links.resources = nullptr;
}
