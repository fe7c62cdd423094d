#pragma once
// LineAllowance: at most a number of lines in each window of seconds, for a log that must not
// print without end whatever asks it to. A window starts with the first line asked for after
// the last window ended.
//
//   LineAllowance countLines(4, 5.0);
//   if (countLines.Take(now)) PrintCountLine(); else AddToTheSum();

#include <cstddef>
#include <limits>

class LineAllowance {
 public:
  LineAllowance(std::size_t linesPerWindow, double windowSeconds)
      : linesPerWindow_(linesPerWindow), windowSeconds_(windowSeconds) {}

  // True, and the line counted, when the window of `now` (seconds) has room for one more.
  bool Take(double now) {
    if (WindowOver(now)) {
      windowStart_ = now;
      taken_ = 0;
    }
    if (taken_ >= linesPerWindow_) return false;
    ++taken_;
    return true;
  }

  // True when the window that began last is over at `now` (or none has begun).
  bool WindowOver(double now) const { return now - windowStart_ >= windowSeconds_; }

 private:
  std::size_t linesPerWindow_;
  double windowSeconds_;
  double windowStart_ = -std::numeric_limits<double>::infinity();
  std::size_t taken_ = 0;
};
