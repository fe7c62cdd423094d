// The whole game in a level: Escape, sent through the X server, opens the pause menu over the
// HUD and holds the game; a click on "resume" closes it and the game runs on. The pause panel
// shows the same pixels in the tutorial as in a transition scene; the words of its settings
// panel keep clear of its frame and of the radios beside them; a hint of the HUD under the panel
// does not read through it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "engine/decs.h"
#include "engine/messaging_manager.h"
#include "engine/user_folders.h"
#include "rml/rml.h"
#include "tests/app/panel_word_clearance.h"
#include "tests/app/running_game.h"
#include "tests/support/temp_folder.h"
#include "ui/screens/game_hud.h"
#include "ui/screens/menu_manager.h"
// Last: its X11 macros would break the headers above.
#include "tests/app/x_window_input.h"

namespace {

using testing_support::MovePointer;
using testing_support::SendKey;
using testing_support::SendLeftButton;

TEST(PauseMenuWindow, EscapeOpensThePauseMenuAndResumeClosesIt) {
  // A player folder of its own, so the default controls (Escape on UI_BACK, the left button on
  // UI_INTERACT) are copied and bound.
  testing_support::TempFolder home;
  testing_support::ScopedEnvironment dataHome("XDG_DATA_HOME", home.path.string());
  std::filesystem::create_directories(home.path / "Corvane" / "Kelvaris");
  testing_support::RunningGame game;
  ASSERT_TRUE(game.ShowScene("level1_scene")) << "the level never finished fading in";
  DECS& decs = DECS::Instance();
  const auto menus = decs.GetSystem<MenuManager>();
  ASSERT_NE(menus, nullptr);
  ASSERT_NE(menus->HUD(), nullptr);
  const auto pauseMenu = menus->GetMenu(MenuManager::kPauseMenu);
  ASSERT_NE(pauseMenu, nullptr);
  Rml::ElementDocument* pause = pauseMenu->Document();
  ASSERT_NE(pause, nullptr);
  // The level sent the game to playing: the HUD shows, no menu does.
  EXPECT_FALSE(menus->menuOpen);
  ASSERT_NE(menus->HUD()->Document(), nullptr);
  EXPECT_TRUE(menus->HUD()->Document()->IsVisible());
  EXPECT_FALSE(pause->IsVisible());
  menus->HUD()->UpdateScore(310);

  GLFWwindow* window = glfwGetCurrentContext();
  SendKey(window, XK_Escape, true);
  game.Step();
  SendKey(window, XK_Escape, false);
  game.Step();
  ASSERT_TRUE(pause->IsVisible()) << "Escape did not open the pause menu";
  EXPECT_TRUE(decs.paused);
  const float heldTime = menus->HUD()->RunSeconds();
  for (int i = 0; i < 3; ++i) game.Step();
  EXPECT_FLOAT_EQ(menus->HUD()->RunSeconds(), heldTime) << "the run's clock ran while paused";

  // The resume button's middle, in window pixels (the documents are laid out in them).
  Rml::Element* resume = pause->GetElementById("resume-button");
  ASSERT_NE(resume, nullptr);
  const Rml::Vector2f offset = resume->GetAbsoluteOffset(Rml::BoxArea::Border);
  const Rml::Vector2f size = resume->GetBox().GetSize(Rml::BoxArea::Border);
  const int x = static_cast<int>(offset.x + size.x / 2);
  const int y = static_cast<int>(offset.y + size.y / 2);
  // Its letters are drawn there, in their pale gold.
  int gold = 0;
  for (int row = static_cast<int>(offset.y); row < static_cast<int>(offset.y + size.y); ++row) {
    for (int column = static_cast<int>(offset.x); column < x; ++column) {
      const auto pixel = game.picture.At(column, row);
      if (pixel[0] > 230 && pixel[1] > 200 && pixel[2] > 110 && pixel[2] < 170) ++gold;
    }
  }
  EXPECT_GT(gold, 500) << "the pause menu is not on the screen";
  MovePointer(window, x, y);
  game.Step();
  SendLeftButton(window, true, x, y);
  game.Step();
  SendLeftButton(window, false, x, y);
  game.Step();
  game.Step();
  EXPECT_FALSE(pause->IsVisible()) << "resume did not close the pause menu";
  EXPECT_FALSE(decs.paused);
  EXPECT_TRUE(menus->HUD()->Document()->IsVisible());
  EXPECT_EQ(menus->HUD()->Score(), 310);
  game.Step();
  EXPECT_GT(menus->HUD()->RunSeconds(), heldTime) << "the run's clock stands still after resume";
}

// Opens the pause menu with Escape, sent through the X server, and draws three more frames.
void OpenThePauseMenu(testing_support::RunningGame& game, Rml::ElementDocument*& pause) {
  const auto menus = DECS::Instance().GetSystem<MenuManager>();
  ASSERT_NE(menus, nullptr);
  pause = menus->GetMenu(MenuManager::kPauseMenu)->Document();
  ASSERT_NE(pause, nullptr);
  GLFWwindow* window = glfwGetCurrentContext();
  SendKey(window, XK_Escape, true);
  game.Step();
  SendKey(window, XK_Escape, false);
  for (int i = 0; i < 3; ++i) game.Step();
  ASSERT_TRUE(pause->IsVisible()) << "Escape did not open the pause menu";
}

// The paused game's panel ("Paused", "The run waits for you." over the panel image) in `scene`,
// cut out of the window's picture; the pause menu is opened with Escape.
void PicturePausePanel(const std::string& scene, testing_support::Image& panel) {
  testing_support::RunningGame game;
  ASSERT_TRUE(game.ShowScene(scene)) << scene << " never finished fading in";
  Rml::ElementDocument* pause = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenThePauseMenu(game, pause));
  Rml::Element* content = pause->GetElementById("default-content");
  ASSERT_NE(content, nullptr);
  const Rml::Vector2f offset = content->GetAbsoluteOffset(Rml::BoxArea::Border);
  const Rml::Vector2f size = content->GetBox().GetSize(Rml::BoxArea::Border);
  panel.width = static_cast<int>(size.x);
  panel.height = static_cast<int>(size.y);
  panel.rgba.clear();
  for (int y = 0; y < panel.height; ++y) {
    for (int x = 0; x < panel.width; ++x) {
      const auto pixel =
          game.picture.At(static_cast<int>(offset.x) + x, static_cast<int>(offset.y) + y);
      panel.rgba.insert(panel.rgba.end(), pixel.begin(), pixel.end());
    }
  }
}

