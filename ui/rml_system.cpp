/*
 * Runs the document library and its one context, and drives the pause menu. StartLibrary and
 * ShutdownLibrary bracket the library's life; Init and SetLinks call them whenever a render
 * interface is linked, dropped or replaced. Each Update sizes and updates the context, feeds it
 * input and keeps only the menu manager's open document visible among the menu documents. Render
 * updates once more and draws. Documents are found by file identity or by exact path, and messages
 * show or hide them. menuDocuments holds raw document pointers, so it is emptied or pruned before
 * any document it holds is closed or unloaded.
 */
#include "ui/rml_system.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "components/rml_document.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"
#include "os/file_stamp.h"
#include "rml/rml.h"
#include "ui/image_shader_decorator.h"
#include "ui/text_shader_decorator.h"

namespace {

constexpr const char* kContextName = "main";
constexpr int kContextWidth = 800;
constexpr int kContextHeight = 600;
constexpr const char* kFontFaces[] = {
    "GAME/Assets/Textures/Fonts/Teko-Bold.ttf",
    "GAME/Assets/Textures/Fonts/Astloch-Regular.ttf",
    "GAME/Assets/Textures/Fonts/UnifrakturCook-Bold.ttf",
};
// In these scenes the back action and focus loss never open or close the pause menu.
constexpr const char* kPauseScenesExempt[] = {"main_menu_scene", "splash_scene"};

// An empty link reads as false, so a missing input link never counts as pressed.
bool Called(const std::function<bool()>& link) { return link && link(); }

}  // namespace

// The documents keep running while the pause menu is open: they are the pause menu.
RMLSystem::RMLSystem() { pausable = false; }

// Defined here, where both instancer types are complete, because the unique_ptr members must
// delete them.
RMLSystem::~RMLSystem() = default;

void RMLSystem::Init() {
  if (DECS::HasInstance()) {
    if (const auto systems = DECS::Instance().GetManager<SystemManager>()) {
      systems->SetSignature(TypeName<RMLSystem>(), Signature{std::string(TypeName<RMLDocument>())});
    }
  }
  documentBasePath = kDocumentBasePath;
  initialised = true;
  // Without a render interface the library waits; SetLinks starts it once one is linked.
  if (links.renderInterface != nullptr) StartLibrary();
}

void RMLSystem::SetLinks(RMLSystemLinks value) {
  // Links that keep the render interface keep the library running as it is.
  const bool renderSwitched = value.renderInterface != links.renderInterface;
  // For example, replacing renderer A with B unloads every document and shuts the library down,
  // and the library then restarts on B if Init has run; linking null only shuts it down.
  if (renderSwitched) ShutdownLibrary();
  links = std::move(value);
  if (libraryRunning) {
    // A running library keeps running and only has its system interface moved to the new clock
    // link.
    Rml::SetSystemInterface(links.documentClock);
  } else if (renderSwitched && initialised && links.renderInterface != nullptr) {
    StartLibrary();
  }
}

void RMLSystem::StartLibrary() {
  Rml::SetRenderInterface(links.renderInterface);
  Rml::SetSystemInterface(links.documentClock);
  // On failure libraryRunning stays false and context stays null, so Update and Render return
  // early and GetOrLoadDocument returns null.
  if (!Rml::Initialise()) {
    std::printf("RMLSystem : the document library did not start\n");
    return;
  }
  libraryRunning = true;
  // The factory is given raw pointers, so the instancers live in members until ShutdownLibrary
  // resets them after Rml::Shutdown.
  textShaderInstancer = std::make_unique<TextShaderDecoratorInstancer>();
  Rml::Factory::RegisterDecoratorInstancer("text-shader", textShaderInstancer.get());
  imageShaderInstancer = std::make_unique<ImageShaderDecoratorInstancer>();
  Rml::Factory::RegisterDecoratorInstancer("shaded-image", imageShaderInstancer.get());
  context = Rml::CreateContext(kContextName, {kContextWidth, kContextHeight});
  // A face that does not load leaves its text to the faces that did.
  for (const char* face : kFontFaces) Rml::LoadFontFace(face, false, Rml::FontWeight::Auto, 0);
}

