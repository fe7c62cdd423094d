#pragma once
// What the running game loads with: the load context the composition root hands the scene
// system once the render context exists.
//
//   const int torch = InstantiatePrefab(testing_support::GameLoading(), "Torch", "");

#include "engine/decs.h"
#include "engine/load_context.h"
#include "engine/system_manager.h"
#include "scene/scene_system.h"

namespace testing_support {

inline const LoadContext& GameLoading() {
  return *DECS::Instance().GetSystem<SceneSystem>()->Links().loading;
}

}  // namespace testing_support
