// The OpenGL side of GpuBackend.

#include <glad/gl.h>

#include <utility>

#include "render/gl/gl_context.h"
#include "render/gl/gpu_backend.h"
#include "render/gl/vertex_buffer.h"

namespace {

// The four minification filters that read mip levels; GL_NEAREST and GL_LINEAR return false, so
// textures using them get no mipmaps.
bool IsMipmapFilter(int filter) {
  return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST ||
         filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

class GlGpuBackend final : public GpuBackend {
 public:
  unsigned int CreateTexture(const TexturePixels& image, const TextureSampling& sampling) override {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampling.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampling.wrap);
    // Rows of RGBA bytes are always 4-byte aligned, whatever the unpack state says.
    GLint alignment = 4;
    // The caller's unpack alignment is read here and put back after the upload, so later uploads
    // see the state their callers set.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Bytes in, 16-bit float storage out: GL converts each 0..255 channel to 0..1.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // A mipmap filter without mipmaps would leave the texture incomplete (it samples black).
    if (IsMipmapFilter(sampling.minFilter)) glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
  }

  void DeleteTexture(unsigned int texture) override { glDeleteTextures(1, &texture); }

  BuiltShader BuildShader(const ShaderStagePaths& paths) override {
    auto shader = std::make_unique<Shader>(paths.vertex, paths.fragment, paths.geometry,
                                           paths.compute, paths.tessEvaluation, paths.tessControl);
    // The program name is read before the move, since `shader` is empty afterwards.
    const int program = static_cast<int>(shader->program);
    return {program, std::move(shader)};
  }

  // The Shader deletes its program when it goes.
  void DestroyShader(BuiltShader shader) override { shader.shader.reset(); }

  // The leading :: reaches the free function; unqualified, the name would find this member and
  // call itself.
  int MaxVertexAttributes() override { return ::MaxVertexAttributes(); }
};

}  // namespace

// The only way to get the GL backend, whose class has internal linkage.
std::unique_ptr<GpuBackend> MakeGlBackend() { return std::make_unique<GlGpuBackend>(); }
