// The HUD's operations against the game's own "main_hud.rml": classes, display and texts after
// each call, the shader values it sends, the results board, and a reload while the HUD holds
// the document.

#include "ui/screens/game_hud.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/rml/rml_test_support.h"
#include "tests/support/engine_fixture.h"
#include "tests/ui/screens/menu_test_support.h"

namespace {

using testing::Contains;

// Fixture for the HUD against the real main_hud.rml: it starts DECS with a fake clock and adds a
// recording receiver, so each message the HUD sends lands in `log` as a "game:" line. It then
// loads and shows the HUD document.
class GameHUDTest : public rml_test::RmlTest {
 protected:
  // Order matters: DECS must exist before CreateManagers and before the receiver is added, and the
  // host is given before LoadDocument. The final context update gives the elements computed values
  // before any test reads them.
  void SetUp() override {
    RmlTest::SetUp();
    DECS::CreateInstance(std::make_unique<testing_support::FakeClock>());
    CreateManagers();
    DECS::Instance().AddChild(&messages);
    host = std::make_unique<menu_test::TestHost>(context);
    hud.SetDocumentHost(host->Host());
    // The lambda captures `this`, so each Update reads the current value of sendRing; a test
    // steers the keycaps by changing that field between updates.
    hud.SetLinks({.sendRingRange = [this] { return sendRing; }, .hints = {}});
    hud.LoadDocument(context, nullptr);
    document = hud.Document();
    // ASSERT in SetUp stops the test at once when the document did not load, so no test runs
    // against a null document.
    ASSERT_NE(document, nullptr);
    hud.Show();
    context->Update();
  }
  // Undoes SetUp in reverse order: the receiver leaves DECS before DECS shuts down.
  void TearDown() override {
    DECS::Instance().RemoveChild(&messages);
    DECS::Instance().Shutdown();
    RmlTest::TearDown();
  }

