/*
 * Keeps waiting hint requests in a deque and three dialog slots, and moves requests into free
 * slots through the attached document. Enqueue and its wrappers only append to the queue. Update
 * fills free slots via ShowInSlot and then counts the shown slots down, hiding expired ones
 * through HideSlot. Every element is looked up by id at each use, so nothing can show until
 * AttachDocument has been given a document.
 */
#include "ui/screens/hint_queue.h"

#include <algorithm>

#include "rml/rml.h"

namespace {

// The priority words that have a class; a request with any other word gets none of the three
// classes.
constexpr const char* kPriorityWords[] = {"normal", "high", "critical"};

constexpr float kTutorialHintSeconds = 3.0f;

struct TutorialHint {
  int code;
  const char* text;
};

// The quote marks belong to the shown text.
constexpr TutorialHint kTutorialHints[] = {
    {100, "\"Max blocks 6/6 reached!\""},
    {201, "\"Pick up a block to fire it!\""},
    {302, "\"Press E to move a ring to your SUNDREL hand!\""},
    {403, "\"Press Q to move a ring to your FLORETH hand!\""},
    {504, "\"Blocks can only be picked up inside the halo!\""},
    {605, "\"Press SHIFT to dash!\""},
    {706, "\"Press RIGHT CLICK to pick up a block!\""},
    {807, "\"Press LEFT CLICK to fire a block!\""},
    {908, "\"Move yourself over a hole to heal it with your halo!\""},
    {930, "\"Shoot the dummy to continue!\""},
    {1020, "\"Heal to full health by holding still to continue!\""},
    {1030, "\"Refill 4 blocks to continue!\""},
    {1040, "\"Continue to the portal!\""},
};

}  // namespace

// Slot i takes the ids with suffix i+1, so slot 0 is "hint-dialog-1" with "hint-text-1".
HintQueue::HintQueue() {
  for (int i = 0; i < kSlotCount; ++i) {
    slots[i].dialogId = "hint-dialog-" + std::to_string(i + 1);
    slots[i].textId = "hint-text-" + std::to_string(i + 1);
  }
}

Rml::Element* HintQueue::Find(const std::string& id) const {
  return document != nullptr ? document->GetElementById(id) : nullptr;
}

void HintQueue::AttachDocument(Rml::ElementDocument* value) {
  if (value == nullptr) {
    // The document is gone (closed or about to be reloaded): nothing of it is reached again.
    document = nullptr;
    for (HintSlot& slot : slots) ResetSlot(slot);
    return;
  }
  // The document is kept even when an element is missing; only the hide-and-reset below is skipped
  // then, and the slots keep their state.
  document = value;
  for (const HintSlot& slot : slots) {
    if (Find(slot.dialogId) == nullptr || Find(slot.textId) == nullptr) return;
  }
  for (HintSlot& slot : slots) {
    HideSlot(slot);
    ResetSlot(slot);
  }
}

void HintQueue::Enqueue(const HintRequest& request) {
  // An empty text is never queued.
  if (request.text.empty()) return;
  const auto sameText = [&](const auto& held) { return held.text == request.text; };
  // Duplicates are judged by text alone: the same text with another duration or priority is
  // dropped while the first copy waits or is shown.
  if (std::any_of(pending.begin(), pending.end(), sameText)) return;
  if (std::any_of(slots.begin(), slots.end(),
                  [&](const HintSlot& slot) { return slot.active && sameText(slot); })) {
    return;
  }
  pending.push_back(request);
}

void HintQueue::ShowText(const std::string& text, float seconds) {
  Enqueue(HintRequest{text, seconds, "normal"});
}

const char* HintQueue::TutorialText(int code) {
  for (const TutorialHint& hint : kTutorialHints) {
    if (hint.code == code) return hint.text;
  }
  return nullptr;
}

void HintQueue::ShowTutorialHint(int code) {
  // The boss level's hints wait until its boss exists.
  if (context.currentSceneName && context.currentSceneName() == "final_boss_test_scene" &&
      !(context.entityWithAliasExists && context.entityWithAliasExists("finalBossEnemy"))) {
    return;
  }
  // An unknown code gives nullptr, and nothing is queued.
  if (const char* text = TutorialText(code)) ShowText(text, kTutorialHintSeconds);
}

void HintQueue::Clear() {
  pending.clear();
  for (HintSlot& slot : slots) {
    if (!slot.active) continue;
    HideSlot(slot);
    // A dialog whose element has gone missing is still freed.
    ResetSlot(slot);
  }
}

void HintQueue::Update(float dt) {
  if (document == nullptr) return;
  // Stops when the queue is empty or every slot is active; a failed ShowInSlot leaves its slot
  // free, so missing elements drain the queue one request after another.
  while (!pending.empty()) {
    auto freeSlot =
        std::find_if(slots.begin(), slots.end(), [](const HintSlot& slot) { return !slot.active; });
    if (freeSlot == slots.end()) break;
    // A request whose dialog elements are missing is dropped.
    const HintRequest request = std::move(pending.front());
    pending.pop_front();
    ShowInSlot(*freeSlot, request);
  }
  // Slots filled earlier in this call are counted down in the same call, so a hint loses dt in the
  // frame it appears.
  for (HintSlot& slot : slots) {
    if (!slot.active) continue;
    slot.remaining -= dt;
    if (slot.remaining <= 0.0f && Find(slot.dialogId) != nullptr) HideSlot(slot);
  }
}

void HintQueue::ShowInSlot(HintSlot& slot, const HintRequest& request) {
  Rml::Element* dialog = Find(slot.dialogId);
  Rml::Element* text = Find(slot.textId);
  // Without both elements the slot stays inactive and the request is lost, because the caller has
  // already popped it.
  if (dialog == nullptr || text == nullptr) return;
  slot.active = true;
  slot.remaining = request.duration;
  slot.text = request.text;
  slot.priority = request.priority;
  text->SetInnerRML(request.text);
  // When the word is one of the three, exactly one priority class is on; the others are switched
  // off, so a reused dialog drops its earlier class.
  for (const char* word : kPriorityWords) {
    dialog->SetClass(std::string("priority-") + word, request.priority == word);
  }
  dialog->SetProperty("display", "flex");
}

void HintQueue::HideSlot(HintSlot& slot) {
  Rml::Element* dialog = Find(slot.dialogId);
  // Without the dialog nothing is hidden and the slot is not reset; Clear resets such a slot
  // itself.
  if (dialog == nullptr) return;
  dialog->SetProperty("display", "none");
  for (const char* word : kPriorityWords) dialog->SetClass(std::string("priority-") + word, false);
  ResetSlot(slot);
}

void HintQueue::ResetSlot(HintSlot& slot) {
  slot.active = false;
  slot.remaining = 0.0f;
  slot.text.clear();
  slot.priority.clear();
}
