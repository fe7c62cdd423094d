/*
 * Implements the recording backend: each call appends to its own list and to `calls`, and textures
 * and programs draw names from one counter, so a texture and a program never share a name in a
 * recording.
 */
#include "render/gl/gpu_backend.h"

#include <utility>

unsigned int RecordingGpuBackend::CreateTexture(const TexturePixels& image,
                                                const TextureSampling& sampling) {
  const unsigned int texture = nextName++;
  // Computed in size_t so large images don't overflow int, as 32768 x 32768 x 4 bytes would.
  const std::size_t bytes =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  createdTextures.push_back(
      {texture, image.width, image.height, {image.data, image.data + bytes}, sampling});
  calls.push_back("CreateTexture " + std::to_string(texture));
  return texture;
}

void RecordingGpuBackend::DeleteTexture(unsigned int texture) {
  deletedTextures.push_back(texture);
  calls.push_back("DeleteTexture " + std::to_string(texture));
}

BuiltShader RecordingGpuBackend::BuildShader(const ShaderStagePaths& paths) {
  const int program = static_cast<int>(nextName++);
  builtShaders.push_back(paths);
  calls.push_back("BuildShader " + std::to_string(program));
  // No Shader is made, so DestroyShader has only the program to record.
  return {program, nullptr};
}

void RecordingGpuBackend::DestroyShader(BuiltShader shader) {
  destroyedShaders.push_back(shader.program);
  calls.push_back("DestroyShader " + std::to_string(shader.program));
}
