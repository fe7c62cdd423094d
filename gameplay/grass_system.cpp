/*
 * Grows and draws instanced grass over the entity named "Tilemap" with compute shaders and GPU
 * storage buffers. A "scene_load" message rebuilds everything: the per-map buffers (press cells,
 * disabled tiles, tile heights), then one blade buffer, mesh and indirect draw command per foliage
 * layer, filled by a clear pass and a grow pass. A "tilemap_set_tile" message marks one tile
 * disabled and regrows the existing layers without recreating them. Each Update uploads tile
 * heights and the positions of entities tagged "GrassInteractable", then runs the press shader.
 * DrawGrass issues one indirect draw per layer. Nothing runs until the resource cache link is set,
 * and a change of cache releases every GPU object.
 */
#include "gameplay/grass_system.h"

#include <glad/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "components/tag_container.h"
#include "components/tilemap.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"
#include "render/gl/gpu_binding_slots.h"
#include "render/gl/gpu_mesh.h"
#include "render/gl/shader.h"
#include "render/resource_cache.h"

namespace {

// Invocations along z of one grow work group: blades of one tile, 16 at a time.
constexpr int kGrowGroupBlades = 16;
constexpr const char* kNeutralTextureName = "GrassNeutralMap";

// Returns null for a program that failed to link, so each caller skips its dispatch or draw
// instead of using it.
Shader* CachedProgram(ResourceCache& cache, const std::string& vertex, const std::string& fragment,
                      const std::string& compute) {
  Shader* shader = cache.GetShaderById(cache.GetShader(vertex, fragment, {}, compute));
  return shader != nullptr && shader->IsLinked() ? shader : nullptr;
}

// The map entity's components, or nulls.
struct MapView {
  Tilemap* map = nullptr;
  Transform* transform = nullptr;
};

// A view comes back only when the entity has both a Tilemap and a Transform, so callers only need
// to test map for null.
MapView FindMap(DECS& engine) {
  const auto entities = engine.GetManager<EntityManager>();
  const auto components = engine.GetManager<ComponentManager>();
  if (!entities || !components) return {};
  const int entity = entities->FindEntity("Tilemap");
  if (entity < 0) return {};
  MapView view{components->GetComponent<Tilemap>(entity),
               components->GetComponent<Transform>(entity)};
  if (view.map == nullptr || view.transform == nullptr) return {};
  return view;
}

// Negative texture ids become 0, which unbinds the unit rather than passing a wrapped unsigned
// name.
void BindTexture(int unit, int texture) {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(std::max(texture, 0)));
}

}  // namespace

// The grass keeps moving behind the pause menu.
GrassSystem::GrassSystem() { pausable = false; }

GrassSystem::~GrassSystem() = default;

// The signature asks for both Transform and TagContainer, which are the components UploadPressers
// reads from each entity. try_emplace seeds the four sampler uniforms to 0 without overwriting
// values that were already published.
void GrassSystem::Init() {
  level = 1;
  engine = &DECS::Instance();
  if (auto systems = engine->GetManager<SystemManager>()) {
    systems->SetSignature(TypeName<GrassSystem>(), {std::string(TypeName<Transform>()),
                                                    std::string(TypeName<TagContainer>())});
  }
  GlobalUniforms& globals = engine->globalUniforms;
  for (const char* name :
       {"DisabledGrassIndexTex", "DepressedPositionsTex", "densityMap", "heightMap"}) {
    globals.ints.try_emplace(name, 0);
  }
  globals.floats["grassDecompressionSpeed"] = decompressionSpeed;
}

// Grass is active once the engine and the resource cache are set. A missing quality callback
// counts as enabled, while a quality of 0 or below turns all grass work off.
bool GrassSystem::Active() const {
  return engine != nullptr && links.resources != nullptr &&
         (!links.graphicsQuality || links.graphicsQuality() > 0);
}

