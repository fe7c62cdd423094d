#pragma once
// The game's input source: the GLFW window's keys, buttons, cursor and wheel. PollEvents is the
// program's event pump.
//
// A key or button counts as down at the poll after it was pressed even when it was let go
// again before that poll: a click shorter than one update (a quick click, or any click while
// the game runs at a few updates a second) is read once as down and then as up, never lost. A
// key held across polls reads up as soon as it is let go.
//
// The scroll, key and mouse-button callbacks are installed on the window when the source is
// created. They find their source through the window's user data (platform/window_user_data.h),
// which the window's creator must have set: they reach the source that was created last on the
// window and is still alive; events arriving while no source is alive are dropped. The window
// must outlive every call on the source except destruction: the destructor touches neither the
// window nor its user data, since the window is usually destroyed first at shutdown.

#include <array>
#include <memory>

#include "platform/input_source.h"

struct GLFWwindow;

// GLFW_KEY_LAST + 1 and GLFW_MOUSE_BUTTON_LAST + 1.
inline constexpr int kGlfwKeyCodeCount = 349;
inline constexpr int kGlfwMouseButtonCount = 8;

// What the window's callbacks write for a GlfwInputSource between two polls. The source owns
// it; the window's user data refers to it weakly.
struct GlfwInputEvents {
  struct Presses {
    std::array<bool, kGlfwKeyCodeCount> keys{};
    std::array<bool, kGlfwMouseButtonCount> buttons{};
  };
  // Presses seen since the last poll, let go or not. Presses seen by an event pump outside
  // PollEvents wait for the next poll too.
  Presses pending;
  glm::vec2 scroll{0.0f, 0.0f};
};

class GlfwInputSource final : public InputSource {
 public:
  // Throws std::invalid_argument when the window has no user data to reach the source through.
  explicit GlfwInputSource(GLFWwindow* window);
  ~GlfwInputSource() override = default;
  GlfwInputSource(const GlfwInputSource&) = delete;
  GlfwInputSource& operator=(const GlfwInputSource&) = delete;

  void PollEvents() override;
  bool IsKeyDown(int keyCode) const override;
  bool IsMouseButtonDown(int button) const override;
  glm::vec2 CursorPosition() const override;
  glm::vec2 TakeScroll() override;
  void SetCursorMode(CursorMode mode) override;

 private:
  static void OnScroll(GLFWwindow* window, double xOffset, double yOffset);
  static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);

  GLFWwindow* window;
  std::shared_ptr<GlfwInputEvents> events = std::make_shared<GlfwInputEvents>();
  // The presses the last poll took: down until the next poll whatever came after.
  GlfwInputEvents::Presses taken;
};
