/*
 * Runs CSS-style keyframe animations and property transitions over an element's computed values.
 * UpdateAnimations is the entry point for each style pass. It keeps a per-element
 * ElementAnimations state and rebuilds the running animations or transition declarations whenever
 * the element's animation or transition text changes. It then starts transitions by comparing new
 * base values with the previously shown ones and writes the current interpolated values over the
 * computed values. kAnimatable lists which properties can move and where their values live;
 * ReadAnimatable and WriteAnimatable reach them through it, while InterpolateValue and ApplyTiming
 * turn progress into values.
 */
#include "rml/animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "rml/context.h"
#include "rml/core.h"
#include "rml/element_document.h"
#include "rml/log.h"
#include "rml/string_utilities.h"
#include "rml/system_interface.h"

namespace Rml {

// One property of a running animation: its values at the keyframe positions. A key without a
// value of its own (a missing 0% or 100%) shows the base value.
struct AnimationTrack {
  PropertyId id;
  struct Key {
    float position;
    // Set on the endpoint keys that StartAnimations adds; value is unused then, and EvaluateTrack
    // shows the base value passed to it instead.
    bool base;
    AnimatedValue value;
  };
  // Positions run 0..1 and EvaluateTrack walks them in stored order; it needs at least two keys,
  // which StartAnimations ensures by adding endpoints.
  std::vector<Key> keys;
};

// One entry of an element's animation list, built by StartAnimations. ApplyAnimation sets finished
// once the last iteration has ended; finished entries stay in the list until the animation text
// changes.
struct RunningAnimation {
  AnimationDeclaration declared;
  // Time the animation was started, from Now(); the declared delay is subtracted only when
  // ApplyAnimation measures elapsed time.
  double start = 0.0;
  std::vector<AnimationTrack> tracks;
  bool finished = false;
};

struct RunningTransition {
  PropertyId id;
  // from is the value shown when the transition began and to is the new base value; later style
  // changes are compared against to.
  AnimatedValue from, to;
  double start = 0.0;  // after the delay
  // Above zero for every pushed transition, since StartTransitions drops declarations with a zero
  // or negative duration, so UpdateAnimations can divide by it.
  float duration = 0.f;
  TimingFunction timing = TimingFunction::Ease;
};

struct ElementAnimations {
  String animation_text;  // the "animation" value the running animations came from
  std::vector<RunningAnimation> animations;
  // Compared with the element's transition value on each update; only a change re-parses
  // transition_declarations.
  String transition_text;
  std::vector<TransitionDeclaration> transition_declarations;
  // At most one entry per property: StartTransitions erases a property's running transition before
  // pushing a new one.
  std::vector<RunningTransition> transitions;
};

void DestroyElementAnimations(ElementAnimations* animations) { delete animations; }

namespace {

// Where each animatable property's computed value lives, in the order "transition: all" walks
// them. The value's kind follows from the field's type; Clamp holds what a written value may be.
enum class Clamp : std::uint8_t { None, UnitInterval, NonNegative };

struct AnimatableField {
  PropertyId id;
  AnimatedValue::Kind kind;
  // Returns the field's address inside a ComputedValues; kind tells ReadAnimatable and
  // WriteAnimatable which type to cast that address to.
  void* (*at)(ComputedValues&);
  Clamp clamp;
};

// Maps a field's C++ type to the kind of value it animates; any other type fails to compile, so
// each table row must point at one of these four types.
template <typename T>
constexpr AnimatedValue::Kind KindOf() {
  if constexpr (std::is_same_v<T, float>)
    return AnimatedValue::Number;
  else if constexpr (std::is_same_v<T, Colourb>)
    return AnimatedValue::Colour;
  else if constexpr (std::is_same_v<T, Style::LengthPercentageAuto>)
    return AnimatedValue::Length;
  else {
    static_assert(std::is_same_v<T, TransformList>, "no animated kind holds this field's type");
    return AnimatedValue::Transform;
  }
}

// One row of the table: At is a captureless lambda giving the field's address.
template <typename At>
constexpr AnimatableField Field(PropertyId id, Clamp clamp, At) {
  using T = std::remove_pointer_t<decltype(At{}(std::declval<ComputedValues&>()))>;
  // At is rebuilt from its type inside the plain function pointer, which works because a
  // captureless lambda is default-constructible; T is the type the lambda points at, so kind is
  // derived and cannot disagree with the field.
  return {id, KindOf<T>(), [](ComputedValues& values) -> void* { return At{}(values); }, clamp};
}
template <typename At>
constexpr AnimatableField Field(PropertyId id, At at) {
  return Field(id, Clamp::None, at);
}

// Order matters for 'transition: all', which considers properties in this order; FindAnimatable
// returns the first matching row.
constexpr AnimatableField kAnimatable[] = {
    Field(PropertyId::Opacity, Clamp::UnitInterval, [](ComputedValues& v) { return &v.opacity; }),
    Field(PropertyId::Color, [](ComputedValues& v) { return &v.color; }),
    Field(PropertyId::BackgroundColor, [](ComputedValues& v) { return &v.background_color; }),
    Field(PropertyId::ImageColor, [](ComputedValues& v) { return &v.image_color; }),
    Field(PropertyId::BorderTopColor, [](ComputedValues& v) { return &v.border_colour[0]; }),
    Field(PropertyId::BorderRightColor, [](ComputedValues& v) { return &v.border_colour[1]; }),
    Field(PropertyId::BorderBottomColor, [](ComputedValues& v) { return &v.border_colour[2]; }),
    Field(PropertyId::BorderLeftColor, [](ComputedValues& v) { return &v.border_colour[3]; }),
    Field(PropertyId::Top, [](ComputedValues& v) { return &v.top; }),
    Field(PropertyId::Right, [](ComputedValues& v) { return &v.right; }),
    Field(PropertyId::Bottom, [](ComputedValues& v) { return &v.bottom; }),
    Field(PropertyId::Left, [](ComputedValues& v) { return &v.left; }),
    Field(PropertyId::Width, [](ComputedValues& v) { return &v.width; }),
    Field(PropertyId::Height, [](ComputedValues& v) { return &v.height; }),
    Field(PropertyId::MarginTop, [](ComputedValues& v) { return &v.margin[0]; }),
    Field(PropertyId::MarginRight, [](ComputedValues& v) { return &v.margin[1]; }),
    Field(PropertyId::MarginBottom, [](ComputedValues& v) { return &v.margin[2]; }),
    Field(PropertyId::MarginLeft, [](ComputedValues& v) { return &v.margin[3]; }),
    Field(PropertyId::PaddingTop, Clamp::NonNegative,
          [](ComputedValues& v) { return &v.padding[0]; }),
    Field(PropertyId::PaddingRight, Clamp::NonNegative,
          [](ComputedValues& v) { return &v.padding[1]; }),
    Field(PropertyId::PaddingBottom, Clamp::NonNegative,
          [](ComputedValues& v) { return &v.padding[2]; }),
    Field(PropertyId::PaddingLeft, Clamp::NonNegative,
          [](ComputedValues& v) { return &v.padding[3]; }),
    Field(PropertyId::Transform, [](ComputedValues& v) { return &v.transform; }),
};

// Linear search; nullptr marks a property that cannot be animated.
const AnimatableField* FindAnimatable(PropertyId id) {
  for (const AnimatableField& field : kAnimatable)
    if (field.id == id) return &field;
  return nullptr;
}

// The host's clock; with no system interface installed time stands still at 0.
double Now() {
  SystemInterface* system = GetSystemInterface();
  return system != nullptr ? system->GetElapsedTime() : 0.0;
}

// Leaves timing untouched and returns false for words that are not timing keywords.
bool ParseTiming(const String& word, TimingFunction& timing) {
  static const std::pair<const char*, TimingFunction> kNames[] = {
      {"linear", TimingFunction::Linear},
      {"ease", TimingFunction::Ease},
      {"ease-in", TimingFunction::EaseIn},
      {"ease-out", TimingFunction::EaseOut},
      {"ease-in-out", TimingFunction::EaseInOut}};
  for (const auto& [name, value] : kNames)
    if (word == name) return (timing = value, true);
  return false;
}

// A time in seconds ("2s", "250ms"); false for anything else.
bool ParseTime(const String& word, float& seconds) {
  Property property;
  // Only a length in Unit::S counts; a bare number or any other unit is not a time.
  if (!ParseLength(word, property) || property.unit != Unit::S) return false;
  seconds = property.number;
  return true;
}

bool ParseCount(const String& word, float& count) {
  // 'infinite' becomes +infinity, which ApplyAnimation treats as a count that never ends.
  if (word == "infinite") return (count = std::numeric_limits<float>::infinity(), true);
  Property property;
  // Counts are unitless numbers, so a time such as 2s is rejected here.
  if (!ParseLength(word, property) || property.unit != Unit::Number) return false;
  count = property.number;
  return true;
}

// A word of an animation or transition that is a time (the duration first, then the delay) or
// a timing function: Read, or NotTimed for other words, or Bad (with error) for a third time or
// a negative duration.
enum class Timed { Read, NotTimed, Bad };
Timed ReadTimed(const String& word, int& times, float& duration, float& delay,
                TimingFunction& timing, String& error) {
  float seconds = 0.f;
  // Timing keywords are tried first, so they can never become an animation name.
  if (ParseTiming(word, timing)) return Timed::Read;
  if (!ParseTime(word, seconds)) return Timed::NotTimed;
  // times counts the times already read: the first is the duration and may not be negative, the
  // second is the delay and may be, and a third is an error. E.g. '1s -0.5s' gives duration 1 and
  // delay -0.5, while a leading '-1s' is Bad.
  if (times >= 2 || (times == 0 && seconds < 0.f)) {
    error = "unexpected time '" + word + "'";
    return Timed::Bad;
  }
  (times++ == 0 ? duration : delay) = seconds;
  return Timed::Read;
}

// Splits a comma-separated list into the words of each item.
std::vector<StringList> SplitItems(std::string_view text) {
  StringList items;
  StringUtilities::ExpandString(items, String(text), ',');
  // E.g. 'a 1s, b 2s' gives the items {a, 1s} and {b, 2s}.
  std::vector<StringList> words(items.size());
  for (size_t i = 0; i < items.size(); ++i) StringUtilities::SplitValues(words[i], items[i]);
  return words;
}

bool IsNone(std::string_view text) {
  const String trimmed = StringUtilities::ToLower(StringUtilities::Trim(String(text)));
  // Case and surrounding spaces are ignored, and an empty list counts as none.
  return trimmed.empty() || trimmed == "none";
}

Colourb MixColour(Colourb a, Colourb b, float t) {
  auto mix = [t](byte x, byte y) {
    // Each channel is rounded and held to 0..255; e.g. 0 to 255 at t = 0.5 gives 127.5, rounded to
    // 128.
    return byte(std::clamp(std::lround(float(x) + (float(y) - float(x)) * t), 0l, 255l));
  };
  return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha)};
}

