/*
 * Runs the game's menus and HUD as a system driven by text messages. Menu words open, close and
 * switch menus, start runs as chained levels load, and record finished runs in the main menu's
 * diary; any other word is looked up in a table of HUD commands for score, clocks, health, bosses,
 * hints and results. SetLinks builds the main, options and pause menus and the HUD once the RML
 * system and the event handler are reachable. Opening a menu pauses the engine and frees the
 * mouse; Unpause shows the HUD again, locks the mouse and resumes.
 */
#include "ui/screens/menu_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/decs.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"
#include "rml/rml.h"
#include "ui/rml_event_handler.h"
#include "ui/rml_system.h"
#include "ui/screens/base_menu.h"
#include "ui/screens/game_hud.h"
#include "ui/screens/menu_events.h"
#include "ui/screens/options_menu.h"
#include "ui/screens/pause_menu.h"

namespace {

// Compared with the arguments of scene_load and unloading_scene; the tutorial is also the first
// scene of the level chain.
constexpr const char* kMainMenuScene = "main_menu_scene";
constexpr const char* kTutorialScene = "levelt_scene";
// How long a hint stays when show_hint or show_hint_priority sends no time.
constexpr float kDefaultHintSeconds = 4.5f;

// Each level scene and the scene its scripts are told comes next.
struct LevelLink {
  const char* scene;
  const char* next;
};
// OnSceneLoad searches this in order. The last level leads back to the main menu, and a scene
// missing from the list starts no run.
constexpr LevelLink kLevelChain[] = {
    {"levelt_scene", "level0ToLevel1Transition_scene"},
    {"level0ToLevel1Transition_scene", "level1_scene"},
    {"level1_scene", "level1ToLevel2Transition_scene"},
    {"level1ToLevel2Transition_scene", "level2_scene"},
    {"level2_scene", "level2ToLevel3Transition_scene"},
    {"level2ToLevel3Transition_scene", "final_boss_test_scene"},
    {"final_boss_test_scene", "main_menu_scene"},
};

// Bosses the scripts name, the name shown and the health a spawn without one gets.
struct KnownBoss {
  const char* spelling;
  const char* name;
  int defaultHealth;
};
// Two spellings map to each Floreth name. ParseBossSpawn replaces only a health equal to
// kUnsetBossHealth with the default here, so a message that sends exactly 1000 also gets the
// default.
constexpr KnownBoss kKnownBosses[] = {
    {"BLISS FLORETH", "BLISS FLORETH", 2500},
    {"BLISS_FLORETH", "BLISS FLORETH", 2500},
    {"BIBERTY FLORETH", "BIBERTY FLORETH", 600},
    {"BIBERTY_FLORETH", "BIBERTY FLORETH", 600},
    {"VOLOK", "VOLOK", 300},
};
constexpr int kUnsetBossHealth = 1000;

// The integer at the start of the text after the command word ("word %d").
bool ReadIntAfterWord(const std::string& message, int& value) {
  std::string rest;
  // GetMessageRest drops the command word, and ReadMessageInt reads what follows, for example 250
  // from "boss_health_update 250".
  GetMessageRest(message, rest);
  return ReadMessageInt(rest, value);
}

// A document host over the RML system; empty once the system is gone.
MenuDocumentHost HostOf(const std::shared_ptr<RMLSystem>& documents) {
  // The callbacks hold only a weak pointer, so the menus and the HUD keep no RML system alive.
  // Once it is gone, loading returns null and the other calls do nothing.
  const std::weak_ptr<RMLSystem> weak = documents;
  MenuDocumentHost host;
  host.getOrLoadDocument = [weak](const std::string& path) -> Rml::ElementDocument* {
    const auto system = weak.lock();
    return system ? system->GetOrLoadDocument(path) : nullptr;
  };
  host.addMenuDocument = [weak](Rml::ElementDocument* document) {
    if (const auto system = weak.lock()) system->AddMenuDocument(document);
  };
  host.removeMenuDocument = [weak](Rml::ElementDocument* document) {
    if (const auto system = weak.lock()) system->RemoveMenuDocument(document);
  };
  host.showDocument = [weak](Rml::ElementDocument* document) {
    if (const auto system = weak.lock()) system->ShowDocument(document);
  };
  host.hideDocument = [weak](Rml::ElementDocument* document) {
    if (const auto system = weak.lock()) system->HideDocument(document);
  };
  return host;
}

}  // namespace

