// The document system in a fresh engine with a recording render interface: finding and loading
// documents (one per file, however its path is spelled), the show and hide words, input reaching
// the context, the pause menu, reloads and shutting the library down.

#include "ui/rml_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "rml/rml.h"
#include "tests/rml/rml_test_support.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Counts every event it receives and keeps the last wheel_delta_y parameter; the current value is
// passed as the fallback, so an event without that parameter leaves wheel as it was, starting at
// 99.
class ClickCounter : public Rml::EventListener {
 public:
  void ProcessEvent(Rml::Event& event) override {
    ++count;
    wheel = event.GetParameter<float>("wheel_delta_y", wheel);
  }
  int count = 0;
  float wheel = 99.0f;
};

// Every panel file holds this one document: the body fills the context and the 100 by 40 button
// sits at its top-left, so a pointer at (20.7, 10.2) lies on it.
constexpr const char* kPanel =
    "<rml><head><style>body { width: 100%; height: 100%; } #button { display: block; width: 100px; "
    "height: 40px; }</style></head><body><div id='button'>Go</div></body></rml>";

class RMLSystemTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The recording receiver, added as a child of the engine, collects posted messages into posted
    // with the prefix seen; the inputs the system reads through its links are fixture fields, so a
    // test sets them before calling Step.
    decs->AddChild(&recorder);
    documents = systems->RegisterSystem<RMLSystem>();
    RMLSystemLinks links;
    // The window is fixed at 640 by 480 pixels.
    links.windowSize = [] { return glm::ivec2(640, 480); };
    links.pointerPosition = [this] { return pointer; };
    links.wheelDelta = [this] { return wheel; };
    links.interactTriggered = [this] { return interactTriggered; };
    links.interactReleased = [this] { return interactReleased; };
    links.backTriggered = [this] { return back; };
    links.windowFocused = [this] { return focused; };
    links.setCursorNormal = [this](bool normal) { cursorNormal = normal; };
    links.currentSceneName = [this] { return scene; };
    links.renderInterface = &render;
    documents->SetLinks(std::move(links));
    // All three files share kPanel's content, so the documents differ only by path.
    for (const char* name : {"pause_menu.rml", "panel_a.rml", "panel_b.rml"}) {
      std::ofstream(folder.path / name) << kPanel;
    }
  }

  // The library is shut down at the end of every test, including one that has already shut it
  // down, so a second ShutdownLibrary must be harmless.
  void TearDown() override {
    documents->ShutdownLibrary();
    decs->RemoveChild(&recorder);
    EngineFixture::TearDown();
  }

  std::string PathOf(const char* name) const { return (folder.path / name).string(); }

  // Other names of the file `name` in the folder: relative paths beginning with "./" (used as
  // they are, "./" repeated up to forty times as a script can send them), a doubled slash, a
  // detour through the parent folder and a symbolic link.
  std::vector<std::string> SpellingsOf(const char* name) const {
    // The link is created on each call, so a test asks for the spellings of a name only once.
    const std::filesystem::path link = folder.path / ("link_to_" + std::string(name));
    std::filesystem::create_symlink(folder.path / name, link);
    // relative is the folder as seen from the working folder, so the dotted spellings are relative
    // paths that resolve only from there.
    const std::string relative =
        std::filesystem::relative(folder.path, std::filesystem::current_path()).string() + "/" +
        name;
    std::vector<std::string> spellings = {
        folder.path.string() + "//" + name,
        folder.path.string() + "/../" + folder.path.filename().string() + "/" + name,
        link.string(),
    };
    std::string dots;
    // dots grows by one "./" each turn: "./" plus relative, then "././" plus relative, and so on
    // up to forty repeats.
    for (int i = 0; i < 40; ++i) spellings.push_back((dots += "./") + relative);
    return spellings;
  }

  // Saves `rml` as `name` the way editors do: a new file renamed over the old one.
  void SaveAnew(const char* name, const std::string& rml) const {
    // The rename puts a new file under the old name rather than rewriting the old file's contents.
    std::ofstream(folder.path / "saving.tmp") << rml;
    std::filesystem::rename(folder.path / "saving.tmp", folder.path / name);
  }

  int LoadedDocuments() const { return documents->GetContext()->GetNumDocuments(); }

  Rml::ElementDocument* Open(const char* name) {
    Rml::ElementDocument* document = documents->GetOrLoadDocument(PathOf(name));
    // The check is non-fatal, so callers that dereference the result depend on the load
    // succeeding.
    EXPECT_NE(document, nullptr) << name;
    return document;
  }

  // One update of 16 milliseconds; the input fields are read during it.
  void Step() { documents->Update(0.016f); }

  rml_test::RecordingRenderInterface render;
  testing_support::TempFolder folder;
  std::vector<std::string> posted;
  testing_support::RecordingReceiver recorder{"seen", 1, &posted};
  std::shared_ptr<RMLSystem> documents;
  // Outside the 640 by 480 window, so nothing is under the pointer until a test moves it.
  glm::vec2 pointer{-100.0f, -100.0f};
  float wheel = 0.0f;
  bool interactTriggered = false;
  bool interactReleased = false;
  bool back = false;
  bool focused = true;
  bool cursorNormal = false;
  // A scene where the pause menu may open, unlike main_menu_scene and splash_scene.
  std::string scene = "level_1";
};

