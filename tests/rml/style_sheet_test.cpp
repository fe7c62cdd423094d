// Style sheets: each fault is reported on its own line of the file, in rules, keyframes and
// sprite sheets alike, after comments and blocks that span lines; a later keyframes block or
// sprite of a name replaces the earlier one; keyframes are kept in order of their position; a
// block's selectors share its one declaration list, and what a block holds past its bounds is
// dropped with one line.

#include "rml/style_sheet.h"

#include <string>
#include <vector>

#include "rml/fault_lines.h"
#include "tests/rml/rml_test_support.h"

namespace rml_test {
namespace {

class StyleSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rml::SetSystemInterface(&system);
    Rml::Log::ResetOnce();
  }
  void TearDown() override { Rml::SetSystemInterface(nullptr); }
  RecordingSystemInterface system;
};

TEST_F(StyleSheetTest, EachFaultNamesItsLine) {
  Rml::StyleSheet sheet;
  sheet.Parse(
      "/* a comment\n"                           // 10
      "   over two lines */ #a { color: red;\n"  // 11
      "  colr: blue; }\n"                        // 12
      "@keyframes k {\n"                         // 13
      "  from { opacity: 0; }\n"                 // 14
      "  halfway { opacity: 1; }\n"              // 15
      "}\n"                                      // 16
      "@spritesheet s { src: s.png;\n"           // 17
      "  good: 0px 0px 4px 4px;\n"               // 18
      "  bad: 1 2; }\n"                          // 19
      "#b:wobbly { color: red; }\n"              // 20
      "}\n"                                      // 21
      "#c { width\n"                             // 22
      "  ; height: 2px }\n"                      // 23
      "trailing text\n",                         // 24
      "lines.rcss", 10);
  const struct {
    const char* message;
  } expected[] = {
      {"lines.rcss:12: unknown property 'colr'"},
      {"lines.rcss:15: keyframe selector 'halfway' of 'k'"},
      {"lines.rcss:19: sprite 'bad: 1 2' of @spritesheet s"},
      {"lines.rcss:20: selector '#b:wobbly'"},
      {"lines.rcss:21: unexpected '}'"},
      {"lines.rcss:22: declaration 'width' has no ':'"},
      {"lines.rcss:24: text without a rule block"},
  };
  for (const auto& line : expected) EXPECT_EQ(system.Count(line.message), 1) << line.message;
  EXPECT_EQ(system.messages.size(), std::size(expected));
  EXPECT_NE(sheet.FindSprite("good"), nullptr);
}

TEST_F(StyleSheetTest, KeyframesWrittenOutOfOrderAreKeptByPosition) {
  Rml::StyleSheet sheet;
  sheet.Parse("@keyframes k { to { opacity: 1; } 50% { opacity: 0.2; } from { opacity: 0; } }",
              "order.rcss");
  const Rml::KeyframesRule* keyframes = sheet.FindKeyframes("k");
  ASSERT_NE(keyframes, nullptr);
  std::vector<float> positions;
  for (const Rml::Keyframe& keyframe : keyframes->keyframes) positions.push_back(keyframe.position);
  EXPECT_EQ(positions, (std::vector<float>{0.f, 0.5f, 1.f}));
}

