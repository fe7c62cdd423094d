/*
 * Drives InputSystem through a FakeInputSource whose keys, buttons, cursor and scroll the tests
 * set before each Step. It checks the action states and range values derived from them, the
 * virtual cursor and its MouseMotion messages, and the mouse_mode message. It also checks how Init
 * finds, copies, sets aside or fails to write the player's Controls.json. InputRecordingTest adds
 * recording and replay: a trigger file makes Init record, Shutdown writes the recording and keeps
 * a copy, and a later Init replays it and reseeds the random engines. Replay falls back to live
 * input when the frames run out or real input arrives. Each test gets a fresh engine and a
 * temporary HOME, so every save and recording path points inside it.
 */
#include "platform/input_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/random_engines.h"
#include "engine/user_folders.h"
#include "os/close_request.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/recording_builder.h"
#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;
using testing_support::RecordingReceiver;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// GLFW key codes used below.
constexpr int kKeyA = 'A';
constexpr int kKeyD = 'D';
constexpr int kKeyP = 'P';
// Escape and Left Shift take their GLFW key codes; letter keys share their uppercase ASCII codes.
constexpr int kKeyEscape = 256;
constexpr int kKeyLeftShift = 340;

// Input that the test sets by hand before each update.
class FakeInputSource final : public InputSource {
 public:
  // Polls are counted so a test can check Update polls exactly once per update.
  void PollEvents() override { ++polls; }
  bool IsKeyDown(int keyCode) const override { return keys.contains(keyCode); }
  bool IsMouseButtonDown(int button) const override { return buttons.contains(button); }
  glm::vec2 CursorPosition() const override { return cursor; }
  // The scroll is handed out once and cleared, so a wheel step counts for one update unless the
  // test sets it again.
  glm::vec2 TakeScroll() override {
    const glm::vec2 taken = scroll;
    scroll = {0.0f, 0.0f};
    return taken;
  }
  // Holds the last mode asked for; a test resets it so a refused message leaves it empty.
  void SetCursorMode(CursorMode mode) override { cursorMode = mode; }

  std::set<int> keys;
  std::set<int> buttons;
  glm::vec2 cursor{0.0f, 0.0f};
  glm::vec2 scroll{0.0f, 0.0f};
  std::optional<CursorMode> cursorMode;
  int polls = 0;
};

json Single(const char* action, int slot) {
  return {{"_type", 0}, {"GameAction", action}, {"boundInput", slot}};
}
// The first bound input is the negative side and the second the positive; unlike Single,
// sensitivity and invert are always written.
json Axis(const char* action, int negative, int positive, double sensitivity = 1.0,
          bool invert = false) {
  return {{"_type", 1},
          {"GameAction", action},
          {"boundInput", negative},
          {"boundInput2", positive},
          {"sensitivity", sensitivity},
          {"invert", invert}};
}

// The controls most tests use.
const json kControls = {
    {"Inputs", json::array({
                   Single("DASH", SlotOfKey(kKeyLeftShift)),
                   Single("PAUSE", SlotOfKey(kKeyEscape)),
                   Single("PAUSE", SlotOfKey(kKeyP)),
                   Single("SKIP", kScrollYSlot),
                   Single("THROW_BLOCK", kFirstMouseButtonSlot),
                   Axis("X_AXIS", SlotOfKey(kKeyA), SlotOfKey(kKeyD), 2.0),
                   Axis("Y_AXIS", SlotOfKey(kKeyA), SlotOfKey(kKeyD), 2.0, true),
                   Axis("X_TURN", SlotOfKey(kKeyA), SlotOfKey(kKeyD)),
                   Single("X_TURN", kMouseMotionXSlot),
                   Single("VIRTUAL_CURSOR_X", kMouseMotionXSlot),
                   Single("VIRTUAL_CURSOR_Y", kMouseMotionYSlot),
               })}};

// A fresh engine and a fresh home folder (save data, documents) per test.
class InputSystemTest : public testing_support::EngineFixture {
 protected:
  // Writes kControls into the save folder, so MakeInput loads them and not the shipped defaults;
  // tests that need the defaults remove or overwrite this file.
  void SetUp() override {
    EngineFixture::SetUp();
    std::filesystem::create_directories(GetSaveDataFolder());
    WriteControls(kControls);
  }

  static void WriteControls(const json& controls) {
    // The ofstream temporary is closed at the end of the statement, so the whole text is on disk
    // before the next Init reads it.
    std::ofstream(GetSaveDataFolder() + "/Controls.json") << controls.dump();
  }

  // An input system reading from a fake; initialised like a registered one.
  std::unique_ptr<InputSystem> MakeInput() {
    auto fake = std::make_unique<FakeInputSource>();
    // A raw pointer kept while the InputSystem takes ownership; it stays valid only as long as the
    // returned system, and each call repoints it at the newest source.
    source = fake.get();
    auto input = std::make_unique<InputSystem>(std::move(fake));
    // Init's stdout is captured into initOutput, which each call overwrites, so a test reads the
    // output of its latest start only.
    testing::internal::CaptureStdout();
    input->Init();
    initOutput = testing::internal::GetCapturedStdout();
    return input;
  }

  void Step(InputSystem& input) {
    // The engine clock is advanced by the same 1/120 s as the update's delta, so engine time and
    // input time agree.
    clock->Advance(1.0 / 120.0);
    input.Update(1.0f / 120.0f);
  }

