#pragma once
// For a system's MissingLinks: its links by name, each with whether it has been filled.

#include <initializer_list>
#include <string>
#include <vector>

struct LinkState {
  const char* name;
  bool filled;
};

// The names of the links that are not filled, in the order given.
inline std::vector<std::string> UnfilledLinks(std::initializer_list<LinkState> links) {
  std::vector<std::string> missing;
  for (const LinkState& link : links) {
    if (!link.filled) missing.emplace_back(link.name);
  }
  return missing;
}
