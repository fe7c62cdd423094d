// Settings files: any bytes as the player's settings.json, read by the settings system, which
// then saves: the file it writes reads back to the same settings, with nothing set aside. The
// per-user data folder is pointed at this process's temporary folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_input_file.h"
#include "platform/settings_system.h"

namespace {
std::string settingsFile;  // relative to FuzzInputFolder()

bool SameSettings(const SettingsSystem& a, const SettingsSystem& b) {
  return a.Fullscreen == b.Fullscreen && a.WindowedResolution == b.WindowedResolution &&
         a.WindowedPosition == b.WindowedPosition && (a.MuteAudio != 0) == (b.MuteAudio != 0) &&
         a.GraphicsMode == b.GraphicsMode && a.IsOrthographic == b.IsOrthographic &&
         a.GraphicsQuality == b.GraphicsQuality;
}

// Removes the unreadable inputs the saves set aside, so every input finds a free name.
void RemoveFilesSetAside() {
  const std::filesystem::path folder =
      std::filesystem::path(SettingsSystem::SettingsPath()).parent_path();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".bad") std::filesystem::remove(entry.path(), error);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (setenv("XDG_DATA_HOME", FuzzInputFolder().c_str(), 1) != 0) std::abort();
  const std::filesystem::path path = SettingsSystem::SettingsPath();
  std::filesystem::create_directories(path.parent_path());
  settingsFile = std::filesystem::relative(path, FuzzInputFolder()).string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteFuzzInputFile(data, size, settingsFile);
  SettingsSystem settings;
  settings.LoadSettings();
  if (settings.WindowedResolution.x < 1 || settings.WindowedResolution.y < 1) __builtin_trap();
  if (!settings.SaveSettings()) __builtin_trap();
  SettingsSystem reloaded;
  reloaded.LoadSettings();
  if (!SameSettings(settings, reloaded)) __builtin_trap();
  RemoveFilesSetAside();
  return 0;
}