// The cubic Bézier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1) at x = t.
float Bezier(float x1, float y1, float x2, float y2, float t) {
  // One coordinate of the curve, with end points 0 and 1 and control values a and b.
  auto curve = [](float a, float b, float s) {
    const float u = 1.f - s;
    return 3.f * u * u * s * a + 3.f * u * s * s * b + s * s * s;
  };
  // Bisection on x: the curve is monotonic in x for the standard timings.
  float low = 0.f, high = 1.f, s = t;
  // Thirty halvings of [0, 1] find the parameter s whose x equals t to within about 1e-9; y is
  // then read at that same s.
  for (int i = 0; i < 30; ++i) {
    s = 0.5f * (low + high);
    if (curve(x1, x2, s) < t)
      low = s;
    else
      high = s;
  }
  return curve(y1, y2, s);
}

// The value of a track at progress p (0..1) of one iteration, with the base value for keys
// that have none.
AnimatedValue EvaluateTrack(const AnimationTrack& track, float progress, const AnimatedValue& base,
                            TimingFunction timing) {
  const auto& keys = track.keys;
  size_t next = 1;
  while (next + 1 < keys.size() && keys[next].position < progress) ++next;
  const AnimationTrack::Key& a = keys[next - 1];
  const AnimationTrack::Key& b = keys[next];
  const float span = b.position - a.position;
  // Two keys at one position give a zero span, and the later key's value is used.
  const float local = span > 0.f ? std::clamp((progress - a.position) / span, 0.f, 1.f) : 1.f;
  // The timing function eases each segment between two keys, not the whole iteration.
  return InterpolateValue(a.base ? base : a.value, b.base ? base : b.value,
                          ApplyTiming(timing, local));
}

