/*
 * Reads a tile file into the Tilemap component and answers grid queries on it. ReadTileFile parses
 * the size, the mode token, three layers of one character per tile, the heights and the optional
 * values into a TileFile. LoadTileFile echoes that TileFile, moves it into the component and
 * fetches the foliage and trail textures, so a malformed file leaves the grid as it was. Tiles are
 * stored row by row at index x + y * width. SetTile posts a message for each changed layer, and
 * the world conversions map positions onto that index.
 */
#include "components/tilemap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "components/random_fill_generator.h"
#include "engine/decs.h"
#include "engine/image_file.h"
#include "engine/messaging_manager.h"
#include "engine/resource_provider.h"
#include "engine/text_scanner.h"
#include "os/file_path.h"

namespace {

// Tiles may be written without blanks, so one token can hold a mode letter, its separator and
// all three layers.
constexpr std::size_t kMaxTokenLength = 2 + 3 * static_cast<std::size_t>(Tilemap::kMaxTiles);

// Everything a tile file holds, read in full before the component changes.
struct TileFile {
  // Checked to be at least 1 and within kMaxSide, with their product within kMaxTiles.
  unsigned int width = 0;
  unsigned int height = 0;
  bool pMode = false;
  // One character per tile in each of the three layers, width * height each.
  std::vector<char> layers[3];
  std::vector<float> heights;
  std::vector<int> values;
};

void ReportTileFile(const std::string& file, int line, const std::string& problem) {
  std::printf("Tilemap : '%s' line %d: %s; the file is not loaded\n", file.c_str(), line,
              problem.c_str());
}

// Reads a whole tile file; false (with a report) when it breaks the format.
bool ReadTileFile(TextScanner& scanner, const std::string& file, TileFile& tiles) {
  int width = 0;
  int height = 0;
  const bool sizeRead = scanner.ReadInt(width, 0) && scanner.ReadInt(height, 0);
  // The product is taken in unsigned long long, so two large sides cannot overflow before the tile
  // limit is checked.
  if (!sizeRead || width < 1 || height < 1 ||
      static_cast<unsigned int>(width) > Tilemap::kMaxSide ||
      static_cast<unsigned int>(height) > Tilemap::kMaxSide ||
      static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) >
          Tilemap::kMaxTiles) {
    ReportTileFile(file, scanner.Line(),
                   "width and height must be 1 to " + std::to_string(Tilemap::kMaxSide) +
                       " with at most " + std::to_string(Tilemap::kMaxTiles) + " tiles");
    return false;
  }
  tiles.width = static_cast<unsigned int>(width);
  tiles.height = static_cast<unsigned int>(height);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);

  // The mode letter is followed by one separator character, which may be white space. When it
  // is not, the tiles may follow it directly ("n|0120..."): they are taken from the same token.
  std::string mode = "n";
  scanner.ReadWord(mode);
  tiles.pMode = mode[0] == 'p';
  // Example: "n|0120" gives glued "0120"; a lone "n" or "n|" gives nothing glued, and the tiles
  // come from the scanner.
  const std::string glued = mode.size() > 2 ? mode.substr(2) : std::string();

  std::size_t gluedUsed = 0;
  for (int layer = 0; layer < 3; ++layer) {
    std::vector<char>& tilesOfLayer = tiles.layers[layer];
    tilesOfLayer.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Glued characters are used first and run on across layers; once they are used up, each tile
      // is one ReadChar.
      if (gluedUsed < glued.size()) {
        tilesOfLayer[i] = glued[gluedUsed++];
      } else if (!scanner.ReadChar(tilesOfLayer[i])) {
        ReportTileFile(file, scanner.Line(),
                       "the file ends in layer " + std::to_string(layer + 1) + " after " +
                           std::to_string(i) + " of " + std::to_string(count) + " tiles");
        return false;
      }
    }
  }
  // Example: a 2 x 1 grid needs 6 tile characters, so the token "n|0011225" leaves "5" over and is
  // refused.
  if (gluedUsed < glued.size()) {
    ReportTileFile(file, scanner.Line(), "a height follows the tiles without a blank");
    return false;
  }

  tiles.heights.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!scanner.ReadFloat(tiles.heights[i])) {
      // Whether the scanner is at its end tells a short file apart from a token that is not a
      // number.
      ReportTileFile(file, scanner.Line(),
                     scanner.AtEnd() ? "the file ends after " + std::to_string(i) + " of " +
                                           std::to_string(count) + " heights"
                                     : "height " + std::to_string(i) + " is not a number");
      return false;
    }
  }

  // Values missing at the end of the file are 0.
  tiles.values.assign(count, 0);
  // The loop stops at the end of the file, so a file may give fewer values than tiles.
  for (std::size_t i = 0; i < count && !scanner.AtEnd(); ++i) {
    if (!scanner.ReadInt(tiles.values[i])) {
      ReportTileFile(file, scanner.Line(), "value " + std::to_string(i) + " is not an integer");
      return false;
    }
  }
  // Anything left means the counts and the contents disagree.
  if (!scanner.AtEnd()) {
    std::string word;
    scanner.ReadWord(word);
    ReportTileFile(file, scanner.Line(), "unexpected '" + word + "' after the values");
    return false;
  }
  return true;
}

