#pragma once
// What an element of a shown document puts in the window, for the window tests that keep other
// things clear of it.

#include <algorithm>
#include <iterator>

#include "rml/rml.h"

namespace testing_support {

// False for an element that neither it nor its children draw: not displayed, hidden or all but
// transparent.
inline bool IsDrawn(const Rml::Element& element) {
  const Rml::ComputedValues& values = element.GetComputedValues();
  return values.display != Rml::Style::Display::None &&
         values.visibility != Rml::Style::Visibility::Hidden && element.GetOpacity() >= 0.05f;
}

// True when the element draws a box of its own: a background, a border or a decorator.
inline bool DrawsItsOwnBox(const Rml::Element& element) {
  const Rml::ComputedValues& values = element.GetComputedValues();
  const bool border = std::any_of(std::begin(values.border_width), std::end(values.border_width),
                                  [](float width) { return width > 0.f; });
  const bool decorated = !values.decorator.empty() && values.decorator != "none";
  return values.background_color.alpha > 0 || border || decorated;
}

}  // namespace testing_support
