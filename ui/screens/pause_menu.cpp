/*
 * Gives the pause screen its behaviour: RegisterEventHandlers hooks buttons, radios and the
 * confirmation to member actions and posted messages, and Show resets the panel, the auto-return
 * timer and the letter spans. Panels switch through ShowPanel, which moves the "visible" class and
 * restarts panelTimer. The settingsShown and confirmationShown flags record which extra panel is
 * open. Update drives the LetterScramble every frame and, while either flag is set, counts towards
 * kPanelReturnSeconds before going back to the default panel with the revert sound.
 */
#include "ui/screens/pause_menu.h"

#include "rml/rml.h"
#include "ui/screens/menu_events.h"
#include "ui/screens/settings_radios.h"

namespace {

constexpr const char* kHoverSound = "play_sfx menuHover 1.0 1.0 0.0 2";
constexpr const char* kRevertSound = "play_sfx menuRevert 0.8 1.0 0.0 1";

// The tag for letters with no style of their own; LetterTag falls back to it.
constexpr const char* kPlainLetter = "<span class=\"scrambled-letter\">";

struct Caption {
  const char* id;
  const char* text;
};
// The save button's caption is "option"; these words are set before the spans are built, so each
// button's spans spell its word.
constexpr Caption kCaptions[] = {
    {"resume-button", "resume"}, {"save-button", "option"}, {"return-button", "return to menu"}};

}  // namespace

PauseMenu::PauseMenu() : BaseMenu("pause_menu.rml"), scramble(LetterScramble::ClockSeed()) {}

bool PauseMenu::DocumentVisible() const { return document != nullptr && document->IsVisible(); }

void PauseMenu::PlayHoverSound() { PostMenuMessage(kHoverSound); }

void PauseMenu::RegisterEventHandlers() {
  // The handler is held as a shared_ptr for the whole registration, so the raw pointer passed to
  // ListenToMenuElement stays valid throughout.
  const std::shared_ptr<RMLEventHandler> eventHandler = EventHandler();
  if (document == nullptr || eventHandler == nullptr) return;
  // SetWord comes before BuildLetterSpans, so the spans are built from these captions.
  for (const Caption& caption : kCaptions) scramble.SetWord(caption.id, caption.text);
  for (const char* id : kButtons) BuildLetterSpans(id);

  RMLEventHandler* handler = eventHandler.get();
  const auto listen = [&](const char* id, const char* type, RMLEventHandler::Callable callable) {
    ListenToMenuElement(handler, document, id, type, std::move(callable));
  };
  // A click that does something only while the menu is on screen, after the hover sound.
  const auto onVisibleClick = [this](void (PauseMenu::*action)()) {
    return [this, action](Rml::Event&) {
      if (!DocumentVisible()) return;
      PlayHoverSound();
      (this->*action)();
    };
  };
  // A click on the column toggles the settings panel, as the option button does, after the
  // visibility check and the hover sound.
  listen("pause-menu-column", "click", [this](Rml::Event&) { RefreshSettingsPanel(); });
  listen("resume-button", "click", [this](Rml::Event&) {
    if (!DocumentVisible()) return;
    PlayHoverSound();
    // Resume leaves the unpausing to the receiver of this message; the menu's own state is not
    // changed here.
    PostMenuMessage("unpause_from_within_rml");
  });
  listen("save-button", "click", onVisibleClick(&PauseMenu::ToggleSettingsPanel));
  listen("return-button", "click", onVisibleClick(&PauseMenu::ShowReturnConfirmation));
  for (const char* id : kButtons) {
    // Each hover handler gets the event's target element; OnHoverEnter starts the scramble under
    // that element's id.
    listen(id, "mouseover", [this](Rml::Event& event) { OnHoverEnter(event.GetTargetElement()); });
    listen(id, "mouseout", [this](Rml::Event& event) { OnHoverLeave(event.GetTargetElement()); });
  }
  // Each radio carries the group its siblings share, so CheckRadioInGroup can leave one checked
  // per group.
  const std::pair<const char*, const char*> radios[] = {
      {"pause-menu-audio-on", "audio-setting"},
      {"pause-menu-audio-off", "audio-setting"},
      {"pause-menu-fullscreen", "display-setting"},
      {"pause-menu-windowed", "display-setting"}};
  for (const auto& [id, group] : radios) {
    listen(id, "click", [this, group = std::string(group)](Rml::Event& event) {
      SelectRadio(event.GetTargetElement(), group);
    });
  }
  listen("pause-menu-apply-settings-button", "click", [this](Rml::Event&) { ApplySettings(); });
  listen("confirm-yes-button", "click", [this](Rml::Event&) {
    if (!DocumentVisible()) return;
    PlayHoverSound();
    // A confirmed return loads the main menu scene directly.
    PostMenuMessage("scene main_menu_scene");
  });
  // "No" returns to the default panel, which also clears both flags.
  listen("confirm-no-button", "click", onVisibleClick(&PauseMenu::ShowDefaultPanel));
}

