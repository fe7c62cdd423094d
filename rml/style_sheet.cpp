/*
 * Turns style sheet text into rules, @keyframes and @spritesheet entries, and files each rule so
 * the cascade can fetch only the rules that might match an element. Parse strips comments and
 * walks the top-level blocks with FindBlockEnd. For an ordinary block it parses the declarations
 * once and shares them among one rule per comma-separated selector; at-rules go to ParseKeyframes
 * or ParseSpritesheet. Each accepted rule takes the next number from next_order_, so source order
 * (and, for Merge, merge order) breaks cascade ties. Warnings carry line numbers from a
 * LineCounter and are written only when the FaultLines object's Name() returns true.
 */
#include "rml/style_sheet.h"

#include <algorithm>

#include "rml/element.h"
#include "rml/fault_lines.h"
#include "rml/log.h"
#include "rml/string_utilities.h"

namespace Rml {
namespace {

// The most of a selector a log line quotes.
constexpr size_t kQuotedSelectorBytes = 64;

// Line numbers of offsets into a text, counted on from the offset asked before: offsets asked
// in increasing order cost one pass over the text in all, however many rules it holds.
class LineCounter {
 public:
  LineCounter(std::string_view text, int first_line) : text_(text), line_(first_line) {}
  // Moves from the last offset asked to this one, adding or subtracting the newlines in between.
  // With text "a\nb\nc" and first_line 5, LineOf(4) counts two newlines and gives 7; a later
  // LineOf(2) takes back the one newline in [2, 4) and gives 6.
  int LineOf(size_t offset) {
    // An npos offset, as find_first_not_of returns when only blanks are left, is clamped to the
    // end of the text, so it gives the last line instead of reading past the end.
    offset = std::min(offset, text_.size());
    if (offset >= position_)
      line_ += int(std::count(text_.begin() + long(position_), text_.begin() + long(offset), '\n'));
    else
      line_ -= int(std::count(text_.begin() + long(offset), text_.begin() + long(position_), '\n'));
    position_ = offset;
    return line_;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
  int line_;
};

// Strips /* comments */, keeping the newlines inside them so line numbers stay right.
String StripComments(std::string_view text) {
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string_view::npos ? text.size() : end + 2;
      for (size_t j = i; j < stop; ++j)
        if (text[j] == '\n') out += '\n';
      // Set to the comment's last character because the loop's increment steps past it.
      i = stop - 1;
      continue;
    }
    out += text[i];
  }
  return out;
}

// The index just past the '}' matching the '{' at open, or npos.
size_t FindBlockEnd(const String& text, size_t open) {
  // The '{' at open raises depth to 1, and braces inside single or double quotes are not counted.
  // For example, "{a{b}c}" with open 0 returns 7, just past the last '}'.
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i + 1;
    }
  }
  // Reached when the braces never balance or a quote stays open to the end.
  return String::npos;
}

// A block's declarations, parsed once for all the rules or keyframes its selectors make.
SharedDeclarations ParseSharedDeclarations(std::string_view body, const String& source, int line,
                                           FaultLines& faults) {
  // Behind a shared pointer, so "a, b { color: red }" makes two rules holding the same list; line
  // is where the body starts.
  auto declarations = std::make_shared<DeclarationList>();
  ParseDeclarationBlock(body, source, line, *declarations, &faults);
  return declarations;
}

}  // namespace

