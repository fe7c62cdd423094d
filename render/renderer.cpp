/*
 * Owns the offscreen layer framebuffers (layer n lives at index n - 1, layer 0 is the window) and
 * a per-layer batch builder that QueueDraw fills. Each Render clears the layers in use, draws
 * every layer's opaque queue and then every layer's transparent queue, and discards the queues. It
 * then composites each layer in use onto the window, either through the post-processing chain or
 * directly with the framebuffer program. Per-frame values such as screen size, camera and lights
 * go through the shared global uniforms, which each program applies before its draws. Uniform
 * messages write into the same global uniforms.
 */
#include "render/renderer.h"

#include <glad/gl.h>
// glad first: GLFW must not pull in the system GL header.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "engine/decs.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/unfilled_links.h"
#include "render/gl/gpu_binding_slots.h"
#include "render/gl/gpu_mesh.h"
#include "render/gl/instanced_mesh.h"
#include "render/resource_cache.h"
#include "render/systems/camera_system.h"
#include "render/systems/light_system.h"

namespace {

constexpr const char* kFramebufferVertexShader =
    "./GAME/Shaders/Vertex/FramebufferVertexShader.glsl";
constexpr const char* kFramebufferFragmentShader =
    "./GAME/Shaders/Fragment/FramebufferFragmentShader.glsl";
constexpr const char* kDepthFragmentShader = "./GAME/Shaders/Fragment/DepthBufferShader.glsl";
constexpr const char* kFramebufferMesh = "./GAME/Assets/Meshes/FramebufferMesh.txt";

// Byte stride of one per-instance record, as handed to InstancedMesh.
constexpr std::uint64_t kInstanceStride = sizeof(InstanceRecord);

// Global value names, made once so that a frame finds its entries without building strings.
struct FrameValueNames {
  std::string screenDimensions = "screenDimensions";
  std::string backgroundColor = "backgroundColor";
  std::string inTexture = "inTexture";
};

// Built on first call and shared by every frame.
const FrameValueNames& Names() {
  static const FrameValueNames names;
  return names;
}

// Copied once into a vector, the form InstancedMesh takes for its attribute sizes.
const std::vector<int>& InstanceAttributeSizes() {
  static const std::vector<int> sizes(kInstanceAttributeSizes.begin(),
                                      kInstanceAttributeSizes.end());
  return sizes;
}

const char* GlText(GLenum name) {
  // glGetString gives null on error, so a placeholder is printed instead.
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "(unknown)";
}

void PrintRenderingInfo() {
  const std::string dashes(102, '-');
  std::printf("\n\n\n\n%s\nRENDERING INITIALIZATION INFO\n%s\n", dashes.c_str(), dashes.c_str());
  std::printf("GPU Name: %s\n", GlText(GL_RENDERER));
  std::printf("GPU Vendor: %s\n", GlText(GL_VENDOR));
  std::printf("OpenGL Version: %s\n", GlText(GL_VERSION));
  std::printf("GLSL Version: %s\n", GlText(GL_SHADING_LANGUAGE_VERSION));
  std::printf("%s\nRENDERING INITIALIZATION INFO\n%s\n\n\n\n\n\n", dashes.c_str(), dashes.c_str());
}

// "x,y" or "x,y,z": the numbers between the commas, exactly `count` of them.
template <std::size_t Count>
bool ReadCommaSeparated(std::string_view text, std::array<float, Count>& values) {
  // Values are read into a copy so `values` is untouched on failure. For "1,2,3" with Count 3: "1"
  // is read, then "2", and the last value takes the rest, "3". With "1,2" and Count 3 the missing
  // second comma returns false.
  std::array<float, Count> read{};
  for (std::size_t index = 0; index < Count; ++index) {
    const std::size_t comma = index + 1 < Count ? text.find(',') : std::string_view::npos;
    if (index + 1 < Count && comma == std::string_view::npos) return false;
    if (!ReadMessageFloat(text.substr(0, comma), read[index])) return false;
    if (comma != std::string_view::npos) text.remove_prefix(comma + 1);
  }
  values = read;
  return true;
}

}  // namespace

