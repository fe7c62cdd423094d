/*
 * Refreshes the mesh id from the resources by the component's path.
 */
#include "components/mesh_component.h"

#include "engine/resource_provider.h"

void MeshComponent::Reload(ResourceProvider& resources) { meshId = resources.GetMesh(_path); }