// Fills the density values of a foliage layer from its density map: the red channel of every
// pixel, bottom row first.
void LoadDensityMap(FoliageData& foliage, const std::string& tileFile) {
  // Cleared first, so a failed load or an empty path leaves no stale values.
  foliage.densityValues.clear();
  foliage.densityWidth = 0;
  foliage.densityHeight = 0;
  if (foliage._densityMapPath.empty()) return;
  const std::string path = os::NormalizePath(foliage._densityMapPath);
  // Four channels whatever the file holds, so every pixel is 4 bytes.
  ImageFile image;
  // With the rows flipped, the values start at the bottom row.
  if (!image.Load(path, /*flipRows=*/true)) {
    std::printf("Tilemap : '%s': density map cannot be loaded: %s\n", tileFile.c_str(),
                image.Error().c_str());
    return;
  }
  const std::size_t count = image.ByteCount() / 4;
  foliage.densityValues.resize(count);
  // The first byte of each 4-byte pixel is the red channel; e.g. a 4 x 2 image gives 32 bytes and
  // 8 values.
  for (std::size_t i = 0; i < count; ++i) foliage.densityValues[i] = image.Pixels()[i * 4];
  foliage.densityWidth = image.Width();
  foliage.densityHeight = image.Height();
}

// Writes the grid to standard output the way it was read: every layer, then the heights and
// the values, each entry followed by a blank and a line break after every entry whose position
// in its list is a multiple of the width.
void EchoTileFile(const TileFile& tiles) {
  std::string echo;
  char entry[64];
  const auto append = [&](std::size_t index, int length) {
    // snprintf returns the untruncated length or a negative number; clamping to 0..63 keeps the
    // append inside the 64-byte buffer.
    echo.append(entry, static_cast<std::size_t>(std::clamp(length, 0, 63)));
    // Index 0 is a multiple too, so with width 3 breaks follow entries 0, 3, 6 and so on.
    if (index % tiles.width == 0) echo += '\n';
  };
  for (const std::vector<char>& layer : tiles.layers) {
    for (std::size_t i = 0; i < layer.size(); ++i) {
      append(i, std::snprintf(entry, sizeof entry, "%c ", layer[i]));
    }
  }
  for (std::size_t i = 0; i < tiles.heights.size(); ++i) {
    append(i, std::snprintf(entry, sizeof entry, "%f ", static_cast<double>(tiles.heights[i])));
  }
  for (std::size_t i = 0; i < tiles.values.size(); ++i) {
    append(i, std::snprintf(entry, sizeof entry, "%d ", tiles.values[i]));
  }
  std::fwrite(echo.data(), 1, echo.size(), stdout);
}

}  // namespace

void Tilemap::LoadTileFile(ResourceProvider& resources) {
  const std::string file = os::NormalizePath(_path);
  std::error_code error;
  const bool exists = std::filesystem::exists(file, error);
  if (error) {
    std::printf("Tilemap : '%s': exists: %s\n", file.c_str(), error.message().c_str());
    return;
  }
  // A missing file passes silently; errors from the checks are reported and also leave the
  // component as it was.
  if (!exists) return;
  const bool folder = std::filesystem::is_directory(file, error);
  if (error) {
    std::printf("Tilemap : '%s': status: %s\n", file.c_str(), error.message().c_str());
    return;
  }
  if (folder) return;

  TextScanner scanner(file, kMaxTokenLength);
  if (!scanner.IsOpen()) {
    std::printf("Tilemap : '%s' cannot be read; the file is not loaded\n", file.c_str());
    return;
  }
  TileFile tiles;
  // Parsing into a local TileFile means any format error returns before a member changes.
  if (!ReadTileFile(scanner, file, tiles)) return;
  EchoTileFile(tiles);

  width = tiles.width;
  height = tiles.height;
  pMode = tiles.pMode;
  layer1 = std::move(tiles.layers[0]);
  layer2 = std::move(tiles.layers[1]);
  layer3 = std::move(tiles.layers[2]);
  heights = std::move(tiles.heights);
  tileValues = std::move(tiles.values);

  // Each foliage entry gets density and height textures sampled nearest with repeat, plus its
  // density values read on the CPU.
  for (FoliageData& foliage : _foliageData) {
    foliage.densityTexture =
        resources.GetTexture(foliage._densityMapPath, texture_sampling::kNearest,
                             texture_sampling::kNearest, texture_sampling::kRepeat);
    foliage.heightTexture =
        resources.GetTexture(foliage._heightMapPath, texture_sampling::kNearest,
                             texture_sampling::kNearest, texture_sampling::kRepeat);
    LoadDensityMap(foliage, file);
  }
  trailMapTexture = resources.GetTexture(_trailMapPath, texture_sampling::kLinear,
                                         texture_sampling::kLinear, texture_sampling::kRepeat);
}

