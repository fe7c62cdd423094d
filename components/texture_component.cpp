/*
 * Maps the component's enum modes to GL sampling constants and fetches its two textures with them.
 */
#include "components/texture_component.h"

int TextureComponent::Filter(InterpolationMode mode) {
  return mode == InterpolationMode::NEAREST ? texture_sampling::kNearest
                                            : texture_sampling::kLinear;
}

int TextureComponent::Wrap(RepeatMode mode) {
  switch (mode) {
    case RepeatMode::MIRRORED_REPEAT:
      return texture_sampling::kMirroredRepeat;
    case RepeatMode::REPEAT:
      return texture_sampling::kRepeat;
    // Covers CLAMP_TO_EDGE and any value outside the enum.
    default:
      return texture_sampling::kClampToEdge;
  }
}

// Each texture takes its own two filter modes and its own wrap mode from the matching fields.
void TextureComponent::LoadTextures(ResourceProvider& resources) {
  albedoTexture =
      resources.GetTexture(_albedoPath, Filter(_minAlbedoInterpolationMode),
                           Filter(_maxAlbedoInterpolationMode), Wrap(_albedoRepeatMode));
  normalTexture =
      resources.GetTexture(_normalPath, Filter(_minNormalInterpolationMode),
                           Filter(_maxNormalInterpolationMode), Wrap(_normalRepeatMode));
}
