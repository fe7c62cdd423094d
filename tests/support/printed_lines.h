#pragma once
// The lines of text a test captured from the log, without their newlines.

#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::vector<std::string> PrintedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testing_support
