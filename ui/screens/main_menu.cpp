/*
 * Drives the title screen document. It registers one handler per element id and event, switches
 * the title, credits, settings and diary panels through their "visible" class, and turns the clan
 * choice into classes and shader decorators. Timed behaviour lives in helper objects: ClanChoice
 * yields cursor steps and LogoFlip yields logo steps, which this class applies to elements looked
 * up by id at each use, while LetterScramble drives the word buttons. Update runs the helpers once
 * per frame, and game actions leave as text messages through PostMenuMessage or through the
 * optional callbacks in links.
 */
#include "ui/screens/main_menu.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

#include "rml/rml.h"
#include "ui/screens/menu_events.h"
#include "ui/screens/performance_diary.h"

namespace {

// The panels HidePanelsExcept switches off; "feature-coming-soon-content" is not among them and is
// hidden only by Show.
constexpr const char* kPanels[] = {"default-content", "credits-content", "settings-content",
                                   "diary-content"};
// Indexed by a cursor step's part, so this order ties part 0 to the spinner and parts 1 and 2 to
// the two lines.
constexpr const char* kCursorParts[] = {"target-spinner", "horizontal-line", "vertical-line"};
// Every from-to animation a cursor part can carry; all are cleared before the next one is set, so
// only one plays at a time.
constexpr const char* kAnimateClasses[] = {
    "animate-to-floreth",         "animate-to-sundrel",         "animate-floreth-to-neutral",
    "animate-sundrel-to-neutral", "animate-floreth-to-sundrel", "animate-sundrel-to-floreth"};
// ApplyFlipSteps sets only the smooth-flip pair but clears all eight, so any flip class on a logo
// is dropped.
constexpr const char* kFlipClasses[] = {
    "flip-circle-right",   "flip-circle-left",   "smooth-flip-right", "smooth-flip-left",
    "enhanced-flip-right", "enhanced-flip-left", "bounce-flip-right", "bounce-flip-left"};
// The halves and logos whose hover counts as the clan area, for the flip's freeze and its hold.
constexpr const char* kClanAreaIds[] = {"left-section", "right-section", "floreth-logo",
                                        "sundrel-logo"};
// The word buttons, rebuilt as letter spans whenever their words change.
constexpr const char* kButtons[] = {"play-button", "credits-button", "exit-button"};

// Worn by the letters of the clan not chosen, and by both clans' letters in the neutral look.
constexpr const char* kObsidian = "GAME/Assets/Materials/ObsidianMaterial.json";
// The menu layer glows only where light passes white (the menu scene's glow threshold is 1):
// the clan look glows through materials that lift their colours above it, where no colour of a
// style sheet reaches.
constexpr const char* kOpal = "GAME/Assets/Materials/UIOpalGlowMaterial.json";
constexpr const char* kLightning = "GAME/Assets/Materials/UILightningGlowMaterial.json";
constexpr const char* kGlow = "GAME/Assets/Materials/UIGlowMaterial.json";
constexpr const char* kFlorethLogo = "GAME/Assets/RML/images/Floreth_logo_scr.png";
constexpr const char* kSundrelLogo = "GAME/Assets/RML/images/Sundrel_logo_scr.png";

std::string ImageDecorator(const std::string& path) { return "image(\"" + path + "\")"; }
// Draws the image at path through material: shaded-image("<path>" "<material>").
std::string ShadedImageDecorator(const std::string& path, const std::string& material) {
  return "shaded-image(\"" + path + "\" \"" + material + "\")";
}
// Letters drawn with `material`, over the menu's pale letter colour or, when given, `tint`.
std::string TextShader(const char* letters, const char* material, const char* tint = nullptr) {
  // A tint becomes a space followed by the colour; without one the colour is left out, so
  // TextShader("LORETH", kObsidian) gives text-shader(LORETH left center "<obsidian path>").
  const std::string colour = tint != nullptr ? std::string(" ") + tint : std::string();
  return std::string("text-shader(") + letters + colour + " left center \"" + material + "\")";
}
// A chosen clan's letters take a deeper tint than the pale letter colour, so that the glowing
// material lifts only the peaks of its shimmer above the glow threshold. At the pale tint every
// channel passed it at once and the letters bloomed into one white blur.
constexpr const char* kFlorethTint = "#a0c0d0";
constexpr const char* kSundrelTint = "#d0b090";

bool IsClanArea(const std::string& id) {
  for (const char* each : kClanAreaIds) {
    if (id == each) return true;
  }
  return false;
}

// The opening tag of each letter of the three word buttons.
std::string ButtonLetterTag(const std::string& id, std::size_t) {
  // The index is ignored, so every letter of a button gets the same tag. The id picks the size,
  // and any id other than the first two gets the exit button's tag.
  if (id == "play-button") {
    return "<span class=\"scrambled-letter\" style=\"font-size: 13.0vh; font-family: Teko; "
           "text-transform: uppercase; \">";
  }
  if (id == "credits-button") {
    return "<span class=\"scrambled-letter\" style=\"font-size: 5.0vh; padding-top: 1.0vh; "
           "text-transform: uppercase;\" >";
  }
  return "<span class=\"scrambled-letter\"  style=\"font-size: 4.5vh; padding-top: 1.0vh; "
         "text-transform: uppercase;\" >";
}

}  // namespace