  // Members are built in order, so the temporary folder exists before the variables that point
  // into it. They are built before SetUp runs, so GetSaveDataFolder already sees them. They are
  // destroyed in reverse, so the environment is restored before the folder goes.
  TempFolder home;
  ScopedEnvironment homeVariable{"HOME", home.path.string()};
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (home.path / "data").string()};
  // XDG_CONFIG_HOME is unset for the test, so no outside setting can redirect the game's folders.
  ScopedEnvironment configHome{"XDG_CONFIG_HOME", std::nullopt};
  FakeInputSource* source = nullptr;
  std::string initOutput;
};

TEST_F(InputSystemTest, ActionStatesFollowTheBoundInputsUpdateByUpdate) {
  struct Frame {
    std::set<int> keys;
    float scrollY;
    ButtonState expected;
  };
  // Each row sets keys and scroll per update. The PAUSE rows show that with two bindings the
  // action is TRIGGERED again when either one goes down, even while the other is held. They also
  // show it stays TRUE when one of two held bindings is let go. The wheel row shows one scroll
  // step gives TRIGGERED then RELEASED with nothing held.
  const struct {
    const char* name;
    GameAction action;
    std::vector<Frame> frames;
  } cases[] = {
      {"held for three updates",
       DASH,
       {{{kKeyLeftShift}, 0, ButtonState::TRIGGERED},
        {{kKeyLeftShift}, 0, ButtonState::TRUE},
        {{kKeyLeftShift}, 0, ButtonState::TRUE},
        {{}, 0, ButtonState::RELEASED},
        {{}, 0, ButtonState::FALSE}}},
      {"second binding pressed while the first is held",
       PAUSE,
       {{{kKeyEscape}, 0, ButtonState::TRIGGERED},
        {{kKeyEscape, kKeyP}, 0, ButtonState::TRIGGERED}}},
      {"first binding pressed while the second is held",
       PAUSE,
       {{{kKeyP}, 0, ButtonState::TRIGGERED}, {{kKeyEscape, kKeyP}, 0, ButtonState::TRIGGERED}}},
      {"first binding released while the second is held",
       PAUSE,
       {{{kKeyEscape, kKeyP}, 0, ButtonState::TRIGGERED}, {{kKeyP}, 0, ButtonState::TRUE}}},
      {"second binding released while the first is held",
       PAUSE,
       {{{kKeyEscape, kKeyP}, 0, ButtonState::TRIGGERED}, {{kKeyEscape}, 0, ButtonState::TRUE}}},
      {"wheel is an impulse",
       SKIP,
       {{{}, 1.0f, ButtonState::TRIGGERED},
        {{}, 0, ButtonState::RELEASED},
        {{}, 0, ButtonState::FALSE}}},
      {"an unbound key does nothing", DASH, {{{kKeyA}, 0, ButtonState::FALSE}}},
  };
  for (const auto& row : cases) {
    // A new system per row, so no state carries over from the previous row.
    auto input = MakeInput();
    EXPECT_EQ(input->GetActionState(row.action), ButtonState::FALSE) << row.name;
    for (std::size_t i = 0; i < row.frames.size(); ++i) {
      source->keys = row.frames[i].keys;
      // Scroll is set on every update, since TakeScroll clears it after each read.
      source->scroll = {0.0f, row.frames[i].scrollY};
      Step(*input);
      const ButtonState state = input->GetActionState(row.action);
      EXPECT_EQ(state, row.frames[i].expected) << row.name << ", update " << i;
      // The four predicates must agree with the state: TRIGGERED and TRUE count as true, and
      // RELEASED and FALSE as false.
      EXPECT_EQ(input->IsActionTriggered(row.action), state == ButtonState::TRIGGERED);
      EXPECT_EQ(input->IsActionReleased(row.action), state == ButtonState::RELEASED);
      EXPECT_EQ(input->IsActionTrue(row.action),
                state == ButtonState::TRIGGERED || state == ButtonState::TRUE);
      EXPECT_EQ(input->IsActionFalse(row.action), !input->IsActionTrue(row.action));
    }
  }
}

TEST_F(InputSystemTest, RangeValuesFollowAxesAndTheLastBindingThatApplies) {
  struct Frame {
    std::set<int> keys;
    glm::vec2 cursor;
    float expected;
  };
  const glm::vec2 still{0.0f, 0.0f};
  // With sensitivity 2, A gives -2, D gives +2, and both together cancel to 0. Y_AXIS has the same
  // keys but is inverted, so A gives +2.
  const struct {
    const char* name;
    GameAction action;
    std::vector<Frame> frames;
  } cases[] = {
      {"axis with sensitivity 2",
       X_AXIS,
       {{{}, still, 0.0f},
        {{kKeyA}, still, -2.0f},
        {{kKeyD}, still, 2.0f},
        {{kKeyA, kKeyD}, still, 0.0f},
        {{}, still, 0.0f}}},
      {"inverted axis", Y_AXIS, {{{kKeyA}, still, 2.0f}, {{kKeyD}, still, -2.0f}}},
      // Cursor motion counts from the third update on; from then on the mouse binding sets the
      // value on every update and hides the axis bound before it.
      {"axis then mouse motion",
       X_TURN,
       {{{kKeyD}, {50.0f, 0.0f}, 1.0f},
        {{kKeyD}, {80.0f, 0.0f}, 1.0f},
        {{kKeyD}, {90.0f, 0.0f}, 10.0f},
        {{kKeyD}, {90.0f, 0.0f}, 0.0f},
        {{kKeyA}, {85.0f, 0.0f}, -5.0f}}},
  };
  for (const auto& row : cases) {
    auto input = MakeInput();
    for (std::size_t i = 0; i < row.frames.size(); ++i) {
      source->keys = row.frames[i].keys;
      // The cursor is set every update; the motion binding reads the change between updates, not
      // the position.
      source->cursor = row.frames[i].cursor;
      Step(*input);
      EXPECT_FLOAT_EQ(input->GetActionRangeVal(row.action), row.frames[i].expected)
          << row.name << ", update " << i;
    }
  }
}