Renderer::Renderer(ResourceCache& cache, int windowWidth, int windowHeight)
    : cache(cache), windowWidth(windowWidth), windowHeight(windowHeight) {
  level = 3;

  // Needs the window's GL context current. It throws before any GL call is made.
  if (gladLoadGL(glfwGetProcAddress) == 0) {
    throw std::runtime_error("the OpenGL entry points could not be loaded");
  }

  glEnable(GL_BLEND);
  // Recorded so Render can restore these factors after compositing.
  SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetCulling(true, GL_CCW, GL_BACK);
  // A forward-compatible context refuses lines wider than 1 whatever range it reports.
  GLint contextFlags = 0;
  glGetIntegerv(GL_CONTEXT_FLAGS, &contextFlags);
  float lineWidths[2] = {1.0f, 1.0f};
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineWidths);
  // SetLineWidth clamps to this value, so on a forward-compatible context every width becomes 1.
  widestLine = (contextFlags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0
                   ? 1.0f
                   : std::max(1.0f, lineWidths[1]);
  glEnable(GL_DEPTH_TEST);
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  // The data shaders sample through a fixed array of kSamplerUnits; units beyond it would bind
  // textures no shader reads.
  maxTextureUnits = std::clamp(static_cast<int>(units), kReservedTextureUnits + 2, kSamplerUnits);
  batchBuilder.SetUnitsPerSubBatch(maxTextureUnits - kReservedTextureUnits);
  // Units 0 to kSamplerUnits - 1, uploaded as the "inTextures" sampler array in DrawBatch.
  for (int unit = 0; unit < kSamplerUnits; ++unit)
    textureUnitList[static_cast<std::size_t>(unit)] = unit;

  LoadCompositeResources();

  framebuffers.reserve(kLayerCount - 1);
  // Layers 1 to kLayerCount - 1. Only those up to kCompositedLayers are laid onto the window.
  for (int layer = 1; layer < kLayerCount; ++layer) AddFramebufferLayer(layer <= kCompositedLayers);

  PrintRenderingInfo();
}

Renderer::~Renderer() = default;

std::vector<std::string> Renderer::MissingLinks() const {
  const auto& drawers = links.sceneLayerDrawers;
  // Each entry names a link and whether it is filled. The drawers count as filled only when there
  // is at least one and none is null.
  return UnfilledLinks({
      {"cameras", !links.cameras.expired()},
      {"lights", !links.lights.expired()},
      {"sceneLayerDrawers",
       !drawers.empty() && std::find(drawers.begin(), drawers.end(), nullptr) == drawers.end()},
  });
}

void Renderer::LoadCompositeResources() {
  // Fetched again whenever the cache has nothing under the stored id. Render calls this each
  // frame, so the composite resources return if they are missing.
  if (cache.GetShaderById(framebufferProgram) == nullptr) {
    framebufferProgram = cache.GetShader(kFramebufferVertexShader, kFramebufferFragmentShader);
  }
  if (cache.GetShaderById(depthProgram) == nullptr) {
    depthProgram = cache.GetShader(kFramebufferVertexShader, kDepthFragmentShader);
  }
  if (framebufferMesh == nullptr) {
    framebufferMesh = std::make_unique<GpuMesh>(cache.MeshAt(cache.GetMesh(kFramebufferMesh)));
  }
}

void Renderer::AddFramebufferLayer(bool composite) {
  framebuffers.push_back(Framebuffer::FollowingWindow(windowWidth, windowHeight));
  framebuffers.back().composite = composite;
  batchBuilder.AddLayer();
  // Sized one past the framebuffers because it is indexed by layer number, with 0 for the window.
  layersInUse.resize(framebuffers.size() + 1);
  // Creating a framebuffer leaves the window's bound.
  BindLayer(boundLayer);
}