TEST_F(StyleSheetTest, LaterKeyframesAndSpritesOfANameReplaceEarlierOnes) {
  Rml::StyleSheet first;
  first.Parse(
      "@keyframes k { from { opacity: 0; } to { opacity: 1; } }\n"
      "@spritesheet s { src: a.png; icon: 0px 0px 4px 4px; }\n",
      "first.rcss");
  Rml::StyleSheet second;
  second.Parse(
      "@keyframes k { to { opacity: 0.5; } }\n"
      "@spritesheet t { src: b.png; icon: 8px 0px 2px 2px; }\n",
      "second.rcss");
  first.Merge(second);
  const Rml::KeyframesRule* keyframes = first.FindKeyframes("k");
  ASSERT_NE(keyframes, nullptr);
  EXPECT_EQ(keyframes->keyframes.size(), 1u);
  const Rml::Sprite* icon = first.FindSprite("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->rectangle.position.x, 8.f);
  EXPECT_EQ(first.FindKeyframes("missing"), nullptr);
}

// A text of many faults of one kind: the first few are named with their lines, the rest are
// counted on one line naming the file, and every rule that parses is still kept.
TEST_F(StyleSheetTest, ManyFaultsAreNamedAFewThenCounted) {
  const auto repeated = [](const Rml::String& piece, int times) {
    Rml::String text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
  };
  const int many = 100'000;
  // A block reads only its first declarations: the bad ones among them are a fault each, and
  // the rest of the block one more.
  const int declarations = static_cast<int>(Rml::kMaxBlockDeclarations);
  const struct {
    const char* name;
    Rml::String text;
    const char* named;
    int faults;
  } cases[] = {
      {"bad selectors", repeated("#,", many) + "#ok { color: red; }", "many.rcss:1: selector '#'",
       many},
      {"stray braces", "#ok { color: red; }\n" + repeated("}", many), "many.rcss:2: unexpected '}'",
       many},
      {"bad declarations", "#ok { color: red;\n" + repeated("colr: blue;\n", many) + "}",
       ": unknown property 'colr'", (declarations - 1) + 1},  // after color, then the rest
      {"bad keyframe selectors",
       "#ok { color: red; } @keyframes k { " + repeated("halfway,", many) + "to { opacity: 1; } }",
       "many.rcss:1: keyframe selector 'halfway' of 'k'", many},
  };
  for (const auto& row : cases) {
    system.messages.clear();
    Rml::Log::ResetOnce();
    Rml::StyleSheet sheet;
    sheet.Parse(row.text, "many.rcss");
    const int named = static_cast<int>(Rml::FaultLines::kNamed);
    EXPECT_EQ(system.Count(row.named), named) << row.name;
    EXPECT_EQ(system.Count("many.rcss: " + std::to_string(row.faults - named) +
                           " more faults not named one by one"),
              1)
        << row.name;
    EXPECT_EQ(sheet.GetRules().size(), 1u) << row.name;
  }
}

// Every rule and keyframe a block's selectors make points at the block's one list, in the sheet
// that parsed it and in a document's sheet it was merged into.
TEST_F(StyleSheetTest, ABlocksSelectorsShareOneDeclarationList) {
  Rml::StyleSheet sheet;
  sheet.Parse(
      "#a, .b, p { color: red; width: 10px; }\n"
      "@keyframes k { from, 50%, to { opacity: 0.5; } }\n",
      "shared.rcss");
  const std::vector<Rml::StyleRule>& rules = sheet.GetRules();
  ASSERT_EQ(rules.size(), 3u);
  ASSERT_NE(rules[0].declarations, nullptr);
  EXPECT_EQ(rules[0].declarations->size(), 2u);
  EXPECT_EQ(rules[1].declarations.get(), rules[0].declarations.get());
  EXPECT_EQ(rules[2].declarations.get(), rules[0].declarations.get());
  const Rml::KeyframesRule* keyframes = sheet.FindKeyframes("k");
  ASSERT_NE(keyframes, nullptr);
  ASSERT_EQ(keyframes->keyframes.size(), 3u);
  for (const Rml::Keyframe& keyframe : keyframes->keyframes)
    EXPECT_EQ(keyframe.declarations.get(), keyframes->keyframes[0].declarations.get());

  Rml::StyleSheet merged;
  merged.Merge(sheet);
  ASSERT_EQ(merged.GetRules().size(), 3u);
  for (const Rml::StyleRule& rule : merged.GetRules())
    EXPECT_EQ(rule.declarations.get(), rules[0].declarations.get());
}

// A block of more declarations, or a @keyframes block of more selectors, than its bound keeps
// the first ones, in order, and drops the rest unread (a fault among them is not named), with
// one line naming the block and the count dropped.
TEST_F(StyleSheetTest, WhatABlockHoldsPastItsBoundIsDroppedWithOneLine) {
  constexpr size_t kDeclarations = Rml::kMaxBlockDeclarations;
  constexpr size_t kKeyframes = Rml::StyleSheet::kMaxKeyframes;
  constexpr size_t kPast = 2'000;
  // Widths 1px, 2px, ...; keyframes at 0%, 0.01%, 0.02%, ..., over three blocks: the bound falls
  // inside the second, and the third is wholly past it.
  Rml::String widths;
  for (size_t i = 1; i <= kDeclarations + kPast; ++i)
    widths += "width: " + std::to_string(i) + "px;\n";
  const auto percents = [](size_t from, size_t to) {
    Rml::String list;
    for (size_t i = from; i < to; ++i)
      list += (i > from ? ", " : "") + std::to_string(i / 100) + (i % 100 < 10 ? ".0" : ".") +
              std::to_string(i % 100) + "%";
    return list;
  };
  const size_t split = kKeyframes + kPast / 2;
  const Rml::String steps = percents(0, kKeyframes - 1) + " { opacity: 0; }\n" +
                            percents(kKeyframes - 1, split) + " { opacity: 1; }\n" +
                            percents(split, kKeyframes + kPast) + " { opacity: 0.5; colr: 1; }\n";
  const auto numbers = [](size_t count, float first, float step) {
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) out.push_back(first + step * float(i));
    return out;
  };
  const struct {
    const char* name;
    Rml::String text;
    std::vector<float> (*kept)(const Rml::StyleSheet&);
    std::vector<float> expected;
    Rml::String line;
  } cases[] = {
      {"declarations", "#a {\n" + widths + "colr: 1; }",
       [](const Rml::StyleSheet& sheet) {
         std::vector<float> out;
         for (const Rml::StyleRule& rule : sheet.GetRules())
           for (const Rml::Declaration& declaration : *rule.declarations)
             out.push_back(declaration.value.number);
         return out;
       },
       numbers(kDeclarations, 1.f, 1.f),
       "bounds.rcss:1: a block holds at most " + std::to_string(kDeclarations) +
           " declarations; the " + std::to_string(kPast + 1) + " after them are dropped"},
      {"keyframe selectors", "@keyframes k {\n" + steps + "}",
       [](const Rml::StyleSheet& sheet) {
         std::vector<float> out;
         if (const Rml::KeyframesRule* rule = sheet.FindKeyframes("k"))
           for (const Rml::Keyframe& keyframe : rule->keyframes) out.push_back(keyframe.position);
         return out;
       },
       numbers(kKeyframes, 0.f, 0.0001f),
       "bounds.rcss:1: @keyframes k holds at most " + std::to_string(kKeyframes) +
           " keyframes; the " + std::to_string(kPast) + " after them are dropped"},
  };
  for (const auto& row : cases) {
    system.messages.clear();
    Rml::StyleSheet sheet;
    sheet.Parse(row.text, "bounds.rcss");
    const std::vector<float> kept = row.kept(sheet);
    ASSERT_EQ(kept.size(), row.expected.size()) << row.name;
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_FLOAT_EQ(kept[i], row.expected[i]) << row.name;
    EXPECT_EQ(system.Count(row.line), 1) << row.name;
    EXPECT_EQ(system.messages.size(), 1u) << row.name;
  }
}