void PauseMenu::Show() {
  BaseMenu::Show();
  // The panel, the timer and autoReturn are reset whenever the menu opens, and the spans are
  // rebuilt and lose "scrambling", since a hover may have been left midway when the menu last
  // closed.
  ShowDefaultPanel();
  panelTimer = 0.0f;
  autoReturn = true;
  for (const char* id : kButtons) BuildLetterSpans(id);
  if (document == nullptr) return;
  for (const char* id : kButtons) {
    if (Rml::Element* button = document->GetElementById(id)) button->SetClass("scrambling", false);
  }
}

// Panels ----------------------------------------------------------------------------------------

void PauseMenu::ShowPanel(const char* id) {
  // The document is used unchecked, so every caller tests it first; a panel missing from the
  // document is skipped.
  for (const char* panel : kPanels) {
    if (std::string_view(panel) == id) continue;
    if (Rml::Element* element = document->GetElementById(panel))
      element->SetClass("visible", false);
  }
  if (Rml::Element* element = document->GetElementById(id)) element->SetClass("visible", true);
  // Any panel switch restarts the auto-return count.
  panelTimer = 0.0f;
}

void PauseMenu::ShowDefaultPanel() {
  if (document == nullptr) return;
  ShowPanel("default-content");
  settingsShown = false;
  confirmationShown = false;
}

void PauseMenu::ToggleSettingsPanel() {
  if (document == nullptr) return;
  // A second press closes the settings panel again.
  if (settingsShown) {
    ShowDefaultPanel();
    return;
  }
  ShowPanel("settings-content");
  settingsShown = true;
  confirmationShown = false;
  // The radios are reset from the saved settings each time the panel opens, so choices that were
  // never applied are dropped.
  ShowSavedSettings(document, settings, "pause-menu-");
}

void PauseMenu::ShowReturnConfirmation() {
  if (document == nullptr) return;
  ShowPanel("return-confirmation-content");
  settingsShown = false;
  confirmationShown = true;
}

// Settings --------------------------------------------------------------------------------------

void PauseMenu::RefreshSettingsPanel() {
  // Ignored while hidden; otherwise it plays the hover sound and toggles the settings panel.
  if (!DocumentVisible()) return;
  PlayHoverSound();
  ToggleSettingsPanel();
}

void PauseMenu::SelectRadio(Rml::Element* target, const std::string& group) {
  if (document == nullptr || target == nullptr) return;
  CheckRadioInGroup(document, target, group);
  PlayHoverSound();
}

void PauseMenu::ApplySettings() {
  if (!DocumentVisible()) return;
  PlayHoverSound();
  ApplyCheckedSettings(document, settings, "pause-menu-");
}

// Letters ---------------------------------------------------------------------------------------

std::string PauseMenu::LetterTag(const std::string& id, int index) {
  // For example, letters 0 and 1 of "option" get the 8.3vh Teko tag and the rest get the 6.5vh
  // one; letters 0 to 5 of "return to menu" spell "return" and get the Teko tag, and those from
  // the space on get the plain tag.
  if (id == "resume-button") {
    return "<span class=\"scrambled-letter\" style=\"font-size: 13.0vh; font-family: Teko; "
           "text-transform: uppercase; \">";
  }
  if (id == "save-button") {
    if (index < 2) {
      return "<span class=\"scrambled-letter\" style=\"font-size: 8.3vh; font-family: Teko; "
             "text-transform: uppercase;  padding-top: 0.8vh; padding-right: 1.2vh;\">";
    }
    return "<span class=\"scrambled-letter\" style=\"font-size: 6.5vh;\">";
  }
  if (id == "return-button" && index < 6) {
    return "<span class=\"scrambled-letter\" style=\"font-size: 5.2vh; font-family: Teko; "
           "text-transform: uppercase;  padding-top: 0.8vh;\">";
  }
  return kPlainLetter;
}

void PauseMenu::BuildLetterSpans(const std::string& id) {
  // LetterScramble calls back once per letter with its index, which is narrowed to int for
  // LetterTag.
  scramble.BuildLetterSpans(document, id, [](const std::string& button, std::size_t index) {
    return LetterTag(button, static_cast<int>(index));
  });
}

void PauseMenu::OnHoverEnter(Rml::Element* target) {
  if (!DocumentVisible() || target == nullptr) return;
  target->SetClass("scrambling", true);
  scramble.Start(document, target->GetId());
}

void PauseMenu::OnHoverLeave(Rml::Element* target) {
  if (!DocumentVisible() || target == nullptr) return;
  target->SetClass("scrambling", false);
  // The class goes at once, and Leave settles the letters back on the caption.
  scramble.Leave(document, target);
}

// Frames ----------------------------------------------------------------------------------------

void PauseMenu::Update(float dt) {
  // The scramble advances every frame, whichever panel is shown.
  scramble.Update(document, dt);

  // With only the default panel shown, or autoReturn off, the timer is held at zero, so a panel
  // opened later gets the full 6 s.
  if (!autoReturn || (!settingsShown && !confirmationShown)) {
    panelTimer = 0.0f;
    return;
  }
  panelTimer += dt;
  // For example, at 60 updates a second an open settings panel goes back after about 360 updates.
  if (panelTimer >= kPanelReturnSeconds) {
    ShowDefaultPanel();
    panelTimer = 0.0f;
    PostMenuMessage(kRevertSound);
  }
}
