/*
 * Turns RML text into element trees: pugixml parses the whole text first, then AddNode and
 * AddChildren walk the parsed nodes, making elements and text elements under a parent and handing
 * <style> contents to the document's style sheet. One ParseState per parse carries the source name
 * used in every log line, the count that RoomForElement checks against the element bound, and
 * whether the depth warning has been given. ParseDocument reads the head's title, links and styles
 * before the body, so the style sheet text is added before any element is appended.
 */
#include "rml/document_parser.h"

#include <algorithm>
#include <limits>
#include <pugixml.hpp>

#include "rml/file_reader.h"
#include "rml/log.h"
#include "rml/string_utilities.h"

namespace Rml {
namespace {

// Escapes are left undecoded for DecodeRml to handle in text and attribute values, and
// white-space-only text is kept as nodes, which therefore count toward the element bound.
constexpr unsigned kParseFlags =
    (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata;

struct ParseState {
  const String& source;
  const String& text;
  int line_offset;  // lines added in front of the text (fragments are wrapped)
  ElementDocument* document;
  bool depth_reported = false;
  int elements = 0;  // elements and texts made so far
  int max_elements = DocumentParser::kMaxElements;

  int LineOf(ptrdiff_t offset) const {
    if (offset < 0) return 0;
    const size_t end = std::min(size_t(offset), text.size());
    return int(std::count(text.begin(), text.begin() + long(end), '\n')) + 1 - line_offset;
  }
};

String Bounded(const String& text, size_t limit, const ParseState& state, ptrdiff_t offset,
               const char* what) {
  if (text.size() <= limit) return text;
  Log::Message(Log::LT_WARNING, "%s:%d: %s longer than %zu bytes is cut", state.source.c_str(),
               state.LineOf(offset), what, limit);
  return text.substr(0, limit);
}

String ReadAttribute(const pugi::xml_attribute& attribute, const pugi::xml_node& node,
                     const ParseState& state) {
  return Bounded(StringUtilities::DecodeRml(attribute.value()), DocumentParser::kMaxAttributeLength,
                 state, node.offset_debug(), "attribute value");
}

void AddChildren(Element& parent, const pugi::xml_node& node, ParseState& state, int depth);

// Whether another element may be made; past the bound the rest of the document is dropped,
// with one line naming it.
bool RoomForElement(const pugi::xml_node& node, ParseState& state) {
  // The first refusal raises the count one past the bound, so the warning is logged once: with a
  // bound of 10000, the 10001st node logs and sets the count to 10001, and later nodes are refused
  // silently.
  if (state.elements < state.max_elements) {
    ++state.elements;
    return true;
  }
  if (state.elements == state.max_elements) {
    Log::Message(Log::LT_WARNING,
                 "%s:%d: the document holds more than %d elements and texts; the rest are dropped",
                 state.source.c_str(), state.LineOf(node.offset_debug()), state.max_elements);
    ++state.elements;
  }
  return false;
}

void AddNode(Element& parent, const pugi::xml_node& node, ParseState& state, int depth) {
  // Only text and element nodes use up the bound; comments, declarations and other node types fall
  // through to the type check below and are skipped.
  const bool text_node = node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
  if ((text_node || node.type() == pugi::node_element) && !RoomForElement(node, state)) return;
  if (text_node) {
    auto text = std::make_unique<Element>("#text");
    text->SetText(Bounded(StringUtilities::DecodeRml(node.value()), DocumentParser::kMaxTextLength,
                          state, node.offset_debug(), "text"));
    parent.AppendChild(std::move(text));
    return;
  }
  if (node.type() != pugi::node_element) return;
  // An element this deep has already been counted; its whole subtree is dropped. Depth 1 is a
  // direct child of the body or fragment, so levels 1 to 127 are kept.
  if (depth >= DocumentParser::kMaxDepth) {
    if (!state.depth_reported)
      Log::Message(Log::LT_WARNING, "%s:%d: elements nested deeper than %d are dropped",
                   state.source.c_str(), state.LineOf(node.offset_debug()),
                   DocumentParser::kMaxDepth);
    state.depth_reported = true;
    return;
  }
  const String tag = StringUtilities::ToLower(node.name());
  // A <style> among the elements joins the document's style sheet with its line; in a fragment
  // with no owner document it stays an ordinary element.
  if (tag == "style" && state.document != nullptr) {
    state.document->AddStyleSheetText(node.child_value(), state.source,
                                      state.LineOf(node.offset_debug()));
    return;
  }
  auto element = std::make_unique<Element>(tag);
  // The style attribute is read once the element is in the document, so that its messages name
  // the document and the element; it is held empty until then to keep the attributes' order.
  pugi::xml_attribute style;
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    if (String(attribute.name()) == "style") {
      style = attribute;
      element->SetAttribute("style", String());
      continue;
    }
    element->SetAttribute(attribute.name(), ReadAttribute(attribute, node, state));
  }
  Element* added = parent.AppendChild(std::move(element));
  if (style) added->SetAttribute("style", ReadAttribute(style, node, state));
  // Children go in after the element is appended, one level deeper, so each takes the owner
  // document from an element already in the tree.
  AddChildren(*added, node, state, depth + 1);
}

void AddChildren(Element& parent, const pugi::xml_node& node, ParseState& state, int depth) {
  for (const pugi::xml_node& child : node.children()) AddNode(parent, child, state, depth);
}

void ReportParseError(const pugi::xml_parse_result& result, const ParseState& state) {
  // A successful result converts to true and logs nothing; on failure the error's offset gives the
  // line.
  if (result) return;
  Log::Message(Log::LT_ERROR, "%s:%d: %s", state.source.c_str(), state.LineOf(result.offset),
               result.description());
}

}  // namespace

void DocumentParser::ParseDocument(ElementDocument& document, const String& rml) {
  ParseState state{document.GetSourceURL(), rml, 0, &document};
  pugi::xml_document xml;
  const pugi::xml_parse_result result = xml.load_buffer(rml.data(), rml.size(), kParseFlags);
  ReportParseError(result, state);
  // pugixml keeps what it read before an error, so a malformed document still shows that part.
  pugi::xml_node root = xml.child("rml");
  // Without an <rml> root, the top-level nodes themselves are searched for head and body.
  if (!root) root = xml;
  pugi::xml_node head = root.child("head");
  for (const pugi::xml_node& item : head.children()) {
    const String tag = StringUtilities::ToLower(item.name());
    if (tag == "title") {
      document.title_ = StringUtilities::DecodeRml(item.child_value());
    } else if (tag == "link") {
      const String type = item.attribute("type").value();
      const String href = item.attribute("href").value();
      // A link is skipped without an href or with a type other than text/rcss or text/css; one
      // with no type is read as a style sheet.
      if (href.empty() || (!type.empty() && type != "text/rcss" && type != "text/css")) continue;
      const String path = document.JoinPath(href);
      String sheet;
      String error;
      if (!ReadFileWhole(path, sheet, error)) {
        Log::Message(Log::LT_ERROR, "%s:%d: cannot read style sheet '%s': the file %s",
                     state.source.c_str(), state.LineOf(item.offset_debug()), path.c_str(),
                     error.c_str());
        continue;
      }
      // A linked sheet is added whole under its own path, with no line.
      document.AddStyleSheetText(sheet, path);
    } else if (tag == "style") {
      document.AddStyleSheetText(item.child_value(), state.source,
                                 state.LineOf(item.offset_debug()));
    }
  }
  pugi::xml_node body = root.child("body");
  if (body) {
    for (const pugi::xml_attribute& attribute : body.attributes())
      document.SetAttribute(attribute.name(), StringUtilities::DecodeRml(attribute.value()));
    AddChildren(document, body, state, 1);
  } else {
    // With no <body>, every top-level node under the root except the head becomes a child of the
    // document, at the depth a body's children get.
    for (const pugi::xml_node& child : root.children())
      if (StringUtilities::ToLower(child.name()) != "head") AddNode(document, child, state, 1);
  }
}

void DocumentParser::ParseFragment(Element& parent, const String& rml) {
  // Wrapping gives the fragment a single root so text and several siblings parse together; no
  // newline is added, so line_offset can stay 0.
  const String wrapped = "<fragment>" + rml + "</fragment>";
  ElementDocument* document = parent.GetOwnerDocument();
  const String source = document != nullptr ? document->GetSourceURL() : String("[fragment]");
  ParseState state{source, wrapped, 0, document};
  // The game builds fragments itself (the diary's table holds a row per run).
  state.max_elements = std::numeric_limits<int>::max();
  pugi::xml_document xml;
  const pugi::xml_parse_result result =
      xml.load_buffer(wrapped.data(), wrapped.size(), kParseFlags);
  ReportParseError(result, state);
  AddChildren(parent, xml.child("fragment"), state, 1);
}

}  // namespace Rml
