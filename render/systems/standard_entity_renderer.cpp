/*
 * Turns each entity in the system's set into one DrawRequest per Render call and hands it to the
 * linked DrawQueue. Init registers the four required components as the signature. Render fetches
 * their arrays and reads the optional TagContainer and AnimationGroup per entity for the layer,
 * the billboard turn and the sprite cell. It then builds each request through EntityDraw. Render
 * queues nothing until Init has run and a draw queue is linked.
 */
#include "render/systems/standard_entity_renderer.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "components/animation_group.h"
#include "components/component_enums.h"
#include "components/material_component.h"
#include "components/mesh_component.h"
#include "components/tag_container.h"
#include "components/texture_component.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/system_manager.h"
#include "render/renderer.h"

// Ids and material overrides are copied straight from the components; only the layer, the
// billboard turn and the shininess flag are derived here.
DrawRequest EntityDraw(bool billboard, bool gameUi, bool screentoneMask, const MeshComponent& mesh,
                       const MaterialComponent& material, const TextureComponent& texture,
                       const glm::mat4& model, float depthModifier, const glm::vec2& cellOffset) {
  DrawRequest draw;
  draw.mesh = mesh.meshId;
  draw.material = material.materialId;
  draw.textureA = texture.albedoTexture;
  draw.textureB = texture.normalTexture;
  // UILayer is tested first, so an entity tagged both UILayer and ScreentoneMask lands on GAMEUI.
  draw.layer = static_cast<int>(gameUi           ? FramebufferLayer::GAMEUI
                                : screentoneMask ? FramebufferLayer::SCREENTONE_MASK
                                                 : FramebufferLayer::SCENE);
  draw.model = model;
  // The turns multiply on the right, so they act on the mesh before the entity's own transform:
  // the vertex is first stretched along z, then turned about x, then about y.
  if (billboard) {
    draw.model = glm::rotate(draw.model, -0.7853982f, glm::vec3(0.0f, 1.0f, 0.0f));
    draw.model = glm::rotate(draw.model, 1.5707964f, glm::vec3(1.0f, 0.0f, 0.0f));
    draw.model = glm::scale(draw.model, glm::vec3(1.0f, 1.0f, 1.3333334f));
  }
  draw.depthModifier = depthModifier;
  draw.cellOffset = cellOffset;
  draw.forceTransparent = false;
  draw.overrideDiffuse = material._overrideDiffuse;
  draw.diffuseOverride = glm::vec3(material._diffuseOverride);
  draw.alphaOverride = material._diffuseOverride.w;
  draw.overrideAmbient = material._overrideAmbient;
  draw.ambientOverride = material._ambientOverride;
  draw.overrideSpecular = material._overrideSpecular;
  draw.specularOverride = material._specularOverride;
  // A shininess of 0 means "the material's"; NaN counts as set.
  draw.overrideShininess = !(material._shininess == 0.0f);
  draw.shininessOverride = material._shininess;
  draw.ordered = false;
  return draw;
}

// It keeps running while the pause menu is open.
StandardEntityRenderer::StandardEntityRenderer() { pausable = false; }

void StandardEntityRenderer::Init() {
  pausable = false;
  engine = &DECS::Instance();
  // The four components form the signature, which is why Render reads them with At and no
  // HasComponent check; tags and animation groups are optional and checked per entity.
  if (auto systems = engine->GetManager<SystemManager>()) {
    systems->SetSignature(
        TypeName<StandardEntityRenderer>(),
        {std::string(TypeName<MeshComponent>()), std::string(TypeName<TextureComponent>()),
         std::string(TypeName<Transform>()), std::string(TypeName<MaterialComponent>())});
  }
}

void StandardEntityRenderer::Render() {
  // Unlinked or before Init, the frame quietly queues nothing.
  DrawQueue* queue = links.drawQueue;
  if (queue == nullptr || engine == nullptr) return;
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr) return;
  auto* meshes = components->GetArray<MeshComponent>();
  auto* textures = components->GetArray<TextureComponent>();
  auto* transforms = components->GetArray<Transform>();
  auto* materials = components->GetArray<MaterialComponent>();
  // A missing array of any required component skips the whole frame.
  if (meshes == nullptr || textures == nullptr || transforms == nullptr || materials == nullptr) {
    return;
  }
  // A null optional array just leaves the tag flags false or the cell offset zero.
  const auto* tags = components->GetArray<TagContainer>();
  const auto* animations = components->GetArray<AnimationGroup>();

  // Queueing a draw creates and destroys no entity, so the set is walked in place (a snapshot
  // would allocate on every frame).
  for (const int entity : entities) {
    bool billboard = false;
    bool gameUi = false;
    bool screentoneMask = false;
    if (tags != nullptr && tags->HasComponent(entity)) {
      const TagContainer& entityTags = tags->At(entity);
      billboard = entityTags.HasTag("Billboard");
      gameUi = entityTags.HasTag("UILayer");
      screentoneMask = entityTags.HasTag("ScreentoneMask");
    }
    const MeshComponent& mesh = meshes->At(entity);
    // Taken non-const because UpdateMatrix is called on it.
    Transform& transform = transforms->At(entity);
    // The mesh offset multiplies on the left, so it is applied after the Transform: offset (0, 1,
    // 0) lifts the mesh one world unit whatever the entity's rotation or scale.
    const glm::mat4 model =
        glm::translate(glm::mat4(1.0f), mesh._offset) * transform.UpdateMatrix();
    const glm::vec2 cellOffset = animations != nullptr && animations->HasComponent(entity)
                                     ? animations->At(entity).GetFrameOffset()
                                     : glm::vec2(0.0f);
    // One request per entity per frame, in the order the entity set is walked.
    queue->QueueDraw(EntityDraw(billboard, gameUi, screentoneMask, mesh, materials->At(entity),
                                textures->At(entity), model, transform._depthModifier, cellOffset));
  }
}