TEST_F(InputSystemTest, QueriesOutsideTheActionsReadAsIdle) {
  auto input = MakeInput();
  // Left Shift is held, so DASH is active; the queries below must still not reach it through an
  // out-of-range index.
  source->keys = {kKeyLeftShift};
  Step(*input);
  // -1, kGameActionCount and 1000 lie outside the actions and read as FALSE and 0.
  for (int action : {-1, kGameActionCount, 1000}) {
    EXPECT_EQ(input->GetActionState(action), ButtonState::FALSE);
    EXPECT_EQ(input->GetActionRangeVal(action), 0.0f);
  }
}

TEST_F(InputSystemTest, CursorMotionMovesTheVirtualCursorAndIsAnnouncedOnlyWhenItMoves) {
  std::vector<std::string> log;
  RecordingReceiver listener("listener", 1, &log);
  // The listener is a child of the engine, so it receives the messages InputSystem sends and logs
  // them by name.
  decs->AddChild(&listener);
  auto input = MakeInput();

  const glm::vec2 cursors[] = {{0, 0}, {0, 0}, {640, 360}, {640, 360}, {650, 350}};
  // Motion measured in one update is added to the virtual cursor in the next. The jump to (640,
  // 360), measured in the third update, shows in the fourth, and the final (10, -10) is measured
  // but not yet added.
  const glm::vec2 expectedVirtual[] = {{0, 0}, {0, 0}, {0, 0}, {640, 360}, {640, 360}};
  for (std::size_t i = 0; i < std::size(cursors); ++i) {
    source->cursor = cursors[i];
    Step(*input);
    EXPECT_EQ(input->GetMousePos(), expectedVirtual[i]) << "update " << i;
    EXPECT_EQ(input->GetCursorPosition(), cursors[i]) << "update " << i;
    // Without a replay the pointer is the real cursor in every update.
    EXPECT_EQ(input->GetPointerPosition(), cursors[i]) << "live, the pointer is the cursor";
  }
  // The last update added the motion of the one before (none) and measured (10, -10).
  EXPECT_EQ(input->GetMouseDelta(), glm::vec2(0, 0));
  EXPECT_FLOAT_EQ(input->GetActionRangeVal(VIRTUAL_CURSOR_X), 10.0f);
  EXPECT_FLOAT_EQ(input->GetActionRangeVal(VIRTUAL_CURSOR_Y), -10.0f);
  // Each message carries the cursor's new position and is sent only in the two updates where the
  // cursor moved; still updates send none.
  EXPECT_EQ(log, (std::vector<std::string>{"listener:MouseMotion 640.000000 360.000000",
                                           "listener:MouseMotion 650.000000 350.000000"}));
  // Five steps, five polls: Update polls its source once per update and nowhere else.
  EXPECT_EQ(source->polls, 5);
}

TEST_F(InputSystemTest, MouseModeTakesExactlyOneKnownWord) {
  const struct {
    const char* message;
    std::optional<CursorMode> mode;
  } cases[] = {
      {"mouse_mode normal", CursorMode::Normal}, {"mouse_mode locked", CursorMode::Locked},
      {"mouse_mode hidden", CursorMode::Hidden}, {"mouse_mode", std::nullopt},
      {"mouse_mode grabbed", std::nullopt},      {"mouse_mode locked now", std::nullopt},
      {"mouse_modes locked", std::nullopt},
  };
  auto input = MakeInput();
  for (const auto& row : cases) {
    // Cleared before each message, so a refused one shows as nullopt rather than the previous
    // row's mode.
    source->cursorMode.reset();
    input->HandleMessage(row.message);
    EXPECT_EQ(source->cursorMode, row.mode) << row.message;
  }
}

TEST_F(InputSystemTest, FirstStartCopiesTheDefaultControlsAndLaterStartsKeepThePlayersCopy) {
  const std::string controls = GetSaveDataFolder() + "/Controls.json";
  // With no player's copy, Init takes the first-start path. SEND_RING is bound only by the
  // defaults, not by kControls, so its binding shows the defaults were copied and read.
  std::filesystem::remove(controls);
  auto first = MakeInput();
  ASSERT_TRUE(std::filesystem::exists(controls));
  EXPECT_EQ(first->Bindings()[SEND_RING].size(), 1u);

  // The later start must read this player's file, binding only DASH on slot 0 and nothing of the
  // defaults.
  WriteControls({{"Inputs", json::array({Single("DASH", 0)})}});
  auto later = MakeInput();
  EXPECT_TRUE(later->Bindings()[SEND_RING].empty());
  ASSERT_EQ(later->Bindings()[DASH].size(), 1u);
  EXPECT_EQ(later->Bindings()[DASH][0].input, 0);
}