TEST_F(RMLSystemTest, DocumentsAreLoadedHiddenOnceAndFoundAgainByPath) {
  ASSERT_NE(documents->GetContext(), nullptr);
  Rml::ElementDocument* panel = Open("panel_a.rml");
  // Loaded documents start hidden, and asking again by the same path returns the same document
  // without loading a second one.
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(documents->GetOrLoadDocument(PathOf("panel_a.rml")), panel);
  EXPECT_EQ(documents->GetContext()->GetNumDocuments(), 1);
  EXPECT_EQ(documents->GetOrLoadDocument(PathOf("missing.rml")), nullptr);

  // Bare names get ./GAME/Assets/RML/ in front. Paths starting with ./GAME/ or / are kept as they
  // are, while ../ is not treated as rooted and gets the prefix too.
  EXPECT_EQ(documents->ResolveDocumentPath("pause_menu.rml"), "./GAME/Assets/RML/pause_menu.rml");
  EXPECT_EQ(documents->ResolveDocumentPath("./GAME/x.rml"), "./GAME/x.rml");
  EXPECT_EQ(documents->ResolveDocumentPath("/abs/x.rml"), "/abs/x.rml");
  EXPECT_EQ(documents->ResolveDocumentPath("../x.rml"), "./GAME/Assets/RML/../x.rml");

  // The sample document of the data tree, by bare name and with the folder in front.
  Rml::ElementDocument* sample = documents->GetOrLoadDocument("sample_panel.rml");
  // sample_panel.rml is read from the game's data under the working folder; the bare name and the
  // full path find one document.
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(documents->GetOrLoadDocument("./GAME/Assets/RML/sample_panel.rml"), sample);
}

TEST_F(RMLSystemTest, EverySpellingAndLinkOfAFileFindsItsOneDocument) {
  Rml::ElementDocument* panel = Open("panel_a.rml");
  // Each spelling (doubled slash, parent detour, symlink or dotted relative path) finds the
  // document first loaded, and none of them loads another.
  for (const std::string& spelling : SpellingsOf("panel_a.rml")) {
    EXPECT_EQ(documents->GetOrLoadDocument(spelling), panel) << spelling;
  }
  EXPECT_EQ(LoadedDocuments(), 1);
  // The document keeps the path it was first loaded under.
  EXPECT_EQ(panel->GetSourceURL(), PathOf("panel_a.rml"));
  EXPECT_NE(Open("panel_b.rml"), panel) << "another file is another document";
}

