// The menu manager over the game's documents: which menu each word opens and what it posts, the
// HUD words, the level chain, the pause menu holding the HUD still, reloads, and the parsing of
// boss spawns and run times.

#include "ui/screens/menu_manager.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "components/rml_document.h"
#include "engine/component_manager.h"
#include "engine/entity_manager.h"
#include "tests/ui/screens/menu_test_engine.h"
#include "ui/screens/game_hud.h"
#include "ui/screens/main_menu.h"
#include "ui/screens/pause_menu.h"
#include "ui/screens/performance_diary.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using Strings = std::vector<std::string>;

// HudDocument asks the manager for the HUD's document on each call, so after a reload it returns
// whatever document the HUD now holds.
class MenuManagerTest : public menu_test::MenuEngine {
 protected:
  Rml::ElementDocument* HudDocument() const { return menus->HUD()->Document(); }
};

// After setup menuOpen is true while no menu is current, so both lookups of an active menu return
// null.
TEST_F(MenuManagerTest, StartsWithEveryScreenLoadedAndHidden) {
  EXPECT_TRUE(menus->initialised);
  EXPECT_TRUE(menus->menuOpen);
  // kNoMenu is what currentMenu holds until a menu word names one.
  EXPECT_EQ(menus->currentMenu, MenuManager::kNoMenu);
  for (const int id :
       {MenuManager::kMainMenu, MenuManager::kOptionsMenu, MenuManager::kPauseMenu}) {
    ASSERT_NE(DocumentOf(id), nullptr) << id;
    EXPECT_FALSE(DocumentOf(id)->IsVisible()) << id;
    // Every menu document is registered with the RML system as a menu document even while hidden.
    EXPECT_TRUE(documents->MenuDocuments().contains(DocumentOf(id))) << id;
  }
  ASSERT_NE(HudDocument(), nullptr);
  EXPECT_FALSE(HudDocument()->IsVisible());
  EXPECT_EQ(menus->GetActiveMenu(), nullptr);
  EXPECT_EQ(menus->OpenMenuDocument(), nullptr);
}

// One step of a walk through the menu words: the message, what it posts (level-0 posts marked
// "all:"), and the state after it.
struct MenuStep {
  // The word handed to Post, which is also the first entry of what is posted.
  const char* message;
  // What handling the word posted after echoing it, in order; "all:" marks posts sent at level 0.
  Strings posted;
  int currentMenu;
  bool menuOpen;
  bool hudVisible;
};

TEST_F(MenuManagerTest, MenuWordsOpenAndCloseTheMenus) {
  // The rows share one manager, so each one depends on those above it: the second hide_menu posts
  // only "mouse_mode locked" because the menus are already closed and there is nothing to unpause.
  const MenuStep steps[] = {
      // Menus are open from the start: the options menu shows without pausing again.
      {"menu_transition 1", {}, 1, true, false},
      {"hide_menu", {"mouse_mode locked", "all:mouse_mode locked", "decs_unpause"}, 1, false, true},
      {"hide_menu", {"mouse_mode locked"}, 1, false, true},
      // Showing a menu while playing opens the menus on it.
      {"menu_transition 2", {"mouse_mode normal", "decs_pause"}, 2, true, false},
      {"hide_main_menu",
       {"mouse_mode locked", "all:mouse_mode locked", "decs_unpause"},
       2,
       false,
       true},
      {"show_main_menu", {"mouse_mode normal", "mouse_mode normal", "decs_pause"}, 0, true, false},
      {"hide_menu", {"mouse_mode locked", "all:mouse_mode locked", "decs_unpause"}, 0, false, true},
      // The main menu is still current: opening the menus on it posts the same again.
      {"show_main_menu", {"mouse_mode normal", "mouse_mode normal", "decs_pause"}, 0, true, false},
      {"menu_transition 1", {}, 1, true, false},
      // Ids above 2, and words without an integer, are ignored.
      {"menu_transition 3", {}, 1, true, false},
      {"menu_transition", {}, 1, true, false},
      {"menu_transition one", {}, 1, true, false},
      {"menu_transition -1", {}, 1, true, false},
      {"menu_transition 0", {}, 0, true, false},
      {"menu_transition 1", {}, 1, true, false},
      {"hide_hud", {}, 1, true, false},
      {"show_hud", {}, 1, true, true},
  };
  for (const MenuStep& step : steps) {
    SCOPED_TRACE(step.message);
    Post(step.message);
    // The posted list starts with the word itself, then what its handling posted.
    Strings expected = {step.message};
    expected.insert(expected.end(), step.posted.begin(), step.posted.end());
    EXPECT_THAT(Posted(), ElementsAreArray(expected));
    EXPECT_EQ(menus->currentMenu, step.currentMenu);
    EXPECT_EQ(menus->menuOpen, step.menuOpen);
    EXPECT_EQ(Visible(HudDocument()), step.hudVisible);
    // While the menus are open the current menu's document is the one the RML system shows.
    documents->Update(0.0f);
    for (const int id :
         {MenuManager::kMainMenu, MenuManager::kOptionsMenu, MenuManager::kPauseMenu}) {
      EXPECT_EQ(Visible(DocumentOf(id)), step.menuOpen && id == step.currentMenu) << id;
    }
  }
}

