// Malformed documents and style sheets load what they can and say where the fault is; limits
// keep hostile input bounded.

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "rml/document_parser.h"
#include "rml/file_reader.h"
#include "rml/style_sheet.h"
#include "tests/rml/rml_test_support.h"
#include "tests/support/bounded_run.h"
#include "tests/support/temp_folder.h"

namespace rml_test {
namespace {

using ::testing::HasSubstr;
using ErrorTest = RmlTest;

TEST_F(ErrorTest, MalformedDocumentReportsFileAndLineAndKeepsWhatWasRead) {
  Rml::ElementDocument* document =
      Show("<rml><body>\n<div id='a'/>\n<div id='b'>\n</p>\n</body></rml>", "menus/broken.rml");
  ASSERT_NE(document, nullptr);
  EXPECT_NE(document->GetElementById("a"), nullptr);
  // On failure the first logged message is printed, to show what was reported instead.
  EXPECT_EQ(system.Count("menus/broken.rml:4:"), 1)
      << (system.messages.empty() ? "" : system.messages[0].second);
}

TEST_F(ErrorTest, MalformedStyleSheetSkipsTheBadPartsOnly) {
  Rml::ElementDocument* document = Show(
      "<rml><head><style>\n"
      "#a { color: red; widht: 10px; height: 12px; }\n"
      "#a { width: banana; }\n"
      "#a:nonsense { color: blue; }\n"
      "#a { background-color: lime }\n"
      "}\n"
      "</style></head><body><div id='a'/></body></rml>",
      "hud.rml");
  const Rml::ComputedValues& values = document->GetElementById("a")->GetComputedValues();
  EXPECT_EQ(values.color, Rml::Colourb(255, 0, 0));
  EXPECT_FLOAT_EQ(values.height.value, 12.f);
  EXPECT_EQ(values.background_color, Rml::Colourb(0, 255, 0));
  EXPECT_EQ(system.Count("hud.rml:2: unknown property 'widht'"), 1);
  EXPECT_EQ(system.Count("hud.rml:3: invalid value 'banana' for 'width'"), 1);
  EXPECT_EQ(system.Count("hud.rml:4: selector '#a:nonsense'"), 1);
  EXPECT_EQ(system.Count("hud.rml:6: unexpected '}'"), 1);
}

// Loading the same faulty sheet three times logs the unknown property only once.
TEST_F(ErrorTest, UnknownPropertyIsReportedOnce) {
  for (int i = 0; i < 3; ++i)
    Show("<rml><head><style>p { glow: 1; }</style></head><body><p/></body></rml>", "same.rml");
  EXPECT_EQ(system.Count("unknown property 'glow'"), 1);
}

// A missing document yields null with one line naming it. A linked sheet and an image resolve
// against the document's folder (ui/), and the missing image's path still reaches the render
// interface's loader.
TEST_F(ErrorTest, MissingFilesFailCleanly) {
  EXPECT_EQ(context->LoadDocument("/nonexistent/menu.rml"), nullptr);
  EXPECT_EQ(system.Count("/nonexistent/menu.rml"), 1);
  Rml::ElementDocument* document = Show(
      "<rml><head><link type='text/rcss' href='missing.rcss'/></head><body><img id='i' "
      "src='missing.png'/></body></rml>",
      "ui/menu.rml");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(system.Count("cannot read style sheet 'ui/missing.rcss'"), 1);
  EXPECT_EQ(render.loaded_textures, (std::vector<Rml::String>{"ui/missing.png"}));
  EXPECT_FALSE(Rml::LoadFontFace("/nonexistent/font.ttf"));
}

// A document, a style sheet link or a font that is a FIFO (whose open would block until a
// writer came) or a device without end is refused at once with its name and the reason, and a
// document far larger than any menu at the ceiling; the linking document still loads. Each load
// runs in a child with a bounded wait, which prints what the library logged.
TEST_F(ErrorTest, OnlyRegularFilesWithinTheCeilingAreRead) {
  testing_support::TempFolder folder;
  // MakeFifo creates a FIFO at the given path in the temporary folder.
  const std::string fifo = (folder.path / "menu.rcss").string();
  ASSERT_TRUE(testing_support::MakeFifo(fifo));
  const std::string huge = (folder.path / "huge.rml").string();
  std::ofstream(huge).close();
  // resize_file grows the empty file to one byte past kMaxFileBytes without writing any of them.
  std::filesystem::resize_file(huge, Rml::kMaxFileBytes + 1);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    // The lambda folds its three checks into the exit code: 0 means the document and the font were
    // refused and the linking document loaded.
    const auto run = testing_support::RunBounded([&] {
      const bool refused = context->LoadDocument(path) == nullptr;
      Rml::ElementDocument* document = Show("<rml><head><link type='text/rcss' href='" + path +
                                                "'/></head><body><p id='p'/></body></rml>",
                                            "ui/menu.rml");
      const bool linkerLoaded = document != nullptr && document->GetElementById("p") != nullptr;
      const bool fontRefused = !Rml::LoadFontFace(path);
      for (const auto& [type, message] : system.messages) std::printf("%s\n", message.c_str());
      return refused && linkerLoaded && fontRefused ? 0 : 1;
    });
    ASSERT_TRUE(run.ended) << "a load did not end";
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Could not load document '" + path +
                                      "': the file is not a regular file"));
    EXPECT_THAT(run.output, HasSubstr("ui/menu.rml:1: cannot read style sheet '" + path +
                                      "': the file is not a regular file"));
    EXPECT_THAT(run.output, HasSubstr("Could not open font file '" + path +
                                      "': the file is not a regular file"));
  }
  // The oversized file is refused by size, with one line naming the file.
  EXPECT_EQ(context->LoadDocument(huge), nullptr);
  EXPECT_EQ(
      system.Count("Could not load document '" + huge + "': the file is larger than 8388608 bytes"),
      1);
}