// A script that reloads a document every update, each time under a new name, keeps one
// document: each reload replaces it, under the path the menus know it by.
TEST_F(RMLSystemTest, AReloadUnderAnySpellingReplacesTheOneDocumentUnderItsFirstPath) {
  Open("panel_a.rml")->Show();
  int version = 0;
  for (const std::string& spelling : SpellingsOf("panel_a.rml")) {
    const std::string id = "version" + std::to_string(++version);
    // Each round writes a new file with a fresh id and then reloads it by another spelling. The id
    // check proves the file was read again, and the source URL, the visibility and the lookup by
    // the first path all carry over.
    SaveAnew("panel_a.rml", "<rml><body><div id='" + id + "'/></body></rml>");
    documents->HandleMessage("rml_reload_document " + spelling);
    // An update runs before the checks.
    Step();
    ASSERT_EQ(LoadedDocuments(), 1) << spelling;
    Rml::ElementDocument* fresh = documents->GetContext()->GetDocument(0);
    EXPECT_NE(fresh->GetElementById(id), nullptr) << spelling << ": the file was read again";
    EXPECT_EQ(fresh->GetSourceURL(), PathOf("panel_a.rml")) << spelling;
    EXPECT_TRUE(fresh->IsVisible()) << spelling;
    EXPECT_EQ(documents->GetOrLoadDocument(PathOf("panel_a.rml")), fresh) << spelling;
  }
}

// No file, no identity: a name finds only what was loaded under exactly that name, and one that
// finds nothing is reported by the library's line naming it.
TEST_F(RMLSystemTest, APathThatNamesNoFileFindsOnlyTheDocumentLoadedUnderIt) {
  rml_test::RecordingSystemInterface log;
  RMLSystemLinks links = documents->Links();
  // The recording system interface collects the library's log lines, which include the load
  // failures.
  links.documentClock = &log;
  documents->SetLinks(links);
  Rml::ElementDocument* panel = Open("panel_a.rml");
  const std::string missing = PathOf("missing.rml");
  EXPECT_EQ(documents->GetOrLoadDocument(missing), nullptr);
  documents->ReloadDocument(missing);
  // Both the failed load and the failed reload of the missing file log the line, so it appears
  // twice.
  EXPECT_EQ(log.Count("Could not load document '" + missing + "': the file cannot be opened"), 2);

  // Once the file is gone, the exact first path still finds the loaded document. Another spelling
  // can no longer be matched to it, so it fails with its own log line and loads nothing.
  std::filesystem::remove(PathOf("panel_a.rml"));
  EXPECT_EQ(documents->GetOrLoadDocument(PathOf("panel_a.rml")), panel);
  const std::string other = folder.path.string() + "//panel_a.rml";
  EXPECT_EQ(documents->GetOrLoadDocument(other), nullptr);
  EXPECT_EQ(log.Count("Could not load document '" + other + "'"), 1);
  EXPECT_EQ(LoadedDocuments(), 1);
}

TEST_F(RMLSystemTest, ShowAndHideWordsActOnTheFirstDocumentContainingTheText) {
  Rml::ElementDocument* a = Open("panel_a.rml");
  Rml::ElementDocument* b = Open("panel_b.rml");
  Rml::ElementDocument* pause = Open("pause_menu.rml");

  // panel_ matches panel_a first, since panel_a was loaded first, so only panel_a shows; hiding
  // panel_ later hides panel_a again, not the explicitly shown panel_b.
  documents->HandleMessage("rml_show_document panel_");
  EXPECT_TRUE(a->IsVisible());
  EXPECT_FALSE(b->IsVisible());
  documents->HandleMessage("rml_show_document panel_b.rml");
  documents->HandleMessage("rml_hide_document panel_");
  EXPECT_FALSE(a->IsVisible());
  EXPECT_TRUE(b->IsVisible());
  documents->HandleMessage("rml_show_document panel_a.rml extra");  // two arguments: ignored
  EXPECT_FALSE(a->IsVisible());

  // show_results makes the exact name pause_menu.rml refused while a partial name still shows the
  // pause menu; done_loading_scene lifts the refusal.
  documents->HandleMessage("show_results");
  documents->HandleMessage("rml_show_document pause_menu.rml");
  EXPECT_FALSE(pause->IsVisible()) << "no pause menu over the results";
  documents->HandleMessage("rml_show_document pause");
  EXPECT_TRUE(pause->IsVisible()) << "only the exact name is refused";
  documents->HandleMessage("rml_hide_all_documents");
  documents->HandleMessage("done_loading_scene");
  documents->HandleMessage("rml_show_document pause_menu.rml");
  EXPECT_TRUE(pause->IsVisible());
  EXPECT_FALSE(b->IsVisible());

  // A null menu document is not added, so the list holds one entry, and rml_hide_menu_documents
  // hides only what is on that list.
  documents->AddMenuDocument(a);
  documents->AddMenuDocument(nullptr);
  a->Show();
  documents->HandleMessage("rml_hide_menu_documents");
  EXPECT_FALSE(a->IsVisible());
  EXPECT_TRUE(pause->IsVisible());
  EXPECT_EQ(documents->MenuDocuments().size(), 1u);
  documents->HandleMessage("rmltd");  // no debugger: nothing
  EXPECT_FALSE(documents->debuggerVisible);
}

