/*
 * Keeps a settings panel's radio pairs in step with saved settings: ShowSavedSettings loads
 * through the links and checks one radio of each pair, CheckRadioInGroup keeps one radio checked
 * per group, and ApplyCheckedSettings reads the checks back, posts them as menu messages and
 * saves. Show and apply must get the same prefix to touch the same elements.
 */
#include "ui/screens/settings_radios.h"

#include "rml/rml.h"
#include "ui/screens/menu_events.h"

namespace {

void SetChecked(Rml::ElementDocument& document, const std::string& id, bool checked) {
  Rml::Element* element = document.GetElementById(id);
  if (element == nullptr) return;
  // Presence of the attribute marks a radio checked, so unchecking removes it rather than setting
  // false.
  if (checked) {
    element->SetAttribute("checked", true);
  } else {
    element->RemoveAttribute("checked");
  }
}

bool IsChecked(Rml::ElementDocument& document, const std::string& id) {
  const Rml::Element* element = document.GetElementById(id);
  return element != nullptr && element->HasAttribute("checked");
}

}  // namespace

void ShowSavedSettings(Rml::ElementDocument* document, const MenuSettingsLinks& settings,
                       const std::string& prefix) {
  if (document == nullptr) return;
  if (settings.load) settings.load();
  // An empty link reads as false, so the panel then shows windowed and audio on.
  const bool fullscreen = settings.fullscreen && settings.fullscreen();
  const bool muted = settings.muteAudio && settings.muteAudio();
  SetChecked(*document, prefix + "fullscreen", fullscreen);
  SetChecked(*document, prefix + "windowed", !fullscreen);
  SetChecked(*document, prefix + "audio-on", !muted);
  SetChecked(*document, prefix + "audio-off", muted);
}

void CheckRadioInGroup(Rml::ElementDocument* document, Rml::Element* clicked,
                       const std::string& group) {
  if (document == nullptr || clicked == nullptr) return;
  clicked->SetAttribute("checked", std::string());
  Rml::ElementList inputs;
  document->GetElementsByTagName(inputs, "input");
  for (Rml::Element* input : inputs) {
    // Skipping the clicked input keeps its new check; other groups and non-radio inputs are
    // untouched.
    if (input == clicked) continue;
    if (input->GetAttribute<std::string>("type", "") != "radio") continue;
    if (input->GetAttribute<std::string>("name", "") != group) continue;
    input->RemoveAttribute("checked");
  }
}

void ApplyCheckedSettings(Rml::ElementDocument* document, const MenuSettingsLinks& settings,
                          const std::string& prefix) {
  if (document == nullptr) return;
  // A missing or unchecked radio reads as false, giving mute and windowed.
  const bool unmute = IsChecked(*document, prefix + "audio-on");
  const bool fullscreen = IsChecked(*document, prefix + "fullscreen");
  PostMenuMessage(unmute ? "unmute" : "mute");
  PostMenuMessage(fullscreen ? "fullscreen" : "windowed");
  if (settings.save) settings.save();
}
