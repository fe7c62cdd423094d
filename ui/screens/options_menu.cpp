/*
 * Wires the options document's buttons and ranges to menu messages, fills the screen from the
 * settings links when it is shown, and on apply sends the volumes and a resolution request, saves,
 * and reports the outcome in a toast. Messages go out as text through PostMenuMessage, and only
 * ApplyResolution looks at the reply, comparing it with kResolutionAppliedReply. Each toast is
 * appended to the document and tracked with its age in `toasts`. Update ages the toasts, and
 * RemoveToasts detaches each div and its style element once it reaches kToastSeconds.
 */
#include "ui/screens/options_menu.h"

#include <charconv>
#include <cstdio>

#include "rml/rml.h"
#include "ui/screens/menu_events.h"

namespace {

// Used when the resolution element has no value attribute; it parses, so an apply then asks for
// 1920 by 1080.
constexpr const char* kDefaultResolution = "1920x1080";
// The toast's style, with its background colour in between.
constexpr const char* kToastStyleStart =
    "position: absolute; top: 20px; left: 50%; transform: translateX(-50%); background-color: ";
constexpr const char* kToastStyleEnd =
    "; color: white; padding: 10px 20px; border-radius: 5px; animation: fadeOut 2s forwards;";
// The fadeOut name matches the animation in kToastStyleEnd, and its 2 s length matches
// kToastSeconds, so a toast is removed only after it has faded.
constexpr const char* kToastKeyframes =
    "@keyframes fadeOut {  0% { opacity: 1; }  70% { opacity: 1; }  100% { opacity: 0; }}";
constexpr const char* kAppliedColour = "#2ecc71";
constexpr const char* kFailedColour = "#c0392b";

// "<word> %f" with the volume of a range at `percent`.
std::string VolumeMessage(const std::string& word, float percent) {
  // For example, word "set_music_volume" with percent 80 gives "set_music_volume 0.800000";
  // snprintf cuts a longer text at 96 bytes rather than overflow.
  char text[96];
  std::snprintf(text, sizeof text, "%s %f", word.c_str(), static_cast<double>(percent / 100.0f));
  return text;
}

float RangeValue(const Rml::Element& range, float fallback) {
  // The range's value attribute read as a float, or `fallback` when the attribute is absent.
  return range.GetAttribute<float>("value", fallback);
}

// A positive decimal integer filling the whole text.
bool ReadDimension(std::string_view text, int& value) {
  // from_chars takes no leading '+' or space, and the end check refuses trailing text, so "1920"
  // reads while " 1920", "1920px", "0" and "-5" fail; an overflow reports an error and fails too.
  if (text.empty()) return false;
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || parsed <= 0) return false;
  value = parsed;
  return true;
}

}  // namespace

bool OptionsMenu::DocumentVisible() const { return document != nullptr && document->IsVisible(); }

std::string OptionsMenu::Post(const std::string& text) { return PostMenuMessage(text); }

void OptionsMenu::RegisterEventHandlers() {
  // Nothing is registered until both the document and the event handler exist; each range's
  // listener carries its own channel name.
  if (document == nullptr || eventHandler == nullptr) return;
  RMLEventHandler* handler = eventHandler.get();
  ListenToMenuElement(handler, document, "back-button", "click", [this](Rml::Event&) { Back(); });
  ListenToMenuElement(handler, document, "apply-button", "click",
                      [this](Rml::Event&) { ApplyOptions(); });
  const std::pair<const char*, const char*> ranges[] = {
      {"master-volume", "master"}, {"music-volume", "music"}, {"sfx-volume", "sfx"}};
  for (const auto& [id, channel] : ranges) {
    ListenToMenuElement(handler, document, id, "change",
                        [this, channel = std::string(channel)](Rml::Event& event) {
                          OnVolumeSliderChange(event.GetTargetElement(), channel);
                        });
  }
}

void OptionsMenu::Show() {
  BaseMenu::Show();
  if (document == nullptr) return;
  // Loaded first, so fullscreen and windowedResolution answer from the settings as they stand.
  if (settings.load) settings.load();
  Rml::Element* fullscreen = document->GetElementById("fullscreen");
  if (fullscreen != nullptr && settings.fullscreen) {
    if (settings.fullscreen()) {
      // A checkbox counts as checked whenever the attribute is present, so an empty value checks
      // it.
      fullscreen->SetAttribute("checked", std::string());
    } else {
      fullscreen->RemoveAttribute("checked");
    }
  }
  Rml::Element* resolution = document->GetElementById("resolution");
  if (resolution != nullptr && settings.windowedResolution) {
    // A size that is none of the options marks none, and an apply keeps it.
    const glm::ivec2 size = settings.windowedResolution();
    // For example, a 1280 by 720 window sets "1280x720", the form ParseResolution reads back on
    // apply.
    resolution->SetAttribute("value", std::to_string(size.x) + "x" + std::to_string(size.y));
  }
}

bool OptionsMenu::Back() {
  // False while the document is hidden; true once the return to the main menu is posted.
  if (!DocumentVisible()) return false;
  Post("menu_transition 0");
  return true;
}

