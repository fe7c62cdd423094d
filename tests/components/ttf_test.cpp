/*
 * Tests TTF::LoadFont. It renders characters 32 to 127 into a grid of square cells twice the font
 * size, 16 across and 8 down by default, and records a Glyph with its cell's u and v for each
 * character. The atlas goes to the resource provider under a name built from the normalised path
 * and the size; a name the provider already has is created again without pixels. A failure is
 * printed once, keeps the old glyphs and texture, and is retried only when the path, the size, or
 * the file's size or time changes. Out-of-range sizes are clamped with a warning.
 */
#include "components/ttf.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/resource_provider.h"
#include "tests/support/bounded_run.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_loading.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr int kGlLinearFilter = 0x2601;
// The path is relative, so these tests must run from the folder that holds GAME.
const char* const kFont = "./GAME/Assets/Fonts/DejaVuSans.ttf";

// Keeps the atlases it is asked to create, by name, and answers HasTexture from them.
class FakeFontResources final : public ResourceProvider {
 public:
  // hadPixels tells an atlas that was drawn apart from one created with null pixels.
  struct Atlas {
    int width = 0;
    int height = 0;
    bool hadPixels = false;
    std::vector<std::uint8_t> pixels;
    int minFilter = 0;
    int magFilter = 0;
  };

  int GetTexture(const std::string&, int, int, int) override { return -1; }
  bool HasTexture(const std::string& name) const override {
    for (const auto& created : names) {
      if (created == name) return true;
    }
    return false;
  }
  int CreateTexture(int width, int height, const std::uint8_t* pixels, const std::string& name,
                    int minFilter, int magFilter) override {
    // Four bytes per pixel are copied, width * height * 4 in all, and only when keepPixels is set.
    Atlas atlas{width, height, pixels != nullptr, {}, minFilter, magFilter};
    if (pixels != nullptr && keepPixels) {
      atlas.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    }
    atlases.push_back(std::move(atlas));
    names.push_back(name);
    // Ids start at 41 and follow the number of atlases, so atlasTexture can be matched to the
    // latest one.
    return 40 + static_cast<int>(atlases.size());
  }
  int GetMesh(const std::string&) override { return -1; }
  int GetMaterial(const std::string&) override { return -1; }

  std::vector<Atlas> atlases;
  std::vector<std::string> names;
  // The size-range test clears this so that atlases of up to 512 px cells are not copied.
  bool keepPixels = true;
};

class TtfTest : public testing_support::EngineFixture {
 protected:
  // Loads `ttf`, returning whether it loaded and what it printed.
  bool Load(TTF& ttf, std::string& output) {
    testing::internal::CaptureStdout();
    const bool loaded = ttf.LoadFont(resources);
    output = testing::internal::GetCapturedStdout();
    return loaded;
  }

  FakeFontResources resources;
};

// True when some pixel of the cell at (column, row) has coverage.
bool CellHasInk(const FakeFontResources::Atlas& atlas, int cell, int column, int row) {
  // Only the first byte of each pixel is read; the test below checks that it equals the fourth.
  for (int y = row * cell; y < (row + 1) * cell; ++y) {
    for (int x = column * cell; x < (column + 1) * cell; ++x) {
      if (atlas.pixels[(static_cast<std::size_t>(y) * atlas.width + x) * 4] != 0) return true;
    }
  }
  return false;
}

