/*
 * Runs the post-processing pass lists of the renderer's layer framebuffers, handing each pass to
 * the code for its type. The glow goes to FlorethChain, the blurs and edges to KernelPass, the
 * colour passes to ApplySinglePass, and screentone and FXAA to ApplyLayerTexturePass. Each of
 * these opens a PassState over `targets` and finishes it with the restore shader, so a skipped
 * draw still puts the caller's blend and binding back. `readCopy` and `layerWork` are scratch
 * framebuffers that all passes share in turn. The pass lists change only through SetPipeline or a
 * scene settings document that reads in full.
 */
#include "render/post_processing/post_processing.h"

#include <glad/gl.h>

#include <cstdio>
#include <utility>

#include "engine/unfilled_links.h"
#include "render/gl/gpu_binding_slots.h"
#include "render/post_processing/pass_drawing.h"
#include "render/post_processing/post_process_plan.h"
#include "render/resource_cache.h"

using namespace pass_drawing;

namespace {

// The screentone's dot cell is the image height divided by this, in whole pixels.
constexpr int kScreentoneRowsOfDots = 200;

}  // namespace

PostProcessingChain::PostProcessingChain(PostProcessTargets& targets, ResourceCache& cache)
    : targets(targets), cache(cache) {}

PostProcessingChain::~PostProcessingChain() = default;

bool PostProcessingChain::ApplyLayerPasses(int framebufferIndex, Framebuffer& framebuffer,
                                           Shader& restoreShader, bool composite) {
  // The plan lists the indices of the passes to run, in order. The result is true only when the
  // last pass is a glow that went over the window.
  const LayerPassPlan plan = PlanLayerPasses(pipeline, framebufferIndex, composite);
  if (plan.passes.empty()) return false;
  const auto& list = pipeline[static_cast<std::size_t>(framebufferIndex)];
  // Every planned pass but the last runs as usual. For plan {0, 2, 3}, passes 0 and 2 run here and
  // pass 3 is taken below, because only a last glow may be drawn over the window.
  for (std::size_t step = 0; step + 1 < plan.passes.size(); ++step) {
    ApplyPostProcessPass(list[plan.passes[step]], framebuffer, framebuffer, restoreShader);
  }
  const PostProcessPass& last = list[plan.passes.back()];
  if (plan.lastGlowOverWindow) {
    // Floreth's result says whether the window was already drawn. It is false when the pass was
    // skipped or fell back to drawing into the framebuffer.
    return ApplyFloreth(last, framebuffer, framebuffer, restoreShader, true);
  }
  ApplyPostProcessPass(last, framebuffer, framebuffer, restoreShader);
  return false;
}

// The leading `::` reaches the free function in post_process_plan.h, which this member's name
// would otherwise hide.
bool PostProcessingChain::UsesLayer(int layer) const { return ::UsesLayer(pipeline, layer); }

bool PostProcessingChain::NeedsHiddenLayer(int layer) const {
  return ::NeedsHiddenLayer(pipeline, layer);
}

bool PostProcessingChain::NeedsHighRange(int layer) const {
  return ::NeedsHighRange(pipeline, layer);
}

bool PostProcessingChain::OverwritesBeforeReading(int layer) const {
  return ::OverwritesBeforeReading(pipeline, layer);
}

void PostProcessingChain::ApplyPostProcessPass(const PostProcessPass& pass,
                                               const Framebuffer& source, Framebuffer& target,
                                               Shader& restoreShader) {
  if (!pass.enabled) return;
  // Any value of `type` outside the listed cases falls to `default` and draws nothing.
  switch (static_cast<PostProcessType>(pass.type)) {
    case PostProcessType::Floreth:
      ApplyFloreth(pass, source, target, restoreShader, false);
      break;
    case PostProcessType::Blur:
      kernelPass.Blur(source, target, pass.intData[0], pass.intData[1], restoreShader, targets,
                      readCopy);
      break;
    case PostProcessType::MultiScaleBlur:
      kernelPass.MultiScaleBlur(source, target, pass.intData[0], pass.intData[1], restoreShader,
                                targets, readCopy);
      break;
    case PostProcessType::Edge:
      kernelPass.Edge(pass, source, target, restoreShader, targets);
      break;
    case PostProcessType::Posterization:
      ApplySinglePass(posterization, pass, source, target, restoreShader);
      break;
    case PostProcessType::ToneMapping:
      ApplySinglePass(toneMapping, pass, source, target, restoreShader);
      break;
    case PostProcessType::Fade:
      ApplySinglePass(fade, pass, source, target, restoreShader);
      break;
    case PostProcessType::Screentone:
      // Screentone and FXAA read no pass parameters, only their fixed layer.
      ApplyLayerTexturePass(screentone, kScreentoneLayer, source, target, restoreShader);
      break;
    case PostProcessType::FXAA:
      ApplyLayerTexturePass(fxaa, kFXAALayer, source, target, restoreShader);
      break;
    case PostProcessType::Noir:
      ApplySinglePass(noir, pass, source, target, restoreShader);
      break;
    default:
      break;
  }
}

