/*
 * Implements the document root: showing, hiding and closing it through its context, creating
 * elements that belong to it, and keeping its style sheet. When run-time style elements come or
 * go, the sheet is rebuilt rather than edited. loaded_sheet_ keeps the sheet without them and
 * element_sheets_ keeps their rules in the order they came, so a removal replays the base and then
 * the rest.
 */
#include "rml/element_document.h"

#include "rml/context.h"
#include "rml/core.h"
#include "rml/system_interface.h"

namespace Rml {

// A document is its own owner document, counts as attached only when it has a context, and starts
// hidden with the default sheet as its first rules.
ElementDocument::ElementDocument(Context* context) : Element("body") {
  context_ = context;
  owner_document_ = this;
  attached_ = context != nullptr;
  shown_ = false;
  style_sheet_.Merge(GetDefaultStyleSheet());
}

ElementDocument::~ElementDocument() = default;

void ElementDocument::Show(ModalFlag, FocusFlag focus_flag) {
  if (shown_) return;
  shown_ = true;
  DirtyLayout();
  DispatchEvent("show", {});
  // Focus moves to the document only when the flag asks for it and nothing in the context has
  // focus yet.
  if (focus_flag != FocusFlag::None && focus_flag != FocusFlag::Keep && context_ != nullptr &&
      context_->GetFocusElement() == nullptr)
    context_->SetFocus(this);
}

void ElementDocument::Hide() {
  if (!shown_) return;
  shown_ = false;
  DirtyLayout();
  DispatchEvent("hide", {});
  if (context_ != nullptr) context_->OnElementDetached(this);
}

void ElementDocument::Close() {
  if (context_ != nullptr) context_->UnloadDocument(this);
}

ElementPtr ElementDocument::CreateElement(const String& name) {
  auto element = std::make_unique<Element>(name);
  element->owner_document_ = this;
  return element;
}

void ElementDocument::AddStyleSheetText(const String& text, const String& source, int first_line) {
  StyleSheet sheet;
  sheet.Parse(text, source, first_line);
  style_sheet_.Merge(sheet);
  // With run-time sheets present, the new rules also join the saved base, and the sheet is rebuilt
  // so the run-time rules still come after them.
  if (loaded_sheet_ != nullptr) {
    // The run-time sheets stay last.
    loaded_sheet_->Merge(sheet);
    style_sheet_ = *loaded_sheet_;
    for (const auto& [element, added] : element_sheets_) style_sheet_.Merge(added);
  }
  DirtyStyle();
}

void ElementDocument::AddStyleElementSheet(const Element* style, const String& text) {
  StyleSheet sheet;
  sheet.Parse(text, source_url_);
  // The first run-time sheet saves the current sheet as the base that later rebuilds start from.
  if (loaded_sheet_ == nullptr) loaded_sheet_ = std::make_unique<StyleSheet>(style_sheet_);
  style_sheet_.Merge(sheet);
  element_sheets_.emplace_back(style, std::move(sheet));
  DirtyStyle();
}

void ElementDocument::RemoveStyleElementSheet(const Element* style) {
  const auto removed =
      std::erase_if(element_sheets_, [style](const auto& entry) { return entry.first == style; });
  if (removed == 0) return;
  style_sheet_ = *loaded_sheet_;
  for (const auto& [element, added] : element_sheets_) style_sheet_.Merge(added);
  // Once no run-time sheet is left, the base is dropped; a style element that was never added
  // returns early above.
  if (element_sheets_.empty()) loaded_sheet_.reset();
  DirtyStyle();
}

String ElementDocument::JoinPath(const String& path) const {
  return JoinDocumentPath(source_url_, path);
}

}  // namespace Rml