TEST_F(InputSystemTest, AnUnusableCopyIsKeptAsideAndTheDefaultsAreBoundAgain) {
  const std::string controls = GetSaveDataFolder() + "/Controls.json";
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {"{ \"Inputs\": [", "parse_error"},
      {"[1, 2]", "it has no \"Inputs\" array"},
      {"{\"Inputs\": " + std::string(100000, '['), "nested deeper than 256 levels"},
  };
  // Each unusable copy is kept beside the ones kept before it, none replaced.
  std::vector<std::string> kept;
  // The cases run in order in one fixture, so each start finds the unusable copies kept by the
  // ones before it.
  for (const auto& c : cases) {
    const std::string broken = c.text;
    SCOPED_TRACE(broken.substr(0, 20));
    // The first copy kept is Controls.json.bad, and later ones are numbered from 2: the second
    // becomes Controls.json.2.bad and the third Controls.json.3.bad.
    const std::string aside =
        controls + (kept.empty() ? "" : "." + std::to_string(kept.size() + 1)) + ".bad";
    // The unusable text replaces whatever file the previous case left at the player's path.
    std::ofstream(controls) << broken;
    testing::internal::CaptureStderr();
    auto input = MakeInput();
    const std::string errors = testing::internal::GetCapturedStderr();
    // One line tells what happened, and it is true: nothing says that no input is bound.
    EXPECT_EQ(errors, "");
    EXPECT_EQ(initOutput.find("no input is bound"), std::string::npos) << initOutput;
    const std::string told = "InputSystem : the controls file '" + controls + "' cannot be used (";
    ASSERT_NE(initOutput.find(told), std::string::npos) << initOutput;
    EXPECT_NE(initOutput.find(c.reason), std::string::npos) << initOutput;
    EXPECT_NE(
        initOutput.find("); it is kept as '" + aside + "' and the default controls are bound\n"),
        std::string::npos)
        << initOutput;
    // SEND_RING is bound only by the defaults, so its binding shows they replaced the unusable
    // file.
    EXPECT_EQ(input->Bindings()[SEND_RING].size(), 1u) << "the default controls are bound";
    kept.push_back(broken);
    // Every copy kept so far must still hold its own text, so no later copy replaced an earlier
    // one.
    for (std::size_t number = 1; number <= kept.size(); ++number) {
      const std::string suffix = number == 1 ? ".bad" : '.' + std::to_string(number) + ".bad";
      std::ifstream keptFile(controls + suffix);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(keptFile), {}) == kept[number - 1])
          << "kept file " << number;
    }
    // The player's path holds a file again once the unusable one is moved aside.
    EXPECT_TRUE(std::filesystem::exists(controls));
  }
}

// Sets the file-size limit, so that every write past `bytes` fails (EFBIG) the way it would on a
// full disk, also for root; the limit and the SIGXFSZ handler are restored when it is gone.
class ScopedFileSizeLimit {
 public:
  // Only the soft limit is lowered. SIGXFSZ is ignored while the limit holds, so a write past it
  // fails with EFBIG instead of ending the test process.
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~ScopedFileSizeLimit() {
    // The saved limit and the previous handler are put back in that order.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit saved{};
  void (*previousHandler)(int) = nullptr;
};

std::string ReadText(const std::string& path) {
  // Read in binary so the text compares byte for byte; a file that cannot be opened yields an
  // empty string.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Lines of `text` that start with `prefix`.
std::size_t LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::size_t count = 0;
  std::istringstream lines(text);
  // Counts whole lines only, so a prefix in the middle of a line is not counted.
  for (std::string line; std::getline(lines, line);) count += line.starts_with(prefix) ? 1 : 0;
  return count;
}

// The save folder cannot take the player's copy of the default controls: the game's own file is
// bound for this run, one line names the copy and why it was not written, nothing is left in
// its place, and the next start with a writable folder makes the copy.
TEST_F(InputSystemTest, DefaultsThatCannotBeCopiedAreBoundForThisRunAndCopiedAtTheNextStart) {
  const std::string folder = GetSaveDataFolder();
  const std::string controls = folder + "/Controls.json";
  const std::string defaults = ReadText("GAME/Settings/DefaultControls.json");
  // The 1 KiB limit blocks the copy only if the defaults are larger than that.
  ASSERT_GT(defaults.size(), 1024u) << "the full disk below takes 1 KiB";
  // Both strings are fragments of the single line Init prints. The text after "Unable to " depends
  // on the case, and the closing part is shared by the first three cases.
  const std::string couldNotWrite =
      "InputSystem : the player's controls '" + controls + "' could not be written (Unable to ";
  const std::string boundForThisRun =
      "; the default controls './GAME/Settings/DefaultControls.json' are bound for this run and "
      "copied at the next start\n";
  const struct {
    const char* name;
    // Makes the save folder unable to take the copy; `diskFull` adds a 1 KiB file-size limit.
    std::function<void()> block;
    bool diskFull;
    std::vector<std::string> told;
  } cases[] = {
      {"the disk is full",
       [] {},
       true,
       {couldNotWrite + "write file: " + controls + " (File too large))" + boundForThisRun}},
      {"the save folder is missing",
       [&] { std::filesystem::remove_all(folder); },
       false,
       {couldNotWrite + "open file for writing: " + controls + " (No such file or directory))" +
        boundForThisRun}},
      {"the save folder's path goes through a file",
       [&] {
         std::filesystem::remove_all(folder);
         std::ofstream(folder) << "not a folder";
       },
       false,
       {couldNotWrite + "open file for writing: " + controls + " (Not a directory))" +
        boundForThisRun}},
      {"an unusable copy is kept aside on a full disk",
       [&] { std::ofstream(controls) << "{ broken"; },
       true,
       {"InputSystem : the controls file '" + controls + "' cannot be used (",
        "; it is kept as '" + controls + ".bad', and the default controls could not be written " +
            "in its place (Unable to write file: " + controls + " (File too large)): they are " +
            "bound for this run and copied at the next start\n"}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Each case starts from an empty save folder, so what one case leaves cannot affect the next.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    row.block();
    std::unique_ptr<InputSystem> input;
    testing::internal::CaptureStderr();
    {
      // The limit is held only while MakeInput runs and is lifted at the closing brace, before any
      // check or the next start writes.
      std::optional<ScopedFileSizeLimit> fullDisk;
      if (row.diskFull) fullDisk.emplace(1024);
      input = MakeInput();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing says no input is bound";
    // Exactly one line starts with the "InputSystem :" prefix, however many problems the case met.
    EXPECT_EQ(LinesStartingWith(initOutput, "InputSystem :"), 1u) << initOutput;
    for (const std::string& part : row.told) {
      EXPECT_NE(initOutput.find(part), std::string::npos) << part << "\nnot in\n" << initOutput;
    }
    // The default controls are in effect: Left Shift dashes.
    EXPECT_EQ(input->Bindings()[SEND_RING].size(), 1u);
    source->keys = {kKeyLeftShift};
    Step(*input);
    EXPECT_EQ(input->GetActionState(DASH), ButtonState::TRIGGERED);
    // Nothing stands in for the copy, so the next start tries again.
    EXPECT_FALSE(std::filesystem::exists(controls));
    // Only the unusable copy kept aside in the last case may remain; nothing else takes the
    // player's path.
    if (std::filesystem::is_directory(folder)) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().string(), controls + ".bad") << "left behind";
      }
    }

    // In the case where the save folder's path went through a file, the file is replaced by a
    // folder so the next start can write.
    if (!std::filesystem::is_directory(folder)) {
      std::filesystem::remove(folder);
      std::filesystem::create_directories(folder);
    }
    testing::internal::CaptureStderr();
    // With a writable folder the next start copies the defaults byte for byte and prints no
    // InputSystem line.
    auto next = MakeInput();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(initOutput.find("InputSystem :"), std::string::npos) << initOutput;
    EXPECT_EQ(ReadText(controls), defaults) << "the next start copies the defaults";
    EXPECT_EQ(next->Bindings()[SEND_RING].size(), 1u);
  }
}

