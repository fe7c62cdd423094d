/*
 * Turns a document path into a loader path and fetches the user-interface document.
 */
#include "components/rml_document.h"

#include "engine/document_loader.h"

std::string RMLDocument::ResolvePath(const std::string& path) {
  // "pause.rml" becomes "./GAME/Assets/RML/pause.rml".
  if (path.starts_with("./") || path.starts_with("/")) return path;
  return "./GAME/Assets/RML/" + path;
}

void RMLDocument::Load(DocumentLoader& documents) {
  if (_path.empty()) return;
  document = documents.LoadDocument(ResolvePath(_path));
}