TEST_F(MenuManagerTest, HudWordsReachTheHud) {
  GameHUD& hud = *menus->HUD();
  // Before any clan word the reply is "1".
  EXPECT_EQ(Post("get_clan"), "1");
  Post("hud_update_clan 2");
  EXPECT_EQ(Post("get_clan"), "2");
  // The reply does not depend on the arguments.
  EXPECT_EQ(Post("get_clan a b c"), "2");
  // A clan that is not an integer is ignored; clan 2 stays, and RunClan reports it as Floreth.
  Post("hud_update_clan two");
  EXPECT_EQ(hud.RunClan(), Clan::Floreth);

  Post("hud_update_score 1205 0.0");
  EXPECT_EQ(hud.Score(), 1205);
  // With fewer than two arguments the score word is dropped.
  Post("hud_update_score 77");  // one argument: ignored
  EXPECT_EQ(hud.Score(), 1205);
  Post("hud_update_score_with_time 300 12.5");
  EXPECT_EQ(hud.Score(), 300);
  EXPECT_FLOAT_EQ(hud.RunSeconds(), 12.5f);
  Post("hud_set_game_time 20");
  EXPECT_FLOAT_EQ(hud.RunSeconds(), 20.0f);

  Post("player_max_health_update 200");
  Post("player_health_update 50");
  // 50 of a maximum of 200 gives 0.25.
  EXPECT_FLOAT_EQ(hud.HealthFraction(), 0.25f);
  Post("player_health_changed 100");
  EXPECT_FLOAT_EQ(hud.HealthFraction(), 0.5f);
  Post("player_health_changed lots");
  // A health that is not a number leaves the fraction at 100 / 200 = 0.5.
  EXPECT_FLOAT_EQ(hud.HealthFraction(), 0.5f);

  Post("player_is_locked");
  EXPECT_TRUE(hud.PlayerLocked());
  Post("player_is_unlocked");
  EXPECT_FALSE(hud.PlayerLocked());

  // An underscore in the boss name is read as a space, so the id is the one for "BLISS FLORETH".
  Post("boss_is_spawned BLISS_FLORETH");
  EXPECT_TRUE(hud.BossActive());
  EXPECT_EQ(hud.BossId(), GameHUD::BossIdForName("BLISS FLORETH"));
  Post("boss_eliminated");
  EXPECT_FALSE(hud.BossActive());

  // After bliss_killed the clock holds: the later game time of 99 s is ignored, and the results
  // report the 20 s it stopped at.
  Post("bliss_killed");
  Post("hud_set_game_time 99");
  EXPECT_FLOAT_EQ(hud.RunSeconds(), 20.0f) << "the clock stopped at 20 s";
  Post("show_results lose");
  EXPECT_TRUE(hud.Results().shown);
  EXPECT_FALSE(hud.Results().run.won);
  EXPECT_FLOAT_EQ(hud.Results().run.seconds, 20.0f);
  Post("hide_results");
  EXPECT_FALSE(hud.Results().shown);
  Post("show_results win");
  EXPECT_TRUE(hud.Results().run.won);
  // The first word decides; words after it are ignored, and without a word nothing shows.
  Post("show_results lose");
  Post("show_results win extra");
  EXPECT_TRUE(hud.Results().run.won);
  Post("hide_results");
  Post("show_results");
  EXPECT_FALSE(hud.Results().shown);

  // Hints: an empty duration is 4.5 s; a wrong argument count asks for an empty hint, which
  // the queue drops.
  Post("hide_menu");
  // With only a text, show_hint has the wrong argument count, so its empty hint is dropped.
  Post("show_hint Jump");
  Post("show_hint Roll 3");
  // The double space gives an empty duration, which becomes 4.5 s; the next word lacks arguments
  // and is dropped, leaving the third slot free.
  Post("show_hint_priority Dodge  high");
  Post("show_hint_priority Dodge");
  menus->Update(0.0f);
  EXPECT_EQ(hud.Hints().Slots()[0].text, "Roll");
  EXPECT_FLOAT_EQ(hud.Hints().Slots()[0].remaining, 3.0f);
  EXPECT_EQ(hud.Hints().Slots()[1].text, "Dodge");
  EXPECT_FLOAT_EQ(hud.Hints().Slots()[1].remaining, 4.5f);
  EXPECT_EQ(hud.Hints().Slots()[1].priority, "high");
  EXPECT_FALSE(hud.Hints().Slots()[2].active);
  // The hints clear at once, without an update.
  Post("clear_all_hints");
  EXPECT_FALSE(hud.Hints().Slots()[0].active);
}