void RMLSystem::ShutdownLibrary() {
  // Cleared first, even when the library is not running, so no pointer to an unloaded document
  // survives.
  menuDocuments.clear();
  if (!libraryRunning) return;
  if (context != nullptr) {
    context->UnloadAllDocuments();
    Rml::RemoveContext(kContextName);
  }
  Rml::Shutdown();
  // The interfaces are cleared only after Shutdown, which may still use them.
  Rml::SetRenderInterface(nullptr);
  Rml::SetSystemInterface(nullptr);
  context = nullptr;
  libraryRunning = false;
  textShaderInstancer.reset();
  imageShaderInstancer.reset();
}

void RMLSystem::Shutdown() { ShutdownLibrary(); }

// Documents -----------------------------------------------------------------------------------

std::string RMLSystem::ResolveDocumentPath(const std::string& name) const {
  // "./hud.rml" stays as it is, while "hud.rml" becomes "./GAME/Assets/RML/hud.rml"; "../hud.rml"
  // does not begin with "./", so it also gets the base path.
  if (name.starts_with("./") || name.starts_with("/")) return name;
  return documentBasePath + name;
}

// Both sides are identified now, not when the document was loaded: a document whose file was
// saved anew (a new file renamed over the old) is still the document its paths name.
Rml::ElementDocument* RMLSystem::FindDocument(const std::string& path) const {
  if (context == nullptr) return nullptr;
  // When no file answers to `path`, `file` is empty, and only a document loaded under exactly
  // `path` matches.
  const std::optional<os::FileIdentity> file = os::IdentifyFile(path);
  for (int i = 0; i < context->GetNumDocuments(); ++i) {
    Rml::ElementDocument* document = context->GetDocument(i);
    if (document == nullptr) continue;
    const std::string& source = document->GetSourceURL();
    if (source == path || (file && os::IdentifyFile(source) == file)) return document;
  }
  return nullptr;
}

Rml::ElementDocument* RMLSystem::FindDocumentContaining(const std::string& text) const {
  if (context == nullptr) return nullptr;
  for (int i = 0; i < context->GetNumDocuments(); ++i) {
    Rml::ElementDocument* document = context->GetDocument(i);
    // This is a substring match: "menu.rml" also finds ".../pause_menu.rml", and the first
    // document in context order wins.
    if (document != nullptr && document->GetSourceURL().find(text) != std::string::npos)
      return document;
  }
  return nullptr;
}

Rml::ElementDocument* RMLSystem::GetOrLoadDocument(const std::string& name) {
  if (context == nullptr || name.empty()) return nullptr;
  const std::string path = ResolveDocumentPath(name);
  // A document that is already open is returned as it is, and its visibility is left alone.
  if (Rml::ElementDocument* open = FindDocument(path)) return open;
  return context->LoadDocument(path);
}

void RMLSystem::ReloadDocument(const std::string& name) {
  if (context == nullptr) return;
  const std::string path = ResolveDocumentPath(name);
  if (Rml::ElementDocument* old = FindDocument(path)) {
    const bool wasVisible = old->IsVisible();
    // Loaded again under the path it was first loaded under, which the menus look it up by.
    const std::string firstPath = old->GetSourceURL();
    // It leaves the menu set before Close, so the set never holds a closed document; the fresh one
    // is not added back here.
    RemoveMenuDocument(old);
    old->Close();
    Rml::ElementDocument* fresh = context->LoadDocument(firstPath);
    // Shown again only if the old one was visible; otherwise it stays hidden like any fresh load.
    if (fresh != nullptr && wasVisible) fresh->Show(Rml::ModalFlag::None, Rml::FocusFlag::Auto);
  } else {
    context->LoadDocument(path);
  }
  // Posted whether or not a document was open or the load succeeded.
  Post("menu_init");
}

void RMLSystem::ShowDocument(Rml::ElementDocument* document) {
  if (document != nullptr && !document->IsVisible())
    document->Show(Rml::ModalFlag::None, Rml::FocusFlag::Auto);
}

void RMLSystem::HideDocument(Rml::ElementDocument* document) {
  if (document != nullptr && document->IsVisible()) document->Hide();
}