void Tilemap::RandomFill(int seed, unsigned int maxValue) {
  RandomFillGenerator generator(static_cast<unsigned int>(seed));
  // Layers 1 and 3 and the heights are rebuilt; layer 2 and the tile values are left as they are.
  layer3.clear();
  layer1.clear();
  heights.clear();
  const unsigned long long count = static_cast<unsigned long long>(width) * height;
  if (count == 0) return;
  if (count > kMaxTiles) {
    std::printf("Tilemap : Warning: a grid of %u x %u tiles is too large to fill\n", width, height);
    return;
  }
  // Example: maxValue 3 gives 4 values, and a draw of half kMax gives 0.5 * 4 = 2, stored as '2'.
  // maxValue is capped at kMaxRandomValue first.
  const float valueCount = static_cast<float>(std::min(maxValue, kMaxRandomValue) + 1u);
  layer3.assign(count, '1');
  layer1.reserve(count);
  heights.reserve(count);
  for (unsigned long long i = 0; i < count; ++i) {
    const int tileDraw = generator.Next();
    const int value = static_cast<int>(static_cast<float>(tileDraw) /
                                       static_cast<float>(RandomFillGenerator::kMax) * valueCount);
    layer1.push_back(static_cast<char>('0' + value));
    // Two draws per tile: the first picks the tile and the second its height, which the modulo
    // keeps below 1.
    const int heightDraw = generator.Next();
    heights.push_back(static_cast<float>(heightDraw % RandomFillGenerator::kMax) /
                      static_cast<float>(RandomFillGenerator::kMax));
  }
}

void Tilemap::SetTile(int index, unsigned int layerMask, int value) {
  const long long count = static_cast<long long>(width) * height;
  // An index outside width * height, negative or too large, changes nothing.
  if (index < 0 || index >= count) return;
  // Only masks 1, 2 and 3 are accepted; 3 changes layer 1 then layer 2, and layer 3 is never set
  // here.
  if (layerMask != 1 && layerMask != 2 && layerMask != 3) return;
  // Value 5 gives '5' and value 10 gives ':'.
  const char tile =
      static_cast<char>(static_cast<unsigned int>('0') + static_cast<unsigned int>(value));
  const auto position = static_cast<std::size_t>(index);

  auto change = [&](std::vector<char>& layer, const char* format) {
    // A layer shorter than the grid, such as one left empty, is skipped.
    if (position >= layer.size()) return;
    const int oldCode = static_cast<unsigned char>(layer[position]);
    if (DECS::HasInstance()) {
      if (auto messaging = DECS::Instance().GetManager<MessagingManager>()) {
        messaging->PostFormatted(format, 0, index, value, oldCode);
      }
    }
    // A handler of the message may have reset this component.
    if (position < layer.size()) layer[position] = tile;
  };
  if (layerMask & 1u) change(layer1, "tilemap_layer_1_modified %d %d %d");
  if (layerMask & 2u) change(layer2, "tilemap_layer_2_modified %d %d %d");
}

void Tilemap::SetHeight(int index, float value) {
  // Bounded by the heights list, not the grid, so writes are also ignored when the heights were
  // never filled.
  if (index < 0 || static_cast<std::size_t>(index) >= heights.size()) return;
  heights[static_cast<std::size_t>(index)] = value;
}

float Tilemap::GetHeight(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= heights.size()) return 0.0f;
  return heights[static_cast<std::size_t>(index)];
}