TEST_F(MenuManagerTest, GradeSettingsEnableThePenaltyOnlyForTheExactOne) {
  GameHUD& hud = *menus->HUD();
  // A slow run: with the penalty its grade drops.
  Post("hud_update_score_with_time 3000 200");
  // "true" does not enable the penalty; only the exact text "1" does, as the next line shows.
  Post("hud_set_grade_calculator_settings true 0.5");
  const std::string withoutPenalty = hud.GetGradeResult().gradeText;
  EXPECT_FALSE(hud.GetGradeResult().penaltyApplied);
  Post("hud_set_grade_calculator_settings 1 0.5");
  EXPECT_TRUE(hud.GetGradeResult().penaltyApplied);
  EXPECT_NE(hud.GetGradeResult().gradeText, withoutPenalty);
}

// "scene_load" of each scene: what is posted at once, and the call queued for the scripts.
struct LevelCase {
  // The scene named after "scene_load".
  const char* scene;
  // Whether "unloading_scene main_menu_scene" is posted first; the tutorial scene only acts after
  // leaving the main menu.
  bool fromMainMenu;
  Strings posted;
  const char* next;  // null: nothing queued
};

// playing is what hide_menu posts when it closes open menus, as in the menu walk above.
TEST_F(MenuManagerTest, EachLevelTellsTheScriptsTheSceneThatFollows) {
  const Strings playing = {"mouse_mode locked", "all:mouse_mode locked", "decs_unpause"};
  const auto levelPosts = [&](bool tutorial) {
    // Every level posts a reset to all, then InitRings 0 only for the tutorial, then hide_menu and
    // its posts.
    Strings posts = {"all:level_reset"};
    if (tutorial) posts.push_back("InitRings 0");
    posts.push_back("hide_menu");
    posts.insert(posts.end(), playing.begin(), playing.end());
    return posts;
  };
  const LevelCase cases[] = {
      {"levelt_scene", true, levelPosts(true), "level0ToLevel1Transition_scene"},
      {"levelt_scene", false, {}, nullptr},
      {"level0ToLevel1Transition_scene", false, levelPosts(false), "level1_scene"},
      {"level1_scene", false, levelPosts(false), "level1ToLevel2Transition_scene"},
      {"level1ToLevel2Transition_scene", false, levelPosts(false), "level2_scene"},
      {"level2_scene", false, levelPosts(false), "level2ToLevel3Transition_scene"},
      {"level2ToLevel3Transition_scene", false, levelPosts(false), "final_boss_test_scene"},
      {"final_boss_test_scene", false, levelPosts(false), "main_menu_scene"},
      {"main_menu_scene", false, {"menu_transition 0"}, nullptr},
      {"splash_scene", false, {}, nullptr},
  };
  for (const LevelCase& level : cases) {
    SCOPED_TRACE(level.scene);
    // Both flags are set again for each case so that no case depends on the one before it.
    menus->menuOpen = true;
    menus->leftMainMenu = false;
    if (level.fromMainMenu) Post("unloading_scene main_menu_scene");
    // Posted() here drops what earlier steps posted, so the check below sees only this scene_load.
    Posted();
    Post(std::string("scene_load ") + level.scene, 0);
    Strings expected = {std::string("all:scene_load ") + level.scene};
    expected.insert(expected.end(), level.posted.begin(), level.posted.end());
    EXPECT_THAT(Posted(), ElementsAreArray(expected));
    // The SetNextScene call is queued, not posted at once; delivering the queue releases it.
    messaging->DeliverQueued();
    if (level.next != nullptr) {
      EXPECT_THAT(Posted(),
                  ElementsAre(std::string("lua_delayed_call SetNextScene ") + level.next));
      // By the time the call is delivered, the main menu is no longer counted as left.
      EXPECT_FALSE(menus->leftMainMenu);
    } else {
      EXPECT_THAT(Posted(), IsEmpty());
    }
  }
}

