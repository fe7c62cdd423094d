#include "engine/image_file.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/bounded_run.h"
#include "tests/support/temp_folder.h"

namespace {

void PutBigEndian(std::vector<char>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
}

// The start of a PNG file whose header claims `width` x `height` RGBA pixels, padded to 105
// bytes with no pixel data at all.
std::string WriteClaimingPng(const std::string& path, std::uint32_t width, std::uint32_t height) {
  std::vector<char> bytes = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  PutBigEndian(bytes, 13);
  for (const char c : {'I', 'H', 'D', 'R'}) bytes.push_back(c);
  PutBigEndian(bytes, width);
  PutBigEndian(bytes, height);
  for (const char c : {'\x08', '\x06', '\x00', '\x00', '\x00'}) bytes.push_back(c);
  bytes.resize(105, '\0');
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(ImageFile, OverSizeHeadersAreRefusedBeforeDecodingAndNamed) {
  testing_support::TempFolder folder;
  const struct {
    std::uint32_t width;
    std::uint32_t height;
  } cases[] = {{16000, 16000}, {20000, 1}, {1, 20000}, {9000, 9000}};
  for (const auto& size : cases) {
    const std::string label = std::to_string(size.width) + " x " + std::to_string(size.height);
    SCOPED_TRACE(label);
    const std::string path =
        WriteClaimingPng((folder.path / "huge.png").string(), size.width, size.height);
    ImageFile image;
    EXPECT_FALSE(image.Load(path, true));
    EXPECT_EQ(image.Error().rfind(path + ": claims a size of " + label + " pixels", 0), 0u)
        << image.Error();
    EXPECT_EQ(image.Pixels(), nullptr);
    EXPECT_EQ(image.Width(), 0);
  }

  ImageFile missing;
  const std::string path = (folder.path / "missing.png").string();
  EXPECT_FALSE(missing.Load(path, false));
  EXPECT_EQ(missing.Error().rfind(path + ": ", 0), 0u) << missing.Error();
}

// A caller's own pixel allowance refuses a larger image from its header (the claiming file has
// no pixel data, so a decode would fail otherwise); an image within it loads.
TEST(ImageFile, ImagesOverTheCallersPixelAllowanceAreRefusedFromTheirHeader) {
  testing_support::TempFolder folder;
  const std::string claiming =
      WriteClaimingPng((folder.path / "claiming.png").string(), 8192, 8192);
  const std::string small = (folder.path / "small.png").string();
  const std::vector<std::uint8_t> pixels(4 * 4 * 4, 200);
  ASSERT_NE(stbi_write_png(small.c_str(), 4, 4, 4, pixels.data(), 4 * 4), 0);
  const struct {
    std::string path;
    std::int64_t maxPixels;
    bool loads;
    const char* error;
  } cases[] = {
      {claiming, 1000, false, ": 8192 x 8192 pixels are more than the 1000 there is room for"},
      {small, 15, false, ": 4 x 4 pixels are more than the 15 there is room for"},
      {small, 0, false, ": 4 x 4 pixels are more than the 0 there is room for"},
      {small, 16, true, ""},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.path + " within " + std::to_string(testCase.maxPixels));
    ImageFile image;
    EXPECT_EQ(image.Load(testCase.path, false, testCase.maxPixels), testCase.loads);
    EXPECT_EQ(image.OverPixelAllowance(), !testCase.loads);
    EXPECT_EQ(image.Error(), testCase.loads ? "" : testCase.path + testCase.error);
    EXPECT_EQ(image.Pixels() != nullptr, testCase.loads);
  }
}

// A texture path that names a FIFO (whose open would block until a writer came) or a device is
// refused at once, naming the file; the load runs in a child with a bounded wait.
TEST(ImageFile, APathThatIsNotARegularFileIsRefusedWithoutBlocking) {
  testing_support::TempFolder folder;
  const std::string fifo = (folder.path / "logo.png").string();
  ASSERT_TRUE(testing_support::MakeFifo(fifo));
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const auto run = testing_support::RunBounded([&] {
      ImageFile image;
      const bool refused = !image.Load(path, false) && image.Pixels() == nullptr;
      std::printf("%s\n", image.Error().c_str());
      return refused ? 0 : 1;
    });
    ASSERT_TRUE(run.ended) << "the load did not end";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, path + ": is not a regular file\n");
  }
}

TEST(ImageFile, PixelsAreRgbaWithRowsFlippedOnlyWhenAskedAndTheDecoderIsLeftAsItWas) {
  testing_support::TempFolder folder;
  // One grey channel, two rows: 10 on top, 200 below.
  const std::string path = (folder.path / "grey.png").string();
  const std::array<std::uint8_t, 2> grey = {10, 200};
  ASSERT_NE(stbi_write_png(path.c_str(), 1, 2, 1, grey.data(), 1), 0);

  ImageFile image;
  ASSERT_TRUE(image.Load(path, false));
  EXPECT_EQ(image.ByteCount(), 8u);
  EXPECT_EQ(std::vector<int>(image.Pixels(), image.Pixels() + 8),
            (std::vector<int>{10, 10, 10, 255, 200, 200, 200, 255}));
  ASSERT_TRUE(image.Load(path, true));
  EXPECT_EQ(std::vector<int>(image.Pixels(), image.Pixels() + 8),
            (std::vector<int>{200, 200, 200, 255, 10, 10, 10, 255}));

  // Another reader of the decoder still gets the top row first.
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* raw = stbi_load(path.c_str(), &width, &height, &channels, 1);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw[0], 10);
  stbi_image_free(raw);
}

}  // namespace
