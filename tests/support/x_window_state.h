#pragma once
// The window manager's state of a GLFW window, set through the X server as a window manager sets
// it when it iconifies or restores the window (the tests' X server runs none). Include after
// every other header: Xlib's macros (None, Bool, Status...) break many.

#include <glad/gl.h>
// glad first: GLFW must not pull in the system GL header.
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's X11 handles (its native header also wants the XRandR headers, which are not needed
// here).
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace testing_support {

// The values of WM_STATE's first field.
enum class WindowManagerState : long { Normal = 1, Iconic = 3 };

// Sets the window's WM_STATE and waits until the server has it.
inline void SetWindowManagerState(GLFWwindow* window, WindowManagerState state) {
  Display* display = glfwGetX11Display();
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  const long value[2] = {static_cast<long>(state), 0};
  XChangeProperty(display, glfwGetX11Window(window), wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value), 2);
  XSync(display, False);
}

}  // namespace testing_support