void ParseDeclarationBlock(std::string_view text, const String& source, int line,
                           DeclarationList& out, FaultLines* faults) {
  // With no FaultLines every fault is logged; with one, only when its Name() returns true.
  const auto name = [faults] { return faults == nullptr || faults->Name(); };
  LineCounter lines(text, line);
  size_t read = 0;     // declarations read, at most kMaxBlockDeclarations
  size_t dropped = 0;  // declarations past them, counted but not read
  size_t start = 0;
  // Each pass takes one item up to the next top-level ';' or the end; start then moves past that
  // ';', beyond the text after the last item, which ends the loop.
  while (start < text.size()) {
    // Split at ';' outside quotes and parentheses.
    size_t end = start;
    char quote = 0;
    int depth = 0;
    for (; end < text.size(); ++end) {
      const char c = text[end];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        // A stray ')' cannot take depth below zero, so the ';' after it still splits.
        depth = std::max(0, depth - 1);
      } else if (c == ';' && depth == 0) {
        break;
      }
    }
    const std::string_view item = text.substr(start, end - start);
    const size_t item_start = start;
    start = end + 1;
    // Blank items, such as the gap in "a: 1;; b: 2" or the space after the final ';', neither
    // count toward the limit nor warn.
    if (StringUtilities::Trim(String(item)).empty()) continue;
    // Once kMaxBlockDeclarations are read, the remaining items are only counted, for one warning
    // at the end.
    if (read == kMaxBlockDeclarations) {
      ++dropped;
      continue;
    }
    ++read;
    // The line of the item's first non-blank character; items come in text order, so the counter
    // only moves forward.
    const int item_line =
        lines.LineOf(std::min(text.find_first_not_of(" \t\r\n", item_start), end));
    const size_t colon = item.find(':');
    // A line of 0 or less means the caller has no line numbers, so warnings name only the source.
    const auto where = [&] { return line > 0 ? source + ":" + std::to_string(item_line) : source; };
    if (colon == std::string_view::npos) {
      if (name())
        Log::Message(Log::LT_WARNING, "%s: declaration '%s' has no ':'", where().c_str(),
                     StringUtilities::Trim(String(item)).c_str());
      continue;
    }
    String value = StringUtilities::Trim(String(item.substr(colon + 1)));
    bool important = false;
    // Only the last '!' counts, and only when the text after it is "important" in any case and
    // spacing. "red ! IMPORTANT" gives value "red" with important set, while "a!b" is kept whole.
    const size_t bang = value.rfind('!');
    if (bang != String::npos &&
        StringUtilities::ToLower(StringUtilities::Trim(value.substr(bang + 1))) == "important") {
      important = true;
      value = StringUtilities::Trim(value.substr(0, bang));
    }
    String error;
    // A refused declaration only warns; reading goes on with the next item.
    if (!ParseDeclaration(item.substr(0, colon), value, important, out, error) && name())
      Log::MessageOnce(Log::LT_WARNING, "%s: %s", where().c_str(), error.c_str());
  }
  // The summary names the block's own line, not the line of a dropped item.
  if (dropped > 0 && name())
    Log::Message(Log::LT_WARNING,
                 "%s: a block holds at most %zu declarations; the %zu after them are dropped",
                 (line > 0 ? source + ":" + std::to_string(line) : source).c_str(),
                 kMaxBlockDeclarations, dropped);
}

void StyleSheet::Parse(std::string_view input, const String& source, int first_line) {
  FaultLines faults(source);
  const String text = StripComments(input);
  LineCounter lines(text, first_line);
  size_t position = 0;
  while (position < text.size()) {
    // Searching for either brace lets a '}' that closes nothing be reported and skipped, so it is
    // not read as part of the next prelude.
    const size_t open = text.find_first_of("{}", position);
    if (open != String::npos && text[open] == '}') {
      if (faults.Name())
        Log::Message(Log::LT_WARNING, "%s:%d: unexpected '}'", source.c_str(), lines.LineOf(open));
      position = open + 1;
      continue;
    }
    // Text with no '{' after it is reported once, and parsing ends.
    if (open == String::npos) {
      if (!StringUtilities::Trim(text.substr(position)).empty() && faults.Name())
        Log::Message(Log::LT_WARNING, "%s:%d: text without a rule block", source.c_str(),
                     lines.LineOf(text.find_first_not_of(" \t\r\n", position)));
      break;
    }
    const String prelude = StringUtilities::Trim(text.substr(position, open - position));
    // Both lines are asked in increasing offset order, which keeps the counter to one pass; an
    // empty prelude gives them the same line.
    const int line = lines.LineOf(text.find_first_not_of(" \t\r\n", position));
    const int body_line = lines.LineOf(open);
    // An unclosed block stops the parse, because everything after its '{' would lie inside it.
    const size_t end = FindBlockEnd(text, open);
    if (end == String::npos) {
      if (faults.Name())
        Log::Message(Log::LT_WARNING, "%s:%d: block of '%s' is never closed", source.c_str(), line,
                     prelude.c_str());
      break;
    }
    position = end;
    // At-rules other than @keyframes and @spritesheet are skipped without a warning.
    if (!prelude.empty() && prelude[0] == '@') {
      StringList words;
      StringUtilities::SplitValues(words, prelude);
      if (StringUtilities::ToLower(words[0]) == "@keyframes") {
        if (words.size() == 2)
          ParseKeyframes(words[1], std::string_view(text.data() + open + 1, end - open - 2), source,
                         body_line, faults);
        else if (faults.Name())
          Log::Message(Log::LT_WARNING, "%s:%d: @keyframes needs one name", source.c_str(), line);
      } else if (StringUtilities::ToLower(words[0]) == "@spritesheet") {
        if (words.size() == 2)
          ParseSpritesheet(words[1], std::string_view(text.data() + open + 1, end - open - 2),
                           source, body_line, faults);
        else if (faults.Name())
          Log::Message(Log::LT_WARNING, "%s:%d: @spritesheet needs one name", source.c_str(), line);
      }
      continue;
    }
    const std::string_view body(text.data() + open + 1, end - open - 2);
    // Parsed before the selectors, so declaration warnings appear once even when every selector is
    // refused.
    const SharedDeclarations declarations =
        ParseSharedDeclarations(body, source, body_line, faults);
    StringList selectors;
    StringUtilities::ExpandString(selectors, prelude, ',');
    if (selectors.empty() && faults.Name())
      Log::Message(Log::LT_WARNING, "%s:%d: rule without a selector", source.c_str(), line);
    for (const String& selector_text : selectors) {
      // Reaching kMaxRules ends the whole parse, not just this block, with one warning that
      // FaultLines does not filter.
      if (rules_.size() >= kMaxRules) {
        Log::Message(Log::LT_WARNING,
                     "%s:%d: the style sheet holds more than %zu rules; the rest are dropped",
                     source.c_str(), line, kMaxRules);
        return;
      }
      StyleRule rule;
      String error;
      if (!ParseSelector(selector_text, rule.selector, error)) {
        // Refused selectors are not rules, so kMaxRules does not bound them: past the first few
        // of the text they are only counted.
        if (!faults.Name()) continue;
        // A long selector is quoted by its start only, so that the line stays one short line.
        const bool cut = selector_text.size() > kQuotedSelectorBytes;
        Log::Message(Log::LT_WARNING, "%s:%d: selector '%.*s%s': %s", source.c_str(), line,
                     static_cast<int>(cut ? kQuotedSelectorBytes : selector_text.size()),
                     selector_text.c_str(), cut ? "..." : "", error.c_str());
        continue;
      }
      // Refused selectors take no number. Numbering goes on across Parse calls on the same sheet,
      // so a later text's rules win ties.
      rule.order = next_order_++;
      rule.declarations = declarations;
      AddRule(std::move(rule));
    }
  }
}

