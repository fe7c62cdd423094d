// Every document of the game's RML folder, in each of its views (the panels of a menu, the HUD
// in play and under its results board), drawn in the running game's 1280 x 720 window over the
// scene where the game shows it (the menus over the main menu scene once its glow has faded in,
// the HUD and the pause menu over a level): no line of text covers another, every line reads
// (its letters stand out from the gaps beside them) and keeps clear of the frames and boxes
// drawn near it. A line's box is where its letters are drawn: the bounds of its glyphs' quads as
// the font engine makes them for the line, turned with any transform of its element and cut to
// the boxes that clip it. Each view is a fresh copy of the real document with the classes,
// properties and texts the game sets to bring that view up. The states only the game's own
// menus reach (hovered word buttons, the options screen's toasts, the pause panel over a hint)
// and the title cards of the transition scenes are read in the game's own documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/decs.h"
#include "render/text/sprite_text_system.h"
#include "rml/rml.h"
#include "rml/transform.h"
#include "scene/scene_system.h"
#include "tests/app/drawn_elements.h"
#include "tests/app/running_game.h"
#include "tests/support/temp_folder.h"
#include "ui/rml_system.h"
#include "ui/screens/diary_file.h"
#include "ui/screens/game_hud.h"
#include "ui/screens/main_menu.h"
#include "ui/screens/main_menu_diary_panel.h"
#include "ui/screens/menu_manager.h"
#include "ui/screens/options_menu.h"
// Last: its X11 macros would break the headers above.
#include "tests/app/x_window_input.h"
// X11's None would stand for the document library's enumerators of that name.
#undef None

