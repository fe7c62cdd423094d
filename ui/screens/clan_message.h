#pragma once
// The main menu's "pick your clan" message. START with no clan chosen shows it for kSeconds, with
// both logos shrinking in warning; pressed again while it shows, the message's and the logos'
// classes come off and go back on a moment later, so their animations start again.
//
//   ClanMessage message;
//   message.Show(find);            // START without a clan
//   message.Update(dt, find);      // every update: the restart, then the time it has left
//   message.Hide(find);            // its HUD word, or its time is up
//
// find gives an element of the menu's document by id (null when there is none); a missing element
// leaves the message as it is.

#include <functional>
#include <string>

namespace Rml {
class Element;
}

class ClanMessage {
 public:
  static constexpr float kSeconds = 5.0f;
  using Finder = std::function<Rml::Element*(const std::string& id)>;

  void Show(const Finder& find);
  void Hide(const Finder& find);
  // The restart of a message shown again, then its time; dt in seconds.
  void Update(float dt, const Finder& find);
  // Forgets the message without touching the document (the menu shown anew).
  void Reset() { *this = ClanMessage(); }

 private:
  void Restart(float dt, const Finder& find);

  bool shown = false;
  float timer = 0.0f;
  bool reshowPending = false;
  bool shrinkPending = false;
  float retriggerTimer = 0.0f;
};
