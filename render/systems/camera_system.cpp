/*
 * Each update turns every entity that has both a Camera and a Transform into the values of the
 * framebuffer layer its camera names, and keeps them per layer until a renderer asks
 * UploadCameraUniforms to write one layer into the GlobalUniforms maps. Init must run first: it
 * stores the engine pointer, and without it Update, SceneCamera and HandleMessage do nothing.
 * `layers` is never cleared, so a layer keeps its last values after its camera goes, while
 * `layerCameras` is emptied at the start of every update. The messages change the scene camera's
 * Transform or zoom, or every camera's mode, and mark projections dirty so that the next update
 * rebuilds them.
 */
#include "render/systems/camera_system.h"

#include <algorithm>
#include <cmath>

#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"

namespace {

// Global value names, made once so that uploads find their entries without building strings.
const std::string& CameraPositionName() {
  static const std::string name = "CameraPos";
  return name;
}
const std::string& ViewProjectionName() {
  static const std::string name = "viewProjection";
  return name;
}
const std::string& OrthoViewProjectionName() {
  static const std::string name = "viewProjectionOrtho";
  return name;
}
const std::string& NearPlaneName() {
  static const std::string name = "nearPlane";
  return name;
}
const std::string& OrthoNearPlaneName() {
  static const std::string name = "nearPlaneOrtho";
  return name;
}
const std::string& FarPlaneName() {
  static const std::string name = "farPlane";
  return name;
}

// operator[] adds each entry the first time and overwrites it after that, so every upload replaces
// all six values and none is left over from the layer uploaded before.
void Upload(const LayerCamera& camera, GlobalUniforms& globals) {
  globals.vec3Values[CameraPositionName()] = camera.position;
  globals.mat4Values[ViewProjectionName()] = camera.viewProjection;
  globals.mat4Values[OrthoViewProjectionName()] = camera.orthoViewProjection;
  globals.floats[NearPlaneName()] = camera.nearPlane;
  globals.floats[OrthoNearPlaneName()] = camera.orthoNearPlane;
  globals.floats[FarPlaneName()] = camera.farPlane;
}

// Layers run from 0 through kLayerCount - 1, that is 0..8. Out-of-range layers are skipped when
// filling and give null when looked up.
bool IsLayer(int layer) { return layer >= 0 && layer < CameraSystem::kLayerCount; }

// Reads three float arguments; false (values untouched) unless there are exactly three numbers.
bool ReadVector(const std::string& message, glm::vec3& value) {
  std::string x;
  std::string y;
  std::string z;
  // Parses into a temporary, so if the third number fails after the first two were read, the
  // caller's vector is still unchanged.
  glm::vec3 read{0.0f};
  if (!ParseMessageArguments(message, x, y, z) || !ReadMessageFloat(x, read.x) ||
      !ReadMessageFloat(y, read.y) || !ReadMessageFloat(z, read.z)) {
    return false;
  }
  value = read;
  return true;
}

}  // namespace

const glm::mat4& RefreshCamera(Camera& camera, float windowAspect) {
  // Compares the ratio, not the difference. A camera at 1.7778 and a window at 1.7770 give 0.00045
  // and are left alone. A camera at 1.7778 and a window at 1.6 give 0.111, so the camera takes
  // 1.6. A non-positive window aspect means unknown, and it also rules out dividing by zero.
  if (windowAspect > 0.0f && std::isfinite(windowAspect) &&
      std::fabs(camera.aspect / windowAspect - 1.0f) > 0.001f) {
    camera.aspect = windowAspect;
    camera.projectionDirty = true;
  }
  if (camera.projectionDirty) camera.UpdateProjection();
  return camera.projection;
}

// Cameras keep updating while the pause menu is open or the engine is frozen.
CameraSystem::CameraSystem() {
  pausable = false;
  freezable = false;
}

void CameraSystem::Init() {
  // Init sets the flags again, beside setting level 1, so they hold after Init whatever they were
  // before it.
  level = 1;
  pausable = false;
  freezable = false;
  engine = &DECS::Instance();
  // The signature names the two components the system asks for. Update still checks both for null
  // before using them.
  if (auto systems = engine->GetManager<SystemManager>()) {
    systems->SetSignature(TypeName<CameraSystem>(),
                          {std::string(TypeName<Transform>()), std::string(TypeName<Camera>())});
  }
}

float CameraSystem::WindowAspect() const {
  int width = 0;
  int height = 0;
  // An empty link or a failing call both give 0, which RefreshCamera treats as unknown. For
  // example, 1920 x 1080 gives 1.7778.
  if (!links.windowSize || !links.windowSize(width, height)) return 0.0f;
  // A minimised window has no aspect ratio: the cameras keep theirs.
  if (width <= 0 || height <= 0) return 0.0f;
  return static_cast<float>(width) / static_cast<float>(height);
}