// Seeded from the steady clock, so the scramble's random draws differ from one launch to the next.
MainMenu::MainMenu() : BaseMenu("main_menu.rml"), scramble(LetterScramble::ClockSeed()) {}

MainMenu::~MainMenu() = default;

void MainMenu::SetLinks(MainMenuLinks value) {
  // The diary panel's links are rebuilt from the new ones, so it never keeps callbacks from an
  // earlier SetLinks.
  links = std::move(value);
  diaryPanel.SetLinks(
      {links.wheelDelta, links.cursorPosition, links.moveCursor, links.setCursorHidden});
}

void MainMenu::DocumentChanged() {
  // The panels hold their own document pointer and are handed each new one.
  diaryPanel.SetDocument(document);
  settingsPanel.SetDocument(document);
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool MainMenu::DocumentVisible() const { return document != nullptr && document->IsVisible(); }

Rml::Element* MainMenu::Find(const std::string& id) const {
  return document != nullptr ? document->GetElementById(id) : nullptr;
}

void MainMenu::SetClass(const std::string& id, const std::string& name, bool on) {
  if (Rml::Element* element = Find(id)) element->SetClass(name, on);
}

void MainMenu::SetDecorator(Rml::Element* element, const std::string& value) {
  if (element != nullptr) element->SetProperty("decorator", value);
}

// Click handlers share the hover sound; the message's fields are passed through as they stand.
void MainMenu::PlayHoverSound() { PostMenuMessage("play_sfx menuHover 1.0 1.0 0.0 2"); }

double MainMenu::SteadySeconds() const {
  // A supplied clock takes precedence over the steady clock, which is read in seconds.
  if (links.steadySeconds) return links.steadySeconds();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------------
// Construction of the event table, show and update

void MainMenu::RegisterEventHandlers() {
  const std::shared_ptr<RMLEventHandler> eventHandler = EventHandler();
  // Without a document or a handler nothing is registered, and the button words are not set
  // either.
  if (document == nullptr || !eventHandler) return;
  scramble.SetWord("play-button", "start");
  scramble.SetWord("credits-button", "diary");
  scramble.SetWord("exit-button", "quit");
  // The words are set first, so the buttons are built as "start", "diary" and "quit".
  BuildButtonSpans();

  using Callable = RMLEventHandler::Callable;
  // Collected here and registered in one loop at the end, which moves each callable into its
  // listener.
  std::vector<std::tuple<std::string, std::string, Callable>> table;
  table.emplace_back("play-button", "click", [this](Rml::Event&) { OnPlay(); });
  // The second word button opens and closes the diary.
  table.emplace_back("credits-button", "click", [this](Rml::Event&) {
    if (!DocumentVisible()) return;
    PlayHoverSound();
    ToggleDiary();
  });
  table.emplace_back("exit-button", "click", [this](Rml::Event&) { OnExit(); });
  table.emplace_back("logo-button", "click", [this](Rml::Event&) { ToggleCredits(); });
  // Returns a handler bound to one clan; the logo flip is stopped, clearing its classes, before
  // the clan is chosen.
  const auto chooseClan = [this](Clan clan) {
    return [this, clan](Rml::Event&) {
      if (!DocumentVisible()) return;
      PlayHoverSound();
      StopLogoFlip();
      ChooseClan(clan);
    };
  };
  table.emplace_back("left-section", "click", chooseClan(Clan::Floreth));
  table.emplace_back("right-section", "click", chooseClan(Clan::Sundrel));
  // The logos take the pointer for their own hover; a click on one chooses its half's clan,
  // as the listener calls only the target's own handler.
  table.emplace_back("floreth-logo", "click", chooseClan(Clan::Floreth));
  table.emplace_back("sundrel-logo", "click", chooseClan(Clan::Sundrel));
  table.emplace_back("hamburger-menu-column", "click", [this](Rml::Event&) {
    if (!DocumentVisible()) return;
    PlayHoverSound();
    ToggleSettings();
  });
  // Each of these ids gets a hover pair that passes the event's target to OnHoverEnter and
  // OnHoverLeave; only three of them are word buttons.
  for (const char* id : {"play-button", "credits-button", "exit-button", "hamburger-menu-column",
                         "logo-button", "floreth-logo", "sundrel-logo", "header-column",
                         "side-text-column", "left-section", "right-section"}) {
    table.emplace_back(id, "mouseover",
                       [this](Rml::Event& event) { OnHoverEnter(event.GetTargetElement()); });
    table.emplace_back(id, "mouseout",
                       [this](Rml::Event& event) { OnHoverLeave(event.GetTargetElement()); });
  }
  for (int key = 0; key < MainMenuDiaryPanel::kSortKeys; ++key) {
    // One click handler per sort key, with the key captured by value.
    table.emplace_back(MainMenuDiaryPanel::SortButtonId(key), "click",
                       [this, key](Rml::Event&) { diaryPanel.SortBy(key); });
  }
  table.emplace_back("performance-diary-tab", "click",
                     [this](Rml::Event&) { diaryPanel.SelectTab("performance-diary"); });
  table.emplace_back("leaderboards-tab", "click",
                     [this](Rml::Event&) { diaryPanel.SelectTab("steam-promotion"); });
  for (const auto& [id, group] :
       {std::pair{"audio-on", "audio-setting"}, std::pair{"audio-off", "audio-setting"},
        std::pair{"fullscreen", "display-setting"}, std::pair{"windowed", "display-setting"}}) {
    // Each option passes its group, so the settings panel selects within that group; the clicked
    // element comes from the event's target.
    table.emplace_back(id, "click", [this, group = std::string(group)](Rml::Event& event) {
      if (DocumentVisible()) settingsPanel.Select(event.GetTargetElement(), group);
    });
  }
  table.emplace_back("apply-settings-menu-button", "click", [this](Rml::Event&) {
    if (DocumentVisible()) settingsPanel.Apply();
  });
  // The options screen: volumes and the window's size.
  table.emplace_back("options-menu-button", "click", [this](Rml::Event&) {
    if (DocumentVisible()) PostMenuMessage("menu_transition 1");
  });

  for (auto& [id, type, callable] : table) {
    ListenToMenuElement(eventHandler.get(), document, id, type, std::move(callable));
  }
}

void MainMenu::Show() {
  // The base Show runs first; then every per-visit state starts over: no clan chosen, the message
  // reset, panels closed, hover flags cleared, and the cursor and clan look neutral.
  BaseMenu::Show();
  clanChoice.ForgetChoice();
  clanMessage.Reset();
  settingsPanel.Close();
  diaryPanel.Close();
  hoveringClanArea = false;
  hoveredClanElements.clear();
  ResetCursor();
  ResetClanLook();
  if (document != nullptr) {
    Rml::Element* panels[] = {Find("credits-content"), Find("settings-content"),
                              Find("feature-coming-soon-content"), Find("default-content")};
    // The panels are switched only when all four exist; if one is missing, none of them changes.
    if (panels[0] && panels[1] && panels[2] && panels[3]) {
      for (int i = 0; i < 3; ++i) panels[i]->SetClass("visible", false);
      panels[3]->SetClass("visible", true);
    }
    // The sections' classes and the letters' decorators were reset by ResetClanLook.
    diaryPanel.Diary()->DiaryResort();
  }
  // Rebuilt from the current words, so the new spans drop any scrambled letters and colours the
  // effect left.
  BuildButtonSpans();
  spriteTimer = 0.0f;
  // Frame 0 is shown at once, before the first UpdateSprite.
  if (document != nullptr) SetCharacterFrame(0);
}

void MainMenu::Update(float dt) {
  // Per-frame order: diary, then cursor steps applied as soon as ClanChoice makes them, then the
  // sprite, the logo flip, the clan message and the scramble.
  diaryPanel.Update(dt);
  std::vector<ClanChoice::Step> cursorSteps;
  clanChoice.Update(dt, cursorSteps);
  ApplyCursorSteps(cursorSteps);
  UpdateSprite(dt);
  UpdateLogoFlip(dt);
  clanMessage.Update(dt, ElementFinder());
  scramble.Update(document, dt);
}

void MainMenu::AddDiaryEntry(const std::string& grade, int score, const std::string& runType,
                             const std::string& time, int timeMillis, bool completed) {
  diaryPanel.Diary()->DiaryAddEntry(grade, score, runType, time, timeMillis, completed);
}

// ---------------------------------------------------------------------------------------------
// Panels

void MainMenu::HidePanelsExcept(const std::string& panel) {
  // Only removes "visible" from the other panels; the caller switches the kept one on itself.
  for (const char* id : kPanels) {
    if (panel != id) SetClass(id, "visible", false);
  }
}

void MainMenu::ClearLogoToggle() { SetClass("logo-button", "toggled", false); }

void MainMenu::ShowDefaultPanel() {
  if (document == nullptr) return;
  HidePanelsExcept("default-content");
  SetClass("default-content", "visible", true);
  settingsPanel.Close();
  diaryPanel.Close();
  ClearLogoToggle();
}

bool MainMenu::Back() {
  Rml::Element* title = Find("default-content");
  // Returns false when the document is hidden, the title is missing or the title is already shown;
  // otherwise it returns to the title and reports true.
  if (!DocumentVisible() || title == nullptr || title->IsClassSet("visible")) return false;
  ShowDefaultPanel();
  return true;
}

void MainMenu::ToggleCredits() {
  if (!DocumentVisible()) return;
  PlayHoverSound();
  Rml::Element* credits = Find("credits-content");
  if (credits == nullptr) return;
  // A second press closes the credits and returns to the title, which also clears the logo's
  // toggle.
  if (credits->IsClassSet("visible")) {
    ShowDefaultPanel();
    return;
  }
  HidePanelsExcept("credits-content");
  credits->SetClass("visible", true);
  settingsPanel.Close();
  diaryPanel.Close();
  SetClass("logo-button", "toggled", true);
}

void MainMenu::ToggleDiary() {
  // Visibility is checked by the click handler, not here.
  if (document == nullptr) return;
  if (diaryPanel.IsOpen()) {
    ShowDefaultPanel();
  } else {
    // Every other panel, the title included, loses "visible"; showing the diary is left to its
    // panel's Open.
    HidePanelsExcept("diary-content");
    settingsPanel.Close();
    diaryPanel.Open();
  }
  ClearLogoToggle();
}

void MainMenu::ToggleSettings() {
  if (document == nullptr) return;
  if (settingsPanel.IsOpen()) {
    ShowDefaultPanel();
    return;
  }
  HidePanelsExcept("settings-content");
  settingsPanel.Open();
  diaryPanel.Close();
  ClearLogoToggle();
}

void MainMenu::OnExit() {
  if (!DocumentVisible()) return;
  PlayHoverSound();
  // The exit request is posted; the second argument is passed through as it stands.
  PostMenuMessage("decs_exit", 4);
}

void MainMenu::OnPlay() {
  if (!DocumentVisible()) return;
  PlayHoverSound();
  ShowDefaultPanel();
  // With no clan chosen the game does not start; the clan message is shown instead.
  if (clanChoice.Chosen() == Clan::Neutral) {
    clanMessage.Show(ElementFinder());
    return;
  }
  // Each link is optional and is skipped when unset.
  if (links.setHudClan) links.setHudClan(clanChoice.Chosen());
  if (links.clearMenuPause) links.clearMenuPause();
  // When the tutorial link reports completion, two more messages go out ahead of the scene message
  // below; that scene message is posted in both cases.
  if (links.tutorialCompleted && links.tutorialCompleted()) {
    PostMenuMessage("InitRings 2");
    PostMenuMessage("scene level0ToLevel1Transition_scene");
  }
  PostMenuMessage("scene levelt_scene");
  if (links.rerollWeather) links.rerollWeather();
}

// ---------------------------------------------------------------------------------------------
// Clan choice and the target cursor

void MainMenu::ChooseClan(Clan half) {
  std::vector<ClanChoice::Step> steps;
  // When Choose returns false, neither the look nor the cursor changes.
  if (!clanChoice.Choose(half, SteadySeconds(), steps)) return;
  // A choice can end on Neutral, which resets the look instead of applying one.
  if (clanChoice.Chosen() != Clan::Neutral) {
    ApplyClanLook(clanChoice.Chosen());
  } else {
    ResetClanLook();
  }
  ApplyCursorSteps(steps);
}

void MainMenu::SetLetterDecorators(const std::string& floreth, const std::string& sundrel) {
  if (document == nullptr) return;
  Rml::ElementList letters;
  document->GetElementsByClassName(letters, "normal-letter-3");
  // Only the first element of each class changes; "normal-letter-3" takes Floreth's decorator and
  // "normal-letter-1" takes Sundrel's.
  if (!letters.empty()) SetDecorator(letters.front(), floreth);
  letters.clear();
  document->GetElementsByClassName(letters, "normal-letter-1");
  if (!letters.empty()) SetDecorator(letters.front(), sundrel);
}

void MainMenu::SetSquares(const std::string& decorator, const char* background) {
  if (document == nullptr) return;
  Rml::ElementList squares;
  document->GetElementsByClassName(squares, "square");
  for (Rml::Element* square : squares) {
    square->SetProperty("decorator", decorator);
    // A null background keeps the one ResetClanLook set, so ApplyClanLook changes only the
    // decorator.
    if (background != nullptr) square->SetProperty("background-color", background);
  }
}

void MainMenu::ApplyClanLook(Clan clan) {
  const bool floreth = clan == Clan::Floreth;
  Rml::Element* left = Find("left-section");
  Rml::Element* right = Find("right-section");
  // The sections switch only as a pair.
  if (left && right) {
    left->SetClass("selected", floreth);
    left->SetClass("not-selected", !floreth);
    right->SetClass("selected", !floreth);
    right->SetClass("not-selected", floreth);
  }
  // The chosen clan's letters take its glowing material and deeper tint; the other clan's letters
  // take obsidian at the pale colour.
  SetLetterDecorators(
      floreth ? TextShader("LORETH", kOpal, kFlorethTint) : TextShader("LORETH", kObsidian),
      floreth ? TextShader("UNDREL", kObsidian) : TextShader("UNDREL", kLightning, kSundrelTint));
  // The squares take the chosen clan's material as a shader.
  SetSquares(std::string("shader(\"") + (floreth ? kOpal : kLightning) + "\")", nullptr);
  // The chosen clan's logo is shaded with its clan's material, and the other logo with the plain
  // glow.
  SetDecorator(Find("floreth-logo"), ShadedImageDecorator(kFlorethLogo, floreth ? kOpal : kGlow));
  SetDecorator(Find("sundrel-logo"),
               ShadedImageDecorator(kSundrelLogo, floreth ? kGlow : kLightning));
}

void MainMenu::ResetClanLook() {
  Rml::Element* left = Find("left-section");
  Rml::Element* right = Find("right-section");
  if (left && right) {
    for (Rml::Element* section : {left, right}) {
      section->SetClass("selected", false);
      section->SetClass("not-selected", false);
    }
  }
  SetLetterDecorators(TextShader("LORETH", kObsidian), TextShader("UNDREL", kObsidian));
  // The squares lose their shader and get a solid background.
  SetSquares("none", "#f5c04f");
  SetDecorator(Find("floreth-logo"), ShadedImageDecorator(kFlorethLogo, kGlow));
  SetDecorator(Find("sundrel-logo"), ShadedImageDecorator(kSundrelLogo, kGlow));
}

void MainMenu::SetStateClass(const std::string& id, Clan clan) {
  Rml::Element* element = Find(id);
  if (element == nullptr) return;
  for (Clan each : {Clan::Neutral, Clan::Floreth, Clan::Sundrel}) {
    // Exactly one of the three state classes stays on: the one for clan.
    element->SetClass(ClanChoice::StateClass(each), each == clan);
  }
}

void MainMenu::ClearAnimateClasses(const std::string& id) {
  Rml::Element* element = Find(id);
  if (element == nullptr) return;
  for (const char* name : kAnimateClasses) element->SetClass(name, false);
}

void MainMenu::ApplyCursorSteps(std::vector<ClanChoice::Step>& steps) {
  for (const ClanChoice::Step& step : steps) {
    // StopAnimations clears the animations of all three parts but leaves their state classes.
    if (step.kind == ClanChoice::Step::Kind::StopAnimations) {
      for (const char* part : kCursorParts) ClearAnimateClasses(part);
      continue;
    }
    // step.part must be 0, 1 or 2 because it indexes kCursorParts; a missing element skips the
    // step.
    const char* id = kCursorParts[step.part];
    if (Find(id) == nullptr) continue;
    // The old animation is cleared before the state class and the new from-to animation are set,
    // so a part never holds two animations; an empty animation class sets none.
    ClearAnimateClasses(id);
    SetStateClass(id, step.to);
    const std::string animation = ClanChoice::AnimationClass(step.from, step.to);
    if (!animation.empty()) SetClass(id, animation, true);
  }
  // Cleared so the caller's vector holds no steps that have already been applied.
  steps.clear();
}

void MainMenu::ResetCursor() {
  if (document == nullptr) return;
  for (const char* part : kCursorParts) {
    SetStateClass(part, Clan::Neutral);
    ClearAnimateClasses(part);
  }
  // The elements are reset first, then ClanChoice's own cursor state.
  clanChoice.ResetCursor();
}

void MainMenu::HideClanMessage() { clanMessage.Hide(ElementFinder()); }

ClanMessage::Finder MainMenu::ElementFinder() const {
  // The finder captures this, so it must not outlive the menu.
  return [this](const std::string& id) { return Find(id); };
}

// ---------------------------------------------------------------------------------------------
// The idle logo flip

void MainMenu::UpdateLogoFlip(float dt) {
  if (document == nullptr) return;
  Rml::Element* title = Find("default-content");
  // Idle means no clan chosen, the document visible and the title panel shown; anything else makes
  // LogoFlip stop and start over.
  const bool idle = clanChoice.Chosen() == Clan::Neutral && DocumentVisible() && title != nullptr &&
                    title->IsClassSet("visible");
  std::vector<LogoFlip::Step> steps;
  flip.Update(dt, idle, hoveringClanArea, steps);
  ApplyFlipSteps(steps);
}

void MainMenu::StopLogoFlip() {
  std::vector<LogoFlip::Step> steps;
  flip.Stop(steps);
  ApplyFlipSteps(steps);
}

void MainMenu::ApplyFlipSteps(std::vector<LogoFlip::Step>& steps) {
  // Looked up once per batch; ClearBoth still clears whichever logo exists.
  Rml::Element* floreth = Find("floreth-logo");
  Rml::Element* sundrel = Find("sundrel-logo");
  for (const LogoFlip::Step& step : steps) {
    if (step.kind == LogoFlip::Step::Kind::ClearBoth) {
      ClearFlipClasses(floreth);
      ClearFlipClasses(sundrel);
      continue;
    }
    // The logos flip as a pair: with one of them missing neither does.
    if (floreth == nullptr || sundrel == nullptr) continue;
    Rml::Element* logo = step.logo == LogoFlip::Logo::Floreth ? floreth : sundrel;
    // Clearing first leaves the logo with only the new flip class, whatever the previous turn set.
    ClearFlipClasses(logo);
    logo->SetClass(step.right ? "smooth-flip-right" : "smooth-flip-left", true);
  }
  steps.clear();
}

void MainMenu::ClearFlipClasses(Rml::Element* element) {
  if (element == nullptr) return;
  for (const char* name : kFlipClasses) element->SetClass(name, false);
}

// ---------------------------------------------------------------------------------------------
// Hover: the clan area, the scrambled letters

void MainMenu::OnHoverEnter(Rml::Element* target) {
  if (target == nullptr || !DocumentVisible()) return;
  const std::string& id = target->GetId();
  if (IsClanArea(id)) {
    hoveringClanArea = true;
    // Each hovered clan-area id is recorded, so leaving one while another is still hovered keeps
    // the flag set.
    hoveredClanElements.insert(id);
  }
  target->SetClass("scrambling", true);
  std::cout << id << std::flush;
  // Hovering start with no clan chosen swaps the three words to "Pick", "your" and "clan",
  // rebuilds their spans and starts staggered scrambles on all three instead of scrambling one.
  if (id == "play-button" && clanChoice.Chosen() == Clan::Neutral) {
    scramble.SetWord("play-button", "Pick");
    scramble.SetWord("credits-button", "your");
    scramble.SetWord("exit-button", "clan");
    BuildButtonSpans();
    StartPickYourClan();
  } else {
    scramble.Start(document, id);
  }
}

void MainMenu::OnHoverLeave(Rml::Element* target) {
  if (target == nullptr || !DocumentVisible()) return;
  const std::string& id = target->GetId();
  if (IsClanArea(id)) {
    hoveredClanElements.erase(id);
    bool stillInside = false;
    for (const char* each : kClanAreaIds) stillInside |= hoveredClanElements.count(each) != 0;
    // Only when no clan-area element is left does the flip stop and hold still.
    if (!stillInside) {
      hoveringClanArea = false;
      std::vector<LogoFlip::Step> steps;
      flip.LeaveClanArea(steps);
      ApplyFlipSteps(steps);
    }
  }
  // The header column keeps its scrambling class, and its effect runs to the end.
  if (id == "header-column") return;
  target->SetClass("scrambling", false);
  scramble.Leave(document, target);
  // Leaving start before a clan is chosen restores the three words, ends every scramble and
  // rebuilds the spans, which drops the gold colour Leave just set.
  if (id == "play-button" && clanChoice.Chosen() == Clan::Neutral) {
    scramble.SetWord("play-button", "start");
    scramble.SetWord("credits-button", "diary");
    scramble.SetWord("exit-button", "quit");
    scramble.Clear();
    BuildButtonSpans();
  }
}

void MainMenu::BuildLetterSpans(const std::string& id) {
  scramble.BuildLetterSpans(document, id, ButtonLetterTag);
}

void MainMenu::BuildButtonSpans() {
  for (const char* id : kButtons) BuildLetterSpans(id);
}

void MainMenu::StartPickYourClan() {
  scramble.Clear();
  // The delays stagger the words: -0.0 is not below zero, so the first counts from this frame,
  // while the second waits 0.3 s and the third 0.45 s before their first frame.
  scramble.Add("play-button", -0.0f);
  scramble.Add("credits-button", -0.3f);
  scramble.Add("exit-button", -0.45f);
  // Every button carries the scrambling class while the staggered effect runs.
  for (const char* id : kButtons) SetClass(id, "scrambling", true);
}

// ---------------------------------------------------------------------------------------------
// The walking character

std::string MainMenu::SpriteFramePath(int frame, bool back) {
  char number[16];
  // Frames count from 0 but file numbers from 01: frame 0 gives "01" and frame 11 gives "12".
  std::snprintf(number, sizeof number, "%02d", frame + 1);
  // The front images feed the sprite and the back images its shadow, frame for frame.
  return std::string(back ? "GAME/Assets/RML/images/character_back/Vov_walking_back_"
                          : "GAME/Assets/RML/images/character_front/Vov_walking_front_") +
         number + ".png";
}

void MainMenu::SetCharacterFrame(int frame) {
  SetDecorator(Find("character-sprite"), ImageDecorator(SpriteFramePath(frame, false)));
  SetDecorator(Find("character-shadow"), ImageDecorator(SpriteFramePath(frame, true)));
}

void MainMenu::UpdateSprite(float dt) {
  if (!DocumentVisible()) return;
  spriteTimer += dt;
  if (spriteTimer < kSpriteFrameSeconds) return;
  // The frame length is subtracted, so leftover time carries into the next frame; at most one
  // frame advances per call.
  spriteTimer -= kSpriteFrameSeconds;
  // Wraps to 0 after kSpriteFrames frames.
  spriteFrame = (spriteFrame + 1) % kSpriteFrames;
  SetCharacterFrame(spriteFrame);
}