int Tilemap::GetTileValue(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= tileValues.size()) return 0;
  return tileValues[static_cast<std::size_t>(index)];
}

// Row-major: with width 4, (1, 2) gives 1 + 2 * 4 = 9; anything outside the grid or past INT_MAX
// gives -1.
int Tilemap::TileIndex(int x, int y) const {
  if (x < 0 || y < 0 || static_cast<unsigned int>(x) >= width ||
      static_cast<unsigned int>(y) >= height) {
    return -1;
  }
  const long long index = x + static_cast<long long>(y) * width;
  return index > INT_MAX ? -1 : static_cast<int>(index);
}

int Tilemap::WorldToTileIndex(const glm::vec3& position, const glm::mat4& model) const {
  const float scaleX = model[0][0];
  const float scaleZ = model[1][1];
  // An empty grid or a zero scale gives -1 before any division.
  if (width == 0 || height == 0 || scaleX == 0.0f || scaleZ == 0.0f) return -1;
  // The grid is centred on the origin: width 4 and scale 2 put x = 1 in column 1 / 2 - 0.5 + 2 =
  // 2, and x = -3 in column 0. The row divides z by model[1][1] in the same way.
  const float column = std::round(position.x / scaleX - 0.5f + static_cast<float>(width) * 0.5f);
  const float row = std::round(position.z / scaleZ - 0.5f + static_cast<float>(height) * 0.5f);
  // Written so that NaN falls outside too.
  if (!(column >= 0.0f && column < static_cast<float>(width) && row >= 0.0f &&
        row < static_cast<float>(height) && column <= static_cast<float>(INT_MAX / 2) &&
        row <= static_cast<float>(INT_MAX / 2))) {
    return -1;
  }
  // The bounds above keep both values within int, so the casts are defined.
  return TileIndex(static_cast<int>(column), static_cast<int>(row));
}

glm::vec2 Tilemap::WorldToTileCoords(const glm::vec3& position, const glm::mat4& model) const {
  const int index = WorldToTileIndex(position, model);
  if (index < 0) return {-1.0f, 0.0f};
  return {static_cast<float>(static_cast<unsigned int>(index) % width),
          static_cast<float>(static_cast<unsigned int>(index) / width)};
}

glm::vec3 Tilemap::WorldToTileSample(const glm::vec3& position, const glm::mat4& model) const {
  const int index = WorldToTileIndex(position, model);
  // -99999 on every axis marks a position off the grid.
  if (index < 0) return {-99999.0f, -99999.0f, -99999.0f};
  const auto tile = static_cast<unsigned int>(index);
  // Coordinates are relative to the grid centre: with width 4, column 1 gives x = 1 - 2 = -1. y is
  // the tile's height.
  return {static_cast<float>(tile % width) - static_cast<float>(width) * 0.5f, GetHeight(index),
          static_cast<float>(tile / width) - static_cast<float>(height) * 0.5f};
}

glm::vec3 Tilemap::TileToWorld(int index) const {
  if (width == 0) return glm::vec3(0.0f);
  const long long columns = width;
  // Example: width 5, height 4 and index 7 give column 2 and row 1, so x = (2 - 2) * 2 = 0 and z =
  // (1 - 2) * 2 = -2; the halves round down.
  const long long column = index % columns;
  const long long row = index / columns;
  return {static_cast<float>(column - columns / 2) * 2.0f, 0.0f,
          static_cast<float>(row - static_cast<long long>(height / 2)) * 2.0f};
}

std::vector<int> Tilemap::GetTilesInRadius(int index, int radius) const {
  std::vector<int> tiles;
  const long long columns = width;
  const long long rows = height;
  // A negative radius or an index off the grid gives an empty list.
  if (radius < 0 || index < 0 || index >= columns * rows) return tiles;
  const long long centreX = index % columns;
  const long long centreY = index / columns;
  const long long reach = radius;
  // Only rows and columns inside the grid are walked, so a huge radius costs no more than the
  // grid itself.
  for (long long y = std::max(centreY - reach, 0LL); y <= std::min(centreY + reach, rows - 1);
       ++y) {
    for (long long x = std::max(centreX - reach, 0LL); x <= std::min(centreX + reach, columns - 1);
         ++x) {
      const long long dx = x - centreX;
      const long long dy = y - centreY;
      // A disk test: radius 1 yields the centre and its four edge neighbours, since the diagonals
      // sit at squared distance 2. Indices come out in ascending order.
      if (dx * dx + dy * dy <= reach * reach) tiles.push_back(static_cast<int>(x + y * columns));
    }
  }
  return tiles;
}
