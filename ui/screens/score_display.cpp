/*
 * Shows the HUD score as one span per character and animates each span with a short scale pop.
 * SetScore rebuilds the spans only when the score differs from the last one shown. Rebuild records
 * one DigitEntry per span it finds afterwards. Update advances each entry's timer through
 * DigitPopAt and, once the pop is done, writes the resting transform. Bind forgets the shown
 * score, so the next SetScore always rebuilds.
 */
#include "ui/screens/score_display.h"

#include <cstdio>

#include "rml/rml.h"

namespace {

constexpr float kPopSeconds = 0.15f;
constexpr float kPeakScale = 1.3f;

float EaseOutBack(float x) {
  // This is a back ease: 0 at x = 0 and 1 at x = 1, rising above 1 in between, so the scale
  // overshoots before it settles.
  const float back = x - 1.0f;
  return 1.0f + 2.70158f * back * back * back + 1.70158f * back * back;
}

float RestScale(bool first) { return first ? 1.4f : 1.0f; }

}  // namespace

DigitPop DigitPopAt(float timer, bool first) {
  // The pop has two halves. In the first, the scale eases from the resting scale to kPeakScale,
  // and in the second it eases back. Both halves give 1.3 at timer 0.075 s. The first digit rests
  // at 1.4, above the peak, so it dips to 1.3 and returns.
  const float t = timer / kPopSeconds;
  const float rest = RestScale(first);
  if (t >= 1.0f) return {rest, true};
  if (t <= 0.5f) return {rest + (kPeakScale - rest) * EaseOutBack(2.0f * t), false};
  return {kPeakScale - (kPeakScale - rest) * EaseOutBack(2.0f * t - 1.0f), false};
}

std::string ScaleTransform(float scale) {
  char text[64];
  std::snprintf(text, sizeof text, "scale(%f)", scale);
  return text;
}

std::string DigitRestTransform(bool first) {
  return first ? ScaleTransform(RestScale(true)) : "scale(1.0)";
}

void ScoreDisplay::Bind(Rml::ElementDocument* value) {
  document = value;
  lastShown.reset();
  digits.clear();
}

void ScoreDisplay::SetScore(int score, Clan newClan) {
  Rml::Element* element = document != nullptr ? document->GetElementById("score-value") : nullptr;
  if (element == nullptr) return;
  clan = newClan;
  // The clan is stored even when the score is unchanged, but it only reaches the spans at the next
  // rebuild.
  if (lastShown == score) return;
  lastShown = score;
  Rebuild(score);
}

void ScoreDisplay::Rebuild(int score) {
  Rml::Element* element = document->GetElementById("score-value");
  element->SetInnerRML("");
  digits.clear();

  const std::string text = std::to_string(score);
  const char* clanClass = clan == Clan::Sundrel ? " sundrel" : " floreth";
  std::string spans;
  // Each character gets its own span, so a negative score's '-' is a span too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    spans += "<span class=\"score-digit";
    if (i == 0) spans += " first-digit";
    spans += clanClass;
    spans += "\" id=\"digit-" + std::to_string(i) + "\">";
    spans += text[i];
    spans += "</span>";
  }
  element->SetInnerRML(spans);

  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string id = "digit-" + std::to_string(i);
    if (document->GetElementById(id) == nullptr) continue;
    // Every digit pops after a change of score.
    digits.push_back({id, text[i], 0.0f, true, i == 0});
  }
}

void ScoreDisplay::Update(float dt) {
  for (DigitEntry& digit : digits) {
    if (!digit.animating) continue;
    digit.timer += dt;
    const DigitPop pop = DigitPopAt(digit.timer, digit.first);
    // With no document or element the timer still runs, so the pop ends on time and only the
    // writes are skipped.
    Rml::Element* element = document != nullptr ? document->GetElementById(digit.id) : nullptr;
    if (pop.done) {
      digit.animating = false;
      if (element != nullptr) element->SetProperty("transform", DigitRestTransform(digit.first));
    } else if (element != nullptr) {
      element->SetProperty("transform", ScaleTransform(pop.scale));
    }
  }
}