// With no link set, the fade amount is 0.
float PostProcessingChain::SceneFade() const { return links.sceneFade ? links.sceneFade() : 0.0f; }

std::vector<std::string> PostProcessingChain::MissingLinks() const {
  // Each name is listed while its function is empty.
  return UnfilledLinks({{"sceneFade", static_cast<bool>(links.sceneFade)},
                        {"cameraPosition", static_cast<bool>(links.cameraPosition)}});
}

void PostProcessingChain::ApplySinglePass(PassProgram& program, const PostProcessPass& pass,
                                          const Framebuffer& source, Framebuffer& target,
                                          Shader& restoreShader) {
  const auto type = static_cast<PostProcessType>(pass.type);
  // The Fade pass is skipped before any GL state changes when FadeLeavesImage reports that the
  // current scene fade would leave the image unchanged.
  if (type == PostProcessType::Fade && FadeLeavesImage(pass, SceneFade())) return;
  PassState state(targets);
  state.AlphaBlend();
  Shader* shader = program.Use();
  // With the program missing, nothing is drawn, but the state is still finished below.
  if (shader != nullptr) {
    // Noir takes the engine's global uniforms on top of the same four posterization values.
    if (type == PostProcessType::Noir) shader->ApplyGlobalUniforms();
    shader->SetInt("inTexture", texture_units::kPassInput);
    if (type == PostProcessType::Posterization || type == PostProcessType::Noir) {
      shader->SetInt("colorCount", pass.intData[0]);
      shader->SetInt("saturationCount", pass.intData[1]);
      shader->SetInt("lightnessCount", pass.intData[2]);
      shader->SetFloat("hueShift", pass.floatData[0]);
    } else if (type == PostProcessType::Fade) {
      shader->SetFloat("fadePercentage", SceneFade());
      shader->SetVec3("fadeColor",
                      glm::vec3(pass.floatData[1], pass.floatData[2], pass.floatData[3]));
    }
    // When source and target are one framebuffer, Readable gives `readCopy` filled with the
    // source, so the draw never samples its own target.
    DrawInto(target, Readable(source, target, readCopy));
  }
  state.Finish(restoreShader);
}

