#pragma once
// The shader storage buffer binding points of the game's GPU passes, each named once. Shaders
// name the same slots through GAME/Shaders/Include/BindingSlots.glsl, one macro per slot
// (WIND_GRID_SLOT...) with the same number; tests/render/gl/gpu_binding_slots_test.cpp checks that
// the two lists agree and that no shader binds a storage buffer by a bare number.
//
// Every buffer has a slot of its own, so a pass never reads another pass's buffer left bound on
// its slot. All lie below 8, the fewest storage bindings an OpenGL 4.3 driver offers.
//
// Below them, the texture units of the passes that bind textures by hand, also named once.
// Shaders receive each unit through a sampler uniform set from these names; none fixes a unit
// itself, so they have no shader-side names.

namespace gpu_slots {

// The wind compute pass's input: a header and the packed emitters
// (gameplay/wind_emitter_packing.h).
inline constexpr unsigned int kWindEmitters = 0;
// Per tile, 1.0 where no grass grows.
inline constexpr unsigned int kGrassDisabledTiles = 1;
// One grass layer's blades: a leading word, then 16 floats per blade.
inline constexpr unsigned int kGrassBlades = 2;
// 16 x 16 press cells per tile, 0 (upright) to 1 (flat).
inline constexpr unsigned int kGrassPressCells = 3;
// The wind grid the wind pass writes and the grass and the wind view read.
inline constexpr unsigned int kWindGrid = 4;
// The height of every tile, for grass on sinking tiles.
inline constexpr unsigned int kGrassTileHeights = 5;
// One grass layer's indirect draw command; its instance count is the layer's blade count.
inline constexpr unsigned int kGrassDrawCommand = 6;
// The positions of what presses the grass down.
inline constexpr unsigned int kGrassPressers = 7;

// Every slot with the name shaders give it.
struct NamedSlot {
  const char* glslName;
  unsigned int slot;
};
inline constexpr NamedSlot kAllSlots[] = {
    {"WIND_EMITTERS_SLOT", kWindEmitters},
    {"GRASS_DISABLED_TILES_SLOT", kGrassDisabledTiles},
    {"GRASS_BLADES_SLOT", kGrassBlades},
    {"GRASS_PRESS_CELLS_SLOT", kGrassPressCells},
    {"WIND_GRID_SLOT", kWindGrid},
    {"GRASS_TILE_HEIGHTS_SLOT", kGrassTileHeights},
    {"GRASS_DRAW_COMMAND_SLOT", kGrassDrawCommand},
    {"GRASS_PRESSERS_SLOT", kGrassPressers},
};

}  // namespace gpu_slots

namespace texture_units {

// Where a framebuffer binds the texture it draws (Framebuffer::Draw): the input every
// post-processing pass reads, as `inTexture` or `inTextures[0]`. Passes leave it the active
// unit when they are done.
inline constexpr int kPassInput = 0;
// A layer's own drawing in the passes that work on a layer (`inTextures[1]`).
inline constexpr int kLayerDrawing = 1;
// The screentone's dot shape, the particle texture (`inTextures[2]`).
inline constexpr int kScreentoneDots = 2;
// The glow's combining pass: level one's blurred row sums (`inTextures[1]`).
inline constexpr int kGlowRowSums = 1;
// The grass growing pass's maps, read per tile (`densityMap`, `heightMap`).
inline constexpr int kGrassDensityMap = 0;
inline constexpr int kGrassHeightMap = 1;
// The wind compute pass's scrolling noise (`windNoiseMap`).
inline constexpr int kWindNoise = 0;
// The sprite text pass's glyph atlas (`fontTexture`).
inline constexpr int kSpriteTextFont = 0;

// The textures one pass reads lie on units of their own.
static_assert(kLayerDrawing != kPassInput && kScreentoneDots != kPassInput &&
              kScreentoneDots != kLayerDrawing);
static_assert(kGlowRowSums != kPassInput);
static_assert(kGrassHeightMap != kGrassDensityMap);

}  // namespace texture_units
