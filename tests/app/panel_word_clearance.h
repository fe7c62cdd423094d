#pragma once
// Checks that the words of a document's panel keep clear of what is drawn beside them, read from
// the running game's picture: of the panel's frame (its bright rim, as any glow leaves it) and of
// the box of a radio to the right of a label. A letter that touches a line beside it reads as
// part of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "rml/rml.h"
#include "tests/app/running_game.h"
#include "tests/support/image_compare.h"

namespace testing_support {

// The least room, in pixels, between a word and a frame or box beside it.
inline constexpr int kWordClearance = 4;

// The brightest channel of a pixel.
inline int Brightness(const Image& picture, int x, int y) {
  const std::array<int, 4> pixel = picture.At(x, y);
  return std::max({pixel[0], pixel[1], pixel[2]});
}

// The first column inside a panel's drawn frame, on `row`, going right from `from` (left of the
// frame): the column after the frame's bright rim (brightest channel 200 or more).
inline int FrameInnerColumn(const Image& picture, int row, int from) {
  int x = from;
  while (x < picture.width && Brightness(picture, x, row) < 200) ++x;
  while (x < picture.width && Brightness(picture, x, row) >= 200) ++x;
  return x;
}

// The column of the first letter stroke of a line of text in the rows [top, bottom), walking
// from column `from` to column `to` (either way, `to` excluded): the first column holding a
// pixel at least 60 brighter than the same column of `referenceRow`, a row of the same
// background without text. -1 when there is none.
inline int FirstStrokeColumn(const Image& picture, int top, int bottom, int from, int to,
                             int referenceRow) {
  const int step = to >= from ? 1 : -1;
  for (int x = from; x != to; x += step) {
    const int background = Brightness(picture, x, referenceRow);
    for (int y = top; y < bottom; ++y) {
      if (Brightness(picture, x, y) - background >= 60) return x;
    }
  }
  return -1;
}

// The pixels between the last letter of a label and what is drawn of the box to its right (its
// border, and any glow around it), on the label's rows [top, bottom): `shown` is the picture
// with the label, `hidden` the same frame with the label hidden. The letters are what differs
// between the two; the box is what stands 60 brighter than `referenceRow`, a row of the same
// background with neither, in the columns left of `boxLeft` down to the letters. -1 when the
// label draws nothing left of the box.
inline int GapBeforeBox(const Image& shown, const Image& hidden, int top, int bottom, int left,
                        int boxLeft, int referenceRow) {
  const auto differs = [&](int x) {
    for (int y = top; y < bottom; ++y) {
      if (std::abs(Brightness(shown, x, y) - Brightness(hidden, x, y)) >= 60) return true;
    }
    return false;
  };
  int letters = boxLeft - 1;
  while (letters >= left && !differs(letters)) --letters;
  if (letters < left) return -1;
  // Up to the box's first whole column: `boxLeft` is its edge rounded down.
  const int drawn = FirstStrokeColumn(hidden, top, bottom, letters + 1, boxLeft + 2, referenceRow);
  return drawn - letters - 1;
}

// An element's border box in window pixels: left, top, right, bottom.
inline std::array<int, 4> WindowBox(Rml::Element* element) {
  const Rml::Vector2f offset = element->GetAbsoluteOffset(Rml::BoxArea::Border);
  const Rml::Vector2f size = element->GetBox().GetSize(Rml::BoxArea::Border);
  return {static_cast<int>(offset.x), static_cast<int>(offset.y),
          static_cast<int>(offset.x + size.x), static_cast<int>(offset.y + size.y)};
}

// A row near the foot of a shown panel, below every word: the panel as drawn without text.
inline int EmptyPanelRow(Rml::Element* panel) { return WindowBox(panel)[3] - 20; }

// Expects the first letter of every element of `panel` with one of `classes` (lines that start
// at the panel's left edge) to stand at least kWordClearance pixels right of the panel's frame.
inline void ExpectLinesClearOfTheFrame(const Image& picture, Rml::Element* panel,
                                       std::initializer_list<const char*> classes) {
  const int empty = EmptyPanelRow(panel);
  const int left = WindowBox(panel)[0];
  const int inside = FrameInnerColumn(picture, empty, left);
  ASSERT_LT(inside - left, 40) << "no frame drawn";
  for (const char* kind : classes) {
    Rml::ElementList lines;
    panel->GetElementsByClassName(lines, kind);
    for (Rml::Element* line : lines) {
      const std::array<int, 4> at = WindowBox(line);
      const int stroke = FirstStrokeColumn(picture, at[1], at[3], inside, at[2], empty);
      ASSERT_GE(stroke, 0) << "no letter of \"" << line->GetInnerRML() << "\" drawn";
      EXPECT_GE(stroke - inside, kWordClearance) << "\"" << line->GetInnerRML() << "\" starts "
                                                 << stroke - inside << " px right of the frame";
    }
  }
}

// Expects the label just before `radio` in its row, reading `text`, to end at least
// kWordClearance pixels left of what is drawn of the radio's box (a checked radio's glow
// included) in the panel `panel`. The label is hidden for one frame to tell its letters apart.
inline void ExpectLabelClearOfTheRadio(RunningGame& game, Rml::Element* panel, Rml::Element* radio,
                                       const std::string& text) {
  ASSERT_NE(radio, nullptr);
  Rml::Element* row = radio->GetParentNode();
  Rml::Element* label = nullptr;
  for (int i = 0; i < row->GetNumChildren() && row->GetChild(i) != radio; ++i) {
    if (row->GetChild(i)->IsClassSet("choice-label")) label = row->GetChild(i);
  }
  ASSERT_NE(label, nullptr);
  ASSERT_EQ(label->GetInnerRML(), text);
  const Image shown = game.picture;
  label->SetProperty("visibility", "hidden");
  game.Step();
  const std::array<int, 4> at = WindowBox(label);
  const int gap = GapBeforeBox(shown, game.picture, at[1], at[3], at[0], WindowBox(radio)[0],
                               EmptyPanelRow(panel));
  label->SetProperty("visibility", "visible");
  ASSERT_GE(gap, 0) << "\"" << text << "\" is not drawn";
  EXPECT_GE(gap, kWordClearance) << "\"" << text << "\" ends " << gap
                                 << " px left of the radio beside it";
}

}  // namespace testing_support