// The result is built in a scratch target holding a copy of the layer's drawing, so that the
// layer keeps what was drawn into it, and is then laid over the target.
void PostProcessingChain::ApplyLayerTexturePass(PassProgram& program, int layer,
                                                const Framebuffer& source, Framebuffer& target,
                                                Shader& restoreShader) {
  const Framebuffer* layerFramebuffer = targets.LayerFramebuffer(layer);
  // A layer with no framebuffer skips the pass before any state is touched.
  if (layerFramebuffer == nullptr) return;
  // `layerWork` starts as the layer's drawing, so the program draws onto that copy and not onto
  // the layer itself.
  CopyColour(*layerFramebuffer, layerWork);
  PassState state(targets);
  state.AlphaBlend();
  Shader* shader = program.Use();
  if (shader != nullptr) {
    static constexpr int kUnits[] = {texture_units::kPassInput, texture_units::kLayerDrawing,
                                     texture_units::kScreentoneDots};
    // Loading the texture binds it, so it comes before the units are set.
    const int particle = layer == kScreentoneLayer ? ParticleTexture() : -1;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kLayerDrawing));
    glBindTexture(GL_TEXTURE_2D, layerFramebuffer->ColorTexture());
    if (layer == kScreentoneLayer) {
      shader->SetVec2("screenDimensions", SizeOf(source));
      // This is integer division before the cast. A height of 1080 gives a cell of 5.0, and any
      // height under 200 gives 0.
      shader->SetFloat("fTexSampleSize",
                       static_cast<float>(source.Height() / kScreentoneRowsOfDots));
      shader->SetVec3("cameraPos", links.cameraPosition ? links.cameraPosition() : glm::vec3(0.0f));
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kScreentoneDots));
      glBindTexture(GL_TEXTURE_2D, particle >= 0 ? static_cast<GLuint>(particle) : 0u);
      // The screentone reads all three units. FXAA, below, reads only the first two: the pass
      // input and the layer drawing.
      shader->SetIntArray("inTextures[0]", 3, kUnits);
    } else {
      shader->SetVec2("viewPortDimensions", SizeOf(source));
      shader->SetIntArray("inTextures[0]", 2, kUnits);
    }
    // The pass program draws the source over the copy of the layer's drawing held in `layerWork`.
    DrawInto(*layerWork, source);

    // The restore program then lays the finished `layerWork` over the target.
    restoreShader.Use();
    DrawInto(target, *layerWork);
    // Nothing of the pass stays bound where later draws could sample it.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kScreentoneDots));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kLayerDrawing));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kPassInput));
  }
  state.Finish(restoreShader);
}

bool PostProcessingChain::ApplyFloreth(const PostProcessPass& pass, const Framebuffer& source,
                                       Framebuffer& target, Shader& restoreShader,
                                       bool overWindow) {
  const int layer = pass.intData[2];
  Framebuffer* scratch = targets.LayerFramebuffer(layer);
  if (scratch == nullptr) {
    ReportGlowLayer(layer, "has no framebuffer (layers 1..8)");
    return false;
  }
  // The glow copies the source into its scratch layer and reads it from there, so a scratch that
  // is also the source or the target would be read while it is written.
  if (scratch == &source || scratch == &target) {
    ReportGlowLayer(layer, "is the layer the glow is drawn over");
    return false;
  }
  // A scratch layer that is composited or processed later shows what the glow leaves in it.
  const GlowResult result = ChooseGlowResult(pipeline, layer, scratch->composite, overWindow);
  return floreth.Apply(pass, source, target, *scratch, restoreShader, targets, result);
}

void PostProcessingChain::ReportGlowLayer(int layer, const char* why) {
  // `insert` returns false for a layer already logged, so each value is printed once.
  if (!reportedGlowLayers.insert(layer).second) return;
  std::printf("PostProcessing : glow pass skipped: its scratch layer %d %s\n", layer, why);
}

int PostProcessingChain::ParticleTexture() {
  // Found again whenever the screentone program was, which is the case after a cache clear.
  if (particleTexture < 0 || particleTextureLookup != screentone.Lookups()) {
    // `particleTexture` starts at -1, so the first screentone pass always fetches the texture.
    particleTexture =
        cache.GetTexture(PassShaders::kParticleTexture, GL_NEAREST, GL_NEAREST, GL_REPEAT);
    particleTextureLookup = screentone.Lookups();
  }
  return particleTexture;
}

void PostProcessingChain::ResizeTargets(int width, int height) {
  // Only the glow levels and the kernel targets are resized here. The other scratch framebuffers
  // are sized where they are filled.
  floreth.Resize(width, height);
  kernelPass.Resize(width, height);
}

void PostProcessingChain::ApplySceneSettings(const nlohmann::json& settings) {
  PostProcessPipeline lists;
  try {
    // The settings are read into a local pipeline first, so a read error leaves the current pass
    // lists untouched.
    ReadPostProcessingPipeline(settings, lists);
  } catch (const PipelineReadError& error) {
    std::printf("PostProcessing : scene settings not used, the current passes stay: %s\n",
                error.what());
    return;
  }
  pipeline = std::move(lists);
}

void PostProcessingChain::SetMainMenuFade(float value) {
  // List 2 belongs to framebuffer 2, which draws layer 3. With that list empty, the value is
  // dropped.
  auto& menuList = pipeline[2];
  if (!menuList.empty()) menuList.front().floatData[0] = value;
}