// The main menu scene clears a won run with a 500 score at 30 s: no board, no boss, a "C" grade
// and a clock back at 0.
TEST_F(MenuManagerTest, TheMainMenuSceneClearsTheLastRun) {
  GameHUD& hud = *menus->HUD();
  Post("hud_update_score_with_time 500 30");
  Post("show_results win");
  Post("boss_is_spawned VOLOK");
  Post("scene_load main_menu_scene", 0);
  EXPECT_FALSE(hud.Results().shown);
  EXPECT_FALSE(hud.BossActive());
  EXPECT_EQ(hud.GetGradeResult().gradeText, "C");
  EXPECT_FLOAT_EQ(hud.RunSeconds(), 0.0f);
}

// Skip with no results board posts nothing; once the board shows, the same skip asks for the main
// menu scene.
TEST_F(MenuManagerTest, SkipOnTheResultsBoardGoesToTheMainMenu) {
  skip = true;
  menus->Update(0.1f);
  EXPECT_THAT(Posted(), IsEmpty());
  Post("show_results win");
  Posted();
  menus->Update(0.1f);
  EXPECT_THAT(Posted(), ElementsAre("scene main_menu_scene"));
}

TEST_F(MenuManagerTest, ThePauseMenuHoldsTheHudStillAndResumingKeepsTheRun) {
  GameHUD& hud = *menus->HUD();
  Post("hide_menu");
  Post("hud_update_score_with_time 420 10");
  Post("show_hint Jump 3");
  menus->Update(1.0f);
  // 10 s from the score word plus the 1 s update gives 11 s; the 3 s hint has 2 s left.
  ASSERT_FLOAT_EQ(hud.RunSeconds(), 11.0f);
  ASSERT_FLOAT_EQ(hud.Hints().Slots()[0].remaining, 2.0f);

  // Back in a level: the RML system pauses the game and shows the pause menu.
  RMLSystemLinks links = documents->Links();
  // A copy of the RML system's links with back pressed and a level as the scene, so its update
  // pauses the game and opens the pause menu.
  links.backTriggered = [] { return true; };
  links.currentSceneName = [] { return std::string("level1_scene"); };
  documents->SetLinks(std::move(links));
  documents->Update(0.0f);
  ASSERT_TRUE(decs->paused);
  Rml::ElementDocument* pause = DocumentOf(MenuManager::kPauseMenu);
  ASSERT_TRUE(Visible(pause));
  auto* pauseMenu = dynamic_cast<PauseMenu*>(menus->GetMenu(MenuManager::kPauseMenu).get());
  ASSERT_NE(pauseMenu, nullptr);
  pauseMenu->ToggleSettingsPanel();
  // Ten 1 s updates while paused: the HUD's clock and hint must stay at 11 s and 2 s, while the
  // pause menu itself still gets its updates.
  for (int i = 0; i < 10; ++i) menus->Update(1.0f);
  EXPECT_FLOAT_EQ(hud.RunSeconds(), 11.0f) << "the game clock ran while paused";
  EXPECT_FLOAT_EQ(hud.Hints().Slots()[0].remaining, 2.0f) << "the hint ran while paused";
  EXPECT_FALSE(pauseMenu->SettingsShown()) << "the pause menu was not updated";

  // Resume: the menu goes, the run is as it was and runs on.
  Posted();
  // Resume posts its sound, the unpause word and the hiding of its document, in that order.
  pause->GetElementById("resume-button")->DispatchEvent("click", {});
  EXPECT_THAT(Posted(), ElementsAre("play_sfx menuHover 1.0 1.0 0.0 2", "unpause_from_within_rml",
                                    "rml_hide_document pause_menu.rml"));
  EXPECT_FALSE(decs->paused);
  EXPECT_FALSE(Visible(pause));
  EXPECT_FALSE(menus->menuOpen);
  EXPECT_EQ(hud.Score(), 420);
  // The run goes on from where it stood: 11 + 1 = 12 s, and the hint is down to 1 s.
  menus->Update(1.0f);
  EXPECT_FLOAT_EQ(hud.RunSeconds(), 12.0f);
  EXPECT_FLOAT_EQ(hud.Hints().Slots()[0].remaining, 1.0f);
}