void CameraSystem::Update(float) {
  // Only the per-update copies are reset here. `layers` keeps earlier values, so FindLayerCamera
  // still finds a layer whose camera was removed. CameraOfLastUpdate does not.
  layerCameras.fill(std::nullopt);
  if (engine == nullptr) return;
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr) return;
  // With no link the scene counts as orthographic, so its camera keeps its own projection.
  const bool orthographic = !links.orthographic || links.orthographic();
  const float aspect = WindowAspect();

  ForEachEntity([&](int entity) {
    Camera* camera = components->GetComponent<Camera>(entity);
    Transform* transform = components->GetComponent<Transform>(entity);
    if (camera == nullptr || transform == nullptr) return;
    const int layer = static_cast<int>(camera->_frameBuffer);
    if (!IsLayer(layer)) return;

    // Copied by value, because the perspective branch below may replace it while the camera's own
    // projection is still needed.
    glm::mat4 projection = RefreshCamera(*camera, aspect);
    float nearPlane = camera->_nearPlane;
    if (layer == static_cast<int>(FramebufferLayer::SCENE) && !orthographic) {
      // The override works on a copy, so the component's mode, zoom and near plane are never
      // changed by it. Its dirty flag forces a perspective build from the copied settings.
      Camera perspective = *camera;
      perspective._mode = Mode::PERSPECTIVE;
      perspective._zoom = 1.0f;
      perspective._nearPlane = 0.01f;
      perspective.projectionDirty = true;
      projection = RefreshCamera(perspective, aspect);
      nearPlane = 0.01f;
    }

    const glm::mat4& model = transform->UpdateMatrix();
    // The view is the inverse of the camera's world matrix. Its translation column, model[3], is
    // the camera's world position.
    const glm::mat4 view = glm::inverse(model);
    LayerCamera values;
    values.position = glm::vec3(model[3]);
    values.projection = projection;
    values.viewProjection = projection * view;
    // The camera was refreshed above and is no longer dirty, so this call returns its stored
    // projection and rebuilds nothing.
    values.orthoViewProjection = RefreshCamera(*camera, aspect) * view;
    values.nearPlane = nearPlane;
    // nearPlane follows the projection actually used, 0.01 under the perspective override.
    // orthoNearPlane is always the component's own value.
    values.orthoNearPlane = camera->_nearPlane;
    values.farPlane = camera->_farPlane;
    // When several cameras name one layer, the one visited last overwrites the others.
    layers[static_cast<std::size_t>(layer)] = values;
    layerCameras[static_cast<std::size_t>(layer)] = *camera;
  });
}

void CameraSystem::UploadCameraUniforms(int layer) const {
  UploadCameraUniforms(layer, DECS::Instance().globalUniforms);
}

void CameraSystem::UploadCameraUniforms(int layer, GlobalUniforms& globals) const {
  // Both a layer that never had a camera and an out-of-range layer fall through to clip space.
  if (const LayerCamera* camera = FindLayerCamera(layer)) {
    Upload(*camera, globals);
  } else {
    UploadClipSpaceUniforms(globals);
  }
}

void CameraSystem::UploadClipSpaceUniforms(GlobalUniforms& globals) {
  // The defaults of LayerCamera: identity matrices, position 0, both near planes -1 and far plane
  // 1.
  Upload(LayerCamera{}, globals);
}

bool CameraSystem::HasLayerCamera(int layer) const { return FindLayerCamera(layer) != nullptr; }

const LayerCamera* CameraSystem::FindLayerCamera(int layer) const {
  if (!IsLayer(layer)) return nullptr;
  const auto& entry = layers[static_cast<std::size_t>(layer)];
  return entry ? &*entry : nullptr;
}

const Camera* CameraSystem::CameraOfLastUpdate(int layer) const {
  if (!IsLayer(layer)) return nullptr;
  const auto& entry = layerCameras[static_cast<std::size_t>(layer)];
  return entry ? &*entry : nullptr;
}

int CameraSystem::SceneCamera() const {
  if (engine == nullptr) return kNoEntity;
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr) return kNoEntity;
  // Returns the first entity in `entities` order whose camera is on layer 1. A Transform is not
  // checked here.
  for (const int entity : entities) {
    const Camera* camera = components->GetComponent<Camera>(entity);
    if (camera != nullptr && camera->_frameBuffer == FramebufferLayer::SCENE) return entity;
  }
  return kNoEntity;
}

void CameraSystem::SetAllModes(bool perspective) {
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr) return;
  for (const int entity : entities) {
    Camera* camera = components->GetComponent<Camera>(entity);
    if (camera == nullptr) continue;
    camera->_mode = perspective ? Mode::PERSPECTIVE : Mode::ORTHO;
    // Perspective gets zoom 1 and near plane 0.01. Orthographic gets zoom 0.05 and near plane
    // -1000. The dirty flag makes the next RefreshCamera rebuild the projection.
    camera->_zoom = perspective ? 1.0f : 0.05f;
    camera->_nearPlane = perspective ? 0.01f : -1000.0f;
    camera->projectionDirty = true;
  }
}

