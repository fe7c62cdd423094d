// The options menu over the game's "options_menu.rml": the volume ranges, apply with its
// resolution, full-screen flag, toast and save, and the back button.

#include "ui/screens/options_menu.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/ui/screens/menu_test_engine.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Stands for the window: replies to "set_resolution" as the platform system does.
class WindowStandIn : public MessageReciever {
 public:
  // Listens at level 1 like the level-1 log, so it hears every "set_resolution" that apply posts.
  WindowStandIn() { level = 1; }
  void HandleMessage(const std::string& message) override {
    // An empty reply stands for a window that ignores the request: the menu then gets no reply at
    // all.
    if (message.starts_with("set_resolution ") && !reply.empty()) {
      DECS::Instance().GetManager<MessagingManager>()->ReplyFormatted("%s", reply.c_str());
    }
  }
  // The default reply is the success one, so applies succeed unless a test sets another reply.
  std::string reply = OptionsMenu::kResolutionAppliedReply;
};

class OptionsMenuTest : public menu_test::MenuEngine {
 protected:
  void SetUp() override {
    MenuEngine::SetUp();
    // Appended after the two logs that the engine put first, so the log records "set_resolution"
    // before the window's reply.
    decs->children.push_back(&window);
    // OpenMenu shows the menu through "menu_transition" and empties the log, so each test's log
    // begins with its own actions. The assertion stops the test if the menu is not an OptionsMenu.
    menu = OpenMenu<OptionsMenu>(MenuManager::kOptionsMenu);
    ASSERT_NE(menu, nullptr);
    document = openDocument;
  }
  void TearDown() override {
    decs->RemoveChild(&window);
    MenuEngine::TearDown();
  }
  // Moves a range the way the player does: the value, then "change".
  void Move(const std::string& id, const std::string& value) {
    // The attribute is set before the event, and the event also carries the value as a parameter,
    // so either way of reading the range gives the new number.
    Element(id)->SetAttribute("value", value);
    Element(id)->DispatchEvent("change", {{"value", Rml::Variant(value)}});
  }

  // The text and style of the toast shown last.
  std::pair<std::string, std::string> LastToast() {
    // Without a toast the pair is empty. Otherwise the toast's div is the document's last child,
    // right after its style element.
    if (menu->ToastCount() == 0) return {};
    const Rml::Element* toast = document->GetChild(document->GetNumChildren() - 1);
    return {toast->GetInnerRML(), toast->GetAttribute<std::string>("style", "")};
  }

  WindowStandIn window;
  OptionsMenu* menu = nullptr;
  Rml::ElementDocument* document = nullptr;
};

TEST_F(OptionsMenuTest, RangesPostTheirVolumeAtOnce) {
  // As the expected words show, range values 35, 0 and 100 become volumes 0.35, 0 and 1, printed
  // with six decimals.
  Move("music-volume", "35");
  Move("master-volume", "0");
  Move("sfx-volume", "100");
  EXPECT_THAT(Posted(), ElementsAre("set_music_volume 0.350000", "set_master_volume 0.000000",
                                    "set_sfx_volume 1.000000"));
  // The words reach the volume link through the manager.
  EXPECT_THAT(volumes, ElementsAre("music 0.350000", "master 0.000000", "sfx 1.000000"));
}

TEST_F(OptionsMenuTest, ApplySendsEverythingShowsTheToastAndSaves) {
  // Only music moves. Master and sfx keep their full volume, which apply still sends.
  Move("music-volume", "35");
  Element("resolution")->SetAttribute("value", std::string("2560x1440"));
  Element("fullscreen")->RemoveAttribute("checked");
  // Drops the "set_music_volume" posted by the move, so only apply's posts remain.
  Posted();
  Click("apply-button");
  EXPECT_THAT(Posted(), ElementsAre("set_master_volume 1.000000", "set_music_volume 0.350000",
                                    "set_sfx_volume 1.000000", "set_resolution 2560 1440 0"));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(menu->ToastCount(), 1);
  // Apply leaves one message queued for the next pass.
  EXPECT_EQ(messaging->QueuedCount(), 1u);
  Click("back-button");
  // The back button leads to menu 0, the main menu.
  EXPECT_THAT(Posted(), ElementsAre("menu_transition 0"));
}