// At size 90 a cell is 180 px and the atlas 2880 x 1440. At 10.5 the cell is 2 * 10.5 = 21 px and
// the atlas 336 x 168. The name is the path without "./" followed by the size with six decimals.
TEST_F(TtfTest, AtlasCellsAreTwiceTheFontSize) {
  const struct {
    float size;
    int cell;
    const char* name;
  } cases[] = {
      {90.0f, 180, "GAME/Assets/Fonts/DejaVuSans.ttf90.000000"},
      {10.5f, 21, "GAME/Assets/Fonts/DejaVuSans.ttf10.500000"},
  };
  for (const auto& testCase : cases) {
    TTF ttf;
    ttf._fontFilePath = kFont;
    ttf._fontSize = testCase.size;
    std::string output;
    ASSERT_TRUE(Load(ttf, output)) << output;
    EXPECT_THAT(output, IsEmpty()) << testCase.size;

    EXPECT_EQ(ttf.cellWidth, testCase.cell);
    EXPECT_EQ(ttf.cellHeight, testCase.cell);
    EXPECT_EQ(ttf.atlasWidth, testCase.cell * 16);
    EXPECT_EQ(ttf.atlasHeight, testCase.cell * 8);
    EXPECT_EQ(ttf.glyphs.size(), 96u) << "characters 32 to 127";
    EXPECT_EQ(ttf._fontFilePath, "GAME/Assets/Fonts/DejaVuSans.ttf");
    ASSERT_FALSE(resources.atlases.empty());
    const FakeFontResources::Atlas& atlas = resources.atlases.back();
    EXPECT_EQ(resources.names.back(), testCase.name);
    EXPECT_EQ(ttf.atlasTexture, 40 + static_cast<int>(resources.atlases.size()));
    EXPECT_EQ(atlas.width, ttf.atlasWidth);
    EXPECT_EQ(atlas.height, ttf.atlasHeight);
    EXPECT_EQ(atlas.minFilter, kGlLinearFilter);
    EXPECT_EQ(atlas.magFilter, kGlLinearFilter);

    // 'A' is the 34th character: cell (1, 2).
    const Glyph& a = ttf.glyphs.at('A');
    // u is column / 16 = 1/16 and v is row / 8 = 2/8.
    EXPECT_FLOAT_EQ(a.u, 0.0625f);
    EXPECT_FLOAT_EQ(a.v, 0.25f);
    EXPECT_GT(a.width, 0);
    EXPECT_LE(a.rows, testCase.cell);
    // At 90 px the advance must lie between 52.2 and 70.2 px, that is 61.2 plus or minus 9.
    EXPECT_NEAR(a.advance / 64.0, testCase.size * 0.68, testCase.size * 0.1)
        << "advance in 1/64 px of a glyph of pixel size " << static_cast<int>(testCase.size);
    EXPECT_TRUE(CellHasInk(atlas, testCase.cell, 1, 2));
    EXPECT_FALSE(CellHasInk(atlas, testCase.cell, 0, 0)) << "the blank has no ink";
    // 'A' stands on the baseline: its bottom bitmap row lies on the cell's bottom pixel row.
    bool bottomRowInked = false;
    for (int x = testCase.cell; x < 2 * testCase.cell; ++x) {
      bottomRowInked |= atlas.pixels[(static_cast<std::size_t>(2 * testCase.cell) * atlas.width +
                                      static_cast<std::size_t>(x)) *
                                     4] != 0;
    }
    EXPECT_TRUE(bottomRowInked);
    // Every byte of a pixel carries the coverage.
    for (std::size_t i = 0; i < atlas.pixels.size(); i += 4) {
      ASSERT_EQ(atlas.pixels[i], atlas.pixels[i + 3]) << "pixel " << i / 4;
    }
  }
}

// The backslashed path names the same file: it normalises to the same atlas name. The second load
// therefore finds that name, creates its texture without pixels, and still builds identical glyph
// metrics.
TEST_F(TtfTest, TheSameFontAndSizeReuseTheAtlas) {
  TTF first;
  first._fontFilePath = kFont;
  first._fontSize = 24.0f;
  std::string output;
  ASSERT_TRUE(Load(first, output));
  TTF second = TTF();
  second._fontFilePath = "GAME\\Assets\\Fonts\\DejaVuSans.ttf";
  second._fontSize = 24.0f;
  ASSERT_TRUE(Load(second, output));

  ASSERT_EQ(resources.atlases.size(), 2u);
  EXPECT_TRUE(resources.atlases[0].hadPixels);
  EXPECT_FALSE(resources.atlases[1].hadPixels) << "a cached atlas is not drawn again";
  EXPECT_EQ(resources.names[0], resources.names[1]);
  ASSERT_EQ(first.glyphs.size(), second.glyphs.size());
  for (const auto& [character, glyph] : first.glyphs) {
    const Glyph& other = second.glyphs.at(character);
    EXPECT_EQ(glyph.advance, other.advance) << character;
    EXPECT_EQ(glyph.rows, other.rows) << character;
    EXPECT_EQ(glyph.u, other.u) << character;
  }
}

TEST_F(TtfTest, MissingFontsFailAndKeepTheOldAtlas) {
  TTF ttf;
  ttf._fontFilePath = "./GAME/Assets/Fonts/NoSuchFont.ttf";
  // A glyph and a texture id placed beforehand show that a failed load leaves both alone.
  ttf.glyphs['x'] = Glyph{1, 2, 3, 4, 5, 0.5f, 0.5f};
  ttf.atlasTexture = 7;
  std::string output;
  EXPECT_FALSE(Load(ttf, output));
  EXPECT_THAT(output, StartsWith("ERROR::FREETYPE: Failed to load font\n"))
      << "the line stands alone; the details follow on a line of their own";
  EXPECT_THAT(output, HasSubstr("TTF : 'GAME/Assets/Fonts/NoSuchFont.ttf': font not opened: it "
                                "cannot be opened\n"));
  EXPECT_EQ(ttf.glyphs.size(), 1u);
  EXPECT_EQ(ttf.atlasTexture, 7);
  EXPECT_EQ(ttf.atlasWidth, 1600);
  EXPECT_TRUE(resources.atlases.empty());

  EXPECT_FALSE(Load(ttf, output));
  EXPECT_EQ(output, "") << "the same font failing again is not reported again";
  ttf._fontSize = 40.0f;
  EXPECT_FALSE(Load(ttf, output));
  EXPECT_THAT(output, HasSubstr("Failed to load font")) << "a changed font is reported";
}