// The computed value of one keyframe declaration for this element: the declaration computed on
// its own, with the element's font size and colour for relative units and currentcolor.
// `scratch` receives the computed values.
bool ResolveDeclaration(const Declaration& declaration, const ComputedValues& base,
                        const ComputedValues* parent, const UnitContext& units,
                        ComputedValues& scratch, AnimatedValue& value) {
  // Every other property is left unspecified (null) for ComputeValues. The element's computed font
  // size and colour are passed as specified values, so relative units and currentcolor resolve
  // against the element. A color declaration replaces the colour entry because it is assigned
  // last.
  std::array<const Property*, kPropertyCount> specified{};
  Property font_size;
  font_size.unit = Unit::Px;
  font_size.number = base.font_size;
  Property colour;
  colour.unit = Unit::Colour;
  colour.colour = base.color;
  specified[size_t(PropertyId::FontSize)] = &font_size;
  specified[size_t(PropertyId::Color)] = &colour;
  specified[size_t(declaration.id)] = &declaration.value;
  // scratch is overwritten on each call; only the declared property is read back.
  ComputeValues(scratch, specified.data(), parent, units);
  return ReadAnimatable(scratch, declaration.id, value);
}

void StartAnimations(Element& element, ElementAnimations& state, const ComputedValues& base,
                     const ComputedValues* parent, const UnitContext& units,
                     ComputedValues& scratch, double now) {
  // Any change of the animation text restarts every animation in it at now, even ones listed
  // unchanged.
  state.animations.clear();
  std::vector<AnimationDeclaration> declarations;
  String error;
  ParseAnimationList(state.animation_text, declarations, error);  // checked when it was declared
  const ElementDocument* document = element.GetOwnerDocument();
  for (const AnimationDeclaration& declared : declarations) {
    const KeyframesRule* rule =
        document != nullptr ? document->GetStyleSheet().FindKeyframes(declared.name) : nullptr;
    // An unknown name is skipped with a warning logged once, and the other animations still run.
    if (rule == nullptr) {
      Log::MessageOnce(Log::LT_WARNING, "%s: animation '%s' of %s names no @keyframes",
                       document != nullptr ? document->GetSourceURL().c_str() : "[no document]",
                       declared.name.c_str(), element.GetAddress(false, false).c_str());
      continue;
    }
    RunningAnimation running{declared, now, {}, false};
    for (const Keyframe& keyframe : rule->keyframes) {
      for (const Declaration& declaration : *keyframe.declarations) {
        AnimatedValue value;
        // Non-animatable properties and declarations that fail to compute are dropped; the
        // keyframe's other properties remain.
        if (!IsAnimatable(declaration.id) ||
            !ResolveDeclaration(declaration, base, parent, units, scratch, value))
          continue;
        auto track = std::find_if(running.tracks.begin(), running.tracks.end(),
                                  [&](const AnimationTrack& t) { return t.id == declaration.id; });
        if (track == running.tracks.end())
          track = running.tracks.insert(running.tracks.end(), {declaration.id, {}});
        track->keys.push_back({keyframe.position, false, value});
      }
    }
    for (AnimationTrack& track : running.tracks) {
      // A property with no 0% or 100% key gets a base key there, so a lone 50% key animates from
      // the base value and back.
      if (track.keys.front().position > 0.f) track.keys.insert(track.keys.begin(), {0.f, true, {}});
      if (track.keys.back().position < 1.f) track.keys.push_back({1.f, true, {}});
    }
    state.animations.push_back(std::move(running));
  }
}

