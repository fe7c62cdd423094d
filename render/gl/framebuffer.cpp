/*
 * Owns an off-screen target: a framebuffer object with a colour texture and an optional
 * depth-stencil texture, made in Create and freed in Release. AllocateTextures and AllocateColor
 * read the recorded size and range, so SetSize, SetColorRange and FitWindow change those fields
 * first and then reallocate under the same GL names, keeping attachments and sampling. Moves hand
 * the names over and zero them in the source, so only one object deletes them.
 */
#include "render/gl/framebuffer.h"

#include <glad/gl.h>

#include <algorithm>
#include <utility>

#include "render/gl/gpu_binding_slots.h"

namespace {

// Acts on whatever texture is bound to GL_TEXTURE_2D on the active unit, so callers bind the
// texture first.
void SetFilter(GLint filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// Clamping keeps samples at an edge from wrapping round to the opposite side of the texture.
void SetSampling() {
  SetFilter(GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// The constructor marks every target fixed; clearing the flag afterwards is what lets FitWindow
// resize this one.
Framebuffer Framebuffer::FollowingWindow(int width, int height) {
  Framebuffer framebuffer(width, height);
  framebuffer.fixedSize = false;
  return framebuffer;
}

Framebuffer::Framebuffer(int width, int height, ColorRange range, bool depth)
    : fixedSize(true), range(range) {
  Create(width, height, depth);
}

Framebuffer::~Framebuffer() { Release(); }

// The source keeps name 0 for all three objects, so its Release deletes nothing.
Framebuffer::Framebuffer(Framebuffer&& other) noexcept
    : composite(other.composite),
      fbo(std::exchange(other.fbo, 0u)),
      colorTexture(std::exchange(other.colorTexture, 0u)),
      depthTexture(std::exchange(other.depthTexture, 0u)),
      fixedSize(other.fixedSize),
      range(other.range),
      width(other.width),
      height(other.height) {}

Framebuffer& Framebuffer::operator=(Framebuffer&& other) noexcept {
  if (this != &other) {
    // Frees this target's own objects before taking the other's names, which would otherwise be
    // lost.
    Release();
    composite = other.composite;
    fbo = std::exchange(other.fbo, 0u);
    colorTexture = std::exchange(other.colorTexture, 0u);
    depthTexture = std::exchange(other.depthTexture, 0u);
    fixedSize = other.fixedSize;
    range = other.range;
    width = other.width;
    height = other.height;
  }
  return *this;
}

void Framebuffer::Release() {
  // Skips GL entirely when nothing is owned, as after a move; a target without depth passes name
  // 0, which glDeleteTextures ignores.
  if (fbo != 0 || colorTexture != 0 || depthTexture != 0) {
    glDeleteFramebuffers(1, &fbo);
    const GLuint textures[] = {colorTexture, depthTexture};
    glDeleteTextures(2, textures);
  }
  fbo = 0;
  colorTexture = 0;
  depthTexture = 0;
}

void Framebuffer::Create(int requestedWidth, int requestedHeight, bool depth) {
  // A minimised window reporting 0 x 0 gives a 1 x 1 target.
  width = requestedWidth > 0 ? requestedWidth : 1;
  height = requestedHeight > 0 ? requestedHeight : 1;

  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenTextures(1, &colorTexture);
  // Must come before AllocateTextures, which skips the depth texture while its name is still 0.
  if (depth) glGenTextures(1, &depthTexture);
  AllocateTextures();

  glBindTexture(GL_TEXTURE_2D, colorTexture);
  SetSampling();
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
  if (depth) {
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    SetSampling();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTexture,
                           0);
  }
  // Restores the default framebuffer so later draws don't land in this target.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Framebuffer::AllocateColor() const {
  const GLsizei allocatedWidth = std::max(width, 1);
  const GLsizei allocatedHeight = std::max(height, 1);
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  if (range == ColorRange::High) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, allocatedWidth, allocatedHeight, 0, GL_RGBA,
                 GL_FLOAT, nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, allocatedWidth, allocatedHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
  }
}

void Framebuffer::AllocateTextures() const {
  AllocateColor();
  if (depthTexture == 0) return;
  glBindTexture(GL_TEXTURE_2D, depthTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, std::max(width, 1), std::max(height, 1), 0,
               GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
}

void Framebuffer::SetColorRange(ColorRange newRange) {
  if (newRange == range) return;
  range = newRange;
  AllocateColor();
}

void Framebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo); }

// Nothing is clamped here: SetSize(0, 0) records 0 x 0 while AllocateTextures still allocates 1 x
// 1.
void Framebuffer::SetSize(int newWidth, int newHeight) {
  width = newWidth;
  height = newHeight;
  AllocateTextures();
}

void Framebuffer::FitWindow(int width, int height) {
  if (fixedSize) return;
  SetSize(width, height);
}

void Framebuffer::Draw(bool useDepthTexture) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kPassInput));
  glBindTexture(GL_TEXTURE_2D, useDepthTexture ? depthTexture : colorTexture);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

void Framebuffer::DrawTexelForTexel() const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kPassInput));
  glBindTexture(GL_TEXTURE_2D, colorTexture);
  SetFilter(GL_NEAREST);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
  // Every other reader of the texture samples it linearly.
  SetFilter(GL_LINEAR);
}