TEST_F(OptionsMenuTest, ResolutionsThatDoNotReadPostNothingButApplyStillSaves) {
  // Each text breaks the form: a part missing, letters, an extra part, a negative number, a number
  // too large, or spaces. Stdout is captured so whatever the menu prints about them is swallowed.
  for (const char* text : {"1920", "x", "12x", "x720", "abcxdef", "1920x1080x3", "-5x10",
                           "99999999999x5", "1920 x 1080"}) {
    Element("resolution")->SetAttribute("value", std::string(text));
    testing::internal::CaptureStdout();
    Click("apply-button");
    testing::internal::GetCapturedStdout();
    for (const std::string& posted : Posted()) {
      EXPECT_FALSE(posted.starts_with("set_resolution")) << text << ": " << posted;
    }
  }
  // Nine texts give nine saves: a bad resolution does not stop the save.
  EXPECT_EQ(saves, 9);
  int width = 0;
  int height = 0;
  EXPECT_TRUE(OptionsMenu::ParseResolution("1920x1080", width, height));
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
}

TEST_F(OptionsMenuTest, AMissingRangeSendsNoVolumes) {
  Rml::Element* sfx = Element("sfx-volume");
  // With one range gone no volume is sent at all. The resolution comes from the fixture's
  // defaults: 1280x720, full screen (1).
  sfx->GetParentNode()->RemoveChild(sfx);
  Click("apply-button");
  EXPECT_THAT(Posted(), ElementsAre("set_resolution 1280 720 1"));
  EXPECT_EQ(saves, 1);
}

// Each toast is a div after a style element of its own holding the fade's keyframes; once the
// fade is over both go, with the keyframes, so applies in a row grow nothing.
TEST_F(OptionsMenuTest, ToastsGoOnceTheirFadeIsOver) {
  const int children = document->GetNumChildren();
  const std::size_t rules = document->GetStyleSheet().GetRules().size();
  EXPECT_EQ(document->GetStyleSheet().FindKeyframes("fadeOut"), nullptr);
  Click("apply-button");
  Click("apply-button");
  EXPECT_EQ(menu->ToastCount(), 2);
  // Two toasts add four children: a style element and a div for each.
  ASSERT_EQ(document->GetNumChildren(), children + 4);
  const Rml::Element* style = document->GetChild(document->GetNumChildren() - 2);
  EXPECT_EQ(style->GetTagName(), "style");
  EXPECT_EQ(style->GetInnerRML(),
            "@keyframes fadeOut {  0% { opacity: 1; }  70% { opacity: 1; }  100% { opacity: 0; }}");
  EXPECT_NE(document->GetStyleSheet().FindKeyframes("fadeOut"), nullptr);
  // Delivered on the next pass: the toasts have not faded yet.
  messaging->DeliverQueued();
  EXPECT_EQ(menu->ToastCount(), 2);
  // After 1.5 s a third toast appears. After another 0.6 s the first two are 2.1 s old and gone,
  // while the third, at 0.6 s, stays.
  menus->Update(1.5f);
  Click("apply-button");
  menus->Update(0.6f);
  EXPECT_EQ(menu->ToastCount(), 1);
  // The notification message removes nothing; only the passing time does.
  Post("remove_notification");
  EXPECT_EQ(menu->ToastCount(), 1);
  // The third toast is now 2.6 s old and gone, and the document is back to its starting children,
  // rules and keyframes.
  menus->Update(2.0f);
  EXPECT_EQ(menu->ToastCount(), 0);
  EXPECT_EQ(document->GetNumChildren(), children);
  EXPECT_EQ(document->GetStyleSheet().GetRules().size(), rules);
  EXPECT_EQ(document->GetStyleSheet().FindKeyframes("fadeOut"), nullptr);
  // Only the menu's own elements are left.
  Rml::ElementList divs;
  document->GetElementsByTagName(divs, "div");
  for (Rml::Element* div : divs) {
    EXPECT_EQ(div->GetInnerRML().find(OptionsMenu::kAppliedText), std::string::npos);
  }
}

