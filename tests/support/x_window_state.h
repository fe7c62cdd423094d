#pragma once
// The window manager's state of a GLFW window, set through the X server as a window manager sets
// it when it iconifies or restores the window (the tests' X server runs none), and the window's
// icon as the X server holds it. Include after
// every other header: Xlib's macros (None, Bool, Status...) break many.

#include <glad/gl.h>
// glad first: GLFW must not pull in the system GL header.
#include <GLFW/glfw3.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <utility>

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

// The width and height in the window's icon property (_NET_WM_ICON, which GLFW sets); 0 x 0
// when the window has no icon.
inline std::pair<long, long> WindowIconSize(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  XSync(display, False);
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::pair<long, long> size{0, 0};
  if (XGetWindowProperty(display, glfwGetX11Window(window), icon, 0, 2, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count == 2) {
    // Xlib hands 32-bit properties over as longs.
    const long* values = reinterpret_cast<const long*>(data);
    size = {values[0], values[1]};
  }
  if (data != nullptr) XFree(data);
  return size;
}

}  // namespace testing_support