void RMLSystem::HideAllDocuments() {
  if (context == nullptr) return;
  for (int i = 0; i < context->GetNumDocuments(); ++i) HideDocument(context->GetDocument(i));
}

void RMLSystem::HideMenuDocuments() {
  for (Rml::ElementDocument* document : menuDocuments) HideDocument(document);
}

void RMLSystem::AddMenuDocument(Rml::ElementDocument* document) {
  if (document != nullptr) menuDocuments.insert(document);
}

void RMLSystem::RemoveMenuDocument(Rml::ElementDocument* document) {
  menuDocuments.erase(document);
}

bool RMLSystem::AnyDocumentVisible() const {
  if (context == nullptr) return false;
  for (int i = 0; i < context->GetNumDocuments(); ++i) {
    const Rml::ElementDocument* document = context->GetDocument(i);
    if (document != nullptr && document->IsVisible()) return true;
  }
  return false;
}

void RMLSystem::RebuildMenuDocuments() {
  // With no RMLDocument entities this returns early, so the set keeps what it has.
  if (entities.empty() || !DECS::HasInstance()) return;
  const auto components = DECS::Instance().GetManager<ComponentManager>();
  if (!components) return;
  // Added to what is there: the menus' own documents stay menu documents. Nothing kept here is
  // ever freed while in the set, as a reload takes its document out before closing it.
  ForEachEntity([&](int entity) {
    const RMLDocument* component = components->GetComponent<RMLDocument>(entity);
    if (component != nullptr && component->document != nullptr && component->_isMenuDocument)
      menuDocuments.insert(component->document);
  });
}

// Frames --------------------------------------------------------------------------------------

void RMLSystem::Update(float) {
  if (context == nullptr) return;
  if (links.windowSize) {
    const glm::ivec2 size = links.windowSize();
    // A zero or negative size, such as from a minimised window, keeps the last dimensions.
    if (size.x > 0 && size.y > 0) context->SetDimensions({size.x, size.y});
  }
  context->Update();
  if (forwardInput) ProcessInput();
  // Run last, so the menu manager's open document wins over any menu document shown earlier in the
  // frame.
  SyncMenuDocuments();
}

void RMLSystem::Render() {
  if (context == nullptr) return;
  // The systems that update after this one (the menus, the HUD) change the documents after the
  // context's update: what they changed is styled, laid out and given geometry now, so the frame
  // shows what they set instead of elements that have no geometry yet.
  context->Update();
  context->Render();
}

void RMLSystem::ProcessInput() {
  if (links.pointerPosition) {
    const glm::vec2 pointer = links.pointerPosition();
    // Non-finite positions are skipped; the cast truncates toward zero.
    if (std::isfinite(pointer.x) && std::isfinite(pointer.y))
      context->ProcessMouseMove(static_cast<int>(pointer.x), static_cast<int>(pointer.y), 0);
  }
  const float wheel = links.wheelDelta ? links.wheelDelta() : 0.0f;
  if (wheel != 0.0f && std::isfinite(wheel))
    context->ProcessMouseWheel(std::trunc(wheel * -1.0f), 0);
  // Clicks reach the context only while some document is visible; button 0 is the primary button.
  if (Called(links.interactTriggered) && AnyDocumentVisible())
    context->ProcessMouseButtonDown(0, 0);
  if (Called(links.interactReleased) && AnyDocumentVisible()) context->ProcessMouseButtonUp(0, 0);

  if (!pauseMenuEnabled) return;
  // A missing focus link counts as focused.
  const bool focused = !links.windowFocused || links.windowFocused();
  // Goes on only when back was pressed or the window is unfocused.
  if (!Called(links.backTriggered) && focused) return;
  const std::string scene = links.currentSceneName ? links.currentSceneName() : std::string();
  for (const char* exempt : kPauseScenesExempt) {
    if (scene == exempt) return;
  }
  const bool paused = DECS::HasInstance() && DECS::Instance().paused;
  // Cases: back while paused and focused closes the menu; losing focus while running opens it;
  // back while paused but unfocused does nothing.
  if (paused && focused) {
    ClosePauseMenu();
  } else if (!paused && !resultsShowing) {
    OpenPauseMenu();
  }
}

