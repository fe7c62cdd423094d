#include "platform/input_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/decs.h"
#include "engine/json_file.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/random_engines.h"
#include "engine/system_manager.h"
#include "engine/user_folders.h"
#include "engine/whole_file.h"
#include "os/close_request.h"
#include "os/file_path.h"
#include "platform/controls_file.h"
#include "platform/recording_file.h"

namespace {

constexpr const char* kDefaultControlsPath = "./GAME/Settings/DefaultControls.json";

// How many names a kept copy of a recording may take (KeptRecordingNames).
constexpr int kMaxKeptRecordingNames = 100;

// Whether a file is there; a status query that fails for another reason than "not found" is
// reported and read as "not there".
bool FileExists(const std::string& path) {
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  if (error) {
    std::fprintf(stderr, "InputSystem : cannot look for '%s': %s\n", path.c_str(),
                 error.message().c_str());
  }
  return exists;
}

// What stands at the player's controls path.
struct ControlsPathLook {
  // Nothing at all: no file, no folder, not even a symbolic link.
  bool absent = false;
  // Why what stands there cannot be opened, though it may be the player's: a loop of symbolic
  // links, a link to a missing file, an I/O error, a folder on the way that may not be searched.
  std::string problem;
};

// Only "not found", for the path and for a symbolic link at it, is absence; every other failure
// of the status query leaves the answer open, and nothing may then be written at the path.
ControlsPathLook LookAtControlsPath(const std::string& path) {
  namespace fs = std::filesystem;
  ControlsPathLook look;
  std::error_code error;
  if (fs::status(path, error).type() != fs::file_type::not_found) {
    if (error) look.problem = error.message();
    return look;
  }
  std::error_code linkError;
  const fs::file_status link = fs::symlink_status(path, linkError);
  if (link.type() == fs::file_type::not_found) {
    look.absent = true;
  } else if (linkError) {
    look.problem = linkError.message();
  } else {
    std::error_code targetError;
    const fs::path target = fs::read_symlink(path, targetError);
    look.problem = "it is a symbolic link to '" + target.string() + "', which is missing";
  }
  return look;
}

// The names a kept copy of a recording may take: "<base>.txt", then "<base>-2.txt" to
// "<base>-<kMaxKeptRecordingNames>.txt". The engine clock counts from the machine's start, so
// runs after two starts of the machine can share a stamp; neither copy replaces the other.
std::vector<std::string> KeptRecordingNames(const std::string& base) {
  std::vector<std::string> names;
  names.reserve(kMaxKeptRecordingNames);
  for (int number = 1; number <= kMaxKeptRecordingNames; ++number) {
    std::string name = base;
    if (number > 1) {
      name += '-';
      name += std::to_string(number);
    }
    name += ".txt";
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

InputSystem::InputSystem() : InputSystem(nullptr) {}

InputSystem::InputSystem(std::unique_ptr<InputSource> inputSource)
    : source(std::move(inputSource)) {
  // Input is also read while the engine steps frozen.
  freezable = false;
  states.fill(ButtonState::FALSE);
  lastActiveTime.fill(-1.0);
  DecideRecordingMode();
}

void InputSystem::DecideRecordingMode() {
  try {
    const std::string trigger = RecordingTriggerPath();
    recording = FileExists(trigger);
    if (recording) {
      std::error_code error;
      std::filesystem::remove(trigger, error);
      if (error) {
        std::fprintf(stderr, "InputSystem : cannot remove '%s': %s\n", trigger.c_str(),
                     error.message().c_str());
      }
      const RandomEngines& engines = DECS::Instance().randomEngines;
      recorded.standardSeed = engines.standardSeed;
      recorded.gameplaySeed = engines.gameplaySeed;
      playback = false;
      return;
    }
    if (FileExists(RecordingPath())) StartPlayback();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "InputSystem : input recording is off: %s\n", error.what());
    recording = false;
    playback = false;
  }
}

void InputSystem::StartPlayback() {
  std::string path = RecordingPath();
  // A close request during a long read ends the read, so the main loop can take the request.
  RecordingLimits limits;
  limits.stopRequested = &os::CloseRequestPending;
  try {
    recorded = LoadRecordingFile(path, limits);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "InputSystem : recording '%s' is not played back: %s\n", path.c_str(),
                 error.what());
    recorded = InputRecording{};
    playback = false;
    return;
  }
  playback = true;
  // The replayed run draws the same random numbers as the recorded one.
  DECS::Instance().randomEngines.Seed(recorded.standardSeed, recorded.gameplaySeed);
}

void InputSystem::Init() {
  engine = &DECS::Instance();
  SystemManager& systems = *engine->GetManager<SystemManager>();
  systems.SetSignature(TypeName<InputSystem>(), {"class Physics", "class TagContainer"});
  messaging = engine->GetManager<MessagingManager>().get();
  level = 1;
  pausable = false;

  if (!source) {
    std::printf("InputSystem : no window, input stays idle\n");
    source = std::make_unique<IdleInputSource>();
  }

  FindControlsFile();

  virtualCursor = previousVirtualCursor = {0.0f, 0.0f};
  lastActiveTime.fill(-1.0);
  current.fill(0.0f);
  previous.fill(0.0f);
}

void InputSystem::FindControlsFile() {
  const std::string defaultsPath = os::NormalizePath(kDefaultControlsPath);
  // When the player's copy cannot be had, the game's own defaults are bound for this run only;
  // nothing is written in its place, so the next start tries the copy again.
  std::string defaultsProblem;
  const auto bindDefaultsForThisRun = [this, &defaultsPath, &defaultsProblem] {
    return ::LoadControls(defaultsPath, bindings, defaultsProblem);
  };
  std::string path;
  try {
    path = GetSaveDataFolder() + "/Controls.json";
  } catch (const std::exception& error) {
    if (bindDefaultsForThisRun()) {
      std::printf(
          "InputSystem : the player's controls have no folder (%s); the default controls '%s' "
          "are bound for this run\n",
          error.what(), kDefaultControlsPath);
    } else {
      std::fprintf(stderr,
                   "InputSystem : the player's controls have no folder (%s) and the default "
                   "controls '%s' cannot be bound (%s); no input is bound\n",
                   error.what(), kDefaultControlsPath, defaultsProblem.c_str());
    }
    return;
  }
  const ControlsPathLook look = LookAtControlsPath(path);
  if (!look.problem.empty()) {
    // What stands there may be the player's own file: it is left as it is, and the next start
    // tries it again.
    if (bindDefaultsForThisRun()) {
      std::printf(
          "InputSystem : the player's controls '%s' cannot be opened (%s); nothing is written in "
          "their place, and the default controls '%s' are bound for this run\n",
          path.c_str(), look.problem.c_str(), kDefaultControlsPath);
    } else {
      std::fprintf(stderr,
                   "InputSystem : the player's controls '%s' cannot be opened (%s), and the "
                   "default controls '%s' cannot be bound (%s); no input is bound\n",
                   path.c_str(), look.problem.c_str(), kDefaultControlsPath,
                   defaultsProblem.c_str());
    }
    return;
  }
  // The copy is written whole or not at all (one cut short by a crash would be a damaged file
  // that the next start has to set aside), and never over a file: one that appears at the path
  // meanwhile is kept, and `appeared` says so. Empty when the copy was written, else why not.
  bool appeared = false;
  const auto copyDefaults = [&path, &defaultsPath, &appeared] {
    std::string problem;
    std::string defaults;
    const WholeFileRead read = ReadWholeFile(defaultsPath, defaults);
    if (read != WholeFileRead::kRead) {
      problem = "the defaults " + DescribeWholeFileRead(read);
    } else {
      try {
        const auto write = [&defaults](std::FILE* file) {
          return std::fwrite(defaults.data(), 1, defaults.size(), file) == defaults.size();
        };
        if (WriteNewFileAtomically({path}, write).empty()) {
          appeared = true;
          problem = "a file appeared there meanwhile and is left as it is";
        }
      } catch (const std::exception& error) {
        problem = error.what();
      }
    }
    return problem;
  };
  // The player's copy is never overwritten: a changed default reaches only new players. A copy
  // that appeared while the defaults were written is read as the player's.
  if (look.absent) {
    if (const std::string problem = copyDefaults(); !problem.empty() && !appeared) {
      // A full disk, say: the game is played with the defaults all the same.
      if (bindDefaultsForThisRun()) {
        std::printf(
            "InputSystem : the player's controls '%s' could not be written (%s); the default "
            "controls '%s' are bound for this run and copied at the next start\n",
            path.c_str(), problem.c_str(), kDefaultControlsPath);
      } else {
        std::fprintf(stderr,
                     "InputSystem : could not copy the default controls '%s' to '%s' (%s); no "
                     "input is bound\n",
                     kDefaultControlsPath, path.c_str(), problem.c_str());
      }
      return;
    }
  }
  std::string unusable;
  if (::LoadControls(path, bindings, unusable)) return;

  // A copy the game cannot use would leave the player without input: it is kept aside for the
  // player and the default controls take its place. One line says what became of it.
  std::string aside;
  try {
    aside = KeepFileAside(path);
  } catch (const std::exception& error) {
    std::fprintf(stderr,
                 "InputSystem : the controls file '%s' cannot be used (%s) and is left as it is "
                 "(%s); no input is bound\n",
                 path.c_str(), unusable.c_str(), error.what());
    return;
  }
  const std::string copyProblem = copyDefaults();
  if (copyProblem.empty() && ::LoadControls(path, bindings, defaultsProblem)) {
    std::printf(
        "InputSystem : the controls file '%s' cannot be used (%s); it is kept as '%s' "
        "and the default controls are bound\n",
        path.c_str(), unusable.c_str(), aside.c_str());
    return;
  }
  if (!copyProblem.empty() && bindDefaultsForThisRun()) {
    std::printf(
        "InputSystem : the controls file '%s' cannot be used (%s); it is kept as '%s', and the "
        "default controls could not be written in its place (%s): they are bound for this run "
        "and copied at the next start\n",
        path.c_str(), unusable.c_str(), aside.c_str(), copyProblem.c_str());
    return;
  }
  std::fprintf(stderr,
               "InputSystem : the controls file '%s' cannot be used (%s); it is kept as '%s', "
               "and the default controls '%s' cannot be bound either (%s); no input is bound\n",
               path.c_str(), unusable.c_str(), aside.c_str(), kDefaultControlsPath,
               (copyProblem.empty() ? defaultsProblem : copyProblem).c_str());
}

void InputSystem::LoadControls(const std::string& path) {
  std::string problem;
  if (!::LoadControls(path, bindings, problem)) {
    std::fprintf(stderr, "InputSystem : controls file '%s' not loaded, no input is bound: %s\n",
                 path.c_str(), problem.c_str());
  }
}

void InputSystem::HandleMessage(const std::string& message) {
  if (!IsMessage(message, "mouse_mode")) return;
  std::string mode;
  if (!ParseMessageArguments(message, mode)) return;
  if (mode == "normal") {
    SetCursorMode(CursorMode::Normal);
  } else if (mode == "locked") {
    SetCursorMode(CursorMode::Locked);
  } else if (mode == "hidden") {
    SetCursorMode(CursorMode::Hidden);
  }
}

void InputSystem::SetCursorMode(CursorMode mode) {
  if (source) source->SetCursorMode(mode);
}

void InputSystem::Update(float) {
  if (!source || engine == nullptr) return;
  source->PollEvents();
  PollInputs();
  UpdateActions();

  if (playback &&
      (mostRecentTime != -1.0 || frameCounter >= static_cast<int>(recorded.frames.size()))) {
    playback = false;
  }
  if (recording && recorded.frames.size() >= maxRecordedFrames) {
    // Said once, in the first update that is not recorded.
    if (recorded.frames.size() == static_cast<std::size_t>(frameCounter)) {
      std::fprintf(stderr,
                   "InputSystem : the recording is full after %zu updates; later updates are not "
                   "recorded\n",
                   recorded.frames.size());
    }
  } else if (recording) {
    RecordedFrame frame;
    frame.frameIndex = frameCounter;
    frame.states = states;
    frame.ranges = ranges;
    recorded.frames.push_back(frame);
  }
  ++frameCounter;
}

void InputSystem::PollInputs() {
  previousMouse = mouse;
  mouse = source->CursorPosition();
  if (frameCounter == 0) playbackPointerOrigin = mouse;
  if (mouse != previousMouse && messaging != nullptr) {
    char text[128];
    std::snprintf(text, sizeof(text), "MouseMotion %f %f", static_cast<double>(mouse.x),
                  static_cast<double>(mouse.y));
    messaging->PostFormatted("%s", 0, text);
  }

  previous = current;
  for (int slot = 0; slot < kKeySlotCount; ++slot) {
    current[static_cast<std::size_t>(slot)] =
        source->IsKeyDown(kSlotKeyCodes[static_cast<std::size_t>(slot)]) ? 1.0f : 0.0f;
  }
  for (int button = 0; button < kMouseButtonCount; ++button) {
    current[static_cast<std::size_t>(kFirstMouseButtonSlot + button)] =
        source->IsMouseButtonDown(button) ? 1.0f : 0.0f;
  }
  // The first two polls have no trustworthy earlier cursor position.
  if (frameCounter > 1) {
    current[kMouseMotionXSlot] = mouse.x - previousMouse.x;
    current[kMouseMotionYSlot] = mouse.y - previousMouse.y;
  }
  const glm::vec2 scroll = source->TakeScroll();
  current[kScrollXSlot] = scroll.x;
  current[kScrollYSlot] = scroll.y;

  const double now = engine->Clock().Now();
  for (std::size_t slot = 0; slot < current.size(); ++slot) {
    if (current[slot] != 0.0f) lastActiveTime[slot] = now;
  }

  // The cursor moves by the values of the previous update (or of the replayed frame).
  previousVirtualCursor = virtualCursor;
  virtualCursor +=
      glm::vec2(GetActionRangeVal(VIRTUAL_CURSOR_X), GetActionRangeVal(VIRTUAL_CURSOR_Y));

  mostRecentTime = *std::max_element(lastActiveTime.begin(), lastActiveTime.end());
}

void InputSystem::UpdateActions() {
  const auto active = [](float value) { return std::fabs(value) > 0.0f; };

  for (std::size_t action = 0; action < bindings.size(); ++action) {
    const std::vector<InputBinding>& list = bindings[action];

    // TRIGGERED beats TRUE, which beats RELEASED, which beats FALSE.
    ButtonState state = ButtonState::FALSE;
    for (const InputBinding& binding : list) {
      const int slots[2] = {binding.input, binding.input2};
      bool triggered = false;
      for (const int slot : slots) {
        if (slot < 0 || slot >= kInputSlotCount) continue;
        const bool now = active(current[static_cast<std::size_t>(slot)]);
        const bool before = active(previous[static_cast<std::size_t>(slot)]);
        if (now && !before) {
          state = ButtonState::TRIGGERED;
          triggered = true;
          break;
        }
        if (now && before) {
          state = ButtonState::TRUE;
        } else if (!now && before && state != ButtonState::TRUE) {
          state = ButtonState::RELEASED;
        }
      }
      if (triggered) break;
    }
    states[action] = state;

    // A later binding overrides an earlier one whenever it applies.
    float value = 0.0f;
    for (const InputBinding& binding : list) {
      if (binding.input < 0 || binding.input >= kInputSlotCount) continue;
      const auto input = static_cast<std::size_t>(binding.input);
      const float sign = binding.invert ? -1.0f : 1.0f;
      if (binding.input2 < 0 || binding.input2 >= kInputSlotCount) {
        if (lastActiveTime[input] > 0.0) value = binding.sensitivity * current[input] * sign;
        continue;
      }
      const auto input2 = static_cast<std::size_t>(binding.input2);
      if (std::max(lastActiveTime[input], lastActiveTime[input2]) > 0.0) {
        const bool negative = current[input] != 0.0f;
        const bool positive = current[input2] != 0.0f;
        if (negative && positive) {
          value = 0.0f;
        } else if (negative) {
          value = -binding.sensitivity * sign;
        } else if (positive) {
          value = binding.sensitivity * sign;
        }
      }
    }
    ranges[action] = value;
  }
}

const RecordedFrame& InputSystem::PlaybackFrame() const {
  const int last = static_cast<int>(recorded.frames.size()) - 1;
  const int index = std::clamp(frameCounter - 1, 0, std::max(last, 0));
  return recorded.frames[static_cast<std::size_t>(index)];
}

ButtonState InputSystem::GetActionState(int action) const {
  if (action < 0 || action >= kGameActionCount) return ButtonState::FALSE;
  const auto index = static_cast<std::size_t>(action);
  if (playback && !recorded.frames.empty()) return PlaybackFrame().states[index];
  return states[index];
}

float InputSystem::GetActionRangeVal(int action) const {
  if (action < 0 || action >= kGameActionCount) return 0.0f;
  const auto index = static_cast<std::size_t>(action);
  if (playback && !recorded.frames.empty()) return PlaybackFrame().ranges[index];
  return ranges[index];
}

bool InputSystem::IsActionTrue(int action) const {
  const ButtonState state = GetActionState(action);
  return state == ButtonState::TRIGGERED || state == ButtonState::TRUE;
}

void InputSystem::Shutdown() {
  if (recording) WriteRecording();
}

void InputSystem::WriteRecording() const {
  std::string path = RecordingPath();
  try {
    std::filesystem::create_directories(RecordingFolder());
    SaveRecordingFile(recorded, path);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "InputSystem : the recording was not saved to '%s': %s\n", path.c_str(),
                 error.what());
    return;
  }
  std::ostringstream stamp;
  stamp << (engine != nullptr ? engine->Clock().Now() : 0.0);
  const std::vector<std::string> names =
      KeptRecordingNames(SavedRecordingsFolder() + "macro" + stamp.str());
  try {
    std::filesystem::create_directories(SavedRecordingsFolder());
    if (SaveNewRecordingFile(recorded, names).empty()) {
      std::fprintf(stderr,
                   "InputSystem : no copy of the recording is kept: '%s' and the %zu names after "
                   "it, to '%s', are taken (nothing is overwritten)\n",
                   names.front().c_str(), names.size() - 1, names.back().c_str());
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr,
                 "InputSystem : the recording was saved to '%s', but no copy of it is kept as "
                 "'%s': %s\n",
                 path.c_str(), names.front().c_str(), error.what());
  }
}
