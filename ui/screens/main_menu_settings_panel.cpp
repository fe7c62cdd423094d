/*
 * Shows the settings panel with the saved choices checked, keeps one radio checked per group, and
 * applies and saves the checked choices through the settings links.
 */
#include "ui/screens/main_menu_settings_panel.h"

#include "rml/rml.h"
#include "ui/screens/settings_radios.h"

void MainMenuSettingsPanel::Open() {
  // Without a document nothing shows and the panel stays closed.
  if (document == nullptr) return;
  if (Rml::Element* panel = document->GetElementById("settings-content")) {
    panel->SetClass("visible", true);
  }
  ShowSavedSettings(document, settings, "");
  open = true;
}

void MainMenuSettingsPanel::Select(Rml::Element* clicked, const std::string& group) {
  CheckRadioInGroup(document, clicked, group);
}

void MainMenuSettingsPanel::Apply() { ApplyCheckedSettings(document, settings, ""); }