// Defaults that cannot be read leave nothing to bind: the game runs with no input bound, and
// says so.
TEST_F(InputSystemTest, DefaultsThatCannotBeReadNorCopiedLeaveTheGameRunningUnbound) {
  TempFolder elsewhere;  // a working folder without the game's files
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  // Moving to a folder without the game's files makes the relative default path fail to open; the
  // original folder is restored right after Init so later tests find the files.
  std::filesystem::current_path(elsewhere.path);
  std::filesystem::remove_all(GetSaveDataFolder());
  testing::internal::CaptureStderr();
  auto input = MakeInput();
  const std::string errors = testing::internal::GetCapturedStderr();
  std::filesystem::current_path(workingFolder);
  // Both problems go to stderr: the copy failed, and no input is bound at all.
  EXPECT_NE(errors.find("could not copy the default controls"), std::string::npos) << errors;
  EXPECT_NE(errors.find("no input is bound"), std::string::npos) << errors;
  for (const auto& list : input->Bindings()) EXPECT_TRUE(list.empty());
  source->keys = {kKeyLeftShift};
  Step(*input);
  // With every list empty, a held Left Shift leaves DASH FALSE.
  EXPECT_EQ(input->GetActionState(DASH), ButtonState::FALSE);
}

// Everything the game can ask of the input after one update.
struct Answers {
  std::vector<ButtonState> states;
  std::vector<float> ranges;
  glm::vec2 virtualCursor;
  bool operator==(const Answers&) const = default;
};

// Walks every action index from 0 to kGameActionCount - 1, in order, so two Answers line up entry
// by entry.
Answers Ask(const InputSystem& input) {
  Answers answers;
  for (int action = 0; action < kGameActionCount; ++action) {
    answers.states.push_back(input.GetActionState(action));
    answers.ranges.push_back(input.GetActionRangeVal(action));
  }
  answers.virtualCursor = input.GetMousePos();
  return answers;
}

class InputRecordingTest : public InputSystemTest {
 protected:
  // Records a short run: keys, a wheel step and cursor motion.
  std::vector<Answers> RecordRun() {
    // The folder is made first so the empty trigger file can be written; the trigger's presence is
    // what makes Init record.
    std::filesystem::create_directories(RecordingFolder());
    std::ofstream(RecordingTriggerPath()) << "";
    // Seeds 11 and 22 are what a replay must restore; the replay tests seed other values to tell
    // them apart.
    decs->randomEngines.Seed(11, 22);

    auto recorder = MakeInput();
    EXPECT_TRUE(recorder->recording);
    EXPECT_TRUE(recorder->IsRecordingOrReplaying());
    // Init consumes the trigger, so the next start replays instead of recording again.
    EXPECT_FALSE(std::filesystem::exists(RecordingTriggerPath()));

    struct Frame {
      std::set<int> keys;
      glm::vec2 cursor;
      float scrollY;
    };
    // Six updates: D held twice, A with a wheel step and the cursor moving to (4, 2), the cursor
    // moving on to (10, 2), Left Shift, then nothing.
    const Frame frames[] = {
        {{kKeyD}, {0, 0}, 0}, {{kKeyD}, {0, 0}, 0},          {{kKeyA}, {4, 2}, 1},
        {{}, {10, 2}, 0},     {{kKeyLeftShift}, {10, 2}, 0}, {{}, {10, 2}, 0},
    };
    std::vector<Answers> answers;
    for (const Frame& frame : frames) {
      source->keys = frame.keys;
      source->cursor = frame.cursor;
      source->scroll = {0, frame.scrollY};
      Step(*recorder);
      answers.push_back(Ask(*recorder));
    }
    testing::internal::CaptureStdout();
    // The recording is written and its copy kept at Shutdown; its stdout is captured only to keep
    // the test output quiet.
    recorder->Shutdown();
    testing::internal::GetCapturedStdout();
    return answers;
  }
};