void StyleSheet::ParseKeyframes(const String& name, std::string_view body, const String& source,
                                int first_line, FaultLines& faults) {
  // Stored under name even when no keyframe is read.
  KeyframesRule rule{name, {}};
  // FindBlockEnd and the substrings need a String, so the body is copied once.
  const String text(body);
  LineCounter lines(text, first_line);
  size_t dropped = 0;  // selectors past kMaxKeyframes, counted but not read
  size_t position = 0;
  while (position < text.size()) {
    // Only '{' is searched for, so any text before it, a stray '}' included, becomes the prelude.
    const size_t open = text.find('{', position);
    if (open == String::npos) break;
    const String prelude = StringUtilities::Trim(text.substr(position, open - position));
    const int line = lines.LineOf(open);
    const size_t end = FindBlockEnd(text, open);
    if (end == String::npos) {
      if (faults.Name())
        Log::Message(Log::LT_WARNING, "%s:%d: keyframe '%s' is never closed", source.c_str(), line,
                     prelude.c_str());
      break;
    }
    position = end;
    StringList selectors;
    StringUtilities::ExpandString(selectors, prelude, ',');
    // Once the rule is full, a block's declarations are not parsed at all; its selectors are only
    // counted.
    if (rule.keyframes.size() == kMaxKeyframes) {
      dropped += selectors.size();
      continue;
    }
    const SharedDeclarations declarations = ParseSharedDeclarations(
        std::string_view(text.data() + open + 1, end - open - 2), source, line, faults);
    for (const String& selector : selectors) {
      if (rule.keyframes.size() == kMaxKeyframes) {
        ++dropped;
        continue;
      }
      const String lower = StringUtilities::ToLower(selector);
      Property percent;
      // -1 marks a selector that was not understood. "from" gives 0, "to" gives 1, and a
      // percentage from 0% to 100% gives its fraction, so "25%" is 0.25.
      float at = -1.f;
      if (lower == "from")
        at = 0.f;
      else if (lower == "to")
        at = 1.f;
      else if (ParseLength(lower, percent) && percent.unit == Unit::Percent &&
               percent.number >= 0.f && percent.number <= 100.f)
        at = percent.number * 0.01f;
      if (at < 0.f) {
        if (faults.Name())
          Log::Message(Log::LT_WARNING,
                       "%s:%d: keyframe selector '%s' of '%s' is not from, to or a percentage",
                       source.c_str(), line, selector.c_str(), name.c_str());
        continue;
      }
      rule.keyframes.push_back({at, declarations});
    }
  }
  if (dropped > 0 && faults.Name())
    Log::Message(Log::LT_WARNING,
                 "%s:%d: @keyframes %s holds at most %zu keyframes; the %zu after them are dropped",
                 source.c_str(), first_line, name.c_str(), kMaxKeyframes, dropped);
  // Stable, so two "50%" blocks keep their source order.
  std::stable_sort(rule.keyframes.begin(), rule.keyframes.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.position < b.position; });
  // A second @keyframes of the same name replaces the first.
  keyframes_[name] = std::move(rule);
}