// The cascade over shared lists: each rule keeps its own selector's specificity and its own
// place in source order, so a later block overrides an earlier one for the selectors it names
// and for no other.
class SharedDeclarationsCascadeTest : public RmlTest {};

TEST_F(SharedDeclarationsCascadeTest, EachSelectorOfABlockCascadesOnItsOwn) {
  Rml::ElementDocument* document = Show(
      "<rml><head><style>"
      "#a, .b, span { color: #ff0000; width: 10px; }"
      ".b { color: #0000ff; }"
      "</style></head><body>"
      "<div id='a' class='b'/><div id='b' class='b'/><span id='s'/><div id='none'/>"
      "</body></rml>");
  ASSERT_NE(document, nullptr);
  const Rml::Colourb red(255, 0, 0, 255), blue(0, 0, 255, 255), black(0, 0, 0, 255);
  const struct {
    const char* id;
    Rml::Colourb colour;
    bool styled;  // width 10px from the shared list
  } cases[] = {
      {"a", red, true},   // #a outweighs the later .b
      {"b", blue, true},  // the later .b block overrides the first for .b only
      {"s", red, true},   // span
      {"none", black, false},
  };
  for (const auto& row : cases) {
    const Rml::Element* element = document->GetElementById(row.id);
    ASSERT_NE(element, nullptr) << row.id;
    EXPECT_EQ(element->GetComputedValues().color, row.colour) << row.id;
    EXPECT_EQ(element->GetComputedValues().width.value == 10.f, row.styled) << row.id;
  }
}

}  // namespace
}  // namespace rml_test