// The tutorial's documents are drawn as the other scenes' are: its pause panel shows the same
// words in the same pixels as a transition scene's (up to the scene seen faintly through the
// panel).
TEST(PauseMenuWindow, ThePanelReadsTheSameInTheTutorialAsInATransition) {
  testing_support::TempFolder home;
  testing_support::ScopedEnvironment dataHome("XDG_DATA_HOME", home.path.string());
  std::filesystem::create_directories(home.path / "Corvane" / "Kelvaris");
  testing_support::Image transition;
  testing_support::Image tutorial;
  ASSERT_NO_FATAL_FAILURE(PicturePausePanel("level0ToLevel1Transition_scene", transition));
  ASSERT_NO_FATAL_FAILURE(PicturePausePanel("levelt_scene", tutorial));
  ASSERT_EQ(transition.width, tutorial.width);
  ASSERT_EQ(transition.height, tutorial.height);
  ASSERT_GT(transition.width * transition.height, 10000) << "the panel is laid out";

  int differing = 0;
  for (int y = 0; y < transition.height; ++y) {
    for (int x = 0; x < transition.width; ++x) {
      const auto a = transition.At(x, y);
      const auto b = tutorial.At(x, y);
      if (std::abs(a[0] - b[0]) > 24 || std::abs(a[1] - b[1]) > 24 || std::abs(a[2] - b[2]) > 24)
        ++differing;
    }
  }
  EXPECT_LT(differing, transition.width * transition.height / 200)
      << differing << " of " << transition.width * transition.height << " pixels differ";
}

