/*
 * Drives the clan message's classes on the document. Show either switches them on and starts the
 * kSeconds timer, or, when already shown, switches them off and marks a restart kRetriggerSeconds
 * later. Update first runs that restart, then counts down the display time and hides the message
 * once it runs out. Elements are looked up through the Finder on each call rather than kept.
 */
#include "ui/screens/clan_message.h"

#include "rml/rml.h"

namespace {

// How long the classes stay off before a message shown again puts them back.
constexpr float kRetriggerSeconds = 0.05f;

void SetClass(const ClanMessage::Finder& find, const char* id, const char* name, bool on) {
  if (Rml::Element* element = find(id)) element->SetClass(name, on);
}

}  // namespace

void ClanMessage::Show(const Finder& find) {
  Rml::Element* message = find("clan-selection-message");
  Rml::Element* floreth = find("floreth-logo");
  Rml::Element* sundrel = find("sundrel-logo");
  // If any of the three elements is missing, neither the classes nor the message's state change.
  if (!message || !floreth || !sundrel) return;
  if (!shown) {
    message->SetClass("visible", true);
    floreth->SetClass("shrink-warning", true);
    sundrel->SetClass("shrink-warning", true);
    timer = kSeconds;
    shown = true;
    return;
  }
  // Taking the classes off and putting them back a moment later restarts their animations.
  message->SetClass("visible", false);
  floreth->SetClass("shrink-warning", false);
  sundrel->SetClass("shrink-warning", false);
  reshowPending = true;
  shrinkPending = true;
  // `shown` stays true, so Update keeps counting down the old timer during the gap until Restart
  // sets it back to kSeconds.
  retriggerTimer = kRetriggerSeconds;
}

void ClanMessage::Hide(const Finder& find) {
  SetClass(find, "clan-selection-message", "visible", false);
  Rml::Element* floreth = find("floreth-logo");
  Rml::Element* sundrel = find("sundrel-logo");
  // The logos change only when both are found; Hide also clears pulse-warning.
  if (floreth && sundrel) {
    for (Rml::Element* logo : {floreth, sundrel}) {
      logo->SetClass("shrink-warning", false);
      logo->SetClass("pulse-warning", false);
    }
  }
  shown = false;
  timer = 0.0f;
}

void ClanMessage::Restart(float dt, const Finder& find) {
  if (!reshowPending && !shrinkPending) return;
  retriggerTimer -= dt;
  // Example: 0.05 s with dt 0.016 leaves 0.034, 0.018 and 0.002, so the classes go back on during
  // the fourth update.
  if (retriggerTimer > 0.0f) return;
  if (reshowPending) {
    SetClass(find, "clan-selection-message", "visible", true);
    timer = kSeconds;
    shown = true;
    reshowPending = false;
  }
  if (shrinkPending) {
    SetClass(find, "floreth-logo", "shrink-warning", true);
    SetClass(find, "sundrel-logo", "shrink-warning", true);
    shrinkPending = false;
  }
}

void ClanMessage::Update(float dt, const Finder& find) {
  Restart(dt, find);
  if (!shown) return;
  timer -= dt;
  // Runs only while shown; Hide sets `shown` to false, so the countdown stops after it.
  if (timer <= 0.0f) Hide(find);
}
