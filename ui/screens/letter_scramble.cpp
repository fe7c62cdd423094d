/*
 * Runs the per-letter scramble of the menu word buttons. BuildLetterSpans writes one span per byte
 * of an element's word, and Start or Add puts an entry in the id-keyed state map. Update advances
 * each entry, calling ScrambleTick for every frame before the duration ends and SettleLetters at
 * the first frame after it. The seeded engine, through Draw, decides whether a letter scrambles,
 * and the letter source supplies the replacement.
 */
#include "ui/screens/letter_scramble.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "rml/rml.h"

namespace {

Rml::Element* Find(Rml::Element* root, const std::string& id) {
  // An empty id is never looked up.
  return root != nullptr && !id.empty() ? root->GetElementById(id) : nullptr;
}

// The element's <span> descendants in document order.
std::vector<Rml::Element*> Spans(Rml::Element* element) {
  Rml::ElementList spans;
  element->GetElementsByTagName(spans, "span");
  return spans;
}

}  // namespace

LetterScramble::LetterScramble(std::uint32_t seed)
    : engine(seed), letters([] { return static_cast<char>('a' + std::rand() % 26); }) {}

std::uint32_t LetterScramble::ClockSeed() {
  // The mask keeps the low 32 bits of the tick count for the engine's 32-bit seed.
  return static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                    0xffffffffu);
}

float LetterScramble::Draw() {
  return static_cast<float>(static_cast<double>(engine()) * (1.0 / 4294967296.0));
}

void LetterScramble::BuildLetterSpans(Rml::Element* root, const std::string& id,
                                      const OpeningTag& tag) {
  Rml::Element* element = Find(root, id);
  if (element == nullptr) return;
  // Word inserts an empty word for an unknown id, so such an element's markup is cleared.
  const std::string& word = Word(id);
  std::string markup;
  for (std::size_t i = 0; i < word.size(); ++i) {
    markup += tag(id, i);
    markup += word[i];
    markup += "</span>";
  }
  element->SetInnerRML(markup);
}

void LetterScramble::Start(Rml::Element* root, const std::string& id) {
  if (IsRunning(id)) return;
  ScrambleState& state = states[id];
  // The fresh state has elapsed 0, where the wave in ScrambleTick is 0, so this first frame shows
  // the word itself and scrambling grows from there.
  state = ScrambleState{};
  ScrambleTick(root, id, state);
}

void LetterScramble::Leave(Rml::Element* root, Rml::Element* element) {
  if (element == nullptr) return;
  // A word the pointer has left is drawn in the menus' gold, whatever the scramble gave it.
  for (Rml::Element* span : Spans(element)) span->SetProperty("color", kLeftColour);
  const std::string& id = element->GetId();
  if (!IsRunning(id)) return;
  SettleLetters(root, id);
  states.erase(id);
}

void LetterScramble::Update(Rml::Element* root, float dt) {
  std::vector<std::string> finished;
  for (auto& [id, state] : states) {
    const float previous = state.elapsed;
    state.elapsed += dt;
    // A delayed entry stays idle while elapsed is below zero; in the frame it crosses zero, its
    // tick counts only the time past zero: previous -0.01 with dt 0.016 gives tick 0.006.
    if (previous < 0.0f && state.elapsed < 0.0f) continue;
    state.tick = previous < 0.0f ? state.elapsed : state.tick + dt;
    if (state.tick < kFrameSeconds) continue;
    // Reset to 0 rather than reduced by the frame length, so the remainder is dropped and frames
    // come at least 0.08 s apart.
    state.tick = 0.0f;
    if (state.elapsed < kDurationSeconds) {
      ScrambleTick(root, id, state);
    } else {
      SettleLetters(root, id);
      finished.push_back(id);
    }
  }
  // Erased after the loop, because erasing inside the range-for would invalidate its iterator.
  for (const std::string& id : finished) states.erase(id);
}

void LetterScramble::ScrambleTick(Rml::Element* root, const std::string& id,
                                  const ScrambleState& state) {
  Rml::Element* element = Find(root, id);
  if (element == nullptr) return;
  const std::string& word = Word(id);
  const std::vector<Rml::Element*> spans = Spans(element);
  // A span count that differs from the word, such as after a word change without a rebuild, leaves
  // the spans untouched.
  if (spans.size() != word.size()) return;
  const float progress = std::min(state.elapsed / kDurationSeconds, 1.0f);
  const bool late = progress > 0.7f;
  // A triangle: 0 at the start, 1 at progress 0.5, and back to 0 at 1.
  const float wave = progress <= 0.5f ? 2.0f * progress : 2.0f * (1.0f - progress);
  const float count = static_cast<float>(spans.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Later letters scramble more: for the five letters of "start" at progress 0.5, the chances
    // run from 0.7 for the first to 0.94 for the last; at progress 0.25 they are halved.
    const float chance = (static_cast<float>(i) / count * 0.3f + 0.7f) * wave;
    const char letter = chance > Draw() ? letters() : word[i];
    spans[i]->SetInnerRML(std::string(1, letter));
    if (late) spans[i]->SetProperty("color", kLateColour);
  }
}

void LetterScramble::SettleLetters(Rml::Element* root, const std::string& id) {
  Rml::Element* element = Find(root, id);
  if (element == nullptr) return;
  const std::string& word = Word(id);
  const std::vector<Rml::Element*> spans = Spans(element);
  if (spans.size() != word.size()) return;
  for (std::size_t i = 0; i < spans.size(); ++i) spans[i]->SetInnerRML(std::string(1, word[i]));
}