// What an apply did decides the toast: success only when the window took the size and the
// settings were written.
TEST_F(OptionsMenuTest, TheToastSaysWhatWasNotDone) {
  struct Case {
    const char* windowReply;  // "" : nobody acts on "set_resolution"
    bool saved;
    const char* text;
    const char* colour;
  };
  // Only a taken size that was also saved gives green; every failure is red.
  const Case cases[] = {
      {"applied", true, OptionsMenu::kAppliedText, "#2ecc71"},
      {"", true, OptionsMenu::kWindowNotChangedText, "#c0392b"},
      {"refused", true, OptionsMenu::kWindowNotChangedText, "#c0392b"},
      {"applied", false, OptionsMenu::kNotSavedText, "#c0392b"},
      {"", false, "The window size was not changed. The settings were not saved.", "#c0392b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.windowReply) + (c.saved ? " saved" : " not saved"));
    window.reply = c.windowReply;
    saveSucceeds = c.saved;
    Click("apply-button");
    const auto [text, style] = LastToast();
    EXPECT_EQ(text, c.text);
    EXPECT_NE(style.find(std::string("background-color: ") + c.colour), std::string::npos) << style;
  }
  // All five applies saved, including those whose save failed.
  EXPECT_EQ(saves, 5);
}

TEST_F(OptionsMenuTest, OpensOnTheWindowAsItIsSoApplyChangesOnlyWhatThePlayerChose) {
  // Leaving for the main menu first means the reopened options menu reads the settings anew.
  Post("menu_transition 0");
  windowedSize = {1600, 900};
  fullscreenSetting = false;
  OpenMenu<OptionsMenu>(MenuManager::kOptionsMenu);
  EXPECT_EQ(Element("resolution")->GetAttribute<std::string>("value", ""), "1600x900");
  EXPECT_FALSE(Element("fullscreen")->HasAttribute("checked"));
  Rml::ElementList chosen;
  document->GetElementsByTagName(chosen, "option");
  // Only one option may be marked selected, and it must be the windowed size.
  std::erase_if(chosen, [](Rml::Element* option) { return !option->HasAttribute("selected"); });
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]->GetAttribute<std::string>("value", ""), "1600x900");
  Click("apply-button");
  // Apply sends the windowed size with full screen off, which is what the menu opened with.
  EXPECT_EQ(Posted().back(), "set_resolution 1600 900 0");
}

TEST_F(OptionsMenuTest, TheMainMenuSettingsLeadHereAndEscapeOrBackLeadBack) {
  // Both ways back run in one test, each starting again from the main menu.
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "back button");
    Post("menu_transition 0");
    Rml::ElementDocument* mainMenu = DocumentOf(MenuManager::kMainMenu);
    ASSERT_TRUE(Visible(mainMenu));
    // The hamburger column is clicked before the options link, as the player does.
    mainMenu->GetElementById("hamburger-menu-column")->DispatchEvent("click", {});
    Rml::Element* link = mainMenu->GetElementById("options-menu-button");
    ASSERT_NE(link, nullptr);
    link->DispatchEvent("click", {});
    EXPECT_TRUE(Visible(document));
    EXPECT_FALSE(Visible(mainMenu));
    EXPECT_EQ(menus->currentMenu, MenuManager::kOptionsMenu);

    if (byEscape) {
      PressBack();
    } else {
      Click("back-button");
    }
    EXPECT_FALSE(Visible(document));
    EXPECT_TRUE(Visible(mainMenu));
    EXPECT_EQ(menus->currentMenu, MenuManager::kMainMenu);
  }
}

TEST_F(OptionsMenuTest, HiddenMenuIgnoresEverything) {
  // The log is emptied after hiding, so the check sees only what the direct calls posted.
  Post("hide_menu");
  Posted();
  // Called directly while hidden, these post nothing, save nothing and show no toast.
  menu->ApplyOptions();
  menu->OnVolumeSliderChange(Element("music-volume"), "music");
  EXPECT_THAT(Posted(), IsEmpty());
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(menu->ToastCount(), 0);
}

}  // namespace
