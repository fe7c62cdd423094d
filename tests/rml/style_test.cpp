// The cascade: which declaration wins (specificity, source order, inline style, !important),
// what inherits, and which selectors match.

#include "tests/rml/rml_test_support.h"

namespace rml_test {
namespace {

using StyleTest = RmlTest;

// Returns the computed colour of the element with the given id. Callers pass only ids that appear
// in the markup they showed.
Rml::Colourb ColourOf(Rml::ElementDocument* document, const char* id) {
  return document->GetElementById(id)->GetComputedValues().color;
}

// Each case shows its own document with one style block around an element x, checks x's colour and
// closes the document. In the cases, #x outweighs a later .c. Two equal p rules let the later blue
// win. An inline style beats #x unless an !important rule applies, and between two !important
// rules source order decides, giving lime. "div > p" does not match through a span, so x stays
// black.
TEST_F(StyleTest, SpecificityThenSourceOrderThenInlineThenImportant) {
  struct Case {
    const char* style;
    const char* element;
    Rml::Colourb expected;
  };
  const Rml::Colourb red(255, 0, 0), blue(0, 0, 255), lime(0, 255, 0);
  const Case cases[] = {
      {"#x { color: red; } .c { color: blue; }", "<p id='x' class='c'/>", red},
      {".c { color: red; } p { color: blue; }", "<p id='x' class='c'/>", red},
      {"p { color: red; } p { color: blue; }", "<p id='x'/>", blue},
      {".a.b { color: red; } .b { color: blue; }", "<p id='x' class='a b'/>", red},
      {"div p { color: red; } p { color: blue; }", "<div><p id='x'/></div>", red},
      {"#x { color: red; }", "<p id='x' style='color: blue'/>", blue},
      {"p { color: red !important; } #x { color: lime; }", "<p id='x' style='color: blue'/>", red},
      {"p { color: red !important; } p { color: lime !important; }", "<p id='x'/>", lime},
      {"div > p { color: red; }", "<div><span><p id='x'/></span></div>", Rml::Colourb(0, 0, 0)},
      {"div > span p { color: red; }", "<div><span><div><p id='x'/></div></span></div>", red},
      {"[data-kind] { color: red; }", "<p id='x' data-kind='q'/>", red},
      {"[data-kind=q] { color: red; } [data-kind=r] { color: blue; }", "<p id='x' data-kind='q'/>",
       red},
      {"* { color: blue; } p { color: red; }", "<p id='x'/>", red},
      {"input:checked { color: red; }", "<input id='x' type='checkbox' checked=''/>", red},
  };
  for (const Case& test : cases) {
    Rml::ElementDocument* document = Show(Rml::String("<rml><head><style>") + test.style +
                                          "</style></head><body>" + test.element + "</body></rml>");
    EXPECT_EQ(ColourOf(document, "x"), test.expected) << test.style << " / " << test.element;
    document->Close();
  }
}

// Inherited values come from the parent's computed values, while non-inherited ones fall back to
// their initial values.
TEST_F(StyleTest, InheritedPropertiesFlowDownAndOthersDoNot) {
  Rml::ElementDocument* document = Show(
      "<rml><head><style>#outer { color: #102030; font-size: 20px; line-height: 1.5; "
      "background-color: red;"
      " padding: 4px; visibility: hidden; } #inner { font-size: 2em; } #em { width: 2em; "
      "}</style></head>"
      "<body><div id='outer'><div id='inner'><div id='em'/></div></div></body></rml>");
  const Rml::ComputedValues& inner = document->GetElementById("inner")->GetComputedValues();
  EXPECT_EQ(inner.color, Rml::Colourb(0x10, 0x20, 0x30));
  // 2em is taken against the 20px inherited from #outer, giving 40.
  EXPECT_FLOAT_EQ(inner.font_size, 40.f);
  EXPECT_FLOAT_EQ(inner.line_height, 60.f);  // a factor is inherited, not the pixels
  // The background colour does not inherit, so inner's is fully transparent.
  EXPECT_EQ(inner.background_color.alpha, 0);
  EXPECT_FLOAT_EQ(inner.padding[0].value, 0.f);
  // Visibility does inherit, so hidden reaches the inner element too.
  EXPECT_EQ(inner.visibility, Rml::Style::Visibility::Hidden);
  // For #em, em resolves against its own inherited 40px font size, so 2em gives 80.
  EXPECT_FLOAT_EQ(document->GetElementById("em")->GetComputedValues().width.value, 80.f);
}

// With a density-independent pixel ratio of 2, 3dp becomes 6px.
TEST_F(StyleTest, UnitsAndColoursParse) {
  context->SetDensityIndependentPixelRatio(2.f);
  Rml::ElementDocument* document = Show(
      "<rml><head><style>body { font-size: 10px; } #a { width: 10vw; height: 10vh; margin-left: "
      "3dp; margin-top: 2rem;"
      " color: #abc; background-color: rgba(255, 0, 0, 0.5); border-top-color: #11223344; "
      "}</style></head>"
      "<body><div id='a'/></body></rml>");
  const Rml::ComputedValues& values = document->GetElementById("a")->GetComputedValues();
  // 10vw giving 80 and 10vh giving 60 means the context is 800 by 600.
  EXPECT_FLOAT_EQ(values.width.value, 80.f);
  EXPECT_FLOAT_EQ(values.height.value, 60.f);
  EXPECT_FLOAT_EQ(values.margin[Rml::kLeft].value, 6.f);
  EXPECT_FLOAT_EQ(values.margin[Rml::kTop].value, 32.f);  // rem is the root size of 16px
  // Each digit of the three-digit form is doubled, so #abc becomes aa, bb, cc.
  EXPECT_EQ(values.color, Rml::Colourb(0xaa, 0xbb, 0xcc));
  // Half of 255 is rounded to 128 here, with no premultiplying.
  EXPECT_EQ(values.background_color, Rml::Colourb(255, 0, 0, 128));
  // In eight-digit hex, the last pair is the alpha.
  EXPECT_EQ(values.border_colour[Rml::kTop], Rml::Colourb(0x11, 0x22, 0x33, 0x44));
}

// Class, inline property and removal changes only show in layout after context->Update().
TEST_F(StyleTest, ClassAndPropertyChangesRestyleAtTheNextUpdate) {
  Rml::ElementDocument* document = Show(
      "<rml><head><style>div { display: block; height: 10px; } .tall { height: 30px; } .tall span "
      "{ color: red; }"
      "</style></head><body><div id='a'><span id='s'>x</span></div><div id='b'/></body></rml>");
  Rml::Element* a = document->GetElementById("a");
  a->SetClass("tall", true);
  EXPECT_TRUE(a->IsClassSet("tall"));
  context->Update();
  EXPECT_FLOAT_EQ(BorderBox(document, "a").size.y, 30.f);
  // b follows a in the flow, so its top moves with a's new height.
  EXPECT_FLOAT_EQ(BorderBox(document, "b").position.y, 30.f);
  EXPECT_EQ(ColourOf(document, "s"), Rml::Colourb(255, 0, 0));
  // The inline property of 12px beats the .tall rule's 30px.
  a->SetProperty("height", "12px");
  context->Update();
  EXPECT_FLOAT_EQ(BorderBox(document, "a").size.y, 12.f);
  // With both the inline height and the class gone, the plain div rule's 10px applies again.
  a->RemoveProperty("height");
  a->SetClass("tall", false);
  context->Update();
  EXPECT_FLOAT_EQ(BorderBox(document, "a").size.y, 10.f);
  // A value that does not parse is refused, and the call returns false.
  EXPECT_FALSE(a->SetProperty("height", "twelve"));
}

TEST_F(StyleTest, StyleAddedAtRunTimeApplies) {
  Rml::ElementDocument* document = Show("<rml><body><div id='a'/></body></rml>");
  // The style element arrives as inner RML of a body element, and its rule applies from the next
  // update.
  document->GetElementById("a")->SetInnerRML("<style>#a { color: red; }</style>");
  context->Update();
  EXPECT_EQ(ColourOf(document, "a"), Rml::Colourb(255, 0, 0));
}

// A style element added at run time brings its rules, after the loaded ones, and takes them
// away again when it is removed: elements that come and go leave the sheet as it was.
TEST_F(StyleTest, AStyleElementsRulesGoWithIt) {
  Rml::ElementDocument* document = Show(
      "<rml><head><style>#a { color: #0000ff; }</style></head><body><div id='a'/></body></rml>");
  // This is the rule count taken from the loaded head style, against which the sheet is checked
  // once the added elements are gone.
  const std::size_t loadedRules = document->GetStyleSheet().GetRules().size();
  // Creates a style element, fills its text, appends it to the document and returns the appended
  // element so it can be removed later.
  const auto addStyle = [&](const char* text) {
    Rml::ElementPtr style = document->CreateElement("style");
    style->SetInnerRML(text);
    return document->AppendChild(std::move(style));
  };
  Rml::Element* red = addStyle("#a { color: #ff0000; }");
  Rml::Element* green = addStyle("#a { color: #00ff00; }");
  context->Update();
  EXPECT_EQ(ColourOf(document, "a"), Rml::Colourb(0, 255, 0)) << "the last one added wins";
  // Removing the newest style element uncovers the earlier one added, then the loaded rule.
  document->RemoveChild(green);
  context->Update();
  EXPECT_EQ(ColourOf(document, "a"), Rml::Colourb(255, 0, 0));
  document->RemoveChild(red);
  context->Update();
  EXPECT_EQ(ColourOf(document, "a"), Rml::Colourb(0, 0, 255));
  EXPECT_EQ(document->GetStyleSheet().GetRules().size(), loadedRules);
}

TEST_F(StyleTest, HoverFollowsTheMouse) {
  Rml::ElementDocument* document = Show(
      "<rml><head><style>div { display: block; height: 50px; } #a:hover { height: 60px; } "
      "#a:active { color: red; }"
      "</style></head><body><div id='a'/><div id='b'/></body></rml>");
  // The point (10, 10) lies inside a, which spans the first 50 pixels.
  context->ProcessMouseMove(10, 10, 0);
  context->Update();
  EXPECT_TRUE(document->GetElementById("a")->IsPseudoClassSet("hover"));
  EXPECT_FLOAT_EQ(BorderBox(document, "a").size.y, 60.f);
  // While the button is held, a also matches :active and turns red.
  context->ProcessMouseButtonDown(0, 0);
  context->Update();
  EXPECT_EQ(ColourOf(document, "a"), Rml::Colourb(255, 0, 0));
  context->ProcessMouseButtonUp(0, 0);
  // At y 80 the pointer lies inside b, whichever height a has at that moment, so hover moves to b.
  context->ProcessMouseMove(10, 80, 0);
  context->Update();
  EXPECT_FALSE(document->GetElementById("a")->IsPseudoClassSet("hover"));
  EXPECT_TRUE(document->GetElementById("b")->IsPseudoClassSet("hover"));
  // Once a loses hover, its height falls back to the plain 50px.
  EXPECT_FLOAT_EQ(BorderBox(document, "a").size.y, 50.f);
}

}  // namespace
}  // namespace rml_test