// The fault names the document and the element's chain up to body, with the id after # and the
// class after ., from the element outward.
TEST_F(ErrorTest, StyleAttributeFaultsNameTheDocumentAndTheElement) {
  Show(
      "<rml><body><div class='panel'><p id='score' style='colour: red; width: "
      "3px'/></div></body></rml>",
      "menus/hud.rml");
  EXPECT_EQ(system.Count("menus/hud.rml: style attribute of p#score < div.panel < body: unknown "
                         "property 'colour'"),
            1);
  // An element outside any document is named by its tag alone, and its style is reported as soon
  // as the attribute is set.
  Rml::Element loose("p");
  loose.SetAttribute("style", "height: tall");
  EXPECT_EQ(system.Count("style attribute of p: invalid value 'tall' for 'height'"), 1);
}

// A thousand nested divs are cut off below 200 levels with a single message. The walk follows
// first children from the document down to the deepest element.
TEST_F(ErrorTest, DeepNestingAndHugeValuesAreBounded) {
  Rml::String deep;
  for (int i = 0; i < 1000; ++i) deep += "<div>";
  for (int i = 0; i < 1000; ++i) deep += "</div>";
  Rml::ElementDocument* document = Show("<rml><body>" + deep + "</body></rml>");
  int depth = 0;
  for (Rml::Element* element = document; element->GetNumChildren() > 0;
       element = element->GetChild(0))
    ++depth;
  EXPECT_LT(depth, 200);
  EXPECT_EQ(system.Count("nested deeper than"), 1);
  const Rml::String huge(100000, 'x');
  // The 100000-byte attribute is kept cut to kMaxAttributeLength rather than refused.
  document = Show("<rml><body><div id='h' data-x='" + huge + "'>" + huge + "</div></body></rml>");
  EXPECT_EQ(document->GetElementById("h")->GetAttribute<Rml::String>("data-x", "").size(),
            Rml::DocumentParser::kMaxAttributeLength);
}

TEST_F(ErrorTest, ElementsPastTheBoundAreDroppedWithALineNamingTheDocument) {
  Rml::String many;
  // #first plus kMaxElements − 1 paragraphs fill the bound exactly, so #past and everything after
  // it are dropped. The line named is 1, where the bound is crossed.
  for (int i = 1; i < Rml::DocumentParser::kMaxElements; ++i) many += "<p/>";
  Rml::ElementDocument* document =
      Show("<rml><body><div id='first'/>" + many + "<div id='past'/>\n<p>x</p></body></rml>",
           "menus/many.rml");
  ASSERT_NE(document, nullptr);
  EXPECT_NE(document->GetElementById("first"), nullptr);
  EXPECT_EQ(document->GetElementById("past"), nullptr);
  EXPECT_EQ(document->GetNumChildren(), Rml::DocumentParser::kMaxElements);
  EXPECT_EQ(system.Count("menus/many.rml:1: the document holds more than 10000 elements and "
                         "texts; the rest are dropped"),
            1);

  // Fragments are the program's own (the diary's table): not bounded.
  Rml::Element* first = document->GetElementById("first");
  // SetInnerRML adds kMaxElements − 1 + 2 = kMaxElements + 1 children, past the document bound,
  // which shows that fragments are not limited.
  first->SetInnerRML(many + "<p/><p id='past'/>");
  EXPECT_EQ(first->GetNumChildren(), Rml::DocumentParser::kMaxElements + 1);
}

