#pragma once
// StyleSheet: the rules of one or more RCSS texts, in source order. A malformed rule or
// declaration is reported (file, line, what is wrong) and skipped; the rest of the sheet loads.
// The first FaultLines::kNamed faults of a text are named, the rest counted on one line
// ("menu.rcss: 999995 more faults not named one by one"), so a sheet of a million bad
// selectors prints a few lines.
// "@keyframes name { from {...} 50% {...} to {...} }" is read into a named list of keyframes (a
// later block of the same name replaces an earlier one). "@spritesheet name { src: image;
// [resolution: 2x;] sprite-name: x y width height; ... }" names rectangles (in px) of an image,
// its path relative to the sheet's file; a later sprite of the same name replaces an earlier
// one. Other at-rules are skipped whole.
// A block's declarations are parsed once and held once, shared by the rules (or keyframes) of
// all its selectors. A block reads at most kMaxBlockDeclarations declarations and a @keyframes
// block at most StyleSheet::kMaxKeyframes keyframes; what lies past either is dropped, counted
// on one fault line for the block.

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rml/property.h"
#include "rml/render_manager.h"
#include "rml/selector.h"

namespace Rml {

class FaultLines;

// The declarations a block reads; the rest of the block is dropped with one fault line. The
// game's own blocks hold at most 10, so this leaves a wide margin while bounding what one block
// costs every element it styles.
constexpr size_t kMaxBlockDeclarations = 256;

// The declarations of one block, in source order, shared by every rule or keyframe the block's
// selectors make and never changed once parsed. Never null.
using SharedDeclarations = std::shared_ptr<const DeclarationList>;

struct StyleRule {
  Selector selector;
  int order = 0;  // source order across every sheet merged into the same StyleSheet
  SharedDeclarations declarations;
};

// One step of a keyframe animation: where it lies (0..1) and what it declares.
struct Keyframe {
  float position = 0.f;
  SharedDeclarations declarations;
};

struct KeyframesRule {
  String name;
  std::vector<Keyframe> keyframes;  // by position
};

class StyleSheet {
 public:
  // The most rules a sheet keeps (a document's sheet counts the rules of all its sheets). At each
  // restyle every element is tested against the rules that can match it (GetCandidateRules),
  // which for rules that name no id, class or tag is all of them, so the rules of a document
  // bound its style work together with its elements (DocumentParser::kMaxElements): rules past
  // the bound are dropped, with a line naming the file.
  static constexpr size_t kMaxRules = 1024;
  // The most keyframes one @keyframes block makes, one per selector of its inner blocks (the
  // game's own blocks have at most 4): an animation reads every declaration of every keyframe
  // each time it starts. Selectors past the bound are dropped with one fault line.
  static constexpr size_t kMaxKeyframes = 64;

  // Parses text and appends its rules. source names the file in messages; first_line is the
  // line of the text's first character in that file (for <style> blocks inside documents).
  void Parse(std::string_view text, const String& source, int first_line = 1);
  // Appends the rules of another sheet after this one's, as many as kMaxRules leaves room for;
  // false when some were dropped.
  bool Merge(const StyleSheet& other);
  const std::vector<StyleRule>& GetRules() const { return rules_; }
  // Appends to out the rules that may match element, each once and in no particular order: a
  // rule whose rightmost compound names an id, a class or a tag is filed under the first of
  // these, and is a candidate only for elements that have it; the other rules are candidates
  // for every element. Restyling a table of many cells tests each cell against the few rules
  // that can style it, not against the whole sheet.
  void GetCandidateRules(const Element& element, std::vector<const StyleRule*>& out) const;
  // The keyframes of that name, or null.
  const KeyframesRule* FindKeyframes(const String& name) const;
  // The sprite of that name, or null.
  const Sprite* FindSprite(const String& name) const;
  // Every pseudo-class named by any selector: changing one of the others needs no restyle.
  std::uint8_t GetPseudoClassesUsed() const { return pseudo_classes_used_; }

 private:
  void ParseKeyframes(const String& name, std::string_view body, const String& source,
                      int first_line, FaultLines& faults);

  // Appends a rule and files it for GetCandidateRules.
  void AddRule(StyleRule rule);

  std::vector<StyleRule> rules_;
  // Indices into rules_, by what the rightmost compound names first (id, else a class, else a
  // tag); the rules that name none of these.
  std::unordered_map<String, std::vector<size_t>> rules_by_id_, rules_by_class_, rules_by_tag_;
  std::vector<size_t> other_rules_;
  void ParseSpritesheet(const String& name, std::string_view body, const String& source,
                        int first_line, FaultLines& faults);
  // Adds a sprite, replacing one of the same name.
  void AddSprite(const String& name, const Sprite& sprite);

  // By name: a later block or sprite of a name replaces the earlier one.
  std::unordered_map<String, KeyframesRule> keyframes_;
  // Sheets are shared so the sprites' pointers to them survive merging into other sheets.
  std::vector<std::shared_ptr<const Spritesheet>> spritesheets_;
  std::unordered_map<String, Sprite> sprites_;
  int next_order_ = 0;
  std::uint8_t pseudo_classes_used_ = 0;
};

// Parses the declarations of a style attribute or block ("a: b; c: d"), reporting failures
// with source and line ("source:line: ..."; "source: ..." when line is 0, not known), each
// named only if `faults` (when given) lets it be. Only the first kMaxBlockDeclarations
// declarations are read; the rest are counted, unread, on one fault line.
void ParseDeclarationBlock(std::string_view text, const String& source, int line,
                           DeclarationList& out, FaultLines* faults = nullptr);

// The style every document starts from (display of each tag, heading sizes...).
const StyleSheet& GetDefaultStyleSheet();

}  // namespace Rml