// The menus keep running while the pause menu holds the game: one of them is the pause menu.
MenuManager::MenuManager() { pausable = false; }

MenuManager::~MenuManager() = default;

// Level goes back to 1 on each Init. The empty signature is registered only when the engine
// instance exists.
void MenuManager::Init() {
  level = 1;
  if (!DECS::HasInstance()) return;
  if (const auto systems = DECS::Instance().GetManager<SystemManager>()) {
    systems->SetSignature(TypeName<MenuManager>(), Signature{});
  }
}

// The links are applied on every call. The menus are created only the first time both the RML
// system and the event handler are reachable; later calls only pass the new links on.
// HideAllDocuments then leaves nothing showing until a menu is asked for.
void MenuManager::SetLinks(MenuManagerLinks value) {
  links = std::move(value);
  ApplyLinks();
  if (initialised) return;
  const auto documents = Documents();
  initialised = documents != nullptr && EventHandler() != nullptr;
  if (!initialised) return;
  CreateMenus();
  documents->HideAllDocuments();
}

// Pushes the current links into whichever of the HUD and the pause, options and main menus exist.
// Missing ones are skipped, so this can run before CreateMenus and again after it.
void MenuManager::ApplyLinks() {
  if (hud) hud->SetLinks({.sendRingRange = links.sendRingRange, .hints = links.hints});
  if (const auto pause = std::dynamic_pointer_cast<PauseMenu>(GetMenu(kPauseMenu))) {
    pause->SetSettingsLinks(links.settings);
  }
  if (const auto options = std::dynamic_pointer_cast<OptionsMenu>(GetMenu(kOptionsMenu))) {
    options->SetSettingsLinks(links.settings);
  }
  if (const auto main = std::dynamic_pointer_cast<MainMenu>(GetMenu(kMainMenu))) {
    main->SetLinks(links.mainMenu);
    main->SetSettingsLinks(links.settings);
  }
}

// Dropping the menus and the HUD and clearing initialised lets the next SetLinks with reachable
// links build everything afresh.
void MenuManager::DetachDocuments() {
  ReleaseDocuments();
  hud.reset();
  initialised = false;
}

// SetLinks has already set initialised, so each AddMenu loads its menu's document here. The HUD is
// created after the menus, loads its own document, and is not added to the menu documents.
void MenuManager::CreateMenus() {
  AddMenu(kMainMenu, std::make_shared<MainMenu>());
  AddMenu(kOptionsMenu, std::make_shared<OptionsMenu>());
  AddMenu(kPauseMenu, std::make_shared<PauseMenu>());
  hud = std::make_shared<GameHUD>();
  ApplyLinks();
  const auto documents = Documents();
  if (documents == nullptr) return;
  hud->SetDocumentHost(HostOf(documents));
  if (Rml::Context* context = documents->GetContext()) hud->LoadDocument(context, EventHandler());
}

// Adding under an id that is already used drops the old menu from the map. Before initialisation
// the menu is only stored; ShowMenu loads its document later.
void MenuManager::AddMenu(int id, std::shared_ptr<BaseMenu> menu) {
  if (menu == nullptr) return;
  menus[id] = menu;
  // Runs again so that a menu added after SetLinks still gets its links.
  ApplyLinks();
  const auto documents = Documents();
  if (!initialised || documents == nullptr) return;
  menu->SetDocumentHost(HostOf(documents));
  Rml::Context* context = documents->GetContext();
  if (context == nullptr) return;
  menu->LoadDocument(context, EventHandler());
  if (menu->Document() != nullptr) documents->AddMenuDocument(menu->Document());
}

std::shared_ptr<BaseMenu> MenuManager::GetMenu(int id) const {
  const auto found = menus.find(id);
  return found != menus.end() ? found->second : nullptr;
}

std::shared_ptr<BaseMenu> MenuManager::GetActiveMenu() const { return GetMenu(currentMenu); }

// Null whenever no menu is open, even when the active menu has a document.
Rml::ElementDocument* MenuManager::OpenMenuDocument() const {
  if (!menuOpen) return nullptr;
  const auto active = GetActiveMenu();
  return active ? active->Document() : nullptr;
}