void Renderer::BindLayer(int layer) {
  // Zero, negative or unknown layers fall back to the window's framebuffer and record layer 0.
  if (layer <= 0 || layer > static_cast<int>(framebuffers.size())) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    boundLayer = 0;
    return;
  }
  framebuffers[static_cast<std::size_t>(layer - 1)].Bind();
  boundLayer = layer;
}

void Renderer::SetBlendFunc(unsigned int source, unsigned int destination) {
  blendSource = source;
  blendDestination = destination;
  glBlendFunc(source, destination);
}

void Renderer::SetCulling(bool enable, unsigned int front, unsigned int cull) {
  if (enable) {
    glEnable(GL_CULL_FACE);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glFrontFace(front);
  glCullFace(cull);
  // Kept so the current culling state can be read back without querying GL.
  cullEnabled = enable;
  frontFace = front;
  cullFace = cull;
}

void Renderer::SetLineWidth(float width) {
  // A width below 1 becomes 1, and one above widestLine becomes widestLine.
  lineWidth = std::clamp(width, 1.0f, widestLine);
  glLineWidth(lineWidth);
}

void Renderer::Resize(int width, int height) {
  // The size the platform reports, not the window's framebuffer size: on X11 a minimised
  // window keeps reporting its last one.
  windowWidth = width;
  windowHeight = height;
  // The post-processing targets follow the same size.
  for (Framebuffer& framebuffer : framebuffers) framebuffer.FitWindow(width, height);
  if (postProcessing != nullptr) postProcessing->ResizeTargets(width, height);
}

// Queueing ------------------------------------------------------------------------------------

void Renderer::ReportDroppedDraw(const char* reason, int value) {
  ++droppedDraws;
  // Every drop is counted, but each pair of reason and value is printed only once.
  if (!reportedDrops.emplace(reason, value).second) return;
  std::printf("Renderer : draw dropped: %s %d is outside the %s\n", reason, value,
              std::string_view(reason) == "layer" ? "layers 0..8" : "cache");
}

void Renderer::QueueDraw(const DrawRequest& draw) {
  if (draw.layer < 0 || draw.layer >= LayerCount()) {
    ReportDroppedDraw("layer", draw.layer);
    return;
  }
  // A minimised window: nothing is drawn, so nothing is queued.
  if (framebuffers.size() >= 2 && (framebuffers[1].Width() <= 0 || framebuffers[1].Height() <= 0)) {
    return;
  }
  // A draw needs at least one texture id of 0 or above.
  if (draw.textureA < 0 && draw.textureB < 0) return;
  // An id of -1 means no material or mesh and is skipped silently. Other out-of-range ids are
  // reported below.
  if (draw.material == -1 || draw.mesh == -1) return;

  if (draw.material < 0 || static_cast<std::size_t>(draw.material) >= cache.MaterialCount()) {
    ReportDroppedDraw("material", draw.material);
    return;
  }
  if (draw.mesh < 0 || static_cast<std::size_t>(draw.mesh) >= cache.MeshCount()) {
    ReportDroppedDraw("mesh", draw.mesh);
    return;
  }
  const Material& material = cache.MaterialAt(draw.material);
  // Ordered draws get 0, 1, 2, ... in queue order. The counter goes back to 0 at the end of
  // Render.
  batchBuilder.Queue(draw, material, draw.ordered ? uiOrder++ : 0);
}

// Frame ---------------------------------------------------------------------------------------

void Renderer::DiscardQueuedDraws() { batchBuilder.Clear(); }

bool Renderer::HasQueuedDraws() const {
  for (int layer = 0; layer < batchBuilder.LayerCount(); ++layer) {
    if (batchBuilder.LayerHasDraws(layer)) return true;
  }
  return false;
}

void Renderer::Render() {
  // The same size test as QueueDraw: with no size to draw at, the frame is skipped.
  if (framebuffers.size() < 2) return;
  const Framebuffer& reference = framebuffers[1];
  if (reference.Width() <= 0 || reference.Height() <= 0) return;

  GlobalUniforms& globals = DECS::Instance().globalUniforms;
  const FrameValueNames& names = Names();
  // Picked up by every program that applies the global uniforms this frame.
  globals.vec2Values[names.screenDimensions] =
      glm::vec2(static_cast<float>(reference.Width()), static_cast<float>(reference.Height()));
  uiDepth = 0.0f;
  statistics = Statistics{};
  ++drawnFrames;

  // Colour is laid over by the source alpha; coverage as a + d(1 - a). A layer then holds its
  // colours already weighted by their coverage, and its true coverage: blending alpha by itself
  // would square it, and a see-through draw over nothing, or over an opaque part of the layer,
  // would leave the layer too thin where it lies.
  glBlendFuncSeparate(blendSource, blendDestination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Composite layers beneath a layer whose first draw fills it are neither drawn nor composited.
  const int coveringLayer = CoveringLayer();
  for (int layer = 1; layer < LayerCount(); ++layer) {
    const bool hidden = HiddenBeneath(layer, coveringLayer);
    const bool inUse = !hidden && LayerInUse(layer);
    layersInUse[static_cast<std::size_t>(layer)] = inUse;
    // A change of range happens with a scene's passes; the layer is cleared below when in use.
    LayerFramebuffer(layer).SetColorRange(
        postProcessing != nullptr && postProcessing->NeedsHighRange(layer) ? ColorRange::High
                                                                           : ColorRange::Low);
    BindLayer(layer);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    globals.vec3Values[names.backgroundColor] = glm::vec3(0.0f);
    // A layer in use is cleared unless the chain will overwrite it before reading. Layers not in
    // use keep old contents, which compositing skips.
    if (inUse && !OverwrittenBeforeRead(layer)) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A hidden layer's draws are dropped with the rest of the queues after the frame.
    if (hidden) continue;
    // Only the scene layer takes wireframe, and DrawOpaqueQueue returns it to fill, so the scene
    // layer drawers draw filled.
    if (layer == 1 && wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    DrawOpaqueQueue(layer);
    if (layer == 1) {
      for (SceneLayerDrawer* drawer : links.sceneLayerDrawers) drawer->DrawIntoSceneLayer(*this);
    }
  }
  // Transparent draws run only after every layer's opaque draws. SortTransparent must precede
  // DrawSortedQueue, which draws what the last build left.
  for (int layer = 1; layer < LayerCount(); ++layer) {
    if (HiddenBeneath(layer, coveringLayer)) continue;
    SortTransparent(layer);
    DrawSortedQueue(layer);
  }
  DiscardQueuedDraws();

  LoadCompositeResources();
  // Layers are laid over the window as flat quads, so depth is off until the end of the frame.
  glDisable(GL_DEPTH_TEST);
  Shader* shader = cache.GetShaderById(framebufferProgram);
  if (shader != nullptr && framebufferMesh != nullptr) {
    shader->Use();
    globals.ints[names.inTexture] = texture_units::kPassInput;
    shader->ApplyGlobalUniforms(globals);
    const bool quadBound = framebufferMesh->Bind();
    // Compositing targets the window. The viewport read next decides whether a layer can be copied
    // texel for texel.
    BindLayer(0);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    for (std::size_t index = 0; index < framebuffers.size(); ++index) {
      // A layer not in use holds nothing this frame (its passes would leave it so), or what an
      // earlier frame left, which nothing reads.
      if (layersInUse[index + 1] == 0) continue;
      Framebuffer& framebuffer = framebuffers[index];
      const bool windowSize = viewport[0] == 0 && viewport[1] == 0 &&
                              framebuffer.Width() == viewport[2] &&
                              framebuffer.Height() == viewport[3];
      const bool composite = framebuffer.composite && quadBound;
      const bool composited = postProcessing != nullptr &&
                              postProcessing->ApplyLayerPasses(static_cast<int>(index), framebuffer,
                                                               *shader, composite && windowSize);
      if (composite && !composited) {
        // The layer's colours are weighted by coverage already.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (windowSize) {
          // A layer of the window's size at the origin is copied texel for texel. Any other layer
          // is drawn stretched over the viewport.
          framebuffer.DrawTexelForTexel();
        } else {
          framebuffer.Draw();
        }
      }
    }
  } else {
    // Without the framebuffer program or quad, no layer reaches the window this frame.
    BindLayer(0);
  }
  // Restores the recorded factors, undoing the separate alpha function and the compositing
  // function.
  SetBlendFunc(blendSource, blendDestination);
  glEnable(GL_DEPTH_TEST);
  uiOrder = 0;
}

bool Renderer::LayerInUse(int layer) const {
  // The scene layer (1) is always in use. Other layers are in use when they have queued draws or
  // the chain reads them.
  return layer == 1 || batchBuilder.LayerHasDraws(layer) ||
         (postProcessing != nullptr && postProcessing->UsesLayer(layer));
}

TransparentOrder Renderer::TransparentOrderOf(int layer) const {
  // The menu layer keeps its transparent draws in queue order. Every other layer sorts them.
  return layer == static_cast<int>(FramebufferLayer::MENUUI) ? TransparentOrder::kQueued
                                                             : TransparentOrder::kSorted;
}

int Renderer::CoveringLayer() const {
  // Searched from the top down, so the highest composite layer whose first draw fills its whole
  // framebuffer wins. 0 means no layer covers.
  for (int layer = LayerCount() - 1; layer >= 1; --layer) {
    const Framebuffer& framebuffer = framebuffers[static_cast<std::size_t>(layer - 1)];
    if (!framebuffer.composite) continue;
    const glm::ivec2 fill = batchBuilder.FirstDrawFill(layer, TransparentOrderOf(layer));
    if (fill == glm::ivec2(framebuffer.Width(), framebuffer.Height())) return layer;
  }
  return 0;
}

bool Renderer::HiddenBeneath(int layer, int coveringLayer) const {
  // Only composite layers below the cover are hidden, and only when the chain does not need them.
  return layer < coveringLayer && framebuffers[static_cast<std::size_t>(layer - 1)].composite &&
         (postProcessing == nullptr || !postProcessing->NeedsHiddenLayer(layer));
}

bool Renderer::OverwrittenBeforeRead(int layer) const {
  // The clear is skipped only for a layer with no draws of its own, not laid onto the window, that
  // the chain writes before it reads.
  return postProcessing != nullptr && !batchBuilder.LayerHasDraws(layer) &&
         !framebuffers[static_cast<std::size_t>(layer - 1)].composite &&
         postProcessing->OverwritesBeforeReading(layer);
}

void Renderer::PrepareLayer(int layer, std::span<const int> programs) {
  GlobalUniforms& globals = DECS::Instance().globalUniforms;
  // A layer without its own camera uses the scene layer's camera. With no camera system,
  // clip-space values are uploaded instead.
  if (const auto cameras = links.cameras.lock()) {
    cameras->UploadCameraUniforms(cameras->HasLayerCamera(layer) ? layer : 1, globals);
  } else {
    CameraSystem::UploadClipSpaceUniforms(globals);
  }
  BindLayer(layer);
  if (const auto lights = links.lights.lock()) lights->UploadLights(layer, globals);

  // Camera and light values are written into the globals first, then each program the batches use
  // applies them.
  for (const int program : programs) {
    Shader* shader = cache.GetShaderById(program);
    if (shader == nullptr) continue;
    shader->Use();
    shader->ApplyGlobalUniforms(globals);
  }
}

void Renderer::DrawOpaqueQueue(int layer) {
  const BuiltBatches& built = batchBuilder.BuildOpaque(layer);
  PrepareLayer(layer, built.programs);
  DrawBuiltBatches(built);
  if (layer == 1 && wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void Renderer::SortTransparent(int layer) {
  // Stays at the origin when there is no camera for the layer.
  glm::vec3 cameraPosition(0.0f);
  if (const auto cameras = links.cameras.lock()) {
    if (const LayerCamera* camera = cameras->FindLayerCamera(layer))
      cameraPosition = camera->position;
  }
  batchBuilder.BuildTransparent(layer, cameraPosition, TransparentOrderOf(layer));
}

void Renderer::DrawSortedQueue(int layer) {
  const BuiltBatches& built = batchBuilder.Built();
  PrepareLayer(layer, built.programs);
  // Draws kept in the order queued paint over each other in that order, whatever depth the
  // layer's camera gives them: the depth test would let a projection's rounding decide.
  const bool inQueuedOrder = TransparentOrderOf(layer) == TransparentOrder::kQueued;
  // Depth testing is turned off only for queued order, and only turned back on if it was on
  // before.
  const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  if (inQueuedOrder && depthTest) glDisable(GL_DEPTH_TEST);
  DrawBuiltBatches(built);
  if (inQueuedOrder && depthTest) glEnable(GL_DEPTH_TEST);
  if (layer == 1 && wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Batches ------------------------------------------------------------------------------------

void Renderer::DrawBuiltBatches(const BuiltBatches& built) {
  for (const BuiltBatch& batch : built.batches) DrawBatch(batch);
}

void Renderer::DrawBatch(const BuiltBatch& batch) {
  const BatchKey& key = batch.key;
  // Batches with no mesh, no sub-batches, an unlinked program or an empty mesh are skipped.
  if (key.mesh < 0 || batch.subBatches.empty()) return;
  Shader* shader = cache.GetShaderById(key.program);
  if (shader == nullptr || !shader->IsLinked()) return;
  const Mesh& mesh = cache.MeshAt(key.mesh);
  if (mesh.IndexCount() == 0 || mesh.vertexCount == 0) return;

  shader->Use();
  shader->SetIntArray("inTextures[0]", maxTextureUnits, textureUnitList.data());

  // The uploaded copy of a mesh is shared by every order number: ordered draws would otherwise
  // leave one copy per mesh and draw position behind.
  const BatchKey uploadKey{key.mesh, key.program, 0};
  auto instanced = instancedMeshes.find(uploadKey);
  if (batch.scissor) {
    const int height = boundLayer > 0 ? LayerFramebuffer(boundLayer).Height() : 0;
    glEnable(GL_SCISSOR_TEST);
    // The rectangle is measured from the top, and GL from the bottom. For a 720-pixel layer with y
    // 100 and height 50, the scissor starts at 720 - 150 = 570.
    glScissor(batch.scissorRect.x, height - (batch.scissorRect.y + batch.scissorRect.w),
              std::max(batch.scissorRect.z, 0), std::max(batch.scissorRect.w, 0));
  }
  for (const SubBatch& subBatch : batch.subBatches) {
    ++statistics.subBatches;
    const std::span<const int> textures = batch.TexturesOf(subBatch);
    // A sub-batch's textures go to units 0, 1, ... in order, which is the order the sampler array
    // reads them.
    for (std::size_t unit = 0; unit < textures.size(); ++unit) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures[unit]));
    }

    const InstanceRecord* data = batch.InstancesOf(subBatch).data();
    const auto count = static_cast<std::int32_t>(subBatch.instanceCount);
    // The first sub-batch creates the copy with its own instances. Later sub-batches and frames
    // only replace the instance data.
    if (instanced == instancedMeshes.end()) {
      const std::vector<int> sizes(mesh.attributeSizes.begin(), mesh.attributeSizes.end());
      auto created = std::make_unique<InstancedMesh>(
          mesh.vertices.data(), mesh.vertexCount, mesh.stride, mesh.indices.data(),
          mesh.IndexCount(), sizes, data, count, kInstanceStride, InstanceAttributeSizes());
      instanced = instancedMeshes.emplace(uploadKey, std::move(created)).first;
    } else {
      instanced->second->UpdateInstances(data, count, kInstanceStride);
    }
    if (!instanced->second->Bind()) continue;
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(instanced->second->IndexCount()),
                            GL_UNSIGNED_INT, nullptr, count);
    ++statistics.drawCalls;
    // For 10 instances of a mesh with 24 vertices and 36 indices, this adds 240 vertices, 120
    // triangles and 9 instances saved.
    statistics.verticesDrawn += count * mesh.vertexCount;
    statistics.trianglesDrawn += count * (mesh.IndexCount() / 3);
    statistics.instancesSaved += count - 1;
  }
  if (batch.scissor) glDisable(GL_SCISSOR_TEST);
}

void Renderer::ForgetMesh(int mesh) {
  // Removes the copies of this mesh under every program.
  std::erase_if(instancedMeshes, [mesh](const auto& entry) { return entry.first.mesh == mesh; });
}

// Messages ------------------------------------------------------------------------------------

void Renderer::HandleMessage(const std::string& message) {
  const auto ignored = [&message](const char* why) {
    std::printf("Renderer : message ignored (%s): %s\n", why, message.c_str());
  };
  const bool setFloat = IsMessage(message, "uniform_set_float");
  const bool setInt = IsMessage(message, "uniform_set_int");
  const bool setVec2 = IsMessage(message, "uniform_set_vec2");
  const bool setVec3 = IsMessage(message, "uniform_set_vec3");
  const bool update = IsMessage(message, "shader_uniform_update");
  // Messages of other kinds are left alone without a word.
  if (!setFloat && !setInt && !setVec2 && !setVec3 && !update) return;
  GlobalUniforms& globals = DECS::Instance().globalUniforms;

  std::string name;
  std::string x;
  std::string y;
  std::string z;
  if (setFloat || setInt) {
    float number = 0.0f;
    int integer = 0;
    if (!ParseMessageArguments(message, name, x)) return ignored("expected a name and a value");
    // Only the type that matches the message is parsed.
    if (setFloat ? !ReadMessageFloat(x, number) : !ReadMessageInt(x, integer)) {
      return ignored("not a number");
    }
    if (setFloat) {
      // The values land in the global uniforms and reach programs at their next
      // ApplyGlobalUniforms.
      globals.floats[name] = number;
    } else {
      globals.ints[name] = integer;
    }
  } else if (setVec2) {
    glm::vec2 value{0.0f};
    if (!ParseMessageArguments(message, name, x, y))
      return ignored("expected a name and 2 numbers");
    if (!ReadMessageFloat(x, value.x) || !ReadMessageFloat(y, value.y))
      return ignored("not a number");
    globals.vec2Values[name] = value;
  } else if (setVec3) {
    glm::vec3 value{0.0f};
    if (!ParseMessageArguments(message, name, x, y, z)) {
      return ignored("expected a name and 3 numbers");
    }
    if (!ReadMessageFloat(x, value.x) || !ReadMessageFloat(y, value.y) ||
        !ReadMessageFloat(z, value.z)) {
      return ignored("not a number");
    }
    globals.vec3Values[name] = value;
  } else {
    std::string material;
    std::string type;
    std::string value;
    // Takes four arguments: the material, the uniform name, its type and its value.
    if (!ParseMessageArguments(message, material, name, type, value)) {
      if (auto messaging = DECS::Instance().GetManager<MessagingManager>()) {
        messaging->PostFormatted(
            "console_message Error: Invalid arguments for "
            "shader_uniform_update_typed",
            1);
      }
      return;
    }
    // Unknown types and unreadable values are dropped without a message.
    if (type == "float") {
      float number = 0.0f;
      if (ReadMessageFloat(value, number)) globals.floats[name] = number;
    } else if (type == "int") {
      int integer = 0;
      if (ReadMessageInt(value, integer)) globals.ints[name] = integer;
    } else if (type == "vec2") {
      std::array<float, 2> numbers{};
      // A vec2 value is written as "x,y" and a vec3 value as "x,y,z".
      if (ReadCommaSeparated(value, numbers)) globals.vec2Values[name] = {numbers[0], numbers[1]};
    } else if (type == "vec3") {
      std::array<float, 3> numbers{};
      if (ReadCommaSeparated(value, numbers)) {
        globals.vec3Values[name] = {numbers[0], numbers[1], numbers[2]};
      }
    }
  }
}