// A font path that names a FIFO (whose open would block until a writer came) or a device is
// refused at once with a line naming it; the load runs in a child with a bounded wait.
TEST_F(TtfTest, AFontThatIsNotARegularFileIsRefusedWithoutBlocking) {
  testing_support::TempFolder folder;
  const std::string fifo = (folder.path / "DejaVuSans.ttf").string();
  ASSERT_TRUE(testing_support::MakeFifo(fifo));
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const auto run = testing_support::RunBounded([&] {
      TTF ttf;
      ttf._fontFilePath = path;
      // The child's exit code carries the result, so 0 means LoadFont returned false.
      return ttf.LoadFont(resources) ? 1 : 0;
    });
    ASSERT_TRUE(run.ended) << "the load did not end";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("TTF : '" + path +
                                      "': font not opened: it is not a regular "
                                      "file\n"));
  }
}

// A font file that failed is not read again while it stays as it was: the broken file below has
// the size of the real font, so writing the real bytes back in place and restoring the time
// leaves it looking unchanged, and the load still fails without reading it. A repair that
// changes the file's size or time is picked up by the next load.
TEST_F(TtfTest, AFailedFontIsReadAgainOnlyWhenTheFileChanges) {
  // The real bytes are read so that the broken and repaired files can have exactly its size.
  std::string fontBytes;
  {
    std::ifstream real(kFont, std::ios::binary);
    fontBytes.assign(std::istreambuf_iterator<char>(real), {});
  }
  ASSERT_GT(fontBytes.size(), 4u);
  std::string broken = fontBytes;
  // Replacing the first four bytes keeps the length but stops the file opening as a font.
  broken.replace(0, 4, "XXXX");

  testing_support::TempFolder folder;
  const std::filesystem::path font = folder.path / "Broken.ttf";
  const auto write = [&](const std::string& bytes, long modifiedSeconds) {
    std::ofstream(font, std::ios::binary | std::ios::trunc) << bytes;
    // Access and modification times are both set to a whole second, so a case can restore exactly
    // the time the failed load saw.
    const timespec times[2] = {{modifiedSeconds, 0}, {modifiedSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, font.c_str(), times, 0), 0);
  };
  const struct {
    const char* repair;
    std::string bytes;
    long modifiedSeconds;
    bool picksUp;
  } cases[] = {
      {"same bytes, same time", broken, 1000, false},
      {"the real font, same size and time", fontBytes, 1000, false},
      {"the real font, a new time", fontBytes, 2000, true},
      {"the real font, a new size", fontBytes + "padding", 1000, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.repair);
    // Each case first fails on the broken file at time 1000, then writes its repair and loads
    // again with the same object.
    write(broken, 1000);
    TTF ttf;
    ttf._fontFilePath = font.string();
    ttf._fontSize = 12.0f;
    std::string output;
    ASSERT_FALSE(Load(ttf, output));
    EXPECT_THAT(output, HasSubstr("font not opened"));

    write(testCase.bytes, testCase.modifiedSeconds);
    EXPECT_EQ(Load(ttf, output), testCase.picksUp);
    // A repeated failure stays silent, and a successful load at size 12 prints nothing either.
    EXPECT_EQ(output, "") << "reported once";
    // A picked-up repair gives the 96 glyphs of characters 32 to 127; a reused failure gives none.
    EXPECT_EQ(ttf.glyphs.size(), testCase.picksUp ? 96u : 0u);
  }

  // Another size of the same unchanged broken file is a font of its own: it is tried, and
  // its failure reported.
  write(broken, 1000);
  TTF ttf;
  ttf._fontFilePath = font.string();
  std::string output;
  ASSERT_FALSE(Load(ttf, output));
  ttf._fontSize = 40.0f;
  EXPECT_FALSE(Load(ttf, output));
  EXPECT_THAT(output, HasSubstr("font not opened"));
}

TEST_F(TtfTest, ANewFaceReplacesTheGlyphMap) {
  TTF ttf;
  ttf._fontFilePath = kFont;
  ttf._fontSize = 12.0f;
  // Character 200 lies outside 32..127, so only a map rebuilt from scratch loses it; 'A' gets its
  // real u of 1/16.
  ttf.glyphs[200] = Glyph{};
  ttf.glyphs['A'] = Glyph{1, 1, 1, 1, 1, 0.9f, 0.9f};
  std::string output;
  ASSERT_TRUE(Load(ttf, output));
  EXPECT_EQ(ttf.glyphs.count(200), 0u);
  EXPECT_FLOAT_EQ(ttf.glyphs.at('A').u, 0.0625f);
}