// Showing and hiding ----------------------------------------------------------------------------

void MenuManager::ShowMenu(int id) {
  // Asking for the menu that is already open does nothing. If the document still cannot be loaded,
  // the menu documents have already been hidden before the return at the next check.
  if (id == currentMenu && menuOpen) return;
  const auto menu = GetMenu(id);
  if (menu == nullptr) return;
  const auto documents = Documents();
  Rml::Context* context = documents ? documents->GetContext() : nullptr;
  if (menu->Document() == nullptr && context != nullptr)
    menu->LoadDocument(context, EventHandler());
  if (documents) documents->HideMenuDocuments();
  if (menu->Document() == nullptr) return;
  menu->Show();
  currentMenu = id;
  if (documents) documents->AddMenuDocument(menu->Document());
  // Only the first menu opened pauses the game. Pause sets menuOpen and calls ShowMenu again,
  // which then returns at its first check because the id is now current and menuOpen is set.
  if (!menuOpen) Pause(id);
}

// menuOpen is set before ShowMenu, so ShowMenu does not call Pause again.
void MenuManager::Pause(int id) {
  menuOpen = true;
  HideHUD();
  Post(1, "mouse_mode normal");
  Post(1, "decs_pause");
  ShowMenu(id);
}

// The HUD comes back only while the RML system is reachable. The mouse lock is posted at delivery
// level 0 and the unpause at level 1.
void MenuManager::Unpause() {
  if (!menuOpen) return;
  if (const auto documents = Documents()) {
    documents->HideMenuDocuments();
    ShowHUD();
  }
  menuOpen = false;
  Post(0, "mouse_mode locked");
  Post(1, "decs_unpause");
}

void MenuManager::ShowHUD() {
  if (hud && hud->Document() != nullptr) hud->Show();
}

void MenuManager::HideHUD() {
  if (hud && hud->Document() != nullptr) hud->Hide();
}

// Frames ----------------------------------------------------------------------------------------

void MenuManager::Update(float dt) {
  if (menuOpen) {
    if (const auto active = GetActiveMenu()) {
      // Escape or Backspace take the open menu a step back.
      if (links.backTriggered && links.backTriggered()) active->Back();
      active->Update(dt);
    }
  }
  // While the engine is paused, the pause menu's document is updated whenever it is visible, even
  // when no menu is marked open.
  const bool paused = DECS::HasInstance() && DECS::Instance().paused;
  if (paused) {
    const auto pause = GetMenu(kPauseMenu);
    if (pause && pause->Document() != nullptr && pause->Document()->IsVisible()) pause->Update(dt);
  }
  // The HUD's clocks and hints stand still while the pause menu holds the game.
  if (!menuOpen && !paused && hud) hud->Update(dt);
  // On the results screen, the skip input returns to the main menu whether or not a menu is open.
  if (hud && hud->Results().shown && links.skipTriggered && links.skipTriggered()) {
    Post(1, "scene main_menu_scene");
  }
}

// The links go with the engine's shutdown: some of them reach the engine, which is destroyed
// right after its systems shut down, however long this system is held.
void MenuManager::Shutdown() {
  ReleaseDocuments();
  // ReleaseDocuments has just cleared the menus, so ApplyLinks now reaches only the HUD. The HUD
  // is not released here and takes the empty links.
  links = {};
  ApplyLinks();
}

// Resets only the weak links to the RML system and the event handler. The HUD and initialised
// stay; DetachDocuments clears those as well.
void MenuManager::ReleaseDocuments() {
  menuOpen = false;
  menus.clear();
  links.documents.reset();
  links.eventHandler.reset();
}

// Messages --------------------------------------------------------------------------------------

void MenuManager::Post(int deliveryLevel, const std::string& text) {
  // The arguments come in the reverse order of PostMenuMessage's, and the reply is dropped.
  PostMenuMessage(text, deliveryLevel);
}

void MenuManager::Queue(int deliveryLevel, const std::string& text) {
  QueueMenuMessage(text, deliveryLevel);
}

// A word the menus know is never offered to the HUD table.
void MenuManager::HandleMessage(const std::string& message) {
  if (HandleMenuWord(message)) return;
  HandleHudWord(message);
}