TEST_F(ErrorTest, RulesPastTheBoundAreDroppedWithALineNamingTheFile) {
  constexpr size_t kMax = Rml::StyleSheet::kMaxRules;
  // One sheet: the rule past the bound and everything after it are dropped.
  Rml::String text;
  // One rule per line, kMax + 1 rules in all, so the rule on line kMax + 1 is the first dropped,
  // and the @keyframes after it goes with it.
  for (size_t i = 0; i <= kMax; ++i) text += ".r" + std::to_string(i) + " { color: red; }\n";
  Rml::StyleSheet sheet;
  sheet.Parse(text + "@keyframes late { from { opacity: 0; } }\n", "menus/rules.rcss");
  EXPECT_EQ(sheet.GetRules().size(), kMax);
  EXPECT_EQ(sheet.GetRules().back().selector.compounds[0].classes[0],
            "r" + std::to_string(kMax - 1));
  EXPECT_EQ(system.Count("menus/rules.rcss:" + std::to_string(kMax + 1) +
                         ": the style sheet holds more than " + std::to_string(kMax) +
                         " rules; the rest are dropped"),
            1);

  // A document counts the rules of all its sheets, the default sheet's first: #fits is the
  // last rule kept, #past the first dropped.
  const size_t room = kMax - Rml::GetDefaultStyleSheet().GetRules().size();
  Rml::String rules;
  for (size_t i = 0; i + 1 < room; ++i) rules += ".unused" + std::to_string(i) + " { color: red; }";
  Rml::ElementDocument* document =
      Show("<rml><head><style>" + rules +
               "#fits { color: #ff0000; }</style><style>#past { color: #ff0000; }</style></head>"
               "<body><p id='fits'>a</p><p id='past'>b</p></body></rml>",
           "menus/rules.rml");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->GetStyleSheet().GetRules().size(), kMax);
  EXPECT_EQ(document->GetElementById("fits")->GetComputedValues().color,
            Rml::Colourb(255, 0, 0, 255));
  EXPECT_EQ(document->GetElementById("past")->GetComputedValues().color,
            Rml::Colourb(0, 0, 0, 255));
  EXPECT_EQ(
      system.Count("menus/rules.rml: the document's style sheets hold more than " +
                   std::to_string(kMax) + " rules; the rest of this sheet's rules are dropped"),
      1);
}

// A selector is refused from its length before it is split into compounds; the line names the
// file and quotes the selector's start only.
TEST_F(ErrorTest, SelectorsPastTheBoundAreDroppedWithALineNamingTheFile) {
  constexpr size_t kMax = Rml::kMaxSelectorBytes;
  // "* * ... * .a" of `bytes` bytes (an even number).
  const auto selectorOf = [](size_t bytes) {
    Rml::String selector;
    while (selector.size() + 2 < bytes) selector += "* ";
    return selector + ".a";
  };
  ASSERT_EQ(selectorOf(kMax).size(), kMax);
  // Appending "b" makes ".ab", one byte past the bound.
  const Rml::String past = selectorOf(kMax) + "b";
  Rml::StyleSheet sheet;
  // The third rule lists .after and a selector 100 times too long. Only the long selector is
  // refused, so the rule stays with .after, and sheets keep rules 1 and 3.
  sheet.Parse(selectorOf(kMax) + " { color: red; }\n" + past + " { color: red; }\n" + ".after, " +
                  selectorOf(100 * kMax) + " { color: red; }\n",
              "menus/long.rcss");
  ASSERT_EQ(sheet.GetRules().size(), 2u);
  EXPECT_EQ(sheet.GetRules()[0].selector.compounds.size(), kMax / 2);
  EXPECT_EQ(sheet.GetRules()[1].selector.compounds[0].classes[0], "after");
  // The message quotes only the selector's first 64 bytes followed by "...".
  const Rml::String quoted = selectorOf(kMax).substr(0, 64) + "...";
  const Rml::String bound =
      " bytes long, more than the " + std::to_string(kMax) + " a selector may have";
  EXPECT_EQ(system.Count("menus/long.rcss:2: selector '" + quoted +
                         "': " + std::to_string(kMax + 1) + bound),
            1);
  EXPECT_EQ(system.Count("menus/long.rcss:3: selector '" + quoted +
                         "': " + std::to_string(100 * kMax) + bound),
            1);
  // Exactly the two refusals name the file, and nothing else is logged for it.
  EXPECT_EQ(system.Count("menus/long.rcss"), 2);
}

TEST_F(ErrorTest, EntitiesDecodeAndEncode) {
  // Named, decimal and hex entities decode, while an unknown entity and a bare & are kept as
  // written.
  EXPECT_EQ(Rml::StringUtilities::DecodeRml("a &amp; b &lt;c&gt; &#65;&#x42; &unknown; &"),
            "a & b <c> AB &unknown; &");
  // Encoding escapes <, &, " and >.
  EXPECT_EQ(Rml::StringUtilities::EncodeRml("<a & \"b\">"), "&lt;a &amp; &quot;b&quot;&gt;");
}

}  // namespace
}  // namespace rml_test