  // Looks the id up through hud.Document() on each call, not through the cached `document`, so
  // after a reload it reads whichever document the HUD holds now. A missing id records a failure
  // that names it, and the pointer is returned as is.
  Rml::Element* Element(const std::string& id) {
    Rml::Element* element = hud.Document()->GetElementById(id);
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
  // The computed display of an element after a context update.
  std::string Display(const std::string& id) {
    context->Update();
    // Only none, flex and block are told apart; every other display value reads as "other".
    switch (Element(id)->GetComputedValues().display) {
      case Rml::Style::Display::None:
        return "none";
      case Rml::Style::Display::Flex:
        return "flex";
      case Rml::Style::Display::Block:
        return "block";
      default:
        return "other";
    }
  }
  // Returns the whole class attribute as one string, so a comparison also checks the order of the
  // classes.
  std::string Classes(const std::string& id) {
    return Element(id)->GetAttribute<std::string>("class", "");
  }
  // Updates the context first, so a decorator that comes from a class set just before is already
  // computed.
  std::string Decorator(const std::string& id) {
    context->Update();
    return Element(id)->GetComputedValues().decorator;
  }

  std::unique_ptr<menu_test::TestHost> host;
  // Filled by the receiver below with lines such as "game:shader_uniform_update <material>
  // <uniform> <type> <value>".
  std::vector<std::string> log;
  testing_support::RecordingReceiver messages{"game", 1, &log};
  Rml::ElementDocument* document = nullptr;
  float sendRing = 0.0f;
  // Declared after host, so it is destroyed before the host it was given.
  GameHUD hud;
};

// Right after Show, only the power meter and the health panel are displayed, and the first score
// digit reads "0".
TEST_F(GameHUDTest, ShowPutsThePlayState) {
  EXPECT_TRUE(document->IsVisible());
  const std::pair<const char*, const char*> displays[] = {
      {"power-meter-system", "block"}, {"health-hud-container", "block"},
      {"results-container", "none"},   {"boss-info-container", "none"},
      {"left-keycap", "none"},         {"right-keycap", "none"},
      {"left-mash-keycap", "none"},    {"right-mash-keycap", "none"},
      {"hint-dialog-1", "none"},
  };
  for (const auto& [id, display] : displays) EXPECT_EQ(Display(id), display) << id;
  EXPECT_EQ(Element("digit-0")->GetInnerRML(), "0");
}

// 1205 gives four digit spans. The first span gets "first-digit" and the default clan class
// "sundrel". Each digit's decorator carries its own character, so digit-1 of 1205 draws "2".
TEST_F(GameHUDTest, ScoreDigitsMaterialsAndGrade) {
  log.clear();
  hud.UpdateScore(1205);
  EXPECT_EQ(hud.Digits().Digits().size(), 4u);
  EXPECT_EQ(Classes("digit-0"), "score-digit first-digit sundrel");
  EXPECT_EQ(
      Decorator("digit-1"),
      "text-shader(2 #ffdb8f center center \"./GAME/Assets/Materials/UILightningMaterial.json\")");
  EXPECT_EQ(Decorator("grade-value"),
            "text-shader(" + hud.GetGradeResult().gradeText +
                " #ffdb8f center center \"./GAME/Assets/Materials/UIGradeMaterial.json\")");
  EXPECT_THAT(log, Contains(testing::StartsWith(
                       "game:shader_uniform_update UIGradeMaterial.json gradeLevel float ")));

  // The clan recolours the meter, the score text and the digit materials at once; the spans
  // keep their class until the score changes.
  Rml::Element* firstDigit = Element("digit-0");
  // SetClan changes the meter and score classes at once but does not rebuild the digit spans. The
  // same span keeps "sundrel" and only its material changes; digit 0 of 1205 draws "1" with the
  // opal material.
  hud.SetClan(Clan::Floreth);
  EXPECT_TRUE(Element("meter-front-clan")->IsClassSet("floreth"));
  EXPECT_FALSE(Element("meter-clan-logo")->IsClassSet("sundrel"));
  EXPECT_TRUE(Element("score-value")->IsClassSet("floreth"));
  // Only the digits draw the score: the score's own element draws no second copy over them.
  EXPECT_EQ(Decorator("score-value"), "");
  EXPECT_EQ(Element("digit-0"), firstDigit);
  EXPECT_EQ(Classes("digit-0"), "score-digit first-digit sundrel");
  EXPECT_EQ(
      Decorator("digit-0"),
      "text-shader(1 #ffdb8f center center \"./GAME/Assets/Materials/UIOpalShaderMaterial.json\")");

  // Neutral: the meter reads as Sundrel, new spans as Floreth.
  hud.SetClan(Clan::Neutral);
  // A new score rebuilds the spans: 9 has one digit, so digit-1 is gone, and under Neutral the new
  // span takes "floreth".
  hud.UpdateScore(9);
  EXPECT_TRUE(Element("meter-front-clan")->IsClassSet("sundrel"));
  EXPECT_EQ(Classes("digit-0"), "score-digit first-digit floreth");
  EXPECT_EQ(hud.Document()->GetElementById("digit-1"), nullptr);
}

// Health bands go by fraction, not by raw value: 25% is critical, 26% and 50% are low, 99% is good
// and 100% is full. 1 of 2 is also low at 0.5. Health above the maximum clamps the fraction to 1
// and negative health clamps it to 0, while the text still shows the raw number, for example "-4".
TEST_F(GameHUDTest, HealthClassesAtTheirEdges) {
  const struct {
    int health;
    int maximum;
    const char* healthClass;
    float fraction;
  } cases[] = {
      {25, 100, "health-critical", 0.25f}, {26, 100, "health-low", 0.26f},
      {50, 100, "health-low", 0.5f},       {99, 100, "health-good", 0.99f},
      {100, 100, "health-full", 1.0f},     {150, 100, "health-full", 1.0f},
      {-4, 100, "health-critical", 0.0f},  {1, 2, "health-low", 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.health << "/" << c.maximum);
    hud.SetPlayerMaxHealth(c.maximum);
    log.clear();
    hud.SetPlayerHealth(c.health);
    EXPECT_FLOAT_EQ(hud.HealthFraction(), c.fraction);
    EXPECT_EQ(Element("player-health-value")->GetInnerRML(), std::to_string(c.health));
    EXPECT_EQ(Classes("player-health-value"), c.healthClass);
    // Built with %f the way the message prints the float, six decimals, so 0.25 gives "0.250000".
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "game:shader_uniform_update UIPlayerHealthMetreShaderMaterial.json "
                  "healthPercentage float %f",
                  static_cast<double>(c.fraction));
    EXPECT_THAT(log, Contains(std::string(expected)));
  }
  // The loop's last case left maximum 2 and health 1; a maximum of 0 is ignored, so the fraction
  // stays 0.5.
  hud.SetPlayerMaxHealth(0);  // ignored: 1 of 2 stays half
  EXPECT_FLOAT_EQ(hud.HealthFraction(), 0.5f);
}

// Names match case-sensitively: a space or an underscore both give the final boss, and "Volok" in
// mixed case or an empty name gives id 0 with the "default" class. Both boss elements get the
// class, and the id goes out as the int uniform bossName.
TEST_F(GameHUDTest, BossNamesHealthAndPanel) {
  const struct {
    const char* name;
    int id;
    const char* bossClass;
  } names[] = {
      {"BLISS FLORETH", 1, "final-boss"},
      {"BLISS_FLORETH", 1, "final-boss"},
      {"FINAL BOSS", 1, "final-boss"},
      {"BIBERTY_FLORETH", 2, "biberty-floreth"},
      {"VOLOK", 3, "volok"},
      {"VOLOLOK", 4, "vololok"},
      {"Volok", 0, "default"},
      {"", 0, "default"},
  };
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    log.clear();
    hud.UpdateBossName(n.name);
    EXPECT_EQ(hud.BossId(), n.id);
    EXPECT_EQ(Classes("boss-name"), n.bossClass);
    EXPECT_EQ(Classes("boss-health-value"), n.bossClass);
    EXPECT_THAT(log, Contains("game:shader_uniform_update UIBossHealthMaterial.json bossName int " +
                              std::to_string(n.id)));
  }