// Returns true for any menu word even when its arguments do not read, so a malformed menu message
// still stops here and never reaches the HUD table.
bool MenuManager::HandleMenuWord(const std::string& message) {
  std::string argument;
  int number = 0;
  float value = 0.0f;
  if (IsMessage(message, "show_main_menu")) {
    // show_main_menu posts mouse_mode normal here, and Pause posts it again.
    Post(1, "mouse_mode normal");
    Pause(kMainMenu);
  } else if (IsMessage(message, "hide_menu") || IsMessage(message, "hide_main_menu")) {
    Post(1, "mouse_mode locked");
    Unpause();
  } else if (IsMessage(message, "menu_transition")) {
    // Only numbers up to kPauseMenu are tried; a number with no menu under it is ignored by
    // ShowMenu.
    if (ReadIntAfterWord(message, number) && number <= kPauseMenu) ShowMenu(number);
  } else if (IsMessage(message, "reload_menus")) {
    ReloadMenus();
  } else if (IsMessage(message, "menu_init")) {
    MenuInit();
  } else if (IsMessage(message, "unloading_scene")) {
    // Only leaving the main menu sets the flag that lets the tutorial count as a new run.
    if (ParseMessageArguments(message, argument) && argument == kMainMenuScene) leftMainMenu = true;
  } else if (IsMessage(message, "scene_load")) {
    // Without a scene name nothing happens, and the boss information is not hidden either.
    if (!ParseMessageArguments(message, argument)) return true;
    if (hud) hud->HideBossInfo();
    OnSceneLoad(argument);
  } else if (IsMessage(message, "add_game_success_to_diary")) {
    AddRunToDiary(true);
  } else if (IsMessage(message, "add_game_failure_to_diary")) {
    AddRunToDiary(false);
  } else if (IsMessage(message, "set_master_volume") || IsMessage(message, "set_music_volume") ||
             IsMessage(message, "set_sfx_volume")) {
    if (!ParseMessageArguments(message, argument) || !ReadMessageFloat(argument, value))
      return true;
    // "set_" and "_volume" around the channel's name.
    const std::string_view word = GetMessageName(message);
    // For set_music_volume, the word has 16 characters and substr(4, 16 - 4 - 7) gives "music";
    // set_sfx_volume gives "sfx", and set_master_volume gives "master".
    const std::string channel(word.substr(4, word.size() - 4 - 7));
    // Every volume keeps to 0..1, whichever range or script sent it.
    if (links.setVolume) links.setVolume(channel, std::clamp(value, 0.0f, 1.0f));
  } else if (IsMessage(message, "remove_notification")) {
    if (const auto options = std::dynamic_pointer_cast<OptionsMenu>(GetMenu(kOptionsMenu))) {
      options->RemoveToast();
    }
  } else {
    return false;
  }
  return true;
}

// Entering the main menu switches to menu 0 and clears the last run's results and grade. Entering
// a chained level starts it: level_reset, rings for the tutorial, the next scene queued for the
// scripts, and the menu hidden.
void MenuManager::OnSceneLoad(const std::string& scene) {
  if (scene == kMainMenuScene) {
    Post(1, "menu_transition 0");
    if (hud) {
      hud->HideResults();
      hud->ResetGradeCalculation();
    }
    return;
  }
  for (const LevelLink& link : kLevelChain) {
    if (scene != link.scene) continue;
    // The tutorial counts as a new run only when the player came from the main menu.
    const bool tutorial = scene == kTutorialScene;
    // Reaching the tutorial without leaving the main menu first changes nothing, not even the
    // flag.
    if (tutorial && !leftMainMenu) return;
    Post(0, "level_reset");
    if (tutorial) Post(1, "InitRings 0");
    // Queued rather than posted, so the scripts receive it at the end of the main loop's pass,
    // after level_reset has already been delivered.
    Queue(1, std::string("lua_delayed_call SetNextScene ") + link.next);
    Post(1, "hide_menu");
    // Cleared for every chained level, so only a tutorial reached right after leaving the main
    // menu counts as a new run.
    leftMainMenu = false;
    return;
  }
}

// Each menu and the HUD look their documents up again in the current context; without a context
// nothing happens.
void MenuManager::MenuInit() {
  const auto documents = Documents();
  Rml::Context* context = documents ? documents->GetContext() : nullptr;
  if (context == nullptr) return;
  for (const auto& [id, menu] : menus) {
    if (menu) menu->FindDocument(context);
  }
  if (hud) hud->FindDocument(context);
}

