#include "render/render_context.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "render/gl/gpu_backend.h"
#include "render/post_processing/post_processing.h"
#include "render/renderer.h"
#include "render/resource_cache.h"

namespace {

RenderContext* current = nullptr;

// Ends the program with "<what> : used outside a living render context" on stderr.
[[noreturn]] void FailWithoutRenderContext(const char* what) {
  std::fprintf(stderr, "%s : used outside a living render context\n", what);
  std::abort();
}

}  // namespace

RenderContext::RenderContext(int windowWidth, int windowHeight)
    : RenderContext(MakeGlBackend(), windowWidth, windowHeight) {}

RenderContext::RenderContext(std::unique_ptr<GpuBackend> backend, int windowWidth,
                             int windowHeight) {
  if (current != nullptr) throw std::logic_error("a render context exists already");
  current = this;
  try {
    cache = std::make_unique<ResourceCache>(std::move(backend));
    renderer = std::make_unique<Renderer>(*cache, windowWidth, windowHeight);
    targets = std::make_unique<RendererTargets>(*renderer);
    chain = std::make_unique<PostProcessingChain>(*targets, *cache);
  } catch (...) {
    current = nullptr;
    throw;
  }
  renderer->SetPostProcessing(chain.get());
}

RenderContext::~RenderContext() {
  while (!teardownSteps.empty()) {
    const std::function<void()> step = std::move(teardownSteps.back());
    teardownSteps.pop_back();
    step();
  }
  renderer->SetPostProcessing(nullptr);
  chain.reset();
  targets.reset();
  renderer.reset();
  cache.reset();
  current = nullptr;
}

RenderContext* RenderContext::Current() { return current; }

// The accessors the renderer, cache and chain declare answer from the living context: they are
// defined here so that none of the three needs to know the context that owns it.
Renderer& Renderer::Instance() {
  if (current == nullptr) FailWithoutRenderContext("Renderer");
  return current->GetRenderer();
}

bool Renderer::HasInstance() { return current != nullptr; }

ResourceCache& ResourceCache::Instance() {
  if (current == nullptr) FailWithoutRenderContext("ResourceCache");
  return current->Resources();
}

bool ResourceCache::HasInstance() { return current != nullptr; }

PostProcessingChain* PostProcessingChain::FindInstance() {
  return current != nullptr ? &current->PostProcessing() : nullptr;
}

void RenderContext::AddTeardownStep(std::function<void()> step) {
  if (step) teardownSteps.push_back(std::move(step));
}