  hud.UpdateBossName("VOLOK");
  log.clear();
  hud.UpdateBossHealth(500, -1);  // keeps the maximum of 1000
  EXPECT_EQ(Element("boss-health-value")->GetInnerRML(), "500");
  EXPECT_EQ(Classes("boss-health-value"), "volok");
  EXPECT_THAT(log, Contains("game:shader_uniform_update UIBossHealthMaterial.json "
                            "healthPercentageBoss float 0.500000"));
  log.clear();
  // 5000 of 2000 is clamped, so the uniform is sent as 1.0, not 2.5.
  hud.UpdateBossHealth(5000, 2000);
  EXPECT_THAT(log, Contains("game:shader_uniform_update UIBossHealthMaterial.json "
                            "healthPercentageBoss float 1.000000"));

  // ShowBossInfo leaves the panel at full opacity right away; HideBossInfo also clears BossActive.
  hud.ShowBossInfo();
  EXPECT_EQ(Display("boss-info-container"), "flex");
  EXPECT_FLOAT_EQ(Element("boss-info-container")->GetComputedValues().opacity, 1.0f);
  hud.HideBossInfo();
  EXPECT_EQ(Display("boss-info-container"), "none");
  EXPECT_FALSE(hud.BossActive());
}

// A positive send-ring range lights the left keycap, a negative one the right, and zero neither.
TEST_F(GameHUDTest, KeycapsFollowSendRingAndMashKeycapsSwap) {
  hud.SetLeftKeycapVisible(true);
  hud.SetRightKeycapVisible(true);
  EXPECT_EQ(Display("left-keycap"), "flex");
  const struct {
    float range;
    bool left;
    bool right;
  } ranges[] = {{1.0f, true, false}, {-0.5f, false, true}, {0.0f, false, false}};
  for (const auto& r : ranges) {
    sendRing = r.range;
    hud.Update(0.01f);
    EXPECT_EQ(Element("left-keycap")->IsClassSet("active"), r.left) << r.range;
    EXPECT_EQ(Element("right-keycap")->IsClassSet("active"), r.right) << r.range;
  }

  // Locking shows both mash keycaps with opposite size classes. They swap once 0.48 s has built
  // up: 0.47 s does not swap, the next 0.01 s does, and another 0.48 s swaps back.
  hud.SetPlayerLocked(true);
  EXPECT_EQ(Display("left-mash-keycap"), "flex");
  EXPECT_TRUE(Element("left-mash-keycap")->IsClassSet("mash-animate-small"));
  EXPECT_TRUE(Element("right-mash-keycap")->IsClassSet("mash-animate-large"));
  hud.Update(0.47f);
  EXPECT_FALSE(hud.MashPhase());
  hud.Update(0.01f);  // 0.48 s: swap
  EXPECT_TRUE(hud.MashPhase());
  EXPECT_TRUE(Element("left-mash-keycap")->IsClassSet("mash-animate-large"));
  EXPECT_FALSE(Element("left-mash-keycap")->IsClassSet("mash-animate-small"));
  EXPECT_TRUE(Element("right-mash-keycap")->IsClassSet("mash-animate-small"));
  hud.Update(0.48f);
  EXPECT_FALSE(hud.MashPhase());

  // Unlocking hides the mash keycaps and strips both size classes, so the next lock starts from a
  // known pair.
  hud.SetPlayerLocked(false);
  EXPECT_EQ(Display("right-mash-keycap"), "none");
  for (const char* id : {"left-mash-keycap", "right-mash-keycap"}) {
    EXPECT_FALSE(Element(id)->IsClassSet("mash-animate-large")) << id;
    EXPECT_FALSE(Element(id)->IsClassSet("mash-animate-small")) << id;
  }
}