// Finished animations stay in the list, so any property with a track keeps blocking transitions
// until the animation text changes.
bool AnimationControls(const ElementAnimations& state, PropertyId id) {
  for (const RunningAnimation& animation : state.animations)
    for (const AnimationTrack& track : animation.tracks)
      if (track.id == id) return true;
  return false;
}

void StartTransitions(ElementAnimations& state, const ComputedValues& base,
                      const ComputedValues& previous, double now) {
  auto consider = [&](PropertyId id, const TransitionDeclaration& declared) {
    AnimatedValue target, shown;
    // target is the new base value and shown is what was drawn on the last update, including
    // animated values, so a transition starts from where the property visibly was.
    if (!ReadAnimatable(base, id, target) || !ReadAnimatable(previous, id, shown)) return;
    auto running = std::find_if(state.transitions.begin(), state.transitions.end(),
                                [&](const RunningTransition& t) { return t.id == id; });
    // With a transition running, a change is measured against its target; a repeated style pass
    // with the same target leaves it running instead of restarting it.
    const AnimatedValue& reference = running != state.transitions.end() ? running->to : shown;
    // Properties driven by an animation never transition.
    if (target == reference || AnimationControls(state, id)) return;
    // A new target replaces the running transition, which starts again from the shown, mid-flight
    // value.
    if (running != state.transitions.end()) state.transitions.erase(running);
    // A zero duration makes the property jump: the old transition is already gone and no new one
    // is made.
    if (declared.duration <= 0.f) return;
    state.transitions.push_back(
        {id, shown, target, now + double(declared.delay), declared.duration, declared.timing});
  };
  // A property listed twice keeps the first transition started in this pass; e.g. with 'opacity
  // 1s, all 2s', the all pass finds opacity's transition already aiming at the target and leaves
  // it.
  for (const TransitionDeclaration& declared : state.transition_declarations) {
    if (!declared.all) {
      consider(declared.id, declared);
      continue;
    }
    for (const AnimatableField& field : kAnimatable) consider(field.id, declared);
  }
}