// Unlike MenuInit, this runs even with a null context, which is passed to each menu's
// ReloadDocument.
void MenuManager::ReloadMenus() {
  const auto documents = Documents();
  Rml::Context* context = documents ? documents->GetContext() : nullptr;
  for (const auto& [id, menu] : menus) {
    if (menu) menu->ReloadDocument(context);
  }
}

namespace {

// Each word and what it asks of the HUD; a word whose numbers do not read does nothing.
struct HudCommand {
  std::string_view word;
  void (*apply)(MenuManager& menus, GameHUD& hud, const std::string& message);
};
// HandleHudWord checks this in order and the first matching word wins. Each entry receives the
// manager, the HUD and the whole message.
constexpr HudCommand kHudCommands[] = {
    {"show_hud", [](MenuManager& menus, GameHUD&, const std::string&) { menus.ShowHUD(); }},
    {"hide_hud", [](MenuManager& menus, GameHUD&, const std::string&) { menus.HideHUD(); }},
    {"player_took_damage",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.SetTookDamage(); }},
    {"hud_update_score_with_time",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       std::string score;
       std::string time;
       int points = 0;
       float seconds = 0.0f;
       // Both arguments must be present and read, as an int and a float; otherwise the score and
       // time stay as they were.
       if (ParseMessageArguments(message, score, time) && ReadMessageInt(score, points) &&
           ReadMessageFloat(time, seconds)) {
         hud.UpdateScoreWithTime(points, seconds);
       }
     }},
    {"hud_update_score",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       std::string score;
       std::string unused;
       int points = 0;
       // Parsing asks for two arguments but uses only the first, so the score has to come with a
       // second word.
       if (ParseMessageArguments(message, score, unused) && ReadMessageInt(score, points)) {
         hud.UpdateScore(points);
       }
     }},
    {"hud_set_game_time",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       std::string time;
       float seconds = 0.0f;
       if (ParseMessageArguments(message, time) && ReadMessageFloat(time, seconds)) {
         hud.SetGameTime(seconds);
       }
     }},
    {"hud_reset_grade_calculation",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.ResetGradeCalculation(); }},
    {"hud_set_grade_calculator_settings",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       std::string enabled;
       std::string scale;
       float value = 0.0f;
       if (ParseMessageArguments(message, enabled, scale) && ReadMessageFloat(scale, value)) {
         // Only the exact text "1" turns the calculator on. "true" or "2" turns it off, and the
         // scale is still set.
         hud.SetGradeCalculatorSettings(enabled == "1", value);
       }
     }},
    {"hud_update_clan",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       // ClanFromMessageNumber turns the sent number into a clan; get_clan replies with the
       // reverse mapping.
       if (int clan = 0; ReadIntAfterWord(message, clan)) hud.SetClan(ClanFromMessageNumber(clan));
     }},
    {"get_clan",
     [](MenuManager&, GameHUD& hud, const std::string&) {
       if (!DECS::HasInstance()) return;
       if (const auto messaging = DECS::Instance().GetManager<MessagingManager>()) {
         // The reply becomes what a PostMenuMessage of get_clan returns to its sender.
         messaging->ReplyFormatted("%i", ClanMessageNumber(hud.RunClan()));
       }
     }},
    {"leftkey_show",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.SetLeftKeycapVisible(true); }},
    {"leftkey_hide",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.SetLeftKeycapVisible(false); }},
    {"rightkey_show",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.SetRightKeycapVisible(true); }},
    {"rightkey_hide",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.SetRightKeycapVisible(false); }},
    {"player_is_locked",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.SetPlayerLocked(true); }},
    {"player_is_unlocked",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.SetPlayerLocked(false); }},
    {"boss_is_spawned",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       // The spawn health is both the current and the full health; later health updates pass -1 as
       // the second value.
       const BossSpawn boss = MenuManager::ParseBossSpawn(message);
       hud.UpdateBossName(boss.name);
       hud.UpdateBossHealth(boss.health, boss.health);
       hud.ShowBossInfo();
     }},
    {"boss_eliminated", [](MenuManager&, GameHUD& hud, const std::string&) { hud.HideBossInfo(); }},
    {"boss_health_update",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       if (int health = 0; ReadIntAfterWord(message, health)) hud.UpdateBossHealth(health, -1);
     }},
    {"bliss_killed", [](MenuManager&, GameHUD& hud, const std::string&) { hud.StopGameClock(); }},
    {"show_results",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       // The first word decides, whatever follows it: "win" shows a won run, any other word a
       // lost one; without a word nothing shows.
       std::string rest;
       GetMessageRest(message, rest);
       std::string outcome;
       // Only the first whitespace-separated word is read, so "win now" shows a won run.
       std::istringstream(rest) >> outcome;
       if (outcome.empty()) return;
       // The grade, score and time come from the HUD's own state, not from the message.
       hud.ShowResults(outcome == "win", hud.GetGradeResult().gradeText, hud.Score(),
                       hud.RunSeconds());
     }},
    {"hide_results", [](MenuManager&, GameHUD& hud, const std::string&) { hud.HideResults(); }},
    {"clan_selection_message_hide",
     [](MenuManager& menus, GameHUD&, const std::string&) {
       if (const auto main =
               std::dynamic_pointer_cast<MainMenu>(menus.GetMenu(MenuManager::kMainMenu))) {
         main->HideClanMessage();
       }
     }},
    {"player_health_update",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       if (int health = 0; ReadIntAfterWord(message, health)) hud.SetPlayerHealth(health);
     }},
    {"player_health_changed",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       // player_health_changed does exactly what player_health_update does.
       if (int health = 0; ReadIntAfterWord(message, health)) hud.SetPlayerHealth(health);
     }},
    {"player_max_health_update",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       if (int health = 0; ReadIntAfterWord(message, health)) hud.SetPlayerMaxHealth(health);
     }},
    {"show_hint",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       // A wrong argument count leaves the words empty: an empty hint, which the queue drops.
       std::string text;
       std::string time;
       ParseMessageArguments(message, text, time);
       float seconds = kDefaultHintSeconds;
       // A time that does not read drops the hint; a missing time keeps kDefaultHintSeconds.
       if (!time.empty() && !ReadMessageFloat(time, seconds)) return;
       hud.ShowHint(text, seconds);
     }},
    {"show_hint_priority",
     [](MenuManager&, GameHUD& hud, const std::string& message) {
       std::string text;
       std::string time;
       std::string priority;
       ParseMessageArguments(message, text, time, priority);
       // An empty or missing priority becomes "normal"; text, time and priority come from three
       // arguments.
       HintRequest request{text, kDefaultHintSeconds, priority.empty() ? "normal" : priority};
       if (!time.empty() && !ReadMessageFloat(time, request.duration)) return;
       hud.ShowHintWithPriority(request);
     }},
    {"clear_all_hints",
     [](MenuManager&, GameHUD& hud, const std::string&) { hud.ClearAllHints(); }},
};

}  // namespace