// ShowResults hides every gameplay part, including those made visible just before: boss info,
// hint, left keycap, and the mash keycaps from the lock. The container turns flex, while the board
// and the grade wait. The run records the clan in force when the board is shown.
TEST_F(GameHUDTest, ResultsReplaceTheGameplayAndPlayThroughAndHideAgain) {
  hud.ShowBossInfo();
  hud.ShowHint("hello", 5.0f);
  hud.SetLeftKeycapVisible(true);
  hud.Update(0.0f);
  hud.SetClan(Clan::Floreth);
  // A lost or won run locks the player before the board shows.
  hud.SetPlayerLocked(true);
  // 61.0 seconds later reads "01 min 01 sec" on the board.
  hud.ShowResults(false, "S", 3000, 61.0f);
  const char* const underTheBoard[] = {
      "power-meter-system", "health-hud-container", "boss-info-container", "left-keycap",
      "left-mash-keycap",   "right-mash-keycap",    "hint-dialog-1"};
  for (const char* id : underTheBoard) EXPECT_EQ(Display(id), "none") << id;
  for (const char* id : {"result-board", "results-grade"}) EXPECT_EQ(Display(id), "none") << id;
  EXPECT_EQ(Display("results-container"), "flex");
  EXPECT_EQ(hud.Results().run.clan, Clan::Floreth);

  // 200 frames of 1/60 s, about 3.3 s, take the board through to stage 5 on time alone.
  for (int frame = 0; frame < 200; ++frame) hud.Update(1.0f / 60.0f);  // no input needed
  // The play's parts stay hidden while the board shows, the keycaps too.
  for (const char* id : underTheBoard) EXPECT_EQ(Display(id), "none") << id;
  EXPECT_EQ(hud.Results().stage, 5);
  EXPECT_EQ(Display("result-board"), "block");
  EXPECT_EQ(Display("results-time"), "flex");
  EXPECT_FLOAT_EQ(Element("results-time")->GetComputedValues().opacity, 1.0f);
  EXPECT_EQ(Element("results-grade-value")->GetInnerRML(), "S");
  EXPECT_TRUE(Element("results-grade")->IsClassSet("grade-s"));
  EXPECT_EQ(Element("results-time-value")->GetInnerRML(), "01 min 01 sec");

  // HideResults puts the gameplay display back and clears the shown flag.
  hud.HideResults();
  EXPECT_EQ(Display("results-container"), "none");
  EXPECT_EQ(Display("power-meter-system"), "block");
  EXPECT_FALSE(hud.Results().shown);
}

// Covers both ways a document can be replaced, and the case where no document is left: the HUD
// keeps its state, score 42 and health 30, and applies it to whichever document it holds. Without
// a document, calls still update that state.
TEST_F(GameHUDTest, ReloadsNeverReachTheClosedDocument) {
  hud.UpdateScore(42);
  hud.SetPlayerHealth(30);
  hud.ShowHint("before", 5.0f);
  hud.Update(0.05f);  // digits mid-pop, a hint shown

  // The HUD reloads its own document: the fresh one is visible like the old and shows the state.
  hud.ReloadDocument(context);
  Rml::ElementDocument* reloaded = hud.Document();
  ASSERT_NE(reloaded, nullptr);
  EXPECT_TRUE(reloaded->IsVisible());
  hud.Update(0.05f);  // no element of the closed document is reached (the sanitizer build)
  EXPECT_EQ(Element("digit-1")->GetInnerRML(), "2");
  EXPECT_EQ(Element("player-health-value")->GetInnerRML(), "30");

  // The RML system reloads it behind the HUD's back; on "menu_init" the HUD looks again.
  reloaded->Close();
  context->Update();
  // Loaded straight into the context, so the HUD does not know of it until FindDocument looks it
  // up.
  Rml::ElementDocument* fresh = context->LoadDocument(BaseMenu::DocumentPath("main_hud.rml"));
  ASSERT_NE(fresh, nullptr);
  hud.FindDocument(context);
  ASSERT_EQ(hud.Document(), fresh);
  hud.Update(0.05f);
  // The score is applied again to the fresh document: digit-0 of 42 shows "4".
  EXPECT_EQ(Element("digit-0")->GetInnerRML(), "4");
  hud.ShowHint("after", 5.0f);
  hud.Update(0.0f);
  EXPECT_EQ(Element("hint-text-1")->GetInnerRML(), "after");

  fresh->Close();
  context->Update();
  hud.FindDocument(context);  // none left: the HUD has no document
  EXPECT_EQ(hud.Document(), nullptr);
  // With no document these calls only change the HUD's state; the score still becomes 7.
  hud.UpdateScore(7);
  hud.ShowHint("nowhere", 1.0f);
  hud.Update(0.1f);
  EXPECT_EQ(hud.Score(), 7);
}

}  // namespace