// Sizes above 256 become 256, sizes of 0 or less become 1, and NaN becomes 90, each with a
// warning; 256 and 1 are kept without one. The cell width follows the size used, for example 2 *
// 256 = 512.
TEST_F(TtfTest, FontSizesAreKeptInASaneRange) {
  const struct {
    float size;
    float used;
    bool warns;
  } cases[] = {{1000.0f, 256.0f, true}, {0.0f, 1.0f, true},      {-5.0f, 1.0f, true},
               {NAN, 90.0f, true},      {256.0f, 256.0f, false}, {1.0f, 1.0f, false}};
  resources.keepPixels = false;
  std::size_t clippedGlyphs = 0;
  for (const auto& testCase : cases) {
    TTF ttf;
    ttf._fontFilePath = kFont;
    ttf._fontSize = testCase.size;
    std::string output;
    EXPECT_TRUE(Load(ttf, output)) << testCase.size;
    EXPECT_EQ(ttf._fontSize, testCase.used) << testCase.size;
    EXPECT_EQ(ttf.cellWidth, static_cast<int>(2.0f * testCase.used)) << testCase.size;
    if (testCase.warns) {
      EXPECT_THAT(output, HasSubstr("font size")) << testCase.size;
    } else {
      EXPECT_THAT(output, Not(HasSubstr("font size"))) << testCase.size;
    }
    // Glyphs larger than their cell are reported once each, never per pixel.
    std::set<std::string> clipped;
    std::size_t lines = 0;
    // Every "Out of bounds" line goes into the set, so a repeated line would leave the set smaller
    // than the count.
    for (std::size_t at = output.find("Out of bounds"); at != std::string::npos;
         at = output.find("Out of bounds", at + 1)) {
      clipped.insert(output.substr(at, output.find('\n', at) - at));
      ++lines;
    }
    EXPECT_EQ(clipped.size(), lines) << testCase.size;
    clippedGlyphs += lines;
  }
  EXPECT_GT(clippedGlyphs, 0u) << "some glyphs of a 1 px font are taller than their 2 px cell";
}

// A 4 x 2 atlas holds only characters 32 to 39, and the rest are reported as not fitting.
// Character 39 takes the last cell (column 3, row 1): u 3/4, v 1/2. At size 8 a cell is 16 px, so
// the atlas is 4 * 16 = 64 wide.
TEST_F(TtfTest, ASmallerAtlasStopsWhenItIsFull) {
  TTF ttf;
  ttf._fontFilePath = kFont;
  ttf._fontSize = 8.0f;
  ttf.atlasColumns = 4;
  ttf.atlasRows = 2;
  std::string output;
  ASSERT_TRUE(Load(ttf, output));
  EXPECT_THAT(output, HasSubstr("ERROR::ATLAS: Not enough space"));
  EXPECT_EQ(ttf.glyphs.size(), 8u);
  EXPECT_EQ(ttf.atlasWidth, 64);
  EXPECT_FLOAT_EQ(ttf.glyphs.at(39).u, 0.75f);
  EXPECT_FLOAT_EQ(ttf.glyphs.at(39).v, 0.5f);

  // The 96 characters fill 16 x 6 cells exactly: the counter reaches the row count all the
  // same. 16 x 8 leaves rows free.
  const struct {
    int rows;
    bool reported;
  } atlases[] = {{6, true}, {8, false}};
  for (const auto& atlas : atlases) {
    TTF exact;
    exact._fontFilePath = kFont;
    exact._fontSize = 8.0f;
    exact.atlasColumns = 16;
    exact.atlasRows = atlas.rows;
    ASSERT_TRUE(Load(exact, output));
    EXPECT_EQ(output.find("ERROR::ATLAS") != std::string::npos, atlas.reported) << atlas.rows;
    EXPECT_EQ(exact.glyphs.size(), 96u) << atlas.rows;
  }
}

TEST(TtfWithoutResources, GlyphMetricsAreBuiltWithoutATexture) {
  TTF ttf;
  ttf._fontFilePath = kFont;
  ttf._fontSize = 16.0f;
  testing_support::NoResources nothing;
  EXPECT_TRUE(ttf.LoadFont(nothing));
  EXPECT_EQ(ttf.glyphs.size(), 96u);
  EXPECT_EQ(ttf.atlasTexture, -1) << "no texture";
}

}  // namespace