// Density is clamped to [0, kMaxDensity] and squared per tile: 100 tiles at density 8 want 6400
// blades. The cap turns the byte limit into 4-byte floats and keeps two back, which leaves room
// for the extra float GrowLayers allocates past the blades, then divides by kBladeFloats.
std::size_t GrassSystem::BladeCapacity(std::size_t tiles, int density) {
  const int d = std::clamp(density, 0, kMaxDensity);
  const std::size_t wanted = tiles * static_cast<std::size_t>(d) * static_cast<std::size_t>(d);
  const std::size_t most = (kMaxBladeBufferBytes / 4 - 1 - 1) / kBladeFloats;
  return std::min(wanted, most);
}

// Messages are dropped while inactive, so a scene loaded before the cache link is set grows no
// grass until the next scene_load.
void GrassSystem::HandleMessage(const std::string& message) {
  if (!Active()) return;
  if (IsMessage(message, "scene_load")) {
    BuildMaps(true);
  } else if (IsMessage(message, "tilemap_set_tile")) {
    DisableTileAt(message);
  } else if (IsMessage(message, "GrassSystem_Toggle") || IsMessage(message, "gst")) {
    enabled = !enabled;
  }
}

// A message lacking three arguments, or with an unreadable x or z, is ignored. x and z are world
// coordinates; the map's transform turns them into a tile index.
void GrassSystem::DisableTileAt(const std::string& message) {
  std::string xWord, zWord, codeWord;
  float x = 0.0f;
  float z = 0.0f;
  if (!ParseMessageArguments(message, xWord, zWord, codeWord) || !ReadMessageFloat(xWord, x) ||
      !ReadMessageFloat(zWord, z)) {
    return;
  }
  const MapView view = FindMap(*engine);
  // Before the first build, or on a map of another size than the buffers, there is nothing to
  // mark; the next build reads the tiles anew.
  if (view.map == nullptr || !hasMap || static_cast<int>(view.map->width) != mapWidth ||
      static_cast<int>(view.map->height) != mapDepth) {
    return;
  }
  // A point outside the map gives a negative index and is dropped.
  const int tile = view.map->WorldToTileIndex({x, 0.0f, z}, view.transform->UpdateMatrix());
  if (tile < 0) return;
  const float disabled[] = {1.0f};
  disabledTiles.Write(static_cast<std::size_t>(tile), std::span<const float>(disabled));
  // The layers are regrown in place so the grow pass leaves out the newly disabled tile.
  BuildMaps(false);
}

// With rebuild set, all layers are dropped and the map buffers are recreated at the map's current
// size. Without it, the buffers and layers are kept and only republished and regrown. A failed
// buffer creation (an empty or oversized map) leaves hasMap false, so Update and DrawGrass stay
// idle.
void GrassSystem::BuildMaps(bool rebuild) {
  const MapView view = FindMap(*engine);
  if (view.map == nullptr) {
    hasMap = false;
    layers.clear();
    return;
  }
  Tilemap& map = *view.map;
  view.transform->UpdateMatrix();
  if (rebuild) {
    hasMap = false;
    layers.clear();
    mapWidth = static_cast<int>(map.width);
    mapDepth = static_cast<int>(map.height);
    CreateMapBuffers(map);
    if (!pressCells.IsValid() || !disabledTiles.IsValid()) return;
  }
  if (!disabledTiles.IsValid()) return;
  hasMap = true;
  PublishMapValues();
  GrowLayers(map, rebuild);
}

// A map whose press buffer would exceed StorageBuffer::kMaxElements, or an empty map, leaves all
// three map buffers released. Only the oversized case is printed. The presser buffer holds four
// floats per presser; it is created once and survives rebuilds.
void GrassSystem::CreateMapBuffers(const Tilemap& map) {
  const std::size_t tiles = static_cast<std::size_t>(mapWidth) * static_cast<std::size_t>(mapDepth);
  pressCells.Release();
  disabledTiles.Release();
  tileHeights.Release();
  if (tiles == 0 || tiles * kPressCellsPerTile > StorageBuffer::kMaxElements) {
    if (tiles != 0) {
      std::printf("GrassSystem : a map of %d x %d tiles is too large for grass\n", mapWidth,
                  mapDepth);
    }
    return;
  }
  pressCells.Create(tiles * kPressCellsPerTile);
  std::vector<float> disabled(tiles, 0.0f);
  // Tiles whose layer1 character is '0' start disabled. Tiles past the end of layer1 start
  // enabled.
  for (std::size_t tile = 0; tile < tiles && tile < map.layer1.size(); ++tile) {
    if (map.layer1[tile] == '0') disabled[tile] = 1.0f;
  }
  disabledTiles.Create(std::span<const float>(disabled));
  tileHeights.Create(tiles);
  if (!pressers.IsValid()) pressers.Create(static_cast<std::size_t>(kMaxPressers) * 4);
}

