#pragma once
// What a GLFW window's callbacks find through the window's user pointer: the window's one place
// for the state its callbacks write to, so no callback reaches a global.
//
// Whoever creates the window owns its WindowUserData, sets the user pointer to it and keeps it
// alive until the window is destroyed: PlatformSystem for the game window. A window without one
// (user pointer null) drops every event its callbacks see.

#include <memory>

class PlatformSystem;
struct GlfwInputEvents;

struct WindowUserData {
  // The system that opened the window: the focus callback sets its `focused`.
  PlatformSystem* platform = nullptr;
  // The presses and wheel of the input source created last on the window (GlfwInputSource);
  // expired while none is alive, and events are then dropped. The source owns them, so a source
  // destroyed after its window never needs to reach the window or this struct again.
  std::weak_ptr<GlfwInputEvents> inputEvents;
};