// Returns false without a HUD, so no HUD word is handled before CreateMenus or after
// DetachDocuments.
bool MenuManager::HandleHudWord(const std::string& message) {
  if (!hud) return false;
  for (const HudCommand& command : kHudCommands) {
    if (!IsMessage(message, command.word)) continue;
    command.apply(*this, *hud, message);
    return true;
  }
  return false;
}

// Runs ------------------------------------------------------------------------------------------

float MenuManager::RunSeconds() const { return hud ? hud->RunSeconds() : 0.0f; }

// The grade is read before the clock stops, and the time after it. The entry goes to the main
// menu's diary; nothing is recorded without a HUD or a main menu.
void MenuManager::AddRunToDiary(bool completed) {
  if (!hud) return;
  const GradeResult grade = hud->GetGradeResult();
  hud->StopGameClock();
  const float seconds = RunSeconds();
  // Rounds to milliseconds, and the cast truncates the added 0.5 away. For 12.3456 s,
  // roundf(12345.6) is 12346, plus 0.5 is 12346.5, which is cast to 12346.
  const int ms = static_cast<int>(std::roundf(seconds * 1000.0f) + 0.5f);
  const std::string time = FormatRunTime(ms);
  const std::string runType = ClanRunType(hud->RunClan());
  if (const auto main = std::dynamic_pointer_cast<MainMenu>(GetMenu(kMainMenu))) {
    main->AddDiaryEntry(grade.gradeText, hud->Score(), runType, time, ms, completed);
  }
}