int GrassSystem::NeutralTexture() {
  // White: full density and full height where a layer has no map of its own.
  const std::uint8_t white[] = {255, 255, 255, 255};
  return links.resources->CreateTexture(1, 1, white, kNeutralTextureName);
}

void GrassSystem::PublishMapValues() const {
  GlobalUniforms& globals = engine->globalUniforms;
  globals.floats["xOffset"] = static_cast<float>(mapWidth) * mapScale * -0.5f;
  globals.floats["zOffset"] = static_cast<float>(mapDepth) * mapScale * -0.5f;
  globals.ints["currentMapScale"] = static_cast<int>(mapScale);
  globals.ints["currentMapWidth"] = mapWidth;
  globals.ints["currentMapHeight"] = mapDepth;
}

// Layers are only appended when creating is true, so a regrow never adds layers. For each layer
// the density and height maps are bound, then the clear shader runs once and the grow shader runs
// over the whole map.
void GrassSystem::GrowLayers(const Tilemap& map, bool creating) {
  ResourceCache& cache = *links.resources;
  Shader* clear = CachedProgram(cache, {}, {}, kClearShaderPath);
  Shader* grow = CachedProgram(cache, {}, {}, kGrowShaderPath);
  GlobalUniforms& globals = engine->globalUniforms;
  const std::size_t tiles = static_cast<std::size_t>(mapWidth) * static_cast<std::size_t>(mapDepth);
  for (std::size_t i = 0; i < map._foliageData.size(); ++i) {
    const FoliageData& foliage = map._foliageData[i];
    if (creating) {
      Layer layer;
      layer.density = std::clamp(foliage._maxDensity, 0, kMaxDensity);
      layer.capacity = BladeCapacity(tiles, layer.density);
      layer.blades.Create(layer.capacity * kBladeFloats + 1);
      layer.mesh = std::make_unique<GpuMesh>(cache.MeshAt(cache.GetMesh(foliage._meshPath)));
      // The five words follow the glDrawElementsIndirect layout: index count, instance count,
      // first index, base vertex, base instance. The instance count starts at 0 and is left to the
      // shaders; BladeCount reads word 1 back.
      const std::array<std::uint32_t, 5> command = {layer.mesh->IndexCount(), 0u, 0u, 0u, 0u};
      layer.indirect.Create(std::span<const std::uint32_t>(command));
      layers.push_back(std::move(layer));
    }
    // Layers added to the map since the last build wait for the next one.
    if (i >= layers.size()) break;
    Layer& layer = layers[i];
    const int neutral = NeutralTexture();
    // A layer with no texture of its own (a negative id) samples the neutral white texture.
    BindTexture(texture_units::kGrassDensityMap,
                foliage.densityTexture >= 0 ? foliage.densityTexture : neutral);
    BindTexture(texture_units::kGrassHeightMap,
                foliage.heightTexture >= 0 ? foliage.heightTexture : neutral);
    globals.ints["densityMap"] = texture_units::kGrassDensityMap;
    globals.ints["heightMap"] = texture_units::kGrassHeightMap;
    globals.floats["maxDensity"] = static_cast<float>(layer.density);
    globals.floats["foliageMinHeight"] = foliage._minHeight;
    globals.floats["foliageMaxHeight"] = foliage._maxHeight;

    layer.indirect.BindBase(gpu_slots::kGrassDrawCommand);
    // The indirect buffer is bound before this check so the clear pass finds it at the
    // draw-command slot. Without both programs, no blades are grown.
    if (clear == nullptr || grow == nullptr) continue;
    clear->Use();
    glDispatchCompute(1, 1, 1);
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
    // A zero-capacity layer is cleared but never grown, and DrawGrass skips it.
    if (layer.capacity == 0) continue;

    disabledTiles.BindBase(gpu_slots::kGrassDisabledTiles);
    layer.blades.BindBase(gpu_slots::kGrassBlades);
    grow->Use();
    grow->ApplyGlobalUniforms(globals);
    grow->SetInt("bladeCapacity", static_cast<int>(layer.capacity));
    grow->SetInt("layerIndex", static_cast<int>(i));
    // Groups run one per tile in x and y, plus ceil(blades / 16) along z: density 10 gives (100 +
    // 15) / 16 = 7.
    const int blades = layer.density * layer.density;
    glDispatchCompute(static_cast<GLuint>(mapWidth), static_cast<GLuint>(mapDepth),
                      static_cast<GLuint>((blades + kGrowGroupBlades - 1) / kGrowGroupBlades));
    // The command barrier makes the grown instance count visible to the later indirect draw.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_COMMAND_BARRIER_BIT);
  }
  glUseProgram(0);
}