TEST_F(InputRecordingTest, ReplayGivesTheRecordedAnswersWithTheRecordedSeedsThenLiveInput) {
  const std::vector<Answers> recorded = RecordRun();
  ASSERT_TRUE(std::filesystem::exists(RecordingPath()));
  ASSERT_TRUE(std::filesystem::is_directory(SavedRecordingsFolder()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(SavedRecordingsFolder()),
                          std::filesystem::directory_iterator()),
            1);

  // Seeds 1 and 2 are set so that 11 and 22 afterwards can only have come from the recording.
  decs->randomEngines.Seed(1, 2);
  auto player = MakeInput();
  ASSERT_TRUE(player->playback);
  EXPECT_FALSE(player->recording);
  EXPECT_TRUE(player->IsRecordingOrReplaying());
  EXPECT_EQ(decs->randomEngines.standardSeed, 11u);
  EXPECT_EQ(decs->randomEngines.gameplaySeed, 22u);

  // Nothing is touched: the replay answers exactly as the recorded run did.
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    // The source is never set during the replay, so every answer below comes from the recorded
    // frames.
    Step(*player);
    EXPECT_TRUE(player->playback) << "update " << i;
    EXPECT_EQ(Ask(*player), recorded[i]) << "update " << i;
  }
  // The frames have run out: live input from now on.
  Step(*player);
  // One update past the last frame ends the replay; with nothing held on the live source, X_AXIS
  // is FALSE and 0.
  EXPECT_FALSE(player->playback);
  EXPECT_FALSE(player->IsRecordingOrReplaying());
  EXPECT_EQ(player->GetActionState(X_AXIS), ButtonState::FALSE);
  EXPECT_EQ(player->GetActionRangeVal(X_AXIS), 0.0f);
}

TEST_F(InputRecordingTest, LiveInputEndsTheReplayInThatUpdate) {
  const std::vector<Answers> recorded = RecordRun();
  auto player = MakeInput();
  ASSERT_TRUE(player->playback);
  Step(*player);
  EXPECT_EQ(Ask(*player), recorded[0]);

  // Pressing button 0, which reaches THROW_BLOCK, during the replay ends it in that same update.
  // X_AXIS reading FALSE shows the recorded frame, with D held, was not used.
  source->buttons = {0};
  Step(*player);
  EXPECT_FALSE(player->playback);
  EXPECT_EQ(player->GetActionState(THROW_BLOCK), ButtonState::TRIGGERED);
  EXPECT_EQ(player->GetActionState(X_AXIS), ButtonState::FALSE);
}

TEST_F(InputRecordingTest, ReplayedCursorMotionMovesThePointerFromWhereTheCursorStood) {
  const std::vector<Answers> recorded = RecordRun();
  auto player = MakeInput();
  ASSERT_TRUE(player->playback);
  // The real cursor stands still somewhere else than in the recorded run.
  source->cursor = {100, 50};
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    Step(*player);
    ASSERT_TRUE(player->playback);
    // During the replay the pointer is the real cursor plus the recorded virtual cursor, not the
    // recorded cursor itself.
    EXPECT_EQ(player->GetPointerPosition(), glm::vec2(100, 50) + recorded[i].virtualCursor)
        << "update " << i;
  }
  // The recorded cursor went from (0, 0) to (10, 2).
  EXPECT_EQ(player->GetPointerPosition(), glm::vec2(110, 52));
  // The frames have run out: the pointer is the real cursor again.
  Step(*player);
  ASSERT_FALSE(player->playback);
  EXPECT_EQ(player->GetPointerPosition(), glm::vec2(100, 50));
}

// A recorded run replays whatever sensitivity the controls give: the largest allowed ones are
// recorded and read back as they are, and one past the bound (whose range values would be
// infinite, written as null) is skipped, its axis unbound.
TEST_F(InputRecordingTest, EveryAllowedSensitivityIsRecordedAndReplayed) {
  // Past the bound the axes are skipped and unbound, so both values are 0. At ±1000, D held gives
  // ±1000, and the third update's 4-pixel motion gives ±4000, since motion counts from the third
  // update.
  const struct {
    double sensitivity;
    float keyValue;     // X_AXIS while D is held
    float cursorValue;  // X_TURN as the cursor moves 4 pixels
  } cases[] = {{1000, 1000, 4000}, {-1000, -1000, -4000}, {1e40, 0, 0}, {-1e40, 0, 0}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.sensitivity);
    // Replaces kControls for this row with just the two axes; X_TURN takes mouse motion on its
    // first input and has no second.
    WriteControls(
        {{"Inputs",
          json::array({Axis("X_AXIS", SlotOfKey(kKeyA), SlotOfKey(kKeyD), row.sensitivity),
                       Axis("X_TURN", kMouseMotionXSlot, NoInput, row.sensitivity)})}});
    const std::vector<Answers> recorded = RecordRun();
    EXPECT_EQ(recorded[0].ranges[X_AXIS], row.keyValue);
    // recorded[2] is the third update, the first where cursor motion counts.
    EXPECT_EQ(recorded[2].ranges[X_TURN], row.cursorValue);

    // A replay that is refused prints its reason to stderr, which the assertion shows if playback
    // did not start.
    testing::internal::CaptureStderr();
    auto player = MakeInput();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(player->playback) << errors;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      Step(*player);
      EXPECT_EQ(Ask(*player), recorded[i]) << "update " << i;
    }
  }
}

TEST_F(InputRecordingTest, TriggerWinsOverAnExistingRecording) {
  // RecordRun leaves a recording in place and consumes its trigger; writing a new trigger puts
  // both before the next start.
  RecordRun();
  std::ofstream(RecordingTriggerPath()) << "";
  auto input = MakeInput();
  EXPECT_TRUE(input->recording);
  EXPECT_FALSE(input->playback);
}