// Writes the values of one animation at now (or nothing, outside its fill); marks it finished
// once its last iteration has ended.
void ApplyAnimation(RunningAnimation& animation, ComputedValues& values, const ComputedValues& base,
                    double now) {
  const AnimationDeclaration& declared = animation.declared;
  // Time since the delay ended; it is negative during the delay, when only fill backwards writes,
  // at progress 0.
  const double elapsed = now - animation.start - double(declared.delay);
  float progress = 0.f;
  bool write = true;
  if (elapsed < 0.0) {
    write = declared.fill_backwards;
  } else {
    const double total = double(declared.duration) * double(declared.iterations);
    // A zero duration or count ends at once; infinite counts never end (unless the duration is 0).
    if (declared.duration <= 0.f || declared.iterations <= 0.f || elapsed >= total) {
      animation.finished = true;
      write = declared.fill_forwards;
      // Where the last iteration ended: a whole count ends at 100%, 2.5 at the middle.
      const float iterations = std::isfinite(declared.iterations) ? declared.iterations : 1.f;
      // E.g. 2.5 iterations give last = 2 and progress 0.5, 3 give progress 1, and 0 give progress
      // 0. With alternate, odd last iterations run backwards, so 2 iterations end at progress 0.
      const float last = std::max(0.f, std::ceil(iterations) - 1.f);
      progress = iterations > 0.f ? iterations - last : 0.f;
      if (declared.alternate && std::fmod(last, 2.f) == 1.f) progress = 1.f - progress;
    } else {
      // E.g. a duration of 2 s and elapsed 3.5 s give iteration 1 and progress 0.75, or 0.25 with
      // alternate.
      const double iteration = std::floor(elapsed / double(declared.duration));
      progress = float(elapsed / double(declared.duration) - iteration);
      if (declared.alternate && std::fmod(iteration, 2.0) == 1.0) progress = 1.f - progress;
    }
  }
  if (!write) return;
  for (const AnimationTrack& track : animation.tracks) {
    AnimatedValue base_value;
    // Base values come from the copy taken before this update wrote anything, so a base key shows
    // the element's own value rather than a transition's.
    ReadAnimatable(base, track.id, base_value);
    // Animations write their tracks in list order, so a later animation overrides an earlier one
    // for the same property.
    WriteAnimatable(values, track.id, EvaluateTrack(track, progress, base_value, declared.timing));
  }
}

}  // namespace

bool IsAnimatable(PropertyId id) { return FindAnimatable(id) != nullptr; }

// Copies the field into the member matching its kind; for non-animatable properties it returns
// false and leaves value untouched.
bool ReadAnimatable(const ComputedValues& values, PropertyId id, AnimatedValue& value) {
  const AnimatableField* field = FindAnimatable(id);
  if (field == nullptr) return false;
  // The table's addresses are taken through a mutable reference; nothing is written here.
  void* at = field->at(const_cast<ComputedValues&>(values));
  value.kind = field->kind;
  switch (field->kind) {
    case AnimatedValue::Number:
      value.number = *static_cast<const float*>(at);
      break;
    case AnimatedValue::Colour:
      value.colour = *static_cast<const Colourb*>(at);
      break;
    case AnimatedValue::Length:
      value.length = *static_cast<const Style::LengthPercentageAuto*>(at);
      break;
    case AnimatedValue::Transform:
      value.transform = *static_cast<const TransformList*>(at);
      break;
  }
  return true;
}