TEST_F(RMLSystemTest, InteractClicksTheElementUnderThePointerOnlyWhileADocumentShows) {
  Rml::ElementDocument* panel = Open("panel_a.rml");
  ClickCounter clicks;
  ClickCounter wheels;
  panel->GetElementById("button")->AddEventListener("click", &clicks);
  panel->GetElementById("button")->AddEventListener("mousescroll", &wheels);
  // Over the button, which covers 0..100 by 0..40.
  pointer = {20.7f, 10.2f};

  interactTriggered = true;  // every document hidden: not forwarded
  Step();
  interactTriggered = false;
  interactReleased = true;
  Step();
  EXPECT_EQ(clicks.count, 0);

  // A click needs the press in one update and the release in the next, both while a document
  // shows.
  panel->Show();
  interactReleased = false;
  interactTriggered = true;
  Step();
  interactTriggered = false;
  interactReleased = true;
  Step();
  EXPECT_EQ(clicks.count, 1);

  const struct {
    float delta;
    float forwarded;
  } wheelCases[] = {{2.5f, -2.0f}, {-1.0f, 1.0f}, {0.7f, 0.0f}};
  for (const auto& c : wheelCases) {
    wheel = c.delta;
    const int before = wheels.count;
    Step();
    EXPECT_EQ(wheels.count, before + 1) << c.delta;
    EXPECT_EQ(wheels.wheel, c.forwarded) << c.delta;
  }
  wheel = 0.0f;
  const int before = wheels.count;
  Step();
  EXPECT_EQ(wheels.count, before) << "no movement, no event";
  panel->GetElementById("button")->RemoveEventListener("click", &clicks);
  panel->GetElementById("button")->RemoveEventListener("mousescroll", &wheels);
}

TEST_F(RMLSystemTest, BackTogglesThePauseMenuInALevelAndFocusLossOnlyOpensIt) {
  Rml::ElementDocument* pause = Open("pause_menu.rml");
  // With back held, each update toggles: the first pauses, frees the cursor and posts the show
  // message, which the system itself handles; the second undoes all three.
  back = true;
  Step();
  EXPECT_TRUE(decs->paused);
  EXPECT_TRUE(cursorNormal);
  EXPECT_TRUE(pause->IsVisible()) << "the posted show message reached the system itself";
  Step();
  EXPECT_FALSE(decs->paused);
  EXPECT_FALSE(cursorNormal);
  EXPECT_FALSE(pause->IsVisible());
  back = false;

  // Losing focus opens the menu but leaves an open menu alone, however many updates pass.
  focused = false;
  Step();
  Step();
  EXPECT_TRUE(decs->paused) << "focus loss opens, never closes";
  focused = true;
  Step();
  EXPECT_TRUE(decs->paused);
  // unpause_from_within_rml resumes the world and posts the hide message, so the four posts form
  // two show and hide pairs.
  documents->HandleMessage("unpause_from_within_rml");
  EXPECT_FALSE(decs->paused);
  EXPECT_FALSE(pause->IsVisible());
  EXPECT_EQ(posted,
            (std::vector<std::string>{
                "seen:rml_show_document pause_menu.rml", "seen:rml_hide_document pause_menu.rml",
                "seen:rml_show_document pause_menu.rml", "seen:rml_hide_document pause_menu.rml"}));
  documents->HandleMessage("unpause_from_within_rml");  // not paused: nothing
  EXPECT_EQ(posted.size(), 4u);
}