TEST_F(MenuManagerTest, ReloadsGiveTheMenusFreshDocumentsThatStillWork) {
  Post("menu_transition 2");
  Rml::ElementDocument* before = DocumentOf(MenuManager::kPauseMenu);
  // The pause menu is current, so the reloaded document shows and the old one is no longer a menu
  // document.
  Post("reload_menus");
  Rml::ElementDocument* reloaded = DocumentOf(MenuManager::kPauseMenu);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_TRUE(reloaded->IsVisible());
  EXPECT_FALSE(documents->MenuDocuments().contains(before));
  EXPECT_TRUE(documents->MenuDocuments().contains(reloaded));

  // The RML system reloads a document on its own and announces it: the menus and the HUD take
  // the new ones and wire them.
  Post("rml_reload_document pause_menu.rml");
  Post("rml_reload_document main_hud.rml");
  Rml::ElementDocument* fresh = DocumentOf(MenuManager::kPauseMenu);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(documents->GetOrLoadDocument("pause_menu.rml"), fresh);
  EXPECT_NE(HudDocument(), nullptr);
  EXPECT_EQ(documents->GetOrLoadDocument("main_hud.rml"), HudDocument());
  Posted();
  // The hover sound shows that the fresh save button's handlers are wired.
  fresh->GetElementById("save-button")->DispatchEvent("click", {});
  EXPECT_THAT(Posted(), ElementsAre("play_sfx menuHover 1.0 1.0 0.0 2"));
  EXPECT_TRUE(menus->GetMenu(MenuManager::kPauseMenu) != nullptr);
  // Updates after the reloads run on the new documents.
  documents->Update(0.0f);
  menus->Update(0.1f);
}

// The board that was on screen when the RML system reloaded the HUD's document is on the new
// one, its finished parts in place, and goes on to its end.
TEST_F(MenuManagerTest, AReloadedHudKeepsTheResultsBoardOnScreen) {
  Post("hide_menu");
  Post("show_results win");
  // 60 frames of 1/60 s add up to 1 s, which reaches stage 1 of the board.
  for (int frame = 0; frame < 60; ++frame) menus->Update(1.0f / 60.0f);  // into the clan board
  ASSERT_EQ(menus->HUD()->Results().stage, 1);
  Post("rml_reload_document main_hud.rml");
  ASSERT_TRUE(Visible(HudDocument()));
  const auto display = [&](const char* id) {
    // The context is updated before each read so the computed display reflects the classes just
    // set.
    documents->GetContext()->Update();
    return HudDocument()->GetElementById(id)->GetComputedValues().display;
  };
  EXPECT_EQ(display("results-container"), Rml::Style::Display::Flex);
  EXPECT_EQ(display("result-board"), Rml::Style::Display::Block);
  EXPECT_EQ(display("power-meter-system"), Rml::Style::Display::None);
  // The time row belongs to a later stage, so the reloaded board keeps it hidden.
  EXPECT_EQ(display("results-time"), Rml::Style::Display::None) << "shown before its stage";
  // 120 more frames, another 2 s, take the board to stage 5, where the time shows.
  for (int frame = 0; frame < 120; ++frame) menus->Update(1.0f / 60.0f);
  EXPECT_EQ(menus->HUD()->Results().stage, 5);
  EXPECT_EQ(display("results-time"), Rml::Style::Display::Flex);
  // No score was posted in this test, so the board shows 0.
  EXPECT_EQ(HudDocument()->GetElementById("results-score-value")->GetInnerRML(), "0");
}