// Three minutes of updates: a file larger than the 8 MiB that JSON files are read whole up to.
TEST_F(InputRecordingTest, RecordingOfThreeMinutesIsReplayedToItsLastFrame) {
  // 3 × 60 × 60 = 10800 updates, three minutes at 60 per second.
  constexpr int kUpdates = 3 * 60 * 60;
  testing_support::RecordingBuilder builder({0, 0});
  builder.Wait(kUpdates - 3).Hold({{X_AXIS, 1.0f}}, 1);
  // The builder's frames must total kUpdates before anything is written.
  ASSERT_EQ(builder.FrameCount(), kUpdates);
  builder.Write(31, 32);
  // The written file must exceed 8 MiB, so replay has to read past that size.
  ASSERT_GT(std::filesystem::file_size(RecordingPath()), 8u * 1024u * 1024u);

  testing::internal::CaptureStderr();
  auto player = MakeInput();
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(player->playback) << errors;
  EXPECT_EQ(decs->randomEngines.gameplaySeed, 32u);
  // Update n answers from frame n - 1: the held frame is the one before the last.
  for (int update = 0; update < kUpdates - 1; ++update) Step(*player);
  EXPECT_TRUE(player->playback);
  EXPECT_EQ(player->GetActionState(X_AXIS), ButtonState::TRIGGERED);
  EXPECT_EQ(player->GetActionRangeVal(X_AXIS), 1.0f);
  Step(*player);
  EXPECT_TRUE(player->playback);
  EXPECT_EQ(player->GetActionState(X_AXIS), ButtonState::RELEASED);
  Step(*player);
  EXPECT_FALSE(player->playback);
}

// A run longer than a recording may hold keeps its first updates, so what is written replays.
TEST_F(InputRecordingTest, RecordingStopsAtItsCeilingAndWhatIsWrittenReplays) {
  std::filesystem::create_directories(RecordingFolder());
  std::ofstream(RecordingTriggerPath()) << "";
  auto recorder = MakeInput();
  // The ceiling is lowered after Init, so six updates are enough to pass it.
  recorder->maxRecordedFrames = 3;
  testing::internal::CaptureStderr();
  for (int update = 0; update < 6; ++update) Step(*recorder);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(recorder->Recording().frames.size(), 3u);
  // A full recording is still a recording: the run stays in recording mode.
  EXPECT_TRUE(recorder->IsRecordingOrReplaying());
  const std::string full = "the recording is full after 3 updates";
  ASSERT_NE(errors.find(full), std::string::npos) << errors;
  // The message is printed once, though three updates ran past the ceiling.
  EXPECT_EQ(errors.find(full, errors.find(full) + 1), std::string::npos) << errors;
  testing::internal::CaptureStdout();
  recorder->Shutdown();
  testing::internal::GetCapturedStdout();

  auto player = MakeInput();
  // The next start replays the three frames kept, so what was written is a complete recording.
  ASSERT_TRUE(player->playback);
  EXPECT_EQ(player->Recording().frames.size(), 3u);
}

TEST_F(InputRecordingTest, RecordedRunStepsTheMainLoopInFixedSixtiethsOfASecond) {
  std::filesystem::create_directories(RecordingFolder());
  std::ofstream(RecordingTriggerPath()) << "";
  testing::internal::CaptureStdout();
  // Registered through the system registry, as the game would; its Init output is captured only to
  // keep the test output quiet.
  const auto input = systems->RegisterSystem<InputSystem>(std::make_unique<FakeInputSource>());
  testing::internal::GetCapturedStdout();
  EngineLinks links;
  // The engine asks this link whether a run is being recorded or replayed, and steps at a fixed
  // rate while it is.
  links.recordingOrReplaying = [input] { return input->IsRecordingOrReplaying(); };
  decs->SetLinks(std::move(links));
  // 0.05 s passes on the clock, yet the update steps by kFixedStep, and the rates read as 60.
  clock->Advance(0.05);
  decs->Update();
  EXPECT_EQ(decs->deltaTime, DECS::kFixedStep);
  EXPECT_EQ(decs->ups, 60.0f);
  EXPECT_EQ(decs->fps, 60.0f);
}

TEST_F(InputRecordingTest, RecordingThatCannotBeReplayedIsNotPlayedBack) {
  std::filesystem::create_directories(RecordingFolder());
  const std::string documents[] = {
      // Read whole before the reader saw it: gigabytes of memory and a minute's read.
      R"({"Notes": ")" + std::string(std::size_t{1} << 20, 'x') +
          R"(", "Frames": [], "Standard RNG Seed": 1, "Gameplay RNG Seed": 2})",
      R"({"Frames": [{"Frame Index": 0, "Button States": [3, 3], "Range Values": [0, 0]}],
          "Standard RNG Seed": 1, "Gameplay RNG Seed": 2})",
      R"({"Frames": )",
      // Crashed every start, as the recording is read at each one.
      R"({"Frames": [{"Frame Index": )" + std::string(300000, '[') + std::string(300000, ']') +
          R"(}], "Standard RNG Seed": 1, "Gameplay RNG Seed": 2})",
  };
  for (const std::string& fullDocument : documents) {
    // Only the first 60 characters label a failure, since some documents are megabytes long.
    const std::string document = fullDocument.substr(0, 60);
    std::ofstream(RecordingPath()) << fullDocument;
    // Seeds 5 and 6 must survive, showing a refused recording reseeds nothing.
    decs->randomEngines.Seed(5, 6);
    testing::internal::CaptureStderr();
    auto input = MakeInput();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(input->playback) << document;
    EXPECT_FALSE(input->IsRecordingOrReplaying()) << document;
    EXPECT_NE(errors.find("InputSystem : recording '" + RecordingPath() + "' is not played back: "),
              std::string::npos)
        << errors;
    EXPECT_EQ(decs->randomEngines.standardSeed, 5u) << document;
    // After a refused recording input is live; with nothing held, DASH stays FALSE.
    Step(*input);
    EXPECT_EQ(input->GetActionState(DASH), ButtonState::FALSE);
  }
}