void OptionsMenu::OnVolumeSliderChange(Rml::Element* target, const std::string& channel) {
  if (!DocumentVisible() || target == nullptr) return;
  // Only the three known channels build a message; 100 is used when the range has no value.
  if (channel != "master" && channel != "music" && channel != "sfx") return;
  Post(VolumeMessage("set_" + channel + "_volume", RangeValue(*target, 100.0f)));
}

bool OptionsMenu::ParseResolution(const std::string& text, int& width, int& height) {
  // The first 'x' splits the text, so a second one lands in the height and fails its read ("1x2x3"
  // is refused); width and height are written only when both read.
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int parsedWidth = 0;
  int parsedHeight = 0;
  const std::string_view view(text);
  if (!ReadDimension(view.substr(0, x), parsedWidth) ||
      !ReadDimension(view.substr(x + 1), parsedHeight)) {
    return false;
  }
  width = parsedWidth;
  height = parsedHeight;
  return true;
}

void OptionsMenu::ApplyOptions() {
  if (!DocumentVisible()) return;
  // The volumes are posted only when all three ranges exist; 100, 80 and 100 are used for a
  // missing value.
  Rml::Element* master = document->GetElementById("master-volume");
  Rml::Element* music = document->GetElementById("music-volume");
  Rml::Element* sfx = document->GetElementById("sfx-volume");
  if (master != nullptr && music != nullptr && sfx != nullptr) {
    Post(VolumeMessage("set_master_volume", RangeValue(*master, 100.0f)));
    Post(VolumeMessage("set_music_volume", RangeValue(*music, 80.0f)));
    Post(VolumeMessage("set_sfx_volume", RangeValue(*sfx, 100.0f)));
  }
  Rml::Element* resolution = document->GetElementById("resolution");
  Rml::Element* fullscreen = document->GetElementById("fullscreen");
  // A missing resolution or full-screen element counts as a success, so only a failed request
  // marks the window as unchanged; the save runs whatever the window's result.
  const bool windowChanged =
      resolution == nullptr || fullscreen == nullptr || ApplyResolution(*resolution, *fullscreen);
  // An empty save link counts as not saved.
  const bool saved = settings.save && settings.save();
  if (windowChanged && saved) {
    ShowToast(kAppliedText);
    return;
  }
  // With both failing, the text is "The window size was not changed. The settings were not
  // saved."; with only the save failing, it is just the second sentence.
  std::string problems;
  if (!windowChanged) problems = kWindowNotChangedText;
  if (!saved) problems += std::string(problems.empty() ? "" : " ") + kNotSavedText;
  ShowToast(problems, /*failed=*/true);
}

bool OptionsMenu::ApplyResolution(const Rml::Element& resolution, const Rml::Element& fullscreen) {
  const std::string text = resolution.GetAttribute<std::string>("value", kDefaultResolution);
  int width = 0;
  int height = 0;
  if (!ParseResolution(text, width, height)) {
    // A text with no 'x' at all, such as an empty value, fails without a message; only a malformed
    // WIDTHxHEIGHT is printed.
    if (text.find('x') != std::string::npos) {
      std::printf("OptionsMenu : resolution '%s' is not WIDTHxHEIGHT; nothing is changed\n",
                  text.c_str());
    }
    return false;
  }
  // For example, 2560x1440 with the box checked posts "set_resolution 2560 1440 1"; any reply
  // other than "applied" counts as a failure.
  char message[64];
  std::snprintf(message, sizeof message, "set_resolution %d %d %d", width, height,
                fullscreen.HasAttribute("checked") ? 1 : 0);
  return Post(message) == kResolutionAppliedReply;
}

void OptionsMenu::ShowToast(const std::string& text, bool failed) {
  if (document == nullptr) return;
  // The document keeps ownership of both appended elements; only the pointers AppendChild returns
  // are held, for the later removal.
  Rml::ElementPtr toast = document->CreateElement("div");
  toast->SetAttribute("style", std::string(kToastStyleStart) +
                                   (failed ? kFailedColour : kAppliedColour) + kToastStyleEnd);
  toast->SetInnerRML(text);
  // Each toast brings its fade's keyframes in a style element of its own, which goes with it.
  Rml::ElementPtr style = document->CreateElement("style");
  style->SetInnerRML(kToastKeyframes);
  Rml::Element* styleElement = document->AppendChild(std::move(style));
  toasts.push_back({document->AppendChild(std::move(toast)), styleElement, 0.0f});
  // The queued word makes the manager call RemoveToast later, which removes only toasts that are
  // already old enough.
  QueueMenuMessage("remove_notification");
}

void OptionsMenu::Update(float dt) {
  // Ages advance only here, and RemoveToast applies the same age test, so no toast goes before it
  // has been updated for kToastSeconds.
  for (Toast& toast : toasts) toast.age += dt;
  RemoveToasts(kToastSeconds);
}

void OptionsMenu::RemoveToast() { RemoveToasts(kToastSeconds); }

void OptionsMenu::RemoveToasts(float minimumAge) {
  // Without a document the elements cannot be detached, so only the records are dropped.
  if (document == nullptr) {
    toasts.clear();
    return;
  }
  std::erase_if(toasts, [&](const Toast& toast) {
    if (toast.age < minimumAge) return false;
    // The div and its style element are detached together, and the record is erased in the same
    // pass.
    document->RemoveChild(toast.element);
    document->RemoveChild(toast.style);
    return true;
  });
}