TEST_F(RMLSystemTest, PauseMenuStaysShutWhereItMayNotOpen) {
  back = true;
  // In these scenes a held back opens nothing.
  for (const char* exempt : {"main_menu_scene", "splash_scene"}) {
    scene = exempt;
    Step();
    EXPECT_FALSE(decs->paused) << exempt;
  }
  scene = "level_1";
  // While the results board is up the show is refused, and the world is not paused either.
  documents->HandleMessage("show_results");
  Step();
  EXPECT_FALSE(decs->paused) << "the results board refuses the pause menu, so the world runs on";
  documents->HandleMessage("done_loading_scene");
  // With the pause menu disabled, focus loss opens nothing, and nothing is posted during the whole
  // test.
  documents->SetPauseMenuEnabled(false);
  focused = false;
  Step();
  EXPECT_FALSE(decs->paused);
  EXPECT_TRUE(posted.empty());
}

TEST_F(RMLSystemTest, ReloadKeepsVisibilityAndAnnouncesIt) {
  Rml::ElementDocument* panel = Open("panel_a.rml");
  panel->Show();
  // Reloading replaces the document object, so the menu list, which held the old one, ends empty
  // while the fresh document stays shown.
  documents->AddMenuDocument(panel);
  documents->HandleMessage("rml_reload_document " + PathOf("panel_a.rml"));
  Step();
  Rml::ElementDocument* fresh = documents->GetOrLoadDocument(PathOf("panel_a.rml"));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->IsVisible());
  EXPECT_TRUE(documents->MenuDocuments().empty());

  // Reloading a file that was never loaded loads it hidden; each reload posts menu_init.
  documents->ReloadDocument(PathOf("panel_b.rml"));
  Rml::ElementDocument* loaded = documents->GetOrLoadDocument(PathOf("panel_b.rml"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->IsVisible());
  EXPECT_EQ(posted, (std::vector<std::string>{"seen:menu_init", "seen:menu_init"}));
}

TEST_F(RMLSystemTest, AfterShutdownNothingLoadsAndNothingDraws) {
  Open("panel_a.rml")->Show();
  Step();
  documents->Render();
  EXPECT_FALSE(render.draws.empty());
  // After shutdown the context is gone and loads return null; updates, rendering and show messages
  // draw nothing.
  documents->ShutdownLibrary();
  EXPECT_EQ(documents->GetContext(), nullptr);
  EXPECT_EQ(documents->GetOrLoadDocument(PathOf("panel_a.rml")), nullptr);
  render.draws.clear();
  Step();
  documents->Render();
  documents->HandleMessage("rml_show_document panel");
  EXPECT_TRUE(render.draws.empty());
}

// The linked clock is the library's system interface while the library runs: linking another
// keeps the documents open, dropping the render interface shuts the library down and clears both.
TEST_F(RMLSystemTest, TheLinkedClockServesTheLibraryUntilItsRenderInterfaceGoes) {
  Rml::ElementDocument* panel = Open("panel_a.rml");
  // Without a linked clock, no system interface is installed.
  EXPECT_EQ(Rml::GetSystemInterface(), nullptr);

  rml_test::RecordingSystemInterface clock;
  RMLSystemLinks links = documents->Links();
  links.documentClock = &clock;
  documents->SetLinks(links);
  EXPECT_EQ(Rml::GetSystemInterface(), &clock);
  EXPECT_EQ(Rml::GetRenderInterface(), &render);
  EXPECT_EQ(documents->GetOrLoadDocument(PathOf("panel_a.rml")), panel) << "still open";

  // Dropping the render interface shuts the library down, which clears both interfaces and the
  // context.
  links.renderInterface = nullptr;
  documents->SetLinks(links);
  EXPECT_EQ(documents->GetContext(), nullptr);
  EXPECT_EQ(Rml::GetSystemInterface(), nullptr);
  EXPECT_EQ(Rml::GetRenderInterface(), nullptr);
  EXPECT_EQ(documents->GetOrLoadDocument(PathOf("panel_a.rml")), nullptr);
}

}  // namespace