namespace {

// A change the game makes to a document to bring up one of its views.
enum class Kind { SetClass, ClearClass, Property, Content };
struct Change {
  const char* id;
  Kind kind;
  const char* name;  // the class, the property or, for content, the RML
  const char* value = "";
};

struct View {
  const char* name;
  std::vector<Change> changes;
  // Classes of labels whose text stays on one line.
  std::vector<const char*> oneLine = {};
};

// The run a diary row shows: its widest values.
std::string DiaryRow() {
  DiaryEntry entry;
  entry.grade = "S+";
  entry.score = 12345;
  entry.runType = "FLORETH";
  entry.time = "1:02:03.45";
  entry.date = "2026-12-31";
  entry.completed = true;
  return MainMenuDiaryPanel::DiaryRows({entry});
}

// The views of each document of the folder, by file name.
std::map<std::string, std::vector<View>> DocumentViews() {
  static const std::string diaryRow = DiaryRow();
  const auto panel = [](const char* name, const char* shown, const char* hidden) {
    return View{name, {{hidden, Kind::ClearClass, "visible"}, {shown, Kind::SetClass, "visible"}}};
  };
  // The second tab chosen, as the menu marks it.
  View leaderboards = panel("diary: leaderboards", "diary-content", "default-content");
  leaderboards.changes.insert(leaderboards.changes.end(),
                              {{"diary-content", Kind::SetClass, "showing-leaderboards"},
                               {"performance-diary-tab", Kind::ClearClass, "active"},
                               {"performance-diary-tab", Kind::Content, "My Diary"},
                               {"leaderboards-tab", Kind::SetClass, "active"},
                               {"leaderboards-tab", Kind::Content, "• Leaderboards"},
                               {"performance-diary-content", Kind::ClearClass, "active"},
                               {"steam-promotion-content", Kind::SetClass, "active"}});
  leaderboards.oneLine = {"diary-tab"};
  View diary = panel("diary: a run", "diary-content", "default-content");
  diary.changes.push_back({"diary-table-body", Kind::Content, diaryRow.c_str()});
  diary.oneLine = {"diary-tab", "diary-filter"};
  View mainSettings = panel("settings", "settings-content", "default-content");
  mainSettings.oneLine = {"setting-label", "choice-label"};
  View pauseSettings = panel("settings", "settings-content", "default-content");
  pauseSettings.oneLine = {"setting-label", "choice-label"};

  const char* const hint = "\"Move yourself over a hole to heal it with your halo!\"";
  const View play{"play",
                  {{"score-value", Kind::Content,
                    "<span class='score-digit sundrel'>1</span><span class='score-digit sundrel'>2"
                    "</span><span class='score-digit sundrel'>0</span><span class='score-digit "
                    "sundrel'>5</span>"},
                   {"player-health-value", Kind::Content, "3"},
                   {"boss-info-container", Kind::Property, "display", "flex"},
                   {"boss-name", Kind::Content, "BIBERTY FLORETH"},
                   {"boss-health-value", Kind::Content, "600"},
                   {"left-keycap", Kind::Property, "display", "flex"},
                   {"right-keycap", Kind::Property, "display", "flex"},
                   {"left-mash-keycap", Kind::Property, "display", "flex"},
                   {"right-mash-keycap", Kind::Property, "display", "flex"},
                   {"hint-dialog-1", Kind::Property, "display", "flex"},
                   {"hint-dialog-2", Kind::Property, "display", "flex"},
                   {"hint-dialog-3", Kind::Property, "display", "flex"},
                   {"hint-text-1", Kind::Content, hint},
                   {"hint-text-2", Kind::Content, "\"Press SHIFT to dash!\""},
                   {"hint-text-3", Kind::Content, hint}}};
  View results{"results",
               {{"power-meter-system", Kind::Property, "display", "none"},
                {"health-hud-container", Kind::Property, "display", "none"},
                {"results-container", Kind::Property, "display", "flex"},
                {"result-board", Kind::Property, "display", "block"},
                {"clan-board", Kind::Property, "display", "block"},
                {"results-time-value", Kind::Content, "12 min 34 sec"},
                {"results-score-value", Kind::Content, "12345"},
                {"results-grade-value", Kind::Content, "S+"}}};
  for (const char* row : {"results-grade", "results-score", "results-time"}) {
    results.changes.push_back({row, Kind::Property, "display", "flex"});
    results.changes.push_back({row, Kind::Property, "opacity", "1"});
  }

  return {
      {"main_menu.rml",
       {{"the first panel and the clan message",
         {{"clan-selection-message", Kind::SetClass, "visible"}}},
        panel("credits", "credits-content", "default-content"),
        mainSettings,
        diary,
        leaderboards,
        panel("coming soon", "feature-coming-soon-content", "default-content")}},
      {"pause_menu.rml",
       {{"paused", {}},
        pauseSettings,
        panel("coming soon", "feature-coming-soon-content", "default-content"),
        panel("leave the run", "return-confirmation-content", "default-content")}},
      {"options_menu.rml", {{"options", {}, {"option-label"}}}},
      {"main_hud.rml", {play, results}},
      {"sample_panel.rml", {{"panel", {}}}},
  };
}

void Apply(Rml::ElementDocument& document, const Change& change) {
  Rml::Element* element = document.GetElementById(change.id);
  ASSERT_NE(element, nullptr) << "no #" << change.id;
  switch (change.kind) {
    case Kind::SetClass:
    case Kind::ClearClass:
      element->SetClass(change.name, change.kind == Kind::SetClass);
      break;
    case Kind::Property:
      ASSERT_TRUE(element->SetProperty(change.name, change.value)) << change.name;
      break;
    case Kind::Content:
      element->SetInnerRML(change.name);
      break;
  }
}

struct Rect {
  float left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

Rect Intersection(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// A point of `element`'s own space in context pixels, through its transform and its ancestors'.
Rml::Vector2f ToContext(const Rml::Element& element, Rml::Vector2f point) {
  for (const Rml::Element* e = &element; e != nullptr; e = e->GetParentNode()) {
    const Rml::ComputedValues& values = e->GetComputedValues();
    if (values.transform.Empty()) continue;
    const Rml::Vector2f size = e->GetBox().GetSize(Rml::BoxArea::Border);
    const Rml::Vector2f origin =
        e->GetAbsoluteLeftTop() + Rml::Vector2f{values.transform_origin_x.Resolve(size.x),
                                                values.transform_origin_y.Resolve(size.y)};
    const glm::vec4 moved =
        Rml::BuildTransformMatrix(values.transform, origin, size) * glm::vec4(point, 0.f, 1.f);
    point = {moved.x, moved.y};
  }
  return point;
}

struct TextLineBox {
  std::string text;
  const Rml::Element* element;
  Rect box;
  long baseline;  // in context pixels, before any transform
};

// The boxes of the visible lines of text of a shown document (see the header).
void CollectLines(const Rml::Element& element, const Rect& clip, std::vector<TextLineBox>& lines) {
  const Rml::ComputedValues& values = element.GetComputedValues();
  if (values.display == Rml::Style::Display::None ||
      values.visibility == Rml::Style::Visibility::Hidden || element.GetOpacity() < 0.05f) {
    return;
  }
  Rect inner = clip;
  if (values.overflow_x != Rml::Style::Overflow::Visible ||
      values.overflow_y != Rml::Style::Overflow::Visible) {
    const Rml::Vector2f position = element.GetAbsoluteOffset(Rml::BoxArea::Padding);
    const Rml::Vector2f size = element.GetBox().GetSize(Rml::BoxArea::Padding);
    inner = Intersection(clip, {position.x, position.y, position.x + size.x, position.y + size.y});
  }
  if (element.GetTagName() == "#text" && element.GetFontFaceHandle() != 0) {
    Rml::TextShapingContext shaping;
    shaping.letter_spacing = values.letter_spacing;
    const Rml::Vector2f offset = element.GetAbsoluteLeftTop();
    for (const Rml::TextLine& line : element.GetTextLines()) {
      // The glyphs' quads, as the element's geometry is made from them.
      Rml::TexturedMeshList meshes;
      Rml::GetFontEngineInterface()->GenerateString(
          *element.GetRenderManager(), element.GetFontFaceHandle(), 0, line.text, line.position,
          Rml::ColourbPremultiplied(255, 255, 255, 255), 1.f, shaping, meshes);
      Rect box{1e9f, 1e9f, -1e9f, -1e9f};
      for (const Rml::TexturedMesh& mesh : meshes) {
        for (const Rml::Vertex& vertex : mesh.mesh.vertices) {
          const Rml::Vector2f point = ToContext(element, offset + vertex.position);
          box = {std::min(box.left, point.x), std::min(box.top, point.y),
                 std::max(box.right, point.x), std::max(box.bottom, point.y)};
        }
      }
      box = Intersection(box, inner);
      if (!box.Empty()) {
        lines.push_back({line.text, &element, box, std::lround(offset.y + line.position.y)});
      }
    }
  }
  for (int i = 0; i < element.GetNumChildren(); ++i)
    CollectLines(*element.GetChild(i), inner, lines);
}

std::string Describe(const TextLineBox& line) {
  std::ostringstream text;
  text << "\"" << line.text << "\" (" << line.element->GetParentNode()->GetAddress(false, false)
       << ") at " << line.box.left << "," << line.box.top << " to " << line.box.right << ","
       << line.box.bottom;
  return text.str();
}

// ---------------------------------------------------------------------------------------------
// Reading a line: its letters against the gaps beside them

using Picture = testing_support::Image;
using Colour = std::array<float, 3>;

Colour PixelColour(const Picture& picture, int x, int y) {
  const std::array<int, 4> pixel = picture.At(x, y);
  return {static_cast<float>(pixel[0]), static_cast<float>(pixel[1]), static_cast<float>(pixel[2])};
}

// What is drawn right beside a line: the median colour, channel by channel, of the pixels two to
// four pixels outside its box.
Colour ColourBeside(const Picture& picture, const Rect& box) {
  std::array<std::vector<float>, 3> channels;
  const int left = static_cast<int>(std::floor(box.left)) - 4;
  const int top = static_cast<int>(std::floor(box.top)) - 4;
  const int right = static_cast<int>(std::ceil(box.right)) + 4;
  const int bottom = static_cast<int>(std::ceil(box.bottom)) + 4;
  for (int y = std::max(top, 0); y < std::min(bottom, picture.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, picture.width); ++x) {
      const bool ring = x < left + 3 || x >= right - 3 || y < top + 3 || y >= bottom - 3;
      if (!ring) continue;
      const Colour colour = PixelColour(picture, x, y);
      for (int c = 0; c < 3; ++c) channels[c].push_back(colour[c]);
    }
  }
  Colour median{0.f, 0.f, 0.f};
  for (int c = 0; c < 3; ++c) {
    if (channels[c].empty()) continue;
    std::nth_element(channels[c].begin(), channels[c].begin() + channels[c].size() / 2,
                     channels[c].end());
    median[c] = channels[c][channels[c].size() / 2];
  }
  return median;
}

// The colour a line's letters are drawn in, its alpha and the element's opacity laid over
// `background`.
Colour TextColour(const Rml::Element& text, const Colour& background) {
  const Rml::Colourb colour = text.GetComputedValues().color;
  const float coverage = colour.alpha / 255.f * text.GetOpacity();
  const float own[3] = {static_cast<float>(colour.red), static_cast<float>(colour.green),
                        static_cast<float>(colour.blue)};
  Colour laid;
  for (int c = 0; c < 3; ++c) laid[c] = background[c] + coverage * (own[c] - background[c]);
  return laid;
}

struct Legibility {
  float contrast;    // how far strokes stand out of their gaps, a share of text - background
  float difference;  // the text's colour minus its background's, the largest channel
};

// How sharply the letters of a line stand out: each pixel is placed on the way from the colour
// beside the line (0) to the line's own colour (1). Along each pixel row of the box, each stroke
// (a pixel at 0.35 or more, the highest within two pixels on either side) and the next stroke at
// most ten pixels to its right give the lower of the two minus the lowest pixel between them;
// and each stroke minus the lowest pixel within four pixels on either side (a line of one
// narrow letter has no pair); the median of them all. A glow that blooms the letters into
// their neighbours lights the gaps and lowers it; a text drawn in its background's colour has
// nothing to stand out with.
Legibility MeasureLegibility(const Picture& picture, const Rect& box, const Colour& background,
                             const Colour& text) {
  float squared = 0.f;
  float difference = 0.f;
  for (int c = 0; c < 3; ++c) {
    squared += (text[c] - background[c]) * (text[c] - background[c]);
    difference = std::max(difference, std::abs(text[c] - background[c]));
  }
  if (squared < 1.f) return {0.f, difference};
  const int left = std::max(static_cast<int>(std::floor(box.left)), 0);
  const int top = std::max(static_cast<int>(std::floor(box.top)), 0);
  const int right = std::min(static_cast<int>(std::ceil(box.right)), picture.width);
  const int bottom = std::min(static_cast<int>(std::ceil(box.bottom)), picture.height);
  auto share = [&](int x, int y) {
    const Colour pixel = PixelColour(picture, std::clamp(x, 0, picture.width - 1), y);
    float along = 0.f;
    for (int c = 0; c < 3; ++c) along += (pixel[c] - background[c]) * (text[c] - background[c]);
    return along / squared;
  };
  std::vector<float> contrasts;
  for (int y = top; y < bottom; ++y) {
    int previous = -1;
    for (int x = left; x < right; ++x) {
      const float here = share(x, y);
      bool stroke = here >= 0.35f;
      for (int dx = -2; dx <= 2 && stroke; ++dx) {
        // Ties count for the leftmost pixel of a flat top only.
        if (dx != 0) stroke = dx < 0 ? share(x + dx, y) < here : share(x + dx, y) <= here;
      }
      if (!stroke) continue;
      float beside = here;
      for (int dx = -4; dx <= 4; ++dx) beside = std::min(beside, share(x + dx, y));
      contrasts.push_back(here - beside);
      if (previous >= 0 && x - previous <= 10) {
        float gap = here;
        for (int between = previous + 1; between < x; ++between) {
          gap = std::min(gap, share(between, y));
        }
        contrasts.push_back(std::min(here, share(previous, y)) - gap);
      }
      previous = x;
    }
  }
  if (contrasts.empty()) return {0.f, difference};
  std::nth_element(contrasts.begin(), contrasts.begin() + contrasts.size() / 2, contrasts.end());
  return {contrasts[contrasts.size() / 2], difference};
}

Legibility MeasureLegibility(const Picture& picture, const TextLineBox& line) {
  const Colour background = ColourBeside(picture, line.box);
  return MeasureLegibility(picture, line.box, background, TextColour(*line.element, background));
}

// The share of the difference between a line's own colour and its background's by which its
// strokes must stand out of their gaps.
constexpr float kLegibleShare = 0.6f;

// ---------------------------------------------------------------------------------------------
// Keeping clear: frames and boxes near a line

// The frame of images/menus/panel.png takes 7/256 of the panel's width and height on each side.
constexpr float kPanelFrameShare = 7.f / 256.f;
// How far a line keeps from a panel's frame and from any box drawn near it.
constexpr float kClearance = 4.f;

struct DrawnBox {
  const Rml::Element* element;
  Rect box;
  bool panel;  // framed by panel.png: its frame's inner edge is kept clear of from inside
};

// The border box of `element` in context pixels, through its transforms.
Rect BorderBox(const Rml::Element& element) {
  const Rml::Vector2f size = element.GetBox().GetSize(Rml::BoxArea::Border);
  const Rml::Vector2f offset = element.GetAbsoluteOffset(Rml::BoxArea::Border);
  Rect box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Rml::Vector2f corner :
       {Rml::Vector2f{0.f, 0.f}, Rml::Vector2f{size.x, 0.f}, Rml::Vector2f{0.f, size.y}, size}) {
    const Rml::Vector2f point = ToContext(element, offset + corner);
    box = {std::min(box.left, point.x), std::min(box.top, point.y), std::max(box.right, point.x),
           std::max(box.bottom, point.y)};
  }
  return box;
}

// The elements of a shown document that draw something of their own (a background, a border or
// a decorator), with their boxes.
void CollectDrawnBoxes(const Rml::Element& element, std::vector<DrawnBox>& boxes) {
  if (!testing_support::IsDrawn(element)) return;
  const Rml::ComputedValues& values = element.GetComputedValues();
  const bool decorated = !values.decorator.empty() && values.decorator != "none";
  // Letters drawn by a decorator are words (kept apart from other lines by the test above), and
  // the title's target cursor slides across the clan title by design: its ring is round and the
  // corners of its box are empty.
  const bool exempt =
      values.decorator.starts_with("text-shader") || element.IsClassSet("cursor-part");
  if (element.GetParentNode() != nullptr && !exempt && testing_support::DrawsItsOwnBox(element)) {
    const Rect box = BorderBox(element);
    if (!box.Empty()) {
      boxes.push_back(
          {&element, box, decorated && values.decorator.find("panel.png") != std::string::npos});
    }
  }
  for (int i = 0; i < element.GetNumChildren(); ++i) CollectDrawnBoxes(*element.GetChild(i), boxes);
}

bool IsAncestor(const Rml::Element* ancestor, const Rml::Element* element) {
  for (const Rml::Element* e = element; e != nullptr; e = e->GetParentNode()) {
    if (e == ancestor) return true;
  }
  return false;
}

Rect Grown(const Rect& box, float by) {
  return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A line within kClearance of a panel's frame (from inside the panel) or of the box of an
// element that is not its ancestor: the box's edges, that is, for a line lying inside a box
// drawn behind it (a backdrop) with room on every side is clear of it.
std::string ClearanceFault(const TextLineBox& line, const DrawnBox& drawn) {
  const Rect& box = drawn.box;
  if (IsAncestor(drawn.element, line.element)) {
    if (!drawn.panel) return {};
    const float dx = (box.right - box.left) * kPanelFrameShare;
    const float dy = (box.bottom - box.top) * kPanelFrameShare;
    const Rect inner{box.left + dx, box.top + dy, box.right - dx, box.bottom - dy};
    if (Inside(Grown(line.box, kClearance), inner)) return {};
    return "within 4 px of the frame of its panel";
  }
  if (Intersection(Grown(line.box, kClearance), box).Empty()) return {};
  if (Inside(Grown(line.box, kClearance), box)) return {};
  return "within 4 px of the box of " + drawn.element->GetAddress(false, false);
}

// Every line of `document` reads over what the picture shows beside it, and keeps clear of the
// frames and boxes drawn near it.
void ExpectLinesReadAndKeepClear(const Rml::ElementDocument& document, const Picture& picture,
                                 const std::vector<TextLineBox>& lines) {
  std::vector<DrawnBox> boxes;
  CollectDrawnBoxes(document, boxes);
  for (const TextLineBox& line : lines) {
    // Lines clipped to a sliver (a table row scrolled half out of view) have no letters to read.
    if (line.box.bottom - line.box.top < 6.f || line.box.right - line.box.left < 3.f) continue;
    const Legibility legibility = MeasureLegibility(picture, line);
    EXPECT_GE(legibility.contrast, kLegibleShare)
        << Describe(line) << ": its strokes stand out of their gaps by "
        << std::lround(legibility.contrast * legibility.difference) << " where "
        << std::lround(kLegibleShare * legibility.difference) << " is needed ("
        << legibility.contrast << " of the difference " << legibility.difference
        << " between its colour and its background's)";
    for (const DrawnBox& drawn : boxes) {
      const std::string fault = ClearanceFault(line, drawn);
      if (!fault.empty()) ADD_FAILURE() << Describe(line) << " is " << fault;
    }
  }
}

// The visible lines of a shown document.
std::vector<TextLineBox> LinesOf(const Rml::ElementDocument& document) {
  std::vector<TextLineBox> lines;
  CollectLines(document, {0.f, 0.f, 1280.f, 720.f}, lines);
  return lines;
}

// Steps until the main menu's glow has faded in, and one more frame.
void AwaitTheMenuGlow(testing_support::RunningGame& game) {
  const auto scenes = DECS::Instance().GetSystem<SceneSystem>();
  ASSERT_NE(scenes, nullptr);
  for (int passes = 0; scenes->mainMenuFadeRunning && passes < 40; ++passes) game.Step();
  ASSERT_FALSE(scenes->mainMenuFadeRunning) << "the menu's glow never finished fading in";
  game.Step();
}

// The scene each document is shown over.
const char* SceneOf(const std::string& file) {
  return file == "main_hud.rml" || file == "pause_menu.rml" ? "level1_scene" : "main_menu_scene";
}

TEST(DocumentText, EveryLineOfEveryDocumentReadsAndKeepsClearInAnyOfItsViews) {
  testing_support::ScopedTempHome home;
  const std::map<std::string, std::vector<View>> views = DocumentViews();
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(RMLSystem::kDocumentBasePath)) {
    if (entry.path().extension() == ".rml") files.insert(entry.path().filename().string());
  }
  ASSERT_FALSE(files.empty());
  for (const char* scene : {"main_menu_scene", "level1_scene"}) {
    SCOPED_TRACE(scene);
    // The game as it starts, for each scene.
    testing_support::RunningGame game;
    ASSERT_TRUE(game.ShowScene(scene));
    const auto documents = DECS::Instance().GetSystem<RMLSystem>();
    ASSERT_NE(documents, nullptr);
    Rml::Context* context = documents->GetContext();
    ASSERT_NE(context, nullptr);
    if (std::string(scene) == "main_menu_scene") {
      ASSERT_NO_FATAL_FAILURE(AwaitTheMenuGlow(game));
    }
    ASSERT_EQ(context->GetDimensions(), Rml::Vector2i(1280, 720));
    for (const std::string& file : files) {
      if (SceneOf(file) != std::string(scene)) continue;
      SCOPED_TRACE(file);
      const auto found = views.find(file);
      ASSERT_NE(found, views.end()) << "the document has no views listed here";
      for (const View& view : found->second) {
        SCOPED_TRACE(view.name);
        // The view alone in the window: every other document hidden for this frame.
        std::vector<Rml::ElementDocument*> hidden;
        for (int i = 0; i < context->GetNumDocuments(); ++i) {
          Rml::ElementDocument* other = context->GetDocument(i);
          if (other->IsVisible()) {
            other->Hide();
            hidden.push_back(other);
          }
        }
        Rml::ElementDocument* document =
            context->LoadDocument(documents->ResolveDocumentPath(file));
        ASSERT_NE(document, nullptr);
        for (const Change& change : view.changes) Apply(*document, change);
        document->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
        game.Step();

        const std::vector<TextLineBox> lines = LinesOf(*document);
        EXPECT_FALSE(lines.empty()) << "no text drawn";
        // A glyph's quad has a pixel of margin around its letter.
        constexpr float kTolerance = 1.5f;
        for (std::size_t a = 0; a < lines.size(); ++a) {
          for (std::size_t b = a + 1; b < lines.size(); ++b) {
            const Rect both = Intersection(lines[a].box, lines[b].box);
            if (both.right - both.left > kTolerance && both.bottom - both.top > kTolerance) {
              ADD_FAILURE() << Describe(lines[a]) << " covers " << Describe(lines[b]);
            }
          }
        }
        for (const char* label : view.oneLine) {
          Rml::ElementList elements;
          document->GetElementsByClassName(elements, label);
          EXPECT_FALSE(elements.empty()) << "no ." << label;
          for (const Rml::Element* element : elements) {
            std::set<long> baselines;
            for (const TextLineBox& line : lines) {
              if (IsAncestor(element, line.element)) baselines.insert(line.baseline);
            }
            EXPECT_LE(baselines.size(), 1u) << element->GetAddress(false, false) << " wraps";
          }
        }
        ExpectLinesReadAndKeepClear(*document, game.picture, lines);
        if (const char* folder = std::getenv("KELVARIS_DOCUMENT_SHOTS")) {
          testing_support::SavePng(std::string(folder) + "/" + file + " " + view.name + ".png",
                                   game.picture);
        }
        document->Close();
        for (Rml::ElementDocument* other : hidden)
          other->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The states only the game's own menus reach

// The border box of an element in whole window pixels: left, top, right, bottom.
std::array<int, 4> PixelBox(const Rml::Element& element) {
  const Rect box = BorderBox(element);
  return {static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
          static_cast<int>(box.bottom)};
}

// A player folder of its own, so the default controls (the pointer's button, Escape) are copied
// and bound.
struct PlayerFolder {
  PlayerFolder() : dataHome("XDG_DATA_HOME", home.path.string()) {
    std::filesystem::create_directories(home.path / "Corvane" / "Kelvaris");
  }
  testing_support::TempFolder home;
  testing_support::ScopedEnvironment dataHome;
};

void SaveShot(const Picture& picture, const std::string& name) {
  if (const char* folder = std::getenv("KELVARIS_DOCUMENT_SHOTS")) {
    testing_support::SavePng(std::string(folder) + "/" + name + ".png", picture);
  }
}

// The main menu of the game as it starts, once its glow has faded in, with its document.
void ShowTheMainMenu(testing_support::RunningGame& game, std::shared_ptr<MainMenu>& menu) {
  ASSERT_TRUE(game.ShowScene("main_menu_scene"));
  ASSERT_NO_FATAL_FAILURE(AwaitTheMenuGlow(game));
  const auto menus = DECS::Instance().GetSystem<MenuManager>();
  ASSERT_NE(menus, nullptr);
  menu = std::dynamic_pointer_cast<MainMenu>(menus->GetMenu(MenuManager::kMainMenu));
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->Document(), nullptr);
}

// The main menu with the pointer resting on each word button (START with no clan chosen turns
// the three into "pick your clan"), once the letters have settled; then the options screen
// without a toast and with each of its toasts, while the toast is opaque.
TEST(DocumentText, TheMainMenusHoveredWordsAndTheOptionsToastsRead) {
  const PlayerFolder folder;
  testing_support::RunningGame game;
  std::shared_ptr<MainMenu> menu;
  ASSERT_NO_FATAL_FAILURE(ShowTheMainMenu(game, menu));
  const auto menus = DECS::Instance().GetSystem<MenuManager>();
  Rml::ElementDocument* document = menu->Document();
  GLFWwindow* window = glfwGetCurrentContext();

  for (const char* id : {"play-button", "credits-button", "exit-button"}) {
    SCOPED_TRACE(id);
    Rml::Element* button = document->GetElementById(id);
    ASSERT_NE(button, nullptr);
    Rml::ElementList spans;
    button->GetElementsByTagName(spans, "span");
    ASSERT_FALSE(spans.empty());
    const std::array<int, 4> first = PixelBox(*spans.front());
    testing_support::MovePointer(window, first[0] + 2, (first[1] + first[3]) / 2);
    for (int frame = 0; frame < 30 && (frame < 2 || menu->Scramble().IsRunning(id)); ++frame) {
      game.Step();
    }
    game.Step();
    ASSERT_TRUE(button->IsClassSet("scrambling")) << "the pointer did not reach the word";
    SaveShot(game.picture, std::string("hovered ") + id);
    ExpectLinesReadAndKeepClear(*document, game.picture, LinesOf(*document));
    testing_support::MovePointer(window, 2, 2);
    for (int frame = 0; frame < 3; ++frame) game.Step();
  }

  menus->ShowMenu(MenuManager::kOptionsMenu);
  const auto options =
      std::dynamic_pointer_cast<OptionsMenu>(menus->GetMenu(MenuManager::kOptionsMenu));
  ASSERT_NE(options, nullptr);
  Rml::ElementDocument* optionsDocument = options->Document();
  ASSERT_NE(optionsDocument, nullptr);
  game.Step();
  ASSERT_TRUE(optionsDocument->IsVisible());
  struct Toast {
    const char* name;
    const char* text;
    bool failed;
  };
  const Toast toasts[] = {{"no toast", nullptr, false},
                          {"applied", OptionsMenu::kAppliedText, false},
                          {"window not changed", OptionsMenu::kWindowNotChangedText, true},
                          {"not saved", OptionsMenu::kNotSavedText, true}};
  for (const Toast& toast : toasts) {
    SCOPED_TRACE(toast.name);
    if (toast.text != nullptr) options->ShowToast(toast.text, toast.failed);
    game.Step();
    game.Step();
    SaveShot(game.picture, std::string("options ") + toast.name);
    ExpectLinesReadAndKeepClear(*optionsDocument, game.picture, LinesOf(*optionsDocument));
    // Gone before the next.
    for (int frame = 0; frame < 25 && options->ToastCount() > 0; ++frame) game.Step();
    ASSERT_EQ(options->ToastCount(), 0);
  }
}

// In the tutorial with a hint on the HUD, Escape opens the pause menu over it: the pause
// panel and the confirmation to leave the run read over the hint, and the hint does not read
// through them: hiding it changes no pixel inside the panel by 10 or more.
TEST(DocumentText, ThePausePanelsReadOverAHintThatDoesNotShowThroughThem) {
  const PlayerFolder folder;
  testing_support::RunningGame game;
  ASSERT_TRUE(game.ShowScene("levelt_scene"));
  const auto menus = DECS::Instance().GetSystem<MenuManager>();
  ASSERT_NE(menus, nullptr);
  // Loaded straight, the tutorial finds the menus open: the game closes them as a run starts.
  DECS::Instance().GetManager<MessagingManager>()->PostFormatted("hide_menu", 1);
  game.Step();
  ASSERT_NE(menus->HUD(), nullptr);
  Rml::ElementDocument* hud = menus->HUD()->Document();
  ASSERT_NE(hud, nullptr);
  menus->HUD()->ShowHint("\"Press SHIFT to dash!\"", 60.f);
  game.Step();
  game.Step();
  Rml::Element* hint = nullptr;
  for (const char* id : {"hint-dialog-1", "hint-dialog-2", "hint-dialog-3"}) {
    Rml::Element* dialog = hud->GetElementById(id);
    ASSERT_NE(dialog, nullptr);
    if (dialog->GetComputedValues().display != Rml::Style::Display::None) hint = dialog;
  }
  ASSERT_NE(hint, nullptr) << "no hint shown";

  GLFWwindow* window = glfwGetCurrentContext();
  testing_support::SendKey(window, XK_Escape, true);
  game.Step();
  testing_support::SendKey(window, XK_Escape, false);
  game.Step();
  const auto pause = menus->GetMenu(MenuManager::kPauseMenu);
  ASSERT_NE(pause, nullptr);
  Rml::ElementDocument* document = pause->Document();
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(document->IsVisible()) << "Escape did not open the pause menu";

  for (const char* panel : {"default-content", "return-confirmation-content"}) {
    SCOPED_TRACE(panel);
    Rml::Element* shown = document->GetElementById(panel);
    ASSERT_NE(shown, nullptr);
    Rml::ElementList panels;
    document->GetElementsByClassName(panels, "pause-panel");
    for (Rml::Element* each : panels) each->SetClass("visible", each == shown);
    ASSERT_TRUE(hint->SetProperty("display", "flex"));
    game.Step();
    game.Step();
    const Picture withHint = game.picture;
    SaveShot(withHint, std::string("paused over a hint ") + panel);
    ExpectLinesReadAndKeepClear(*document, withHint, LinesOf(*document));

    hint->SetProperty("display", "none");
    game.Step();
    const Rect under = Intersection(BorderBox(*hint), BorderBox(*shown));
    int worst = 0;
    for (int y = std::max(static_cast<int>(under.top), 0);
         y < std::min(static_cast<int>(under.bottom), withHint.height); ++y) {
      for (int x = std::max(static_cast<int>(under.left), 0);
           x < std::min(static_cast<int>(under.right), withHint.width); ++x) {
        const auto a = withHint.At(x, y);
        const auto b = game.picture.At(x, y);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[c] - b[c]));
      }
    }
    EXPECT_LT(worst, 10) << "the hint reads through the pause panel";
  }
}

// The box of the letters a "text-shader" decorator draws on `element`: the bounds of its
// text's glyph quads in the element's font, placed as the decorator places them (at the left of
// the padding box, the line centred from top to bottom, as the game's decorators all ask).
// Empty when the element has no such decorator.
Rect DecoratorLettersBox(const Rml::Element& element) {
  const std::string& decorator = element.GetComputedValues().decorator;
  const std::string prefix = "text-shader(";
  Rml::FontEngineInterface* fonts = Rml::GetFontEngineInterface();
  if (!decorator.starts_with(prefix) || element.GetFontFaceHandle() == 0 || fonts == nullptr) {
    return {0.f, 0.f, 0.f, 0.f};
  }
  const std::size_t end = decorator.find(' ', prefix.size());
  const std::string text = decorator.substr(prefix.size(), end - prefix.size());
  const Rml::FontMetrics& metrics = fonts->GetFontMetrics(element.GetFontFaceHandle());
  const Rml::Vector2f fill = element.GetBox().GetSize(Rml::BoxArea::Padding);
  const Rml::Vector2f origin =
      element.GetAbsoluteOffset(Rml::BoxArea::Padding) +
      Rml::Vector2f{0.f, (fill.y - (metrics.ascent + metrics.descent)) * 0.5f + metrics.ascent};
  Rml::TextShapingContext shaping;
  shaping.letter_spacing = element.GetComputedValues().letter_spacing;
  Rml::TexturedMeshList meshes;
  fonts->GenerateString(*element.GetRenderManager(), element.GetFontFaceHandle(), 0, text, origin,
                        Rml::ColourbPremultiplied(255, 255, 255, 255), 1.f, shaping, meshes);
  Rect box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const Rml::TexturedMesh& mesh : meshes) {
    for (const Rml::Vertex& vertex : mesh.mesh.vertices) {
      const Rml::Vector2f point = ToContext(element, vertex.position);
      box = {std::min(box.left, point.x), std::min(box.top, point.y), std::max(box.right, point.x),
             std::max(box.bottom, point.y)};
    }
  }
  return box;
}

// The colour letters drawn with a material take in the picture: of the pixels of their box, the
// one that lies farther from `background` than all but a twentieth of them.
Colour DrawnLetterColour(const Picture& picture, const Rect& box, const Colour& background) {
  std::vector<std::pair<float, Colour>> pixels;
  for (int y = std::max(static_cast<int>(box.top), 0);
       y < std::min(static_cast<int>(std::ceil(box.bottom)), picture.height); ++y) {
    for (int x = std::max(static_cast<int>(box.left), 0);
         x < std::min(static_cast<int>(std::ceil(box.right)), picture.width); ++x) {
      const Colour colour = PixelColour(picture, x, y);
      float distance = 0.f;
      for (int c = 0; c < 3; ++c)
        distance += (colour[c] - background[c]) * (colour[c] - background[c]);
      pixels.push_back({distance, colour});
    }
  }
  if (pixels.empty()) return background;
  const auto at = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() * 19 / 20);
  std::nth_element(pixels.begin(), at, pixels.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return at->second;
}

// How far, in the largest channel, letters drawn with a material must lie from what is drawn
// beside them.
constexpr float kLettersStandOut = 60.f;

// A click on a clan's half chooses the clan: its name's letters are drawn by the "text-shader"
// decorator with the clan's glowing material. Through a second of the material's shimmer (a
// frame every tenth of a second) the letters read as the lines of text do: their strokes stand
// out of their gaps, and their colour stands clear of the glow beside them.
TEST(DocumentText, TheChosenClansNameReadsThroughEveryMomentOfItsGlow) {
  const PlayerFolder folder;
  testing_support::RunningGame game;
  std::shared_ptr<MainMenu> menu;
  ASSERT_NO_FATAL_FAILURE(ShowTheMainMenu(game, menu));
  Rml::ElementDocument* document = menu->Document();
  GLFWwindow* window = glfwGetCurrentContext();
  struct Name {
    const char* section;
    const char* letters;
    Clan clan;
  };
  for (const Name& name : {Name{"left-section", "normal-letter-3", Clan::Floreth},
                           Name{"right-section", "normal-letter-1", Clan::Sundrel}}) {
    SCOPED_TRACE(name.section);
    Rml::ElementList words;
    document->GetElementById(name.section)->GetElementsByClassName(words, "clan-word");
    ASSERT_FALSE(words.empty());
    const std::array<int, 4> word = PixelBox(*words.front());
    const int x = (word[0] + word[2]) / 2;
    const int y = (word[1] + word[3]) / 2;
    testing_support::MovePointer(window, x, y);
    game.Step();
    testing_support::SendLeftButton(window, true, x, y);
    game.Step();
    testing_support::SendLeftButton(window, false, x, y);
    game.Step();
    ASSERT_EQ(menu->ChosenClan(), name.clan);
    Rml::ElementList letters;
    document->GetElementsByClassName(letters, name.letters);
    ASSERT_FALSE(letters.empty());
    for (int frame = 0; frame < 10; ++frame) {
      game.Step();
      const Rect box = DecoratorLettersBox(*letters.front());
      ASSERT_FALSE(box.Empty()) << "no letters drawn by a decorator";
      const Colour background = ColourBeside(game.picture, box);
      const Colour text = DrawnLetterColour(game.picture, box, background);
      const Legibility legibility = MeasureLegibility(game.picture, box, background, text);
      if (frame % 5 == 0) {
        SaveShot(game.picture, std::string("chosen ") + name.section + " " + std::to_string(frame));
      }
      EXPECT_GE(legibility.contrast, kLegibleShare) << "frame " << frame;
      EXPECT_GE(legibility.difference, kLettersStandOut)
          << "frame " << frame << ": letters " << text[0] << " " << text[1] << " " << text[2]
          << " beside " << background[0] << " " << background[1] << " " << background[2];
    }
  }
}

// Records the characters of the sprite texts instead of drawing them.
class RecordingCanvas final : public SpriteTextCanvas {
 public:
  glm::ivec2 WindowSize() const override { return {1280, 720}; }
  void Begin() override { characters.clear(); }
  void Draw(int, std::span<const SpriteCharacter> drawn) override {
    characters.insert(characters.end(), drawn.begin(), drawn.end());
  }
  void Finish() override {}
  std::vector<SpriteCharacter> characters;
};

// The window box of a sprite character's cell.
Rect CellBox(const SpriteCharacter& character) {
  const glm::vec4 a = character.matrix * glm::vec4(0.f, 0.f, 0.f, 1.f);
  const glm::vec4 b = character.matrix * glm::vec4(1.f, -1.f, 0.f, 1.f);
  const auto x = [](float ndc) { return (ndc + 1.f) * 0.5f * 1280.f; };
  const auto y = [](float ndc) { return (1.f - ndc) * 0.5f * 720.f; };
  return {std::min(x(a.x / a.w), x(b.x / b.w)), std::min(y(a.y / a.w), y(b.y / b.w)),
          std::max(x(a.x / a.w), x(b.x / b.w)), std::max(y(a.y / a.w), y(b.y / b.w))};
}

// On the title card of every transition scene, no element of the HUD that draws anything (a
// line of text, a background, a border or a decorator) reaches into a letter of the card's
// words.
TEST(DocumentText, TheHudKeepsOffEveryTitleCardsWords) {
  testing_support::ScopedTempHome home;
  // The cell of a blank, which draws nothing.
  std::vector<SpriteCharacter> blank;
  LayoutSpriteText(" ", glm::mat4(1.f), "left", "top", glm::mat4(1.f), blank);
  ASSERT_EQ(blank.size(), 1u);

  std::set<std::string> scenes;
  for (const auto& entry : std::filesystem::directory_iterator("./GAME/Scenes")) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".json" && name.find("Transition_scene") != std::string::npos)
      scenes.insert(name);
  }
  ASSERT_FALSE(scenes.empty());
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    // The game as it starts, for each scene.
    testing_support::RunningGame game;
    ASSERT_TRUE(game.ShowScene(scene));
    const auto texts = DECS::Instance().GetSystem<SpriteTextSystem>();
    ASSERT_NE(texts, nullptr);
    const auto menus = DECS::Instance().GetSystem<MenuManager>();
    ASSERT_NE(menus, nullptr);
    RecordingCanvas canvas;
    texts->SetCanvas(&canvas);
    game.Step();
    texts->SetCanvas(nullptr);
    std::vector<Rect> letters;
    for (const SpriteCharacter& character : canvas.characters) {
      if (character.cellOffset != blank.front().cellOffset) letters.push_back(CellBox(character));
    }
    ASSERT_FALSE(letters.empty()) << "the scene has no title card";
    game.Step();
    SaveShot(game.picture, "title card " + scene);
    if (menus->HUD() == nullptr || menus->HUD()->Document() == nullptr ||
        !menus->HUD()->Document()->IsVisible()) {
      continue;
    }
    const Rml::ElementDocument& hud = *menus->HUD()->Document();
    std::vector<DrawnBox> drawn;
    for (const TextLineBox& line : LinesOf(hud)) {
      drawn.push_back({line.element->GetParentNode(), line.box, false});
    }
    CollectDrawnBoxes(hud, drawn);
    for (const Rect& letter : letters) {
      for (const DrawnBox& box : drawn) {
        EXPECT_TRUE(Intersection(letter, box.box).Empty())
            << box.element->GetAddress(false, false) << " of the HUD at " << box.box.left << ","
            << box.box.top << " to " << box.box.right << "," << box.box.bottom
            << " reaches into the title card's letter at " << letter.left << "," << letter.top
            << " to " << letter.right << "," << letter.bottom;
      }
    }
  }
}

}  // namespace