// Returns 0 for an unknown layer or a failed read.
std::uint32_t GrassSystem::BladeCount(std::size_t index) const {
  if (index >= layers.size()) return 0;
  std::array<std::uint32_t, 1> count{};
  if (!layers[index].indirect.Read(1, count)) return 0;
  return count[0];
}

// Heights beyond the buffer's size are dropped, and a shorter heights vector leaves the rest of
// the buffer as it was. The press shader then runs with this frame's dt over one group per tile.
void GrassSystem::Update(float dt) {
  if (!Active() || !enabled) return;
  const MapView view = FindMap(*engine);
  if (view.map == nullptr) return;
  // A map that changed size under the same entity is grown anew.
  if (static_cast<int>(view.map->width) != mapWidth ||
      static_cast<int>(view.map->height) != mapDepth) {
    BuildMaps(true);
  }
  if (!hasMap || !pressCells.IsValid()) return;

  const std::vector<float>& heights = view.map->heights;
  tileHeights.Write(
      0, std::span<const float>(heights.data(), std::min(heights.size(), tileHeights.Elements())));
  PublishMapValues();
  pressCells.BindBase(gpu_slots::kGrassPressCells);
  pressers.BindBase(gpu_slots::kGrassPressers);
  UploadPressers();

  Shader* press = CachedProgram(*links.resources, {}, {}, kPressShaderPath);
  if (press == nullptr) return;
  press->Use();
  press->ApplyGlobalUniforms(engine->globalUniforms);
  press->SetFloat("grassDeltaTime", dt);
  // One group of 256 invocations (one per press cell) per tile, in two dimensions.
  glDispatchCompute(static_cast<GLuint>(mapWidth), static_cast<GLuint>(mapDepth), 1);
  glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
  glUseProgram(0);
}

// Collects up to kMaxPressers world positions, taken from the translation column of each
// transform, four floats each with the fourth set to 0. grassDecompressionEntityCount tells the
// shader how many entries are live, because stale entries past them stay in the buffer.
void GrassSystem::UploadPressers() {
  const auto components = engine->GetManager<ComponentManager>();
  presserWords.clear();
  presserCount = 0;
  if (components) {
    ForEachEntity([&](int entity) {
      const TagContainer* tags = components->GetComponent<TagContainer>(entity);
      Transform* transform = components->GetComponent<Transform>(entity);
      if (tags == nullptr || transform == nullptr || !tags->HasTag("GrassInteractable")) return;
      // The buffer holds kMaxPressers; the first ones by id press, the others do not.
      if (presserCount >= kMaxPressers) return;
      const glm::vec3 position(transform->UpdateMatrix()[3]);
      presserWords.insert(presserWords.end(), {position.x, position.y, position.z, 0.0f});
      ++presserCount;
    });
  }
  engine->globalUniforms.ints["grassDecompressionEntityCount"] = presserCount;
  engine->globalUniforms.floats["grassDecompressionSpeed"] = decompressionSpeed;
  pressers.Write(0, std::span<const float>(presserWords));
}