// Unknown properties are ignored. Written values are clamped, opacity to 0..1 and padding lengths
// to at least 0, whatever the interpolation produced.
void WriteAnimatable(ComputedValues& values, PropertyId id, const AnimatedValue& value) {
  const AnimatableField* field = FindAnimatable(id);
  if (field == nullptr) return;
  void* at = field->at(values);
  switch (field->kind) {
    case AnimatedValue::Number: {
      float& number = *static_cast<float*>(at);
      number =
          field->clamp == Clamp::UnitInterval ? std::clamp(value.number, 0.f, 1.f) : value.number;
      break;
    }
    case AnimatedValue::Colour:
      *static_cast<Colourb*>(at) = value.colour;
      break;
    case AnimatedValue::Length: {
      auto& length = *static_cast<Style::LengthPercentageAuto*>(at);
      length = value.length;
      if (field->clamp == Clamp::NonNegative && length.value < 0.f) length.value = 0.f;
      break;
    }
    case AnimatedValue::Transform:
      *static_cast<TransformList*>(at) = value.transform;
      break;
  }
}

AnimatedValue InterpolateValue(const AnimatedValue& from, const AnimatedValue& to, float t) {
  // A non-finite t snaps to the end value.
  if (!std::isfinite(t)) t = 1.f;
  // The result takes its kind and other fields from to; callers pass two values read for one
  // property, so from has the same kind.
  AnimatedValue result = to;
  switch (to.kind) {
    case AnimatedValue::Number:
      result.number = from.number + (to.number - from.number) * t;
      break;
    case AnimatedValue::Colour:
      // Numbers are extrapolated when t falls outside 0..1, but colours are held between the two
      // end colours.
      result.colour = MixColour(from.colour, to.colour, std::clamp(t, 0.f, 1.f));
      break;
    case AnimatedValue::Length:
      // Only lengths of one type, length or percentage, blend; other pairs, such as auto with a
      // length, switch from from to to at t = 0.5.
      if (from.length.type == to.length.type &&
          (to.length.type == Style::LengthPercentageAuto::Length ||
           to.length.type == Style::LengthPercentageAuto::Percentage))
        result.length.value = from.length.value + (to.length.value - from.length.value) * t;
      else if (t < 0.5f)
        result.length = from.length;
      break;
    case AnimatedValue::Transform:
      result.transform = InterpolateTransform(from.transform, to.transform, t);
      break;
  }
  return result;
}

float ApplyTiming(TimingFunction timing, float t) {
  // t is clamped first; the control points are the standard CSS ones for each keyword.
  t = std::clamp(t, 0.f, 1.f);
  switch (timing) {
    case TimingFunction::Linear:
      return t;
    case TimingFunction::Ease:
      return Bezier(0.25f, 0.1f, 0.25f, 1.f, t);
    case TimingFunction::EaseIn:
      return Bezier(0.42f, 0.f, 1.f, 1.f, t);
    case TimingFunction::EaseOut:
      return Bezier(0.f, 0.f, 0.58f, 1.f, t);
    case TimingFunction::EaseInOut:
      return Bezier(0.42f, 0.f, 0.58f, 1.f, t);
  }
  // Reached only for a value outside the enum, which is treated as linear.
  return t;
}

