/*
 * Owns the game window and its OpenGL 4.5 core context through GLFW. Init reads the window
 * settings, fits stored sizes to the monitors, creates the window full screen or windowed, loads
 * the OpenGL entry points and moves a stored position that lies mostly off every monitor. Each
 * update turns the window's close flag into an exit message and, while windowed, stores the
 * window's position. BeginFrame and EndFrame clear, size the viewport and swap around the
 * renderer's work. Messages switch between full screen and windowed and set the windowed size,
 * with refusals reported through the engine's refusal lines. Shutdown runs the beforeWindowCloses
 * link once, then destroys the window.
 */
#include "platform/platform_system.h"

#include <glad/gl.h>
// glad first: GLFW must not pull in the system OpenGL header.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/decs.h"
#include "engine/image_file.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/refusal_lines.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"
#include "platform/settings_system.h"

namespace {

constexpr const char* kWindowTitle = "Kelvaris";
// Relative, so it is looked up from the working directory.
constexpr const char* kIconPath = "GAME/Assets/Textures/logo_icon.png";

// GLFW's description of its last error, or a general text.
std::string LastGlfwError() {
  const char* description = nullptr;
  glfwGetError(&description);
  // glfwGetError leaves the description null when no error is pending, hence the general text.
  return description != nullptr ? description : "no reason given";
}

// Copies GLFW's array, which GLFW may free when monitors are connected or removed; a null array or
// a zero count gives an empty list.
std::vector<GLFWmonitor*> Monitors() {
  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  if (monitors == nullptr || count <= 0) return {};
  return {monitors, monitors + count};
}

// One work area per monitor, in the same order, so an index into the result names the same monitor
// in Monitors(); FindBestMonitor relies on that.
std::vector<ScreenRect> WorkAreas(const std::vector<GLFWmonitor*>& monitors) {
  std::vector<ScreenRect> areas;
  areas.reserve(monitors.size());
  for (GLFWmonitor* monitor : monitors) {
    ScreenRect area;
    // The work area leaves out task bars and docks, so placement aims at the visible part of each
    // monitor.
    glfwGetMonitorWorkarea(monitor, &area.x, &area.y, &area.width, &area.height);
    areas.push_back(area);
  }
  return areas;
}

// The largest width and height of any video mode of any monitor; nothing without a monitor.
std::optional<std::pair<int, int>> LargestVideoMode(const std::vector<GLFWmonitor*>& monitors) {
  std::optional<std::pair<int, int>> largest;
  for (GLFWmonitor* monitor : monitors) {
    int count = 0;
    const GLFWvidmode* modes = glfwGetVideoModes(monitor, &count);
    for (int i = 0; modes != nullptr && i < count; ++i) {
      // Created at the first mode seen, so monitors without modes give nothing rather than 0 x 0.
      if (!largest) largest.emplace(0, 0);
      // Width and height are maximised separately: modes of 1920 x 1200 and 2560 x 1080 give 2560
      // x 1200.
      largest->first = std::max(largest->first, modes[i].width);
      largest->second = std::max(largest->second, modes[i].height);
    }
  }
  return largest;
}

// Sets the window icon; a missing or unreadable icon file, or one with more pixels than an icon
// of PlatformSystem::kMaxIconSide square, is skipped.
void SetWindowIcon(GLFWwindow* window) {
  // Four channels whatever the file holds: GLFW takes 8-bit RGBA.
  ImageFile image;
  constexpr int kSide = PlatformSystem::kMaxIconSide;
  // The pixel allowance is computed in 64 bits so the square cannot overflow int; Load refuses a
  // larger image, and OverPixelAllowance then adds the icon size to the line.
  if (!image.Load(kIconPath, /*flipRows=*/false, std::int64_t{kSide} * kSide)) {
    const std::string note =
        image.OverPixelAllowance()
            ? " in a window icon, " + std::to_string(kSide) + " x " + std::to_string(kSide)
            : std::string();
    std::printf("PlatformSystem : window icon not loaded (%s%s); no icon\n", image.Error().c_str(),
                note.c_str());
    return;
  }
  GLFWimage icon{};
  icon.width = image.Width();
  icon.height = image.Height();
  // GLFW copies the pixels and never writes them.
  icon.pixels = const_cast<unsigned char*>(image.Pixels());
  glfwSetWindowIcon(window, 1, &icon);
}

}  // namespace

PlatformSystem::PlatformSystem() : PlatformSystem(Options{}) {}

PlatformSystem::PlatformSystem(Options windowOptions, PlatformSystemLinks windowLinks)
    : options(windowOptions), links(std::move(windowLinks)) {
  // The window keeps working while the game is paused or frozen.
  pausable = false;
  freezable = false;
}