TEST_F(MenuManagerTest, RebuildingTheMenuDocumentsKeepsTheMenus) {
  const auto components = decs->GetManager<ComponentManager>();
  // An extra entity holding a menu document, so the rebuild has a document beyond the manager's
  // own.
  components->RegisterComponent<RMLDocument>();
  const int entity = entities->CreateEntity("panel");
  RMLDocument panel;
  panel.document = documents->GetOrLoadDocument("sample_panel.rml");
  ASSERT_NE(panel.document, nullptr);
  panel._isMenuDocument = true;
  components->AddComponent(entity, panel);
  documents->entities.insert(entity);  // as the signature walk puts it there in the game

  // Rebuilding the set keeps the extra document, the three menus and the HUD.
  Post("rml_document_changed");
  EXPECT_TRUE(documents->MenuDocuments().contains(panel.document));
  for (const int id :
       {MenuManager::kMainMenu, MenuManager::kOptionsMenu, MenuManager::kPauseMenu}) {
    EXPECT_TRUE(documents->MenuDocuments().contains(DocumentOf(id))) << id;
  }
  EXPECT_TRUE(documents->MenuDocuments().contains(HudDocument()));
}

TEST_F(MenuManagerTest, AFinishedRunReachesTheMainMenusDiary) {
  auto* main = dynamic_cast<MainMenu*>(menus->GetMenu(MenuManager::kMainMenu).get());
  ASSERT_NE(main, nullptr);
  Post("hud_update_clan 2");
  // Both diary words use the score posted here; only the clan changes between them.
  Post("hud_update_score_with_time 1500 83.456");
  Post("add_game_success_to_diary");
  Post("hud_update_clan 1");
  Post("add_game_failure_to_diary");
  const std::vector<DiaryEntry>& entries = main->Diary()->Entries();
  ASSERT_EQ(entries.size(), 2u);
  for (const DiaryEntry& entry : entries) {
    EXPECT_EQ(entry.score, 1500);
    // The success was recorded with clan 2 and the failure with clan 1, giving FLORETH and
    // SUNDREL.
    EXPECT_EQ(entry.runType, entry.completed ? "FLORETH" : "SUNDREL");
  }
}

TEST_F(MenuManagerTest, TheClanMessageHidesOnItsWord) {
  Post("menu_transition 0");
  Rml::ElementDocument* main = DocumentOf(MenuManager::kMainMenu);
  // Play with no clan chosen shows the clan message.
  main->GetElementById("play-button")->DispatchEvent("click", {});
  ASSERT_TRUE(main->GetElementById("clan-selection-message")->IsClassSet("visible"));
  Post("clan_selection_message_hide");
  EXPECT_FALSE(main->GetElementById("clan-selection-message")->IsClassSet("visible"));
  // The word also takes the shrink warning off the logo.
  EXPECT_FALSE(main->GetElementById("floreth-logo")->IsClassSet("shrink-warning"));
}

TEST_F(MenuManagerTest, AReloadDuringALogoFlipFlipsTheNewDocumentsLogo) {
  Post("menu_transition 0");
  // The flip starts with the Floreth logo; the Sundrel logo follows 0.6 s later.
  menus->Update(0.1f);
  ASSERT_TRUE(DocumentOf(MenuManager::kMainMenu)
                  ->GetElementById("floreth-logo")
                  ->IsClassSet("smooth-flip-right"));
  Post("reload_menus");
  Rml::ElementDocument* fresh = DocumentOf(MenuManager::kMainMenu);
  ASSERT_NE(fresh, nullptr);
  // The flip runs on: the second logo, named by id, is the new document's, 0.6 s after the
  // update that started the flip.
  menus->Update(0.55f);
  EXPECT_FALSE(fresh->GetElementById("sundrel-logo")->IsClassSet("smooth-flip-right"));
  menus->Update(0.1f);
  EXPECT_TRUE(fresh->GetElementById("sundrel-logo")->IsClassSet("smooth-flip-right"));
}