// In the pause menu's settings panel the words keep clear of the panel's frame, and "full
// screen" of the box of the "windowed" radio beside it.
TEST(PauseMenuWindow, SettingsWordsKeepClearOfTheFrameAndOfTheRadioBesideThem) {
  testing_support::TempFolder home;
  testing_support::ScopedEnvironment dataHome("XDG_DATA_HOME", home.path.string());
  std::filesystem::create_directories(home.path / "Corvane" / "Kelvaris");
  testing_support::RunningGame game;
  ASSERT_TRUE(game.ShowScene("level1_scene")) << "the level never finished fading in";
  Rml::ElementDocument* pause = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenThePauseMenu(game, pause));
  pause->GetElementById("default-content")->SetClass("visible", false);
  Rml::Element* panel = pause->GetElementById("settings-content");
  panel->SetClass("visible", true);
  game.Step();
  game.Step();
  testing_support::ExpectLinesClearOfTheFrame(game.picture, panel,
                                              {"panel-title", "setting-label"});
  testing_support::ExpectLabelClearOfTheRadio(
      game, panel, pause->GetElementById("pause-menu-windowed"), "full screen");
}

// A hint of the HUD ("Press SHIFT to dash!") under the pause panel, in each graphics mode: the
// pause menu's backdrop (three quarters of #0c0a12) and the panel (at 224 of 255) over it leave
// its letters less than 10 brighter than the gaps between them, as they leave the level beside
// it; no word under the panel reads through it.
class PausePanelOverAHint : public testing::TestWithParam<int> {};

TEST_P(PausePanelOverAHint, NoLetterOfTheHintReadsThroughThePanel) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  std::ofstream(GetSaveDataFolder() + "/settings.json")
      << "{\"Fullscreen\": 0, \"GraphicsMode\": " << GetParam()
      << ", \"WindowedResolution.X\": 1280, \"WindowedResolution.Y\": 720}\n";
  testing_support::RunningGame game;
  ASSERT_TRUE(game.ShowScene("levelt_scene")) << "the tutorial never finished fading in";
  const auto menus = DECS::Instance().GetSystem<MenuManager>();
  ASSERT_NE(menus, nullptr);
  ASSERT_NE(menus->HUD(), nullptr);
  // The tutorial in play, as "start" leaves it: the HUD shown, with the hint.
  DECS::Instance().GetManager<MessagingManager>()->PostFormatted("hide_menu", 1);
  game.Step();
  ASSERT_TRUE(menus->HUD()->Document()->IsVisible());
  menus->HUD()->ShowHint("\"Press SHIFT to dash!\"", 30.0f);
  for (int i = 0; i < 3; ++i) game.Step();
  Rml::Element* text = menus->HUD()->Document()->GetElementById("hint-text-1");
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetInnerRML(), "&quot;Press SHIFT to dash!&quot;");

  Rml::ElementDocument* pause = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenThePauseMenu(game, pause));
  const std::array<int, 4> panel =
      testing_support::WindowBox(pause->GetElementById("default-content"));
  const std::array<int, 4> line = testing_support::WindowBox(text);
  // The hint's line where it lies inside the panel's frame (the frame is some 13px wide).
  const int left = std::max(line[0], panel[0] + 20);
  const int right = std::min(line[2], panel[2] - 20);
  const int top = std::max(line[1], panel[1] + 20);
  const int bottom = std::min(line[3], panel[3] - 20);
  ASSERT_GT(right - left, 100) << "the hint does not lie under the panel";
  int brightest = 0;
  int darkest = 255;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      brightest = std::max(brightest, testing_support::Brightness(game.picture, x, y));
      darkest = std::min(darkest, testing_support::Brightness(game.picture, x, y));
    }
  }
  EXPECT_LT(brightest - darkest, 10)
      << "the hint's letters reach " << brightest << " over the panel, its gaps " << darkest;
}

INSTANTIATE_TEST_SUITE_P(GraphicsModes, PausePanelOverAHint, testing::Range(0, 4));

}  // namespace
