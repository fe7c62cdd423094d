#pragma once
// FaultLines: how many of one text's faults the log names one by one. A style sheet of a million
// bad selectors would otherwise print a line for each: the first kNamed faults are named, the
// rest only counted, and when the text is done one line gives the count.
//
//   FaultLines faults("menu.rcss");
//   if (faults.Name()) Log::Message(Log::LT_WARNING, "menu.rcss:3: selector '#': ...");
//   // when `faults` goes: "menu.rcss: 999995 more faults not named one by one"

#include <cstddef>

#include "rml/log.h"
#include "rml/types.h"

namespace Rml {

class FaultLines {
 public:
  // Faults of one text named one by one.
  static constexpr std::size_t kNamed = 10;

  explicit FaultLines(String source) : source_(std::move(source)) {}
  FaultLines(const FaultLines&) = delete;
  FaultLines& operator=(const FaultLines&) = delete;
  // Prints the count of the faults not named, if any.
  ~FaultLines() {
    if (unnamed_ == 0) return;
    Log::Message(Log::LT_WARNING, "%s: %zu more faults not named one by one", source_.c_str(),
                 unnamed_);
  }

  // True when a fault is to be named (its line printed); counts it otherwise.
  bool Name() {
    if (named_ < kNamed) {
      ++named_;
      return true;
    }
    ++unnamed_;
    return false;
  }

 private:
  String source_;
  std::size_t named_ = 0;
  std::size_t unnamed_ = 0;
};

}  // namespace Rml