// A run closed before its first update leaves a recording of no frames: later starts take its
// seeds and play live from the first update.
TEST_F(InputRecordingTest, RecordedRunOfNoUpdatesReseedsAndThenPlaysLive) {
  std::filesystem::create_directories(RecordingFolder());
  std::ofstream(RecordingTriggerPath()) << "";
  decs->randomEngines.Seed(11, 22);
  auto recorder = MakeInput();
  ASSERT_TRUE(recorder->recording);
  testing::internal::CaptureStdout();
  // Shutdown straight after Init, with no update, writes a recording of no frames.
  recorder->Shutdown();
  testing::internal::GetCapturedStdout();

  decs->randomEngines.Seed(1, 2);
  testing::internal::CaptureStderr();
  auto player = MakeInput();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(player->playback) << errors;
  EXPECT_EQ(decs->randomEngines.standardSeed, 11u);
  EXPECT_EQ(decs->randomEngines.gameplaySeed, 22u);
  // The first update runs past the empty recording and is live. D gives 2 because kControls gives
  // X_AXIS sensitivity 2.
  source->keys = {kKeyD};
  Step(*player);
  EXPECT_FALSE(player->playback);
  EXPECT_EQ(player->GetActionState(X_AXIS), ButtonState::TRIGGERED);
  EXPECT_EQ(player->GetActionRangeVal(X_AXIS), 2.0f);
}

// A close request while a recording is read ends the read; the request is left for the main
// loop, which closes the game, and input is live meanwhile.
TEST_F(InputRecordingTest, CloseRequestDuringTheReadEndsItAndStaysForTheMainLoop) {
  RecordRun();
  // The handlers are installed before the signal, so SIGTERM becomes a pending close request and
  // does not end the process.
  os::InstallCloseRequestHandlers();
  std::raise(SIGTERM);
  decs->randomEngines.Seed(5, 6);
  testing::internal::CaptureStderr();
  auto input = MakeInput();
  const std::string errors = testing::internal::GetCapturedStderr();
  // The request is still pending after Init, so the read noticed it without consuming it.
  const bool requestLeft = os::TakeCloseRequest();
  // The handlers are removed before any assertion, so a failure does not leave them installed for
  // later tests.
  os::RemoveCloseRequestHandlers();
  EXPECT_TRUE(requestLeft);
  EXPECT_FALSE(input->playback);
  // Seed 5 is untouched: a read stopped by a close request reseeds nothing.
  EXPECT_EQ(decs->randomEngines.standardSeed, 5u);
  EXPECT_NE(errors.find("is not played back: the read stopped at byte 0 as the game is closing"),
            std::string::npos)
      << errors;
}

// The engine clock counts from the machine's start, so recorded runs after two starts of the
// machine can get the same stamp: the later copy takes the first free suffix, and the files
// already there stay as they were.
TEST_F(InputRecordingTest, KeptCopyTakesTheFirstFreeNameAndReplacesNone) {
  RecordRun();
  const std::string folder = SavedRecordingsFolder();
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  const std::string first = std::filesystem::directory_iterator(folder)->path().string();
  ASSERT_TRUE(first.ends_with(".txt")) << first;
  // Strips ".txt" so numbered names can be built from the same stem.
  const std::string base = first.substr(0, first.size() - 4);
  const std::string second = base + "-2.txt";
  // Both files are overwritten with marker text, so any later write to them would show.
  std::ofstream(first) << "the copy of a run before the machine restarted";
  std::ofstream(second) << "the copy of another run";

  clock->now = 1000.0;  // the machine started again
  // The same stamp as the first run: "-2" is taken as well, so the copy must go to "-3".
  RecordRun();
  const std::string recording = ReadText(RecordingPath());
  EXPECT_EQ(ReadText(first), "the copy of a run before the machine restarted");
  EXPECT_EQ(ReadText(second), "the copy of another run");
  EXPECT_EQ(ReadText(base + "-3.txt"), recording);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);

  // Every name taken: no copy is kept, nothing is overwritten, and one line says so.
  for (int number = 3; number <= 100; ++number) {
    // Fills "-3" through "-100", which also overwrites the previous copy at "-3" with "3".
    std::ofstream(base + "-" + std::to_string(number) + ".txt") << number;
  }
  // The stamp is set again, so the next copy starts from the same taken name.
  clock->now = 1000.0;
  testing::internal::CaptureStderr();
  RecordRun();
  const std::string errors = testing::internal::GetCapturedStderr();
  // The first name and the 99 numbered after it, "-2" to "-100", are all taken.
  EXPECT_EQ(errors, "InputSystem : no copy of the recording is kept: '" + first +
                        "' and the 99 names after it, to '" + base +
                        "-100.txt', are taken (nothing is overwritten)\n");
  EXPECT_EQ(ReadText(first), "the copy of a run before the machine restarted");
  EXPECT_EQ(ReadText(second), "the copy of another run");
  EXPECT_EQ(ReadText(base + "-3.txt"), "3");
  EXPECT_EQ(ReadText(base + "-100.txt"), "100");
  // 100 files: the first copy plus 99 numbered ones, with nothing added.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 100)
      << "no temporary file is left";
  EXPECT_EQ(ReadText(RecordingPath()), recording) << "the recording itself is written";
}

}  // namespace
