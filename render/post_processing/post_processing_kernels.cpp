/*
 * Runs 3x3 kernel passes between framebuffers: a Gaussian blur repeated up to kMaxDraws times, a
 * multi-scale blur made of such blurs at halving radii, and a two-step Sobel edge pass. Each pass
 * writes its kernel into the global uniforms first, so the program picks it up when it applies
 * them. Each pass wraps its GL state in a PassState that is finished with `restoreShader`. Edge
 * works through a scratch framebuffer that it creates on first use and that Resize keeps at the
 * window size afterwards.
 */
#include "render/post_processing/post_processing_kernels.h"

#include <glad/gl.h>

#include <algorithm>
#include <string>

#include "engine/decs.h"
#include "render/gl/gpu_binding_slots.h"
#include "render/gl/shader.h"
#include "render/post_processing/pass_drawing.h"

using namespace pass_drawing;

namespace {

// Made once, so that each pass finds the uniform without building a string.
const std::string& WeightsName() {
  static const std::string name = "weights";
  return name;
}

// The kernel the next ApplyGlobalUniforms hands to "weights[0]" .. "weights[8]".
void SetWeights(const std::array<float, 9>& kernel) {
  SetGlobalFloatArray(DECS::Instance().globalUniforms.floats, WeightsName(), kernel.data(),
                      static_cast<int>(kernel.size()));
}

}  // namespace

void KernelPass::Blur(const Framebuffer& source, Framebuffer& target, int draws, int radius,
                      Shader& restoreShader, PostProcessTargets& targets,
                      std::optional<Framebuffer>& readCopy) {
  // Must come before ApplyGlobalUniforms below, or the program would read whatever kernel the last
  // pass left.
  SetWeights(kGaussian);
  PassState state(targets);
  state.AlphaBlend();
  Shader* shader = kernel.Use();
  // With no program nothing is drawn, but the state is still finished below.
  if (shader != nullptr) {
    shader->ApplyGlobalUniforms();
    shader->SetVec2("viewPortDimensions", SizeOf(source));
    shader->SetFloat("radius", static_cast<float>(radius));
    shader->SetInt("inTexture", texture_units::kPassInput);
    target.Bind();
    // Every draw after the first blurs the result of the one before.
    const int drawCount = std::min(draws, kMaxDraws);
    for (int draw = 0; draw < drawCount; ++draw) {
      // The target is bound for writing, so Readable may hand back a copy in `readCopy` when the
      // target itself is the input.
      DrawInto(target, Readable(draw == 0 ? source : target, target, readCopy));
    }
  }
  state.Finish(restoreShader);
}

void KernelPass::MultiScaleBlur(const Framebuffer& source, Framebuffer& target, int scales,
                                int repeats, Shader& restoreShader, PostProcessTargets& targets,
                                std::optional<Framebuffer>& readCopy) {
  // With scales 3 the radii are 4, 2 and 1, each blurred `repeats` times with 3 draws per blur.
  if (scales <= 0) return;
  const int scaleCount = std::min(scales, kMaxScales);
  const int repeatCount = std::min(repeats, kMaxDraws);
  // Largest radius first, 1 last.
  for (int scale = 0; scale < scaleCount; ++scale) {
    const int radius = 1 << (scaleCount - 1 - scale);
    for (int repeat = 0; repeat < repeatCount; ++repeat) {
      // The scale count doubles as the draw count, so n scales give n draws per blur. A repeat
      // count of zero or less draws nothing.
      Blur(source, target, scaleCount, radius, restoreShader, targets, readCopy);
    }
  }
}

// The horizontal Sobel result goes into the cleared scratch target, the vertical one is
// blended over it, and the edges are laid over the target.
void KernelPass::Edge(const PostProcessPass& pass, const Framebuffer& source, Framebuffer& target,
                      Shader& restoreShader, PostProcessTargets& targets) {
  SetWeights(kSobelX);
  // Fitting here is also what creates the scratch target that Resize later keeps sized.
  Framebuffer& edges = FitScratch(scratch, source.Width(), source.Height(), source.Range());
  PassState state(targets);
  state.AlphaBlend();
  Shader* shader = edge.Use();
  if (shader != nullptr) {
    const auto& floats = pass.floatData;
    shader->ApplyGlobalUniforms();
    shader->SetVec2("viewPortDimensions", SizeOf(source));
    shader->SetInt("inTexture", texture_units::kPassInput);
    shader->SetFloat("radius", 1.0f);
    shader->SetFloat("threshold", floats[0]);
    shader->SetFloat("edgeThickness", floats[1]);
    shader->SetFloat("contrast", floats[2]);
    shader->SetVec3("edgeColor", glm::vec3(floats[3], floats[4], floats[5]));

    // Cleared to transparent black so the two Sobel draws add only to themselves.
    edges.Bind();
    glViewport(0, 0, edges.Width(), edges.Height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const bool depth = pass.intData[0] != 0;
    source.Draw(depth);
    // Re-applying the globals is what puts the vertical kernel into the program. The second draw
    // is then blended over the first.
    SetWeights(kSobelY);
    shader->ApplyGlobalUniforms();
    source.Draw(depth);

    // The edge program is put aside before the scratch image is laid over the target.
    restoreShader.Use();
    DrawInto(target, edges);
  }
  state.Finish(restoreShader);
}

void KernelPass::Resize(int width, int height) {
  // Does nothing before the first Edge. Sizes of zero or less are raised to 1 pixel.
  if (!scratch) return;
  scratch->SetSize(std::max(width, 1), std::max(height, 1));
}
