/*
 * Decodes an image file into 8-bit RGBA pixels. The whole file is read under a byte ceiling, and
 * its header is checked against the side, pixel and caller limits before anything is decoded. The
 * pixels are then decoded at four channels and, if asked, flipped top to bottom. Each Load clears
 * the previous result first, so a failure leaves no pixels and an error naming the path.
 */
#include "engine/image_file.h"

#include <stb/stb_image.h>

#include <algorithm>

#include "engine/whole_file.h"

void ImageFile::Release::operator()(std::uint8_t* data) const { stbi_image_free(data); }

bool ImageFile::Load(const std::string& path, bool flipRows, std::int64_t maxPixels) {
  // Cleared first so that every failure return below leaves the object empty, with only error set.
  pixels.reset();
  width = 0;
  height = 0;
  error.clear();
  overPixelAllowance = false;
  const auto fail = [&](const std::string& reason) {
    error = path + ": " + reason;
    return false;
  };

  std::string bytes;
  if (const WholeFileRead read = ReadWholeFile(path, bytes, kMaxFileBytes);
      read != WholeFileRead::kRead) {
    return fail(DescribeWholeFileRead(read, kMaxFileBytes));
  }
  // The decoder counts in int; the ceiling keeps the size well inside it.
  const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int encodedSize = static_cast<int>(bytes.size());

  int claimedWidth = 0;
  int claimedHeight = 0;
  int channels = 0;
  if (stbi_info_from_memory(encoded, encodedSize, &claimedWidth, &claimedHeight, &channels) == 0) {
    const char* reason = stbi_failure_reason();
    return fail(reason != nullptr ? reason : "cannot be decoded");
  }
  if (claimedWidth < 1 || claimedHeight < 1 || claimedWidth > kMaxSide ||
      claimedHeight > kMaxSide ||
      std::int64_t{claimedWidth} * std::int64_t{claimedHeight} > kMaxPixels) {
    return fail("claims a size of " + std::to_string(claimedWidth) + " x " +
                std::to_string(claimedHeight) + " pixels; at most " + std::to_string(kMaxSide) +
                " each way and " + std::to_string(kMaxPixels) + " pixels are accepted");
  }
  // Checked after the fixed limits, so overPixelAllowance is set only for images that pass them.
  // For example, a 4096 x 4096 image (16777216 pixels) with maxPixels 1000000 is refused here.
  if (const std::int64_t claimedPixels = std::int64_t{claimedWidth} * std::int64_t{claimedHeight};
      claimedPixels > maxPixels) {
    overPixelAllowance = true;
    return fail(std::to_string(claimedWidth) + " x " + std::to_string(claimedHeight) +
                " pixels are more than the " +
                std::to_string(std::max<std::int64_t>(maxPixels, 0)) + " there is room for");
  }

  int decodedWidth = 0;
  int decodedHeight = 0;
  // channels receives the file's own channel count, but the final argument 4 makes the result four
  // bytes per pixel regardless.
  std::uint8_t* decoded =
      stbi_load_from_memory(encoded, encodedSize, &decodedWidth, &decodedHeight, &channels, 4);
  if (decoded == nullptr) {
    const char* reason = stbi_failure_reason();
    return fail(reason != nullptr ? reason : "cannot be decoded");
  }
  pixels.reset(decoded);
  width = decodedWidth;
  height = decodedHeight;

  if (flipRows) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::uint8_t* data = pixels.get();
    // Swaps rows pairwise from the outside in. With height 5, rows 0 and 4 swap, then 1 and 3, and
    // row 2 stays in place.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(data + static_cast<std::size_t>(top) * rowBytes,
                       data + static_cast<std::size_t>(top + 1) * rowBytes,
                       data + static_cast<std::size_t>(bottom) * rowBytes);
    }
  }
  return true;
}
