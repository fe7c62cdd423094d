/*
 * Resolves the menu's file name to a path, gets its document through the host's callbacks (or, on
 * a reload without a host, straight from the context), registers it as a menu document and lets
 * the subclass wire it. Every change of the document pointer goes through SetDocument, so
 * DocumentChanged runs before RegisterEventHandlers sees the new document. LoadDocument needs
 * SetDocumentHost first: without a host it only keeps the handler.
 */
#include "ui/screens/base_menu.h"

#include <utility>

#include "rml/rml.h"
#include "ui/rml_event_handler.h"

BaseMenu::BaseMenu(std::string fileName) : documentFileName(std::move(fileName)) {}

std::string BaseMenu::DocumentPath(const std::string& fileName) {
  // Example: "pause_menu.rml" becomes "./GAME/Assets/RML/pause_menu.rml"; "./x.rml" and "/x.rml"
  // come back unchanged.
  if (fileName.starts_with("./") || fileName.starts_with("/")) return fileName;
  return kDocumentFolder + fileName;
}

// Only getOrLoadDocument decides whether there is a host; each other callback is checked where it
// is called.
bool BaseMenu::HasHost() const { return static_cast<bool>(host.getOrLoadDocument); }

void BaseMenu::SetDocument(Rml::ElementDocument* value) {
  document = value;
  DocumentChanged();
}

void BaseMenu::LoadDocument(Rml::Context* context,
                            const std::shared_ptr<RMLEventHandler>& handler) {
  if (context == nullptr) return;
  eventHandler = handler;
  if (document != nullptr || !HasHost()) return;
  SetDocument(host.getOrLoadDocument(DocumentPath(documentFileName)));
  if (document == nullptr) return;
  if (host.addMenuDocument) host.addMenuDocument(document);
  RegisterEventHandlers();
}

void BaseMenu::Show() {
  if (document != nullptr && host.showDocument) host.showDocument(document);
}

void BaseMenu::Hide() {
  if (document != nullptr && host.hideDocument) host.hideDocument(document);
}

void BaseMenu::ReloadDocument(Rml::Context* context) {
  if (context == nullptr) return;
  // Read before the old document is closed, since the fresh one loads hidden and is shown again
  // only if this was true.
  const bool wasVisible = document != nullptr && document->IsVisible();
  if (document != nullptr) {
    if (host.removeMenuDocument) host.removeMenuDocument(document);
    // Leaves the context at once, so the load below reads the file again.
    Rml::ElementDocument* old = document;
    // Cleared before Close, so DocumentChanged lets the subclass drop its references while the old
    // document still exists.
    SetDocument(nullptr);
    old->Close();
  }
  const std::string path = DocumentPath(documentFileName);
  if (HasHost()) {
    SetDocument(host.getOrLoadDocument(path));
    if (document == nullptr) return;
    if (host.addMenuDocument) host.addMenuDocument(document);
    RegisterEventHandlers();
    if (wasVisible && host.showDocument) host.showDocument(document);
    return;
  }
  // Without a host the context loads the file itself; the document is then not added as a menu
  // document and is shown directly.
  SetDocument(context->LoadDocument(path));
  if (document == nullptr) return;
  RegisterEventHandlers();
  if (wasVisible) document->Show(Rml::ModalFlag::None, Rml::FocusFlag::Auto);
}

void BaseMenu::FindDocument(Rml::Context* context) {
  const std::string path = DocumentPath(documentFileName);
  Rml::ElementDocument* found = nullptr;
  // Stops at the first document whose source URL equals the resolved path; a null context leaves
  // `found` null, so the menu drops its document.
  for (int i = 0; context != nullptr && i < context->GetNumDocuments() && found == nullptr; ++i) {
    Rml::ElementDocument* candidate = context->GetDocument(i);
    if (candidate != nullptr && candidate->GetSourceURL() == path) found = candidate;
  }
  // Set even when it is the same address: a reloaded document may sit where the old one was.
  SetDocument(found);
  if (document == nullptr) return;
  // A document the RML system reloaded on its own is not yet one of its menu documents.
  if (host.addMenuDocument) host.addMenuDocument(document);
  RegisterEventHandlers();
}