void StyleSheet::ParseSpritesheet(const String& name, std::string_view body, const String& source,
                                  int first_line, FaultLines& faults) {
  auto sheet = std::make_shared<Spritesheet>();
  sheet->name = name;
  std::vector<std::pair<String, Rectanglef>> rectangles;
  String image;
  // Declarations split at ';' outside brackets, with their lines, as in rule blocks.
  LineCounter lines(body, first_line);
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find(';', start);
    if (end == std::string_view::npos) end = body.size();
    const String item = StringUtilities::Trim(String(body.substr(start, end - start)));
    const size_t first = std::min(body.find_first_not_of(" \t\r\n", start), end);
    const int line = lines.LineOf(first);
    start = end + 1;
    if (item.empty()) continue;
    const size_t colon = item.find(':');
    // An item without ':' becomes a key with an empty value and is reported below as a malformed
    // sprite.
    const String key = StringUtilities::ToLower(
        StringUtilities::Trim(item.substr(0, std::min(colon, item.size()))));
    const String value =
        colon == String::npos ? String() : StringUtilities::Trim(item.substr(colon + 1));
    // When src appears more than once, the last one is used.
    if (key == "src") {
      image = value;
      continue;
    }
    if (key == "resolution") {
      Property scale;
      // "2x" reads as the number 2 and gives display_scale 0.5; a bare "x" and "0x" are refused.
      const bool read = value.size() > 1 && value.back() == 'x' &&
                        ParseLength(value.substr(0, value.size() - 1), scale) &&
                        scale.unit == Unit::Number && scale.number > 0.f;
      if (read)
        sheet->display_scale = 1.f / scale.number;
      else if (faults.Name())
        Log::Message(Log::LT_WARNING, "%s:%d: resolution '%s' of @spritesheet %s is not like 2x",
                     source.c_str(), line, value.c_str(), name.c_str());
      continue;
    }
    StringList numbers;
    StringUtilities::SplitValues(numbers, value);
    float rectangle[4] = {0, 0, 0, 0};
    // Needs four lengths in px, where a plain 0 is also accepted. "icon: 0 16px 32px 32px" gives x
    // 0, y 16, width 32 and height 32. Width and height may not be negative, but x and y may.
    bool read = colon != String::npos && numbers.size() == 4;
    for (size_t i = 0; read && i < 4; ++i) {
      Property length;
      read = ParseLength(numbers[i], length) &&
             (length.unit == Unit::Px || (length.unit == Unit::Number && length.number == 0.f)) &&
             (i < 2 || length.number >= 0.f);
      rectangle[i] = length.number;
    }
    if (!read) {
      if (faults.Name())
        Log::Message(Log::LT_WARNING,
                     "%s:%d: sprite '%s' of @spritesheet %s needs 'name: x y width height' in px",
                     source.c_str(), line, item.c_str(), name.c_str());
      continue;
    }
    rectangles.push_back(
        {key, Rectanglef{{rectangle[0], rectangle[1]}, {rectangle[2], rectangle[3]}}});
  }
  // Without src the whole @spritesheet is dropped, its sprites included.
  if (image.empty()) {
    if (faults.Name())
      Log::Message(Log::LT_WARNING, "%s:%d: @spritesheet %s has no src", source.c_str(), first_line,
                   name.c_str());
    return;
  }
  sheet->texture_source = TextureSource(image, source);
  spritesheets_.push_back(sheet);
  // Each Sprite points to its Spritesheet by a plain pointer, and the shared pointer held in
  // spritesheets_ keeps that Spritesheet alive.
  for (const auto& named : rectangles) AddSprite(named.first, Sprite{named.second, sheet.get()});
}

void StyleSheet::AddSprite(const String& name, const Sprite& sprite) {
  // A sprite name seen again, from this or any other @spritesheet, replaces the earlier sprite.
  sprites_.insert_or_assign(name, sprite);
}

