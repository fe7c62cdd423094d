#pragma once
// PatternMatcher: Lua's string patterns, matched with a count of the work done, so the string
// functions built on it (string_patterns.h) can be stopped like any other script code.
//
//   PatternMatcher matcher(subject, "(%a+)=(%d+)", PatternAnchor::honoured, charge, context);
//   const std::size_t end = matcher.MatchAt(0);   // npos: no match at 0
//   matcher.CaptureCount();                       // 2
//   matcher.Capture(0);                           // {start, length}
//
// Patterns follow the Lua 5.4 rules: single-character classes (".", "%a" "%c" "%d" "%g" "%l"
// "%p" "%s" "%u" "%w" "%x" and their upper-case complements, "%" before any other character
// for the character itself, sets "[...]" and "[^...]" with ranges and classes), each of which
// may be followed by "*", "+", "-" or "?"; "%1" to "%9" for a capture matched again; "%bxy" for
// a balanced text from x to y; "%f[set]" for a frontier; "(...)" captures, "()" a position;
// "^" at the start anchors the match (for the anchored kind) and "$" at the end. Characters are
// classified in the C locale, bytes compared as unsigned values.
//
// Work: every step of the match (a character tried against an item, a pattern item entered)
// is counted; each kPatternChargeStep steps, and on Flush, `charge(context, steps)` is called, and
// it may raise an error (a Lua error thrown through the matcher ends the match; the matcher holds
// nothing that needs releasing). The matcher's recursion is bounded by kMaxPatternDepth nested
// pattern items (quantified items, captures), so no pattern can exhaust the C++ stack.
// Errors: a malformed pattern throws PatternError when the match reaches the faulty part.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace lua {

class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxPatternCaptures = 32;
inline constexpr int kMaxPatternDepth = 200;
inline constexpr std::uint64_t kPatternChargeStep = 1000;

struct PatternCapture {
  // Lengths that are not lengths: a capture still open, a position capture "()".
  static constexpr std::ptrdiff_t kUnfinished = -1;
  static constexpr std::ptrdiff_t kPosition = -2;
  std::size_t start = 0;
  std::ptrdiff_t length = kUnfinished;
};

// Whether a leading '^' anchors the match (find, match, gsub) or is an ordinary character
// (gmatch, where an anchor would stop the iteration).
enum class PatternAnchor { honoured, literal };

// Called with the steps counted since the last call; may throw to stop the match.
using PatternCharge = void (*)(void* context, std::uint64_t steps);

class PatternMatcher {
 public:
  PatternMatcher(std::string_view subject, std::string_view pattern, PatternAnchor anchor,
                 PatternCharge charge, void* context);

  // True when the pattern starts with '^' and the anchor is honoured: only a match at the
  // starting position counts.
  bool Anchored() const { return anchored_; }

  // Matches the pattern at `start` (0-based, at most the subject's size); the end of the match
  // or npos. The captures are those of the last successful match.
  std::size_t MatchAt(std::size_t start);

  int CaptureCount() const { return captureCount_; }
  const PatternCapture& Capture(int index) const { return captures_[index]; }

  // Counts `steps` of work done outside the matching (copied text); reported when due.
  void Count(std::uint64_t steps) {
    pending_ += steps;
    if (pending_ >= kPatternChargeStep) Flush();
  }
  // Reports the steps counted and not yet reported.
  void Flush();

  // True when the pattern holds none of the characters that make it more than plain text.
  static bool IsPlain(std::string_view pattern);

  static constexpr std::size_t npos = std::string_view::npos;

 private:
  std::size_t Match(std::size_t s, std::size_t p);
  std::size_t ClassEnd(std::size_t p) const;
  bool SingleMatch(std::size_t s, std::size_t p, std::size_t classEnd) const;
  bool MatchSet(unsigned char c, std::size_t open, std::size_t close) const;
  std::size_t MaxExpand(std::size_t s, std::size_t p, std::size_t classEnd);
  std::size_t MinExpand(std::size_t s, std::size_t p, std::size_t classEnd);
  std::size_t StartCapture(std::size_t s, std::size_t p, std::ptrdiff_t what);
  std::size_t EndCapture(std::size_t s, std::size_t p);
  std::size_t MatchBalance(std::size_t s, std::size_t p);
  std::size_t MatchBackReference(std::size_t s, char digit);
  void Step() { Count(1); }

  std::string_view subject_;
  std::string_view pattern_;  // without the anchoring '^'
  bool anchored_ = false;
  PatternCharge charge_;
  void* context_;
  std::uint64_t pending_ = 0;
  int depth_ = 0;
  int captureCount_ = 0;
  PatternCapture captures_[kMaxPatternCaptures];
};

// Whether `c` (a byte) belongs to the class letter `letter` ("a", "D", ...); any other
// character stands for itself.
bool MatchesPatternClass(unsigned char c, unsigned char letter);

}  // namespace lua
