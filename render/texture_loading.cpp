/*
 * Decodes an image file for texture creation. It normalises the path, prints a log line with the
 * reason on failure, and returns false when the caller should substitute PlaceholderTexture,
 * including when either side exceeds kMaxTextureSize.
 */
#include "render/texture_loading.h"

#include <glad/gl.h>

#include <cstdio>
#include <string>

#include "os/file_path.h"
#include "render/resource_cache.h"

TextureImage PlaceholderTexture() { return {1, 1, {255, 0, 255, 255}}; }

bool DecodeTextureFile(std::string_view path, ImageFile& image, std::int64_t maxPixels,
                       std::string_view roomNote) {
  const std::string file = os::NormalizePath(path);
  if (!image.Load(file, /*flipRows=*/true, maxPixels)) {
    // The caller's note is appended only when the pixel allowance caused the refusal.
    const std::string note = image.OverPixelAllowance() ? std::string(roomNote) : std::string();
    std::printf("Texture : %s%s; using a 1x1 placeholder\n", image.Error().c_str(), note.c_str());
    return false;
  }
  if (image.Width() > kMaxTextureSize || image.Height() > kMaxTextureSize) {
    std::printf("Texture : %s: size %dx%d is outside 1 to %d; using a 1x1 placeholder\n",
                file.c_str(), image.Width(), image.Height(), kMaxTextureSize);
    return false;
  }
  return true;
}