void PlatformSystem::Init() {
  level = 1;
  pausable = false;
  // The signature lists no components.
  DECS::Instance().GetManager<SystemManager>()->SetSignature(TypeName<PlatformSystem>(), {});

  // Every failure from here on throws, since nothing after it works without the window and its
  // context.
  if (glfwInit() != GLFW_TRUE) {
    throw std::runtime_error("the window system could not be initialised (" + LastGlfwError() +
                             ")");
  }

  // Without a settings link the window opens at fallbackWindowedRect, and fullscreen keeps its
  // current value.
  if (const std::shared_ptr<SettingsSystem> settings = Settings()) {
    settings->LoadSettings();
    fullscreen = settings->Fullscreen != 0;
    FitStoredSizeToMonitors(*settings);
  }
  // Read after the size fit, so an oversized stored size has already fallen back to 1280 x 720.
  ScreenRect stored = StoredWindowedRect();

  GLFWmonitor* primary = glfwGetPrimaryMonitor();
  const GLFWvidmode* primaryMode = primary != nullptr ? glfwGetVideoMode(primary) : nullptr;
  // Full screen takes the primary monitor's mode, so without one the window opens windowed; this
  // also keeps primaryMode non-null in both full-screen branches below.
  if (fullscreen && primaryMode == nullptr) {
    std::printf("PlatformSystem : no monitor for full screen; the window opens windowed\n");
    fullscreen = false;
  }

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  if (fullscreen) {
    window =
        glfwCreateWindow(primaryMode->width, primaryMode->height, kWindowTitle, primary, nullptr);
  } else {
    // Only the size is given here; EnterWindowed below applies the stored position too.
    window = glfwCreateWindow(stored.width, stored.height, kWindowTitle, nullptr, nullptr);
  }
  if (window == nullptr) {
    const std::string reason = LastGlfwError();
    // GLFW is terminated before the throw only when the options ask for it.
    if (options.terminateGlfw) glfwTerminate();
    throw std::runtime_error(
        "the game window with an OpenGL 4.5 core context could not be created (" + reason + ")");
  }

  SetWindowIcon(window);

  // The context must be current before gladLoadGL, which looks the entry points up through
  // glfwGetProcAddress.
  glfwMakeContextCurrent(window);
  if (gladLoadGL(glfwGetProcAddress) == 0) {
    glfwDestroyWindow(window);
    window = nullptr;
    if (options.terminateGlfw) glfwTerminate();
    throw std::runtime_error("the OpenGL entry points could not be loaded");
  }
  // One display refresh per buffer swap.
  glfwSwapInterval(1);
  glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
  // The focus callback reads this address back, so windowUserData must stay valid while the window
  // exists.
  glfwSetWindowUserPointer(window, &windowUserData);
  glfwSetWindowFocusCallback(window, &PlatformSystem::OnWindowFocus);
  freezable = false;

  // A stored position that lies mostly off every monitor is replaced in the settings too, so that
  // "windowed" after a full-screen start does not put the window where nobody can see it.
  const ScreenRect placed = PlaceStoredWindow(stored, WorkAreas(Monitors()));
  // Only a changed position is stored, which updates both the settings and fallbackWindowedRect.
  if (placed.x != stored.x || placed.y != stored.y) {
    StoreWindowedPosition(placed.x, placed.y);
    stored = placed;
  }

  if (fullscreen) {
    // At the primary monitor's size, on the monitor the windowed rectangle overlaps most.
    GLFWmonitor* best = FindBestMonitor(stored);
    // Falls back to the primary monitor when no monitor's work area overlaps the rectangle;
    // primaryMode is non-null here because full screen was turned off above otherwise.
    glfwSetWindowMonitor(window, best != nullptr ? best : primary, 0, 0, primaryMode->width,
                         primaryMode->height, GLFW_DONT_CARE);
  } else {
    EnterWindowed(stored);
  }
}

void PlatformSystem::FitStoredSizeToMonitors(SettingsSystem& settings) {
  // Without any monitor mode there is nothing to compare against, and the stored size stays.
  const auto largest = LargestVideoMode(Monitors());
  if (!largest) return;
  // Each entry binds a settings field by reference, so the loop writes the fallback straight into
  // the settings, and each axis is judged alone: 3000 x 900 with a largest mode of 2560 x 1440
  // becomes 1280 x 900.
  const struct {
    const char* key;
    int& value;
    int limit;
    int fallback;
  } sizes[] = {
      {"WindowedResolution.X", settings.WindowedResolution.x, largest->first, 1280},
      {"WindowedResolution.Y", settings.WindowedResolution.y, largest->second, 720},
  };
  for (const auto& size : sizes) {
    if (size.value <= size.limit) continue;
    std::printf("PlatformSystem : '%s' %d is larger than any monitor mode (%d); using %d\n",
                size.key, size.value, size.limit, size.fallback);
    size.value = size.fallback;
  }
}

