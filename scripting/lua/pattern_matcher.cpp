/*
 * Matches Lua-style patterns against a subject string by backtracking. MatchAt resets the captures
 * and the depth and calls Match, which walks plain items in a loop and recurses for quantifiers,
 * captures and the optional item. ClassEnd finds where one single-character item ends, and
 * SingleMatch tests one subject byte against it through MatchSet and MatchesPatternClass.
 * DepthScope counts each level of Match against kMaxPatternDepth. A malformed pattern, or a
 * pattern past the depth or capture limits, throws PatternError. Step and Count are called as work
 * is done, and Flush passes the pending work to the charge callback.
 */
#include "scripting/lua/pattern_matcher.h"

#include <cctype>
#include <cstring>
#include <string>

namespace lua {
namespace {

constexpr char kEscape = '%';

// Counts one level of the matcher's recursion for the lifetime of the object.
class DepthScope {
 public:
  // The level is counted before the check, so the limit includes this one. On overflow the
  // increment is undone before throwing, because a constructor that throws never runs its
  // destructor, and depth_ would otherwise stay one too high.
  explicit DepthScope(int& depth) : depth_(depth) {
    if (++depth_ > kMaxPatternDepth) {
      --depth_;
      throw PatternError("pattern too complex");
    }
  }
  ~DepthScope() { --depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

bool MatchesPatternClass(unsigned char c, unsigned char letter) {
  // Class letters are ASCII: an upper-case one names the complement of its lower-case class.
  const bool upper = letter >= 'A' && letter <= 'Z';
  bool matches = false;
  // Upper-case letters are mapped by offset: 'D' becomes 'd' and is tested with isdigit, then
  // negated below, so "%D" matches any non-digit.
  switch (upper ? letter - 'A' + 'a' : letter) {
    case 'a':
      matches = std::isalpha(c) != 0;
      break;
    case 'c':
      matches = std::iscntrl(c) != 0;
      break;
    case 'd':
      matches = std::isdigit(c) != 0;
      break;
    case 'g':
      matches = std::isgraph(c) != 0;
      break;
    case 'l':
      matches = std::islower(c) != 0;
      break;
    case 'p':
      matches = std::ispunct(c) != 0;
      break;
    case 's':
      matches = std::isspace(c) != 0;
      break;
    case 'u':
      matches = std::isupper(c) != 0;
      break;
    case 'w':
      matches = std::isalnum(c) != 0;
      break;
    case 'x':
      matches = std::isxdigit(c) != 0;
      break;
    default:
      // A character that names no class compares as itself, using the original letter: "%."
      // matches only a dot.
      return letter == c;  // an escaped character stands for itself
  }
  return upper ? !matches : matches;
}

PatternMatcher::PatternMatcher(std::string_view subject, std::string_view pattern,
                               PatternAnchor anchor, PatternCharge charge, void* context)
    : subject_(subject), pattern_(pattern), charge_(charge), context_(context) {
  // Only honoured anchoring treats a leading '^' as an anchor. It is stripped, so every later
  // position indexes the pattern after it.
  if (anchor == PatternAnchor::honoured && !pattern_.empty() && pattern_.front() == '^') {
    anchored_ = true;
    pattern_.remove_prefix(1);
  }
}

bool PatternMatcher::IsPlain(std::string_view pattern) {
  // A pattern with none of these characters can be searched for as plain text; ']' is left out
  // because it is special only after '['.
  return pattern.find_first_of("^$*+?.([%-") == std::string_view::npos;
}

void PatternMatcher::Flush() {
  // pending_ is read and cleared before the charge, so the same work is never passed twice.
  // Nothing is passed when there is no callback or no work.
  const std::uint64_t due = pending_;
  pending_ = 0;
  if (due != 0 && charge_ != nullptr) charge_(context_, due);
}

std::size_t PatternMatcher::MatchAt(std::size_t start) {
  // Each start position begins with no captures and depth 0, so a failed attempt's partial
  // captures never reach the next one.
  captureCount_ = 0;
  depth_ = 0;
  return Match(start, 0);
}

// The position after the single-character class that starts at `p`.
std::size_t PatternMatcher::ClassEnd(std::size_t p) const {
  const std::size_t size = pattern_.size();
  // For example, "%a" ends at p+2, and "[a-z]" ends just past its ']'.
  const char c = pattern_[p++];
  if (c == kEscape) {
    if (p >= size) throw PatternError("malformed pattern (ends with '%')");
    return p + 1;
  }
  if (c != '[') return p;
  if (p < size && pattern_[p] == '^') ++p;
  // The set's first character belongs to it even when it is ']'.
  do {
    if (p >= size) throw PatternError("malformed pattern (missing ']')");
    const char member = pattern_[p++];
    if (member == kEscape) {
      if (p >= size) throw PatternError("malformed pattern (missing ']')");
      ++p;
    }
  } while (p >= size || pattern_[p] != ']');
  return p + 1;
}

// Whether `c` is in the set written from the '[' at `open` to the ']' at `close`.
bool PatternMatcher::MatchSet(unsigned char c, std::size_t open, std::size_t close) const {
  std::size_t p = open + 1;
  bool complement = false;
  // A byte at open+1 always exists here: ClassEnd has already checked the set up to its ']'.
  if (pattern_[p] == '^') {
    complement = true;
    ++p;
  }
  while (p < close) {
    const auto member = static_cast<unsigned char>(pattern_[p]);
    if (member == kEscape) {
      if (MatchesPatternClass(c, static_cast<unsigned char>(pattern_[p + 1]))) return !complement;
      p += 2;
    } else if (pattern_[p + 1] == '-' && p + 2 < close) {
      const auto last = static_cast<unsigned char>(pattern_[p + 2]);
      if (member <= c && c <= last) return !complement;
      p += 3;
    } else {
      if (member == c) return !complement;
      ++p;
    }
  }
  return complement;
}

bool PatternMatcher::SingleMatch(std::size_t s, std::size_t p, std::size_t classEnd) const {
  if (s >= subject_.size()) return false;
  const auto c = static_cast<unsigned char>(subject_[s]);
  switch (pattern_[p]) {
    case '.':
      return true;
    case kEscape:
      return MatchesPatternClass(c, static_cast<unsigned char>(pattern_[p + 1]));
    case '[':
      // classEnd - 1 is the ']' that closes the set.
      return MatchSet(c, p, classEnd - 1);
    default:
      return static_cast<unsigned char>(pattern_[p]) == c;
  }
}

// Matches the pattern from `p` against the subject from `s`: single items in a loop, items
// that need to try several lengths (quantifiers, captures) by recursion.
std::size_t PatternMatcher::Match(std::size_t s, std::size_t p) {
  const DepthScope nested(depth_);
  const std::size_t size = pattern_.size();
  while (true) {
    Step();
    // The whole pattern matched, so the match ends at subject position s.
    if (p == size) return s;
    switch (pattern_[p]) {
      case '(':
        // "()" is a position capture, which records where it stands and holds no text.
        if (p + 1 < size && pattern_[p + 1] == ')') {
          return StartCapture(s, p + 2, PatternCapture::kPosition);
        }
        return StartCapture(s, p + 1, PatternCapture::kUnfinished);
      case ')':
        return EndCapture(s, p + 1);
      case '$':
        // '$' anchors only as the last character; anywhere else it falls through and matches a
        // literal '$'.
        if (p + 1 == size) return s == subject_.size() ? s : npos;
        break;
      case kEscape:
        if (p + 1 >= size) break;  // ClassEnd reports it
        if (pattern_[p + 1] == 'b') {
          s = MatchBalance(s, p + 2);
          if (s == npos) return npos;
          // Skips '%', 'b' and the two delimiter characters.
          p += 4;
          continue;
        }
        if (pattern_[p + 1] == 'f') {
          p += 2;
          if (p >= size || pattern_[p] != '[') {
            throw PatternError("missing '[' after '%f' in pattern");
          }
          const std::size_t end = ClassEnd(p);
          // A frontier holds where the byte before s ('\0' at the start) is outside the set and
          // the byte at s ('\0' past the end) is inside: "%f[%w]" matches where a word begins.
          const auto before = static_cast<unsigned char>(s == 0 ? '\0' : subject_[s - 1]);
          const auto at = static_cast<unsigned char>(s < subject_.size() ? subject_[s] : '\0');
          if (MatchSet(before, p, end - 1) || !MatchSet(at, p, end - 1)) return npos;
          p = end;
          continue;
        }
        if (std::isdigit(static_cast<unsigned char>(pattern_[p + 1])) != 0) {
          s = MatchBackReference(s, pattern_[p + 1]);
          if (s == npos) return npos;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    const std::size_t end = ClassEnd(p);
    const bool matches = SingleMatch(s, p, end);
    const char quantifier = end < size ? pattern_[end] : '\0';
    switch (quantifier) {
      case '?':
        if (matches) {
          // The item is tried first with one byte, then skipped together with its '?' when the
          // rest fails.
          const std::size_t result = Match(s + 1, end + 1);
          if (result != npos) return result;
        }
        p = end + 1;
        continue;
      case '+':
        // '+' needs one match, then continues as '*' from the next byte.
        return matches ? MaxExpand(s + 1, p, end) : npos;
      case '*':
        return MaxExpand(s, p, end);
      case '-':
        return MinExpand(s, p, end);
      default:
        if (!matches) return npos;
        ++s;
        p = end;
    }
  }
}

// The longest run of the item that lets the rest of the pattern match.
std::size_t PatternMatcher::MaxExpand(std::size_t s, std::size_t p, std::size_t classEnd) {
  // Greedy: the longest run is counted first, then shortened one at a time until the rest matches.
  // For "a*b" against "aab", count reaches 2 and "b" matches at 2.
  std::size_t count = 0;
  while (SingleMatch(s + count, p, classEnd)) {
    Step();
    ++count;
  }
  while (true) {
    const std::size_t result = Match(s + count, classEnd + 1);
    if (result != npos) return result;
    if (count == 0) return npos;
    --count;
  }
}

// The shortest run of the item that lets the rest of the pattern match.
std::size_t PatternMatcher::MinExpand(std::size_t s, std::size_t p, std::size_t classEnd) {
  while (true) {
    // Lazy: the rest of the pattern is tried first at each length, and the run grows by one byte
    // only when it fails.
    const std::size_t result = Match(s, classEnd + 1);
    if (result != npos) return result;
    if (!SingleMatch(s, p, classEnd)) return npos;
    ++s;
  }
}

std::size_t PatternMatcher::StartCapture(std::size_t s, std::size_t p, std::ptrdiff_t what) {
  // The capture is pushed before the rest is matched; on failure it is popped so another
  // alternative can reuse the slot.
  if (captureCount_ >= kMaxPatternCaptures) throw PatternError("too many captures");
  captures_[captureCount_] = {s, what};
  ++captureCount_;
  const std::size_t result = Match(s, p);
  if (result == npos) --captureCount_;
  return result;
}

std::size_t PatternMatcher::EndCapture(std::size_t s, std::size_t p) {
  int open = captureCount_ - 1;
  while (open >= 0 && captures_[open].length != PatternCapture::kUnfinished) --open;
  if (open < 0) throw PatternError("invalid pattern capture");
  captures_[open].length = static_cast<std::ptrdiff_t>(s - captures_[open].start);
  const std::size_t result = Match(s, p);
  // The capture is reopened on failure, so a backtracked attempt at another length can close it
  // again.
  if (result == npos) captures_[open].length = PatternCapture::kUnfinished;
  return result;
}

// "%bxy" with `p` at x: from an x at `s` to the y that balances it.
std::size_t PatternMatcher::MatchBalance(std::size_t s, std::size_t p) {
  if (p + 1 >= pattern_.size()) throw PatternError("malformed pattern (missing arguments to '%b')");
  if (s >= subject_.size() || subject_[s] != pattern_[p]) return npos;
  const char open = pattern_[p];
  const char close = pattern_[p + 1];
  // The opening character at s counts as the first unclosed one.
  int unclosed = 1;
  for (std::size_t at = s + 1; at < subject_.size(); ++at) {
    Step();
    // The closing character is looked for first, so "%b''" matches a quoted text.
    if (subject_[at] == close) {
      if (--unclosed == 0) return at + 1;
    } else if (subject_[at] == open) {
      ++unclosed;
    }
  }
  return npos;
}

// "%1" to "%9": the text of that capture, again.
std::size_t PatternMatcher::MatchBackReference(std::size_t s, char digit) {
  // '1' names slot 0; "%0" gives -1 and is refused.
  const int index = digit - '1';
  if (index < 0 || index >= captureCount_ ||
      captures_[index].length == PatternCapture::kUnfinished) {
    throw PatternError("invalid capture index %" + std::to_string(index + 1));
  }
  const PatternCapture& capture = captures_[index];
  // A position capture has no text, so nothing matches it.
  if (capture.length == PatternCapture::kPosition) return npos;
  const auto length = static_cast<std::size_t>(capture.length);
  // Fewer than length bytes left from s cannot match.
  if (subject_.size() - s < length) return npos;
  // The bytes about to be compared are counted before the comparison.
  Count(length);
  if (subject_.compare(s, length, subject_.substr(capture.start, length)) != 0) return npos;
  return s + length;
}

}  // namespace lua
