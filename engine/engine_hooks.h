#pragma once
// What the engine core reaches of later subsystems without depending on them: the window, the
// input, the renderer and the script system. The composition root (app/) fills the links once
// the systems exist (DECS::SetLinks), each holding what it reaches weakly; DECS leaves out the
// part of its loop whose link is empty, so the core runs and tests without a window, OpenGL or
// Lua.

#include <functional>

struct EngineLinks {
  // The window: before every rendered frame (clear, viewport, resize notice) and after it
  // (buffer swap). Empty: frames run with no window.
  std::function<void()> beginFrame;
  std::function<void()> endFrame;
  // The renderer's frame, after every system has rendered.
  std::function<void()> renderFrame;
  // Whether input is recorded or played back: the loop then runs in fixed 1/60 s steps.
  std::function<bool()> recordingOrReplaying;
  // Drops what the script system holds for an entity that was destroyed.
  std::function<void(int entity)> eraseEntityScripts;
};