ScreenRect PlatformSystem::StoredWindowedRect() const {
  // The settings are the source while linked; fallbackWindowedRect stands in without them and is
  // kept in step by StoreWindowedPosition and SetResolution.
  if (const std::shared_ptr<const SettingsSystem> settings = Settings()) {
    return {settings->WindowedPosition.x, settings->WindowedPosition.y,
            settings->WindowedResolution.x, settings->WindowedResolution.y};
  }
  return fallbackWindowedRect;
}

void PlatformSystem::StoreWindowedPosition(int x, int y) {
  fallbackWindowedRect.x = x;
  fallbackWindowedRect.y = y;
  if (const std::shared_ptr<SettingsSystem> settings = Settings())
    settings->WindowedPosition = {x, y};
}

GLFWmonitor* PlatformSystem::FindBestMonitor(const ScreenRect& rect) const {
  const std::vector<GLFWmonitor*> monitors = Monitors();
  const auto best = FindBestMonitorIndex(rect, WorkAreas(monitors));
  // Null when no monitor is found; callers fall back to the primary monitor or refuse.
  return best ? monitors[*best] : nullptr;
}

glm::ivec2 PlatformSystem::FramebufferSize() const {
  glm::ivec2 size(0);
  // 0 x 0 without a window.
  if (window != nullptr) glfwGetFramebufferSize(window, &size.x, &size.y);
  return size;
}

std::optional<ScreenRect> PlatformSystem::WindowRect() const {
  if (window == nullptr) return std::nullopt;
  ScreenRect rect;
  glfwGetWindowPos(window, &rect.x, &rect.y);
  glfwGetWindowSize(window, &rect.width, &rect.height);
  return rect;
}

void PlatformSystem::MoveCursor(glm::vec2 position) const {
  if (window != nullptr) glfwSetCursorPos(window, position.x, position.y);
}

// Takes the monitor's own current mode, not a stored size; returns false and changes nothing when
// the monitor is null or has no mode.
bool PlatformSystem::EnterFullscreen(GLFWmonitor* monitor) {
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode == nullptr) return false;
  glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, GLFW_DONT_CARE);
  fullscreen = true;
  return true;
}

void PlatformSystem::EnterWindowed(const ScreenRect& rect) {
  // A null monitor makes GLFW leave full screen and apply the whole rectangle, position included.
  glfwSetWindowMonitor(window, nullptr, rect.x, rect.y, rect.width, rect.height, GLFW_DONT_CARE);
  fullscreen = false;
}

void PlatformSystem::HandleMessage(const std::string& message) {
  // Before Init and after Shutdown every message is ignored.
  if (window == nullptr) return;
  if (IsMessage(message, "fullscreen")) {
    // Goes to the monitor the window overlaps most; a refusal leaves the window in its current
    // mode.
    if (const auto rect = WindowRect(); !rect || !EnterFullscreen(FindBestMonitor(*rect))) {
      ReportRefusal("fullscreen",
                    "PlatformSystem : no monitor for full screen; the window stays as it is");
    }
  } else if (IsMessage(message, "windowed")) {
    // The settings are reloaded before the stored rectangle is read.
    if (const std::shared_ptr<SettingsSystem> settings = Settings()) settings->LoadSettings();
    EnterWindowed(StoredWindowedRect());
  } else if (IsMessage(message, "set_resolution")) {
    SetResolution(message);
  }
}

void PlatformSystem::ReportRefusal(std::string_view command, const std::string& line) {
  DECS::Instance().Refusals().Report("PlatformSystem " + std::string(command), line, stdout);
}

