/*
 * Serves the InputSource interface from a GLFW window. The constructor stores a weak reference to
 * its event record in the window's user data and installs static callbacks. Those callbacks find
 * the record through EventsOf, latch presses and keep the last scroll offset. PollEvents pumps
 * GLFW, then moves the latched presses into `taken` and clears them. A key or button therefore
 * reads down if it was pressed before that poll or is held at query time.
 */
#include "platform/glfw_input_source.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stdexcept>

#include "platform/window_user_data.h"

namespace {

// These tie the header's counts to GLFW's, so the arrays cover every code the callbacks accept.
static_assert(kGlfwKeyCodeCount == GLFW_KEY_LAST + 1);
static_assert(kGlfwMouseButtonCount == GLFW_MOUSE_BUTTON_LAST + 1);

// What the window's callbacks write to; null when no source on the window is alive.
std::shared_ptr<GlfwInputEvents> EventsOf(GLFWwindow* window) {
  const auto* userData = static_cast<const WindowUserData*>(glfwGetWindowUserPointer(window));
  if (userData == nullptr) return nullptr;
  // The lock fails once the source is gone, so its destructor never has to touch the window.
  return userData->inputEvents.lock();
}

}  // namespace

GlfwInputSource::GlfwInputSource(GLFWwindow* inputWindow) : window(inputWindow) {
  auto* userData = static_cast<WindowUserData*>(glfwGetWindowUserPointer(window));
  if (userData == nullptr) {
    throw std::invalid_argument(
        "GlfwInputSource: the window has no user data (WindowUserData) for its input callbacks");
  }
  // Overwriting the weak reference hands the callbacks over from any earlier source on this
  // window.
  userData->inputEvents = events;
  glfwSetScrollCallback(window, &GlfwInputSource::OnScroll);
  glfwSetKeyCallback(window, &GlfwInputSource::OnKey);
  glfwSetMouseButtonCallback(window, &GlfwInputSource::OnMouseButton);
}

void GlfwInputSource::OnScroll(GLFWwindow* eventWindow, double xOffset, double yOffset) {
  // Of several events in one poll only the last counts.
  if (const auto events = EventsOf(eventWindow)) {
    events->scroll = {static_cast<float>(xOffset), static_cast<float>(yOffset)};
  }
}

void GlfwInputSource::OnKey(GLFWwindow* eventWindow, int key, int, int action, int) {
  // GLFW_KEY_UNKNOWN (-1) has no slot.
  if (action != GLFW_PRESS || key < 0 || key >= kGlfwKeyCodeCount) return;
  if (const auto events = EventsOf(eventWindow)) {
    events->pending.keys[static_cast<std::size_t>(key)] = true;
  }
}

void GlfwInputSource::OnMouseButton(GLFWwindow* eventWindow, int button, int action, int) {
  if (action != GLFW_PRESS || button < 0 || button >= kGlfwMouseButtonCount) return;
  if (const auto events = EventsOf(eventWindow)) {
    events->pending.buttons[static_cast<std::size_t>(button)] = true;
  }
}

void GlfwInputSource::PollEvents() {
  glfwPollEvents();
  // The pump runs first so presses delivered during it land in `pending` before the copy.
  taken = events->pending;
  events->pending = GlfwInputEvents::Presses{};
}

bool GlfwInputSource::IsKeyDown(int keyCode) const {
  if (keyCode < 0 || keyCode >= kGlfwKeyCodeCount) return false;
  // A key pressed and released between two polls reads down for this update through `taken` and up
  // after the next poll.
  return taken.keys[static_cast<std::size_t>(keyCode)] || glfwGetKey(window, keyCode) == GLFW_PRESS;
}

bool GlfwInputSource::IsMouseButtonDown(int button) const {
  if (button < 0 || button >= kGlfwMouseButtonCount) return false;
  return taken.buttons[static_cast<std::size_t>(button)] ||
         glfwGetMouseButton(window, button) == GLFW_PRESS;
}

glm::vec2 GlfwInputSource::CursorPosition() const {
  double x = 0.0;
  double y = 0.0;
  glfwGetCursorPos(window, &x, &y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

glm::vec2 GlfwInputSource::TakeScroll() {
  // The offset is zeroed once read, so each scroll counts once. An untaken offset lasts until it
  // is read or a later event replaces it.
  const glm::vec2 offsets = events->scroll;
  events->scroll = {0.0f, 0.0f};
  return offsets;
}

void GlfwInputSource::SetCursorMode(CursorMode mode) {
  int glfwMode = GLFW_CURSOR_NORMAL;
  // Locked hides the cursor and frees its motion, Hidden only hides it, and any other mode shows
  // it.
  if (mode == CursorMode::Locked) glfwMode = GLFW_CURSOR_DISABLED;
  if (mode == CursorMode::Hidden) glfwMode = GLFW_CURSOR_HIDDEN;
  glfwSetInputMode(window, GLFW_CURSOR, glfwMode);
}