void CameraSystem::HandleMessage(const std::string& message) {
  if (engine == nullptr) return;
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr) return;

  // Moves, turns or scales the scene camera's Transform.
  const auto setSceneTransform = [&](glm::vec3 Transform::*field) {
    glm::vec3 value{0.0f};
    if (!ReadVector(message, value)) return;
    const int camera = SceneCamera();
    if (camera == kNoEntity) return;
    if (Transform* transform = components->GetComponent<Transform>(camera)) {
      transform->*field = value;
    }
  };

  if (IsMessage(message, "camera_position")) {
    setSceneTransform(&Transform::_position);
  } else if (IsMessage(message, "camera_rotation")) {
    setSceneTransform(&Transform::_rotation);
  } else if (IsMessage(message, "camera_scale")) {
    setSceneTransform(&Transform::_scale);
  } else if (IsMessage(message, "camera_zoom")) {
    std::string word;
    float zoom = 0.0f;
    if (!ParseMessageArguments(message, word) || !ReadMessageFloat(word, zoom)) return;
    const int camera = SceneCamera();
    if (camera == kNoEntity) return;
    Camera* component = components->GetComponent<Camera>(camera);
    // SceneCamera only returns an entity whose Camera it found, so the component exists here.
    component->_zoom = zoom;
    component->projectionDirty = true;
  } else if (IsMessage(message, "camera_get_position")) {
    std::string word;
    int layer = 0;
    // An out-of-range layer or one that never had a camera replies 0 0 0 rather than staying
    // silent.
    if (!ParseMessageArguments(message, word) || !ReadMessageInt(word, layer)) return;
    const LayerCamera* camera = FindLayerCamera(layer);
    const glm::vec3 position = camera != nullptr ? camera->position : glm::vec3(0.0f);
    if (auto messaging = engine->GetManager<MessagingManager>()) {
      messaging->ReplyFormatted("%f %f %f", static_cast<double>(position.x),
                                static_cast<double>(position.y), static_cast<double>(position.z));
    }
  } else if (IsMessage(message, "camera_focus")) {
    std::string name;
    // The whole rest of the message is the name, so a name may contain spaces.
    GetMessageRest(message, name);
    const auto entityManager = engine->GetManager<EntityManager>();
    const auto messaging = engine->GetManager<MessagingManager>();
    if (entityManager == nullptr || messaging == nullptr) return;
    const int entity = entityManager->FindEntity(name);
    if (entity == kNoEntity) return;
    // The signature is checked before the Transform is dereferenced, because it is the only proof
    // here that the entity has one.
    const auto signature = entityManager->signaturesById.find(entity);
    if (signature == entityManager->signaturesById.end() ||
        !signature->second.contains(TypeName<Transform>())) {
      return;
    }
    const Transform& target = *components->GetComponent<Transform>(entity);
    const glm::vec3 p = target._position;
    // The moves go through messaging to this system's own camera_position and camera_zoom branches
    // above rather than being applied now. A target at (0, 0, 0) puts the camera at (-10, 14.4,
    // 10).
    messaging->PostFormattedTo(this, "camera_position %f %f %f", 1, static_cast<double>(p.x) - 10.0,
                               static_cast<double>(p.y) + 14.4, static_cast<double>(p.z) + 10.0);
    // A target without extent would give an infinite zoom; the camera keeps its zoom then.
    const float largest = std::max({target._scale.x, target._scale.y, target._scale.z});
    if (largest > 0.0f) {
      // The zoom shrinks as the target grows. A largest scale of 2 gives 0.1, and a scale of 1
      // gives 0.2.
      messaging->PostFormattedTo(this, "camera_zoom %f", 1, 0.2 / static_cast<double>(largest));
    }
  } else if (IsMessage(message, "camera_mode") || IsMessage(message, "camm")) {
    std::string mode;
    // Any word other than the eight listed leaves every camera as it is.
    GetMessageRest(message, mode);
    if (mode == "P" || mode == "p" || mode == "PERSPECTIVE" || mode == "perspective") {
      SetAllModes(true);
    } else if (mode == "O" || mode == "o" || mode == "ORTHO" || mode == "ortho") {
      SetAllModes(false);
    }
  }
}

std::vector<std::string> CameraSystem::MissingLinks() const {
  // Both links have fallbacks in Update, so a missing link changes results without stopping the
  // system.
  std::vector<std::string> missing;
  if (!links.windowSize) missing.emplace_back("windowSize");
  if (!links.orthographic) missing.emplace_back("orthographic");
  return missing;
}