const Sprite* StyleSheet::FindSprite(const String& name) const {
  const auto found = sprites_.find(name);
  return found != sprites_.end() ? &found->second : nullptr;
}

const KeyframesRule* StyleSheet::FindKeyframes(const String& name) const {
  const auto found = keyframes_.find(name);
  return found != keyframes_.end() ? &found->second : nullptr;
}

bool StyleSheet::Merge(const StyleSheet& other) {
  // The other sheet's spritesheets are taken too, because its sprites point into them.
  spritesheets_.insert(spritesheets_.end(), other.spritesheets_.begin(), other.spritesheets_.end());
  for (const auto& [name, sprite] : other.sprites_) AddSprite(name, sprite);
  // Sprites and keyframes from other replace same-named ones here.
  for (const auto& [name, rule] : other.keyframes_) keyframes_[name] = rule;
  // min keeps room at zero, instead of wrapping, when rules_ already holds kMaxRules.
  const size_t room = kMaxRules - std::min(rules_.size(), kMaxRules);
  const size_t taken = std::min(room, other.rules_.size());
  for (size_t i = 0; i < taken; ++i) {
    StyleRule rule = other.rules_[i];
    // Renumbered after this sheet's rules, so at equal importance and specificity the merged rules
    // override.
    rule.order = next_order_++;
    AddRule(std::move(rule));
  }
  // False when kMaxRules kept some of other's rules out.
  return taken == other.rules_.size();
}

void StyleSheet::AddRule(StyleRule rule) {
  // Gathers the pseudo-classes of every rule added, whether through Parse or Merge.
  pseudo_classes_used_ |= rule.selector.AllPseudoClasses();
  const size_t index = rules_.size();
  rules_.push_back(std::move(rule));
  const std::vector<CompoundSelector>& compounds = rules_.back().selector.compounds;
  if (compounds.empty()) {
    other_rules_.push_back(index);
    return;
  }
  // Each rule is filed once: under its rightmost compound's id, else that compound's first class,
  // else its tag, else among the rules tried for every element. The rightmost compound must match
  // the element itself, so "div.a > span#b" is only tried on elements with id "b".
  const CompoundSelector& rightmost = compounds.back();
  if (!rightmost.id.empty())
    rules_by_id_[rightmost.id].push_back(index);
  else if (!rightmost.classes.empty())
    rules_by_class_[rightmost.classes.front()].push_back(index);
  else if (!rightmost.tag.empty() && rightmost.tag != "*")
    rules_by_tag_[rightmost.tag].push_back(index);
  else
    other_rules_.push_back(index);
}

void StyleSheet::GetCandidateRules(const Element& element,
                                   std::vector<const StyleRule*>& out) const {
  const auto take = [&](const std::unordered_map<String, std::vector<size_t>>& filed,
                        const String& key) {
    // An empty key, as for an element with no id, takes nothing.
    if (filed.empty() || key.empty()) return;
    const auto found = filed.find(key);
    if (found == filed.end()) return;
    for (const size_t index : found->second) out.push_back(&rules_[index]);
  };
  take(rules_by_id_, element.GetId());
  // An element's class names are distinct, so no rule is taken twice.
  for (const String& name : element.GetClassList()) take(rules_by_class_, name);
  take(rules_by_tag_, element.GetTagName());
  // Rules filed under nothing, such as "*" or "[lang]", are candidates for every element.
  // Candidates come in no cascade order; the caller sorts them.
  for (const size_t index : other_rules_) out.push_back(&rules_[index]);
}

const StyleSheet& GetDefaultStyleSheet() {
  // Built on the first call and kept for the program's life; C++ runs this initialisation once,
  // even when threads race to make the first call.
  static const StyleSheet sheet = [] {
    StyleSheet built;
    built.Parse(R"(
      body, div, p, h1, h2, h3, form { display: block; }
      head, title, link, style, script { display: none; }
      p { margin-top: 1em; margin-bottom: 1em; }
      h1 { font-size: 2em; font-weight: bold; margin-top: 0.67em; margin-bottom: 0.67em; }
      h2 { font-size: 1.5em; font-weight: bold; margin-top: 0.83em; margin-bottom: 0.83em; }
      h3 { font-size: 1.17em; font-weight: bold; margin-top: 1em; margin-bottom: 1em; }
      img, input, select, button { display: inline-block; }
      table { display: table; }
      tr { display: table-row; }
      td, th { display: table-cell; vertical-align: middle; }
      tbody, thead { display: table-row-group; }
    )",
                "default style sheet");
    return built;
  }();
  return sheet;
}

}  // namespace Rml
