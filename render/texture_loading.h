#pragma once
// Turning image files and texture components into textures.
//
//   ImageFile image;
//   const bool decoded = DecodeTextureFile("GAME/Assets/Textures/whitesquare.png", image);
//   // decoded: image's pixels; otherwise the line is printed and PlaceholderTexture() stands in
//
// Images are decoded by stb_image into RGBA bytes and flipped vertically, so the first row is the
// bottom of the picture, where GL puts texture coordinate v = 0. A file that does not open or
// decode, or whose size is out of range, is replaced by a 1x1 placeholder (one opaque magenta
// pixel) and a log line "Texture : <path>: <reason>"; an over-size image, or one with more pixels
// than the caller has room for, is refused from its header, before its pixels are decoded
// (engine/image_file.h).

#include <cstdint>
#include <string_view>

#include "engine/image_file.h"
#include "render/gl/gpu_backend.h"

// Largest width or height accepted for a texture.
constexpr int kMaxTextureSize = 16384;

// The stand-in for a texture that could not be made: 1x1, opaque magenta.
TextureImage PlaceholderTexture();

// Decodes the image at `path` (normalised first) into `image`, rows flipped; false, with the log
// line printed, when the caller is to use the placeholder (see above). An image of more than
// `maxPixels` pixels is refused from its header too, and its log line ends with `roomNote`
// (what limited the room).
bool DecodeTextureFile(std::string_view path, ImageFile& image,
                       std::int64_t maxPixels = ImageFile::kMaxPixels,
                       std::string_view roomNote = {});
