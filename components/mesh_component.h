#pragma once
// MeshComponent: the mesh an entity is drawn with, by path; the id comes from the mesh cache.

#include <glm/glm.hpp>
#include <string>

#include "components/base_component.h"
#include "engine/type_name.h"

class ResourceProvider;

class MeshComponent : public BaseComponent {
 public:
  // Sets the mesh id to the mesh of `_path` from the resources (-1 for an empty path).
  void Reload(ResourceProvider& resources);

  int meshId = -1;
  std::string _path;
  glm::vec3 _offset{0.0f};
};
DECLARE_TYPE_NAME(class, MeshComponent);