void PlatformSystem::SetResolution(const std::string& message) {
  std::string widthText;
  std::string heightText;
  std::string fullscreenText;
  int width = 0;
  int height = 0;
  int wantsFullscreen = 0;
  // Every argument must parse: 'set_resolution 1920 1080 1' passes, while a missing argument, a
  // zero or negative size, or a third value other than 0 or 1 is refused without a reply.
  if (!ParseMessageArguments(message, widthText, heightText, fullscreenText) ||
      !ReadMessageInt(widthText, width) || !ReadMessageInt(heightText, height) ||
      !ReadMessageInt(fullscreenText, wantsFullscreen) || width <= 0 || height <= 0 ||
      (wantsFullscreen != 0 && wantsFullscreen != 1)) {
    ReportRefusal("set_resolution",
                  "PlatformSystem : '" + message +
                      "' is not 'set_resolution WIDTH HEIGHT 0|1'; the window is unchanged");
    return;
  }
  auto messaging = DECS::Instance().GetManager<MessagingManager>();
  const auto reply = [&messaging](const char* word) {
    if (messaging) messaging->ReplyFormatted("%s", word);
  };
  // Without any monitor mode no size limit applies.
  if (const auto largest = LargestVideoMode(Monitors());
      largest && (width > largest->first || height > largest->second)) {
    ReportRefusal("set_resolution",
                  "PlatformSystem : a " + std::to_string(width) + " x " + std::to_string(height) +
                      " window is larger than any monitor mode (" + std::to_string(largest->first) +
                      " x " + std::to_string(largest->second) + "); the window is unchanged");
    reply(kResolutionRefused);
    return;
  }

  // Full screen is tried before the size is stored, so a refused switch leaves the stored size
  // unchanged.
  if (wantsFullscreen != 0) {
    if (const auto rect = WindowRect(); !rect || !EnterFullscreen(FindBestMonitor(*rect))) {
      ReportRefusal("set_resolution",
                    "PlatformSystem : no monitor for full screen; the window stays as it is");
      reply(kResolutionRefused);
      return;
    }
  }
  // The size is the windowed one, kept for the way back from full screen and saved with the
  // other settings; full screen always takes the monitor's own mode.
  fallbackWindowedRect.width = width;
  fallbackWindowedRect.height = height;
  if (const std::shared_ptr<SettingsSystem> settings = Settings()) {
    settings->LoadSettings();
    settings->WindowedResolution = {width, height};
  }
  // With full screen asked for, the window keeps the monitor's mode and the new size waits for the
  // way back to windowed.
  if (wantsFullscreen == 0) EnterWindowed(StoredWindowedRect());
  reply(kResolutionApplied);
}

void PlatformSystem::Update(float) {
  if (window == nullptr) return;
  if (glfwWindowShouldClose(window) != 0) {
    // The flag stays set, so this repeats on every update until the loop ends.
    if (auto messaging = DECS::Instance().GetManager<MessagingManager>()) {
      messaging->PostFormatted("decs_exit", 4);
    }
  }
  // Only while windowed, so 'windowed' restores the last windowed position rather than the
  // full-screen monitor's origin.
  if (!fullscreen) {
    int x = 0;
    int y = 0;
    glfwGetWindowPos(window, &x, &y);
    StoreWindowedPosition(x, y);
  }
}

void PlatformSystem::BeginFrame() {
  if (window == nullptr) return;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  // On X11 an iconified window keeps reporting its last size; it has no area all the same.
  if (glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE) {
    width = 0;
    height = 0;
  }
  glViewport(0, 0, width, height);
  // A minimised window has no area and is passed on like any size: the renderer's targets
  // then have no area and it skips frames, keeping its queued draws, until the window is back.
  if (static_cast<float>(width) != viewportWidth || static_cast<float>(height) != viewportHeight) {
    if (links.viewportResized) links.viewportResized(width, height);
    viewportWidth = static_cast<float>(width);
    viewportHeight = static_cast<float>(height);
  }
}

void PlatformSystem::EndFrame() {
  // Shows what was drawn since BeginFrame; with a swap interval of 1 this waits for the display.
  if (window != nullptr) glfwSwapBuffers(window);
}

void PlatformSystem::Shutdown() {
  if (links.beforeWindowCloses) {
    // Once only: the callback may own what it releases.
    const std::function<void()> release = std::move(links.beforeWindowCloses);
    links.beforeWindowCloses = nullptr;
    // Called after the link is cleared, so a second Shutdown does not run it again.
    release();
  }
  if (window != nullptr) glfwDestroyWindow(window);
  window = nullptr;
  if (options.terminateGlfw) glfwTerminate();
}

void PlatformSystem::OnWindowFocus(GLFWwindow* window, int hasFocus) {
  // GLFW calls this while events are polled; without user data or a platform in it, the focus flag
  // is not touched.
  const auto* userData = static_cast<const WindowUserData*>(glfwGetWindowUserPointer(window));
  if (userData != nullptr && userData->platform != nullptr) {
    userData->platform->focused = hasFocus != 0;
  }
}

// Names each link that is not filled; the settings link counts as filled only while the
// SettingsSystem it points at still exists.
std::vector<std::string> PlatformSystem::MissingLinks() const {
  return UnfilledLinks({
      {"settings", !links.settings.expired()},
      {"viewportResized", static_cast<bool>(links.viewportResized)},
      {"beforeWindowCloses", static_cast<bool>(links.beforeWindowCloses)},
  });
}