// Negative times show as zero, hundredths are truncated, and hours appear only from one hour up.
// 3723456 ms is 1 h, 2 min, 3 s and 45 hundredths, giving "1:02:03.45"; 83456 ms gives "01:23.45".
std::string MenuManager::FormatRunTime(int ms) {
  if (ms < 0) ms = 0;
  char text[32];
  const int hours = ms / 3600000;
  const int minutes = (ms % 3600000) / 60000;
  const int secs = (ms % 60000) / 1000;
  const int hundredths = (ms % 1000) / 10;
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%d:%02d:%02d.%02d", hours, minutes, secs, hundredths);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", minutes, secs, hundredths);
  }
  return text;
}

// The last space splits the name from the health. "boss_is_spawned BLISS FLORETH 1800" gives BLISS
// FLORETH with 1800, while without a number the whole rest is the name. A message without the
// exact prefix and its space returns the default BossSpawn.
BossSpawn MenuManager::ParseBossSpawn(const std::string& message) {
  BossSpawn boss;
  constexpr std::string_view kPrefix = "boss_is_spawned ";
  if (!message.starts_with(kPrefix)) return boss;
  const std::string rest = message.substr(kPrefix.size());
  const std::size_t space = rest.rfind(' ');
  int health = 0;
  if (space == std::string::npos) {
    boss.name = rest;
  } else if (ReadMessageInt(std::string_view(rest).substr(space + 1), health)) {
    boss.name = rest.substr(0, space);
    boss.health = health;
  } else {
    boss.name = rest;
  }
  // A known spelling is replaced by its shown name, and the search stops at the first match.
  for (const KnownBoss& known : kKnownBosses) {
    if (boss.name != known.spelling) continue;
    boss.name = known.name;
    if (boss.health == kUnsetBossHealth) boss.health = known.defaultHealth;
    return boss;
  }
  // VOLOLOK is matched only here, outside the table, and gets 1200 in the same case.
  if (boss.name == "VOLOLOK" && boss.health == kUnsetBossHealth) boss.health = 1200;
  return boss;
}

// Pairs each link's name with whether it is set; an expired weak pointer counts as unset.
std::vector<std::string> MenuManager::MissingLinks() const {
  return UnfilledLinks({
      {"skipTriggered", static_cast<bool>(links.skipTriggered)},
      {"backTriggered", static_cast<bool>(links.backTriggered)},
      {"sendRingRange", static_cast<bool>(links.sendRingRange)},
      {"hints.currentSceneName", static_cast<bool>(links.hints.currentSceneName)},
      {"hints.entityWithAliasExists", static_cast<bool>(links.hints.entityWithAliasExists)},
      {"setVolume", static_cast<bool>(links.setVolume)},
      {"settings.load", static_cast<bool>(links.settings.load)},
      {"settings.save", static_cast<bool>(links.settings.save)},
      {"settings.fullscreen", static_cast<bool>(links.settings.fullscreen)},
      {"settings.windowedResolution", static_cast<bool>(links.settings.windowedResolution)},
      {"settings.muteAudio", static_cast<bool>(links.settings.muteAudio)},
      {"mainMenu.setHudClan", static_cast<bool>(links.mainMenu.setHudClan)},
      {"mainMenu.clearMenuPause", static_cast<bool>(links.mainMenu.clearMenuPause)},
      {"mainMenu.tutorialCompleted", static_cast<bool>(links.mainMenu.tutorialCompleted)},
      {"mainMenu.rerollWeather", static_cast<bool>(links.mainMenu.rerollWeather)},
      {"mainMenu.wheelDelta", static_cast<bool>(links.mainMenu.wheelDelta)},
      {"mainMenu.cursorPosition", static_cast<bool>(links.mainMenu.cursorPosition)},
      {"mainMenu.moveCursor", static_cast<bool>(links.mainMenu.moveCursor)},
      {"mainMenu.setCursorHidden", static_cast<bool>(links.mainMenu.setCursorHidden)},
      {"mainMenu.steadySeconds", static_cast<bool>(links.mainMenu.steadySeconds)},
      {"documents", !links.documents.expired()},
      {"eventHandler", !links.eventHandler.expired()},
  });
}