TEST_F(MenuManagerTest, VolumeWordsReachTheVolumeLink) {
  Post("set_master_volume 0.5");
  Post("set_music_volume 0.350000");
  Post("set_sfx_volume 1");
  Post("set_sfx_volume");
  Post("set_sfx_volume loud");
  // The value reaches the link with six decimals; a word with no value or one that is not a number
  // reaches nothing.
  EXPECT_THAT(volumes, ElementsAre("master 0.500000", "music 0.350000", "sfx 1.000000"));
}

TEST_F(MenuManagerTest, EveryVolumeWordKeepsItsVolumeBetweenZeroAndOne) {
  struct Case {
    const char* value;
    const char* reaches;
  };
  // Values are clamped: -0.5 becomes 0, while 1.5, 250 and 1e30 become 1; 0.25 passes unchanged.
  const Case cases[] = {
      {"-0.5", "0.000000"}, {"1.5", "1.000000"},  {"250", "1.000000"},
      {"1e30", "1.000000"}, {"0.25", "0.250000"},
  };
  for (const char* channel : {"master", "music", "sfx"}) {
    for (const Case& c : cases) {
      volumes.clear();
      Post(std::string("set_") + channel + "_volume " + c.value);
      EXPECT_THAT(volumes, ElementsAre(std::string(channel) + " " + c.reaches))
          << channel << " " << c.value;
    }
  }
}

TEST_F(MenuManagerTest, WithoutTheRmlSystemsNothingIsMadeAndWordsDoNothing) {
  // A manager with no RML system link: nothing is created and it reports not initialised.
  MenuManager alone;
  MenuManagerLinks withoutDocuments;
  withoutDocuments.eventHandler = handler;
  alone.SetLinks(withoutDocuments);
  EXPECT_FALSE(alone.initialised);
  EXPECT_EQ(alone.HUD(), nullptr);
  // Every kind of word, and an update, must do nothing here, leaving no menu current.
  for (const char* message : {"menu_transition 1", "show_main_menu", "reload_menus", "menu_init",
                              "get_clan", "show_results win", "add_game_success_to_diary",
                              "scene_load main_menu_scene", "boss_is_spawned VOLOK 3"}) {
    alone.HandleMessage(message);
  }
  alone.Update(0.1f);
  EXPECT_EQ(alone.currentMenu, MenuManager::kNoMenu);
}

TEST(BossSpawn, NamesAndHealthFromTheMessage) {
  const struct {
    const char* message;
    const char* name;
    int health;
  } cases[] = {
      {"boss_is_spawned VOLOK", "VOLOK", 300},
      {"boss_is_spawned VOLOK 450", "VOLOK", 450},
      {"boss_is_spawned BLISS_FLORETH 1000", "BLISS FLORETH", 2500},
      {"boss_is_spawned BLISS FLORETH", "BLISS FLORETH", 2500},
      {"boss_is_spawned BIBERTY_FLORETH", "BIBERTY FLORETH", 600},
      {"boss_is_spawned VOLOLOK", "VOLOLOK", 1200},
      {"boss_is_spawned VOLOLOK 1000", "VOLOLOK", 1200},
      {"boss_is_spawned Big Crab", "Big Crab", 1000},
      {"boss_is_spawned Big Crab 80", "Big Crab", 80},
      {"boss_is_spawned", "", 1000},
      {"boss_is_spawned ", "", 1000},
  };
  for (const auto& test : cases) {
    const BossSpawn boss = MenuManager::ParseBossSpawn(test.message);
    EXPECT_EQ(boss.name, test.name) << test.message;
    EXPECT_EQ(boss.health, test.health) << test.message;
  }
}

TEST(RunTime, HoursOnlyWhenThereAreAnyAndHundredthsCut) {
  const struct {
    int ms;
    const char* text;
  } cases[] = {{0, "00:00.00"},         {83456, "01:23.45"},  {59996, "00:59.99"},
               {3723450, "1:02:03.45"}, {600000, "10:00.00"}, {-5, "00:00.00"}};
  for (const auto& test : cases)
    EXPECT_EQ(MenuManager::FormatRunTime(test.ms), test.text) << test.ms;
}

}  // namespace
