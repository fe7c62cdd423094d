// The score digits: the pop's scale table and the spans built in a real document.

#include "ui/screens/score_display.h"

#include <string>

#include "tests/rml/rml_test_support.h"

namespace {

// Every digit peaks at 1.3 half way, at 0.075 s. The first digit starts and rests at 1.4, and the
// others at 1.0. The pop is done from 0.15 s on, and any later timer gives the rest scale.
TEST(DigitPopTest, ScaleAtChosenMoments) {
  const struct {
    float timer;
    bool first;
    float scale;
    bool done;
  } cases[] = {
      {0.0f, true, 1.4f, false},        {0.0f, false, 1.0f, false},
      {0.0375f, true, 1.29123f, false}, {0.0375f, false, 1.32631f, false},
      {0.075f, true, 1.3f, false},      {0.075f, false, 1.3f, false},  // the peak, half way
      {0.1125f, true, 1.40877f, false}, {0.1125f, false, 0.97369f, false},
      {0.15f, true, 1.4f, true},        {0.15f, false, 1.0f, true},
      {9.0f, false, 1.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.timer << (c.first ? " first" : " other"));
    const DigitPop pop = DigitPopAt(c.timer, c.first);
    EXPECT_NEAR(pop.scale, c.scale, 1e-4f);
    EXPECT_EQ(pop.done, c.done);
  }
  // The first digit's rest text has six decimals, while the others use the literal "scale(1.0)".
  EXPECT_EQ(DigitRestTransform(true), "scale(1.400000)");
  EXPECT_EQ(DigitRestTransform(false), "scale(1.0)");
  EXPECT_EQ(ScaleTransform(1.29123f), "scale(1.291230)");
}

class ScoreDisplayTest : public rml_test::RmlTest {};

TEST_F(ScoreDisplayTest, SpansAreRebuiltOnlyWhenTheScoreChanges) {
  Rml::ElementDocument* document = Show("<rml><body><div id='score-value'/></body></rml>");
  ScoreDisplay display;
  // Before Bind, SetScore builds nothing and records no shown score.
  display.SetScore(7, Clan::Sundrel);  // not bound: nothing
  EXPECT_FALSE(display.LastShown().has_value());

  display.Bind(document);
  // 1205 makes spans digit-0 to digit-3. Only digit-0 carries first-digit, every span carries the
  // clan class, and each starts its pop.
  display.SetScore(1205, Clan::Sundrel);
  ASSERT_EQ(display.Digits().size(), 4u);
  Rml::Element* first = document->GetElementById("digit-0");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetAttribute<std::string>("class", ""), "score-digit first-digit sundrel");
  EXPECT_EQ(document->GetElementById("digit-3")->GetAttribute<std::string>("class", ""),
            "score-digit sundrel");
  EXPECT_EQ(document->GetElementById("digit-3")->GetInnerRML(), "5");
  for (const DigitEntry& digit : display.Digits()) EXPECT_TRUE(digit.animating) << digit.id;

  // 0.2 s is past the 0.15 s pop, so every digit stops animating.
  display.Update(0.2f);
  for (const DigitEntry& digit : display.Digits()) EXPECT_FALSE(digit.animating) << digit.id;
  display.SetScore(1205, Clan::Floreth);  // same score: the spans stay, the clan is noted
  EXPECT_EQ(document->GetElementById("digit-0"), first);
  for (const DigitEntry& digit : display.Digits()) EXPECT_FALSE(digit.animating) << digit.id;

  display.SetScore(-1, Clan::Neutral);  // a new score with no clan gets Floreth spans
  ASSERT_EQ(display.Digits().size(), 2u);
  EXPECT_EQ(document->GetElementById("digit-0")->GetAttribute<std::string>("class", ""),
            "score-digit first-digit floreth");
  EXPECT_EQ(document->GetElementById("digit-0")->GetInnerRML(), "-");
  // The shorter score leaves none of the four earlier spans behind.
  EXPECT_EQ(document->GetElementById("digit-2"), nullptr);
  EXPECT_EQ(display.LastShown(), -1);
}

}  // namespace