bool ParseAnimationList(std::string_view text, std::vector<AnimationDeclaration>& list,
                        String& error) {
  list.clear();
  // 'none' or an empty value clears the list and succeeds.
  if (IsNone(text)) return true;
  for (const StringList& words : SplitItems(text)) {
    AnimationDeclaration declared;
    int times = 0;
    bool named = false;
    for (const String& written : words) {
      // Keywords in any case; the name as written, as @keyframes names are matched exactly.
      const String word = StringUtilities::ToLower(written);
      float number = 0.f;
      const Timed timed =
          ReadTimed(word, times, declared.duration, declared.delay, declared.timing, error);
      // The first bad word fails the whole list with error set.
      if (timed == Timed::Bad) return false;
      // ReadTimed has already stored the time or timing function.
      if (timed == Timed::Read) {
      } else if (ParseCount(word, number)) {
        // The negated test also rejects NaN.
        if (!(number >= 0.f)) return (error = "negative iteration count '" + word + "'", false);
        declared.iterations = number;
      } else if (word == "alternate") {
        declared.alternate = true;
      } else if (word == "normal" || word == "none") {
      } else if (word == "forwards" || word == "backwards" || word == "both") {
        // forwards sets only the forward fill, backwards only the backward one, and both sets
        // both; normal and none change nothing.
        declared.fill_forwards = word != "backwards";
        declared.fill_backwards = word != "forwards";
      } else if (!named) {
        declared.name = written;
        named = true;
      } else {
        return (error = "unexpected word '" + word + "' after the name '" + declared.name + "'",
                false);
      }
    }
    if (!named) return (error = "an animation needs a name", false);
    list.push_back(std::move(declared));
  }
  return true;
}

bool ParseTransitionList(std::string_view text, std::vector<TransitionDeclaration>& list,
                         String& error) {
  list.clear();
  if (IsNone(text)) return true;
  for (const StringList& words : SplitItems(text)) {
    TransitionDeclaration declared;
    int times = 0;
    bool named = false;
    for (const String& written : words) {
      const String word = StringUtilities::ToLower(written);
      const Timed timed =
          ReadTimed(word, times, declared.duration, declared.delay, declared.timing, error);
      if (timed == Timed::Bad) return false;
      if (timed == Timed::Read) {
      } else if (!named && word == "all") {
        declared.all = named = true;
      } else if (!named && FindPropertyId(word, declared.id) && IsAnimatable(declared.id)) {
        named = true;
      } else {
        return (error = "'" + word + "' is not an animatable property, a time or a timing function",
                false);
      }
    }
    if (!named) return (error = "a transition needs a property", false);
    list.push_back(declared);
  }
  return true;
}

// Returns true while a transition or unfinished animation remains. previous holds the values shown
// after the last update, and first_style is true when there are none. scratch supplies reusable
// storage for the base copy and for keyframe computation.
bool UpdateAnimations(Element& element, const ComputedValues& previous, bool first_style,
                      const ComputedValues* parent, const UnitContext& units,
                      AnimationScratch& scratch) {
  ComputedValues& values = element.computed_;
  ElementAnimations* state = element.animations_;
  const bool animated = values.animation != "none" && !values.animation.empty();
  const bool transitioned = values.transition != "none" && !values.transition.empty();
  if (state == nullptr) {
    // State is created lazily and not freed here, so an element that stops animating keeps its
    // empty state.
    if (!animated && !transitioned) return false;
    state = element.animations_ = new ElementAnimations;
  }
  const double now = Now();
  // The base values, before anything animated is written over them.
  ComputedValues& base = scratch.base;
  base = values;

  // Comparing the text first lets an unchanged animation keep its start time across style passes.
  if (state->animation_text != values.animation) {
    state->animation_text = values.animation;
    StartAnimations(element, *state, base, parent, units, scratch.keyframe, now);
  }
  if (state->transition_text != values.transition) {
    state->transition_text = values.transition;
    String error;
    // Parse errors are not reported here.
    ParseTransitionList(values.transition, state->transition_declarations, error);
  }
  // The first style has no previous values to compare, so nothing transitions on it.
  if (!first_style) StartTransitions(*state, base, previous, now);

  bool running = false;
  std::erase_if(state->transitions, [&](const RunningTransition& transition) {
    // A negative t during the delay is eased from 0, so the from value shows; at t >= 1 the
    // transition is dropped and the base value stays.
    const double t = (now - transition.start) / double(transition.duration);
    if (t >= 1.0) return true;
    running = true;
    const float eased = ApplyTiming(transition.timing, float(std::max(0.0, t)));
    WriteAnimatable(values, transition.id, InterpolateValue(transition.from, transition.to, eased));
    return false;
  });
  // Animations are applied after transitions, so they win where both write one property.
  for (RunningAnimation& animation : state->animations) {
    ApplyAnimation(animation, values, base, now);
    running = running || !animation.finished;
  }
  return running;
}

}  // namespace Rml