// Layers and the map's foliage entries are paired by index, up to the shorter list. Colours,
// thresholds, wind and press strength come from the current foliage data on every draw, while the
// blades stay as they were last grown. A layer whose mesh cannot bind is skipped.
void GrassSystem::DrawGrass(Renderer& renderer) {
  if (!Active() || !enabled || !hasMap) return;
  const MapView view = FindMap(*engine);
  if (view.map == nullptr) return;
  Shader* shader = CachedProgram(*links.resources, kVertexShaderPath, kFragmentShaderPath, {});
  if (shader == nullptr) return;
  shader->Use();
  pressCells.BindBase(gpu_slots::kGrassPressCells);
  tileHeights.BindBase(gpu_slots::kGrassTileHeights);
  disabledTiles.BindBase(gpu_slots::kGrassDisabledTiles);
  // Blades are seen from both sides; the renderer's own culling comes back afterwards.
  const bool culling = renderer.CullingEnabled();
  renderer.SetCullingEnabled(false);
  GlobalUniforms& globals = engine->globalUniforms;
  const std::size_t count = std::min(layers.size(), view.map->_foliageData.size());
  for (std::size_t i = 0; i < count; ++i) {
    const FoliageData& foliage = view.map->_foliageData[i];
    Layer& layer = layers[i];
    if (layer.capacity == 0) continue;
    globals.vec3Values["foliageAlbedoColor1"] = foliage._color1;
    globals.vec3Values["foliageAlbedoColor2"] = foliage._color2;
    globals.vec3Values["foliageAlbedoColor3"] = foliage._color3;
    globals.vec3Values["foliageAlbedoColor4"] = foliage._color4;
    globals.floats["foliageAlbedo1Threshold"] = foliage._colorThreshold1;
    globals.floats["foliageAlbedo2Threshold"] = foliage._colorThreshold2;
    globals.floats["foliageAlbedo3Threshold"] = foliage._colorThreshold3;
    globals.floats["foliageAlbedo4Threshold"] = foliage._colorThreshold4;
    globals.floats["maxWindSpeed"] = foliage._maxWindSpeed;
    globals.floats["maxDepressStrength"] = foliage._maxDepressStrength;
    shader->ApplyGlobalUniforms(globals);
    if (!layer.mesh->Bind()) continue;
    layer.blades.BindBase(gpu_slots::kGrassBlades);
    // The null offset reads the command from the start of the bound indirect buffer.
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, layer.indirect.Id());
    glDrawElementsIndirect(GL_TRIANGLES, GL_UNSIGNED_INT, nullptr);
  }
  glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
  glBindVertexArray(0);
  renderer.SetCullingEnabled(culling);
}

// Setting a different cache frees every GPU object made under the old one; setting the same cache
// keeps them.
void GrassSystem::SetLinks(GrassSystemLinks value) {
  if (value.resources != links.resources) ReleaseGpuObjects();
  links = std::move(value);
}

// The map sizes are kept, so Update sees no size change and stays idle; grass comes back only on
// the next scene_load.
void GrassSystem::ReleaseGpuObjects() {
  layers.clear();
  disabledTiles.Release();
  tileHeights.Release();
  pressCells.Release();
  pressers.Release();
  hasMap = false;
}

// Clearing the cache link makes Active() false, so later messages, updates and draws do nothing.
void GrassSystem::Shutdown() {
  ReleaseGpuObjects();
  links.resources = nullptr;
}

std::vector<std::string> GrassSystem::MissingLinks() const {
  return UnfilledLinks({
      {"graphicsQuality", static_cast<bool>(links.graphicsQuality)},
      {"resources", links.resources != nullptr},
  });
}