void RMLSystem::OpenPauseMenu() {
  if (links.setCursorNormal) links.setCursorNormal(true);
  // Shown on delivery through HandleMessage, which refuses it while results show.
  Post("rml_show_document pause_menu.rml");
  if (DECS::HasInstance()) DECS::Instance().paused = true;
}

void RMLSystem::ClosePauseMenu() {
  if (links.setCursorNormal) links.setCursorNormal(false);
  Post("rml_hide_document pause_menu.rml");
  if (DECS::HasInstance()) DECS::Instance().paused = false;
}

void RMLSystem::SyncMenuDocuments() {
  Rml::ElementDocument* open = links.openMenuDocument ? links.openMenuDocument() : nullptr;
  // With no open menu, the menu documents are left as they are.
  if (open == nullptr) return;
  ShowDocument(open);
  for (Rml::ElementDocument* document : menuDocuments) {
    if (document != open) HideDocument(document);
  }
}

void RMLSystem::Post(const char* message) {
  if (!DECS::HasInstance()) return;
  if (const auto messaging = DECS::Instance().GetManager<MessagingManager>())
    messaging->PostFormatted("%s", 1, message);
}

// Messages ------------------------------------------------------------------------------------

void RMLSystem::HandleMessage(const std::string& message) {
  std::string argument;
  if (IsMessage(message, "RML_Toggle_Debugger") || IsMessage(message, "rmltd")) {
    if (debuggerAvailable) debuggerVisible = !debuggerVisible;
  } else if (IsMessage(message, "rml_reload_document")) {
    if (ParseMessageArguments(message, argument)) ReloadDocument(argument);
  } else if (IsMessage(message, "rml_list_documents")) {
    // Accepted; there is nothing to list to.
  } else if (IsMessage(message, "show_results")) {
    resultsShowing = true;
  } else if (IsMessage(message, "done_loading_scene")) {
    resultsShowing = false;
  } else if (IsMessage(message, "rml_show_document")) {
    if (!ParseMessageArguments(message, argument)) return;
    // Only the exact argument "pause_menu.rml" is refused while results show.
    if (argument == kPauseMenu && resultsShowing) return;
    ShowDocument(FindDocumentContaining(argument));
  } else if (IsMessage(message, "rml_hide_document")) {
    if (ParseMessageArguments(message, argument)) HideDocument(FindDocumentContaining(argument));
  } else if (IsMessage(message, "rml_hide_all_documents")) {
    HideAllDocuments();
  } else if (IsMessage(message, "rml_hide_menu_documents")) {
    HideMenuDocuments();
  } else if (IsMessage(message, "rml_document_changed")) {
    // The set is only added to; documents already in it stay.
    RebuildMenuDocuments();
  } else if (IsMessage(message, "unpause_from_within_rml")) {
    // Ignored while the game is not paused, so the cursor is not switched then.
    if (DECS::HasInstance() && DECS::Instance().paused) ClosePauseMenu();
  }
}

// The names of the links left empty; renderInterface and documentClock are pointers, so they are
// checked against null.
std::vector<std::string> RMLSystem::MissingLinks() const {
  return UnfilledLinks({
      {"windowSize", static_cast<bool>(links.windowSize)},
      {"pointerPosition", static_cast<bool>(links.pointerPosition)},
      {"wheelDelta", static_cast<bool>(links.wheelDelta)},
      {"interactTriggered", static_cast<bool>(links.interactTriggered)},
      {"interactReleased", static_cast<bool>(links.interactReleased)},
      {"backTriggered", static_cast<bool>(links.backTriggered)},
      {"windowFocused", static_cast<bool>(links.windowFocused)},
      {"setCursorNormal", static_cast<bool>(links.setCursorNormal)},
      {"currentSceneName", static_cast<bool>(links.currentSceneName)},
      {"openMenuDocument", static_cast<bool>(links.openMenuDocument)},
      {"renderInterface", links.renderInterface != nullptr},
      {"documentClock", links.documentClock != nullptr},
  });
}
