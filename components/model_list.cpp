/*
 * Reads a model list file into numbered models and resolves each model's four tokens into resource
 * ids. LoadModelFile checks the path and scans the unnamed and named sections into model lines and
 * a name table. Only then does it replace the component's lines, names and id slots, so a rejected
 * file changes nothing. LimitModelLines trims the lines before they are resolved, and GetModel
 * hands out a model's ids by its number, counted from 1.
 */
#include "components/model_list.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/decs.h"
#include "engine/resource_provider.h"
#include "engine/text_scanner.h"
#include "os/file_path.h"

namespace {

// Reads a section header: `keyword` and its count. A file that has ended reads as a count of 0;
// false (with a report) when the keyword or the count is wrong.
bool ReadSectionHeader(TextScanner& scanner, const std::string& file, const char* keyword,
                       int& count) {
  count = 0;
  // A file that ends before a header counts as an empty section, so a file holding only the
  // unnamed section still loads.
  if (scanner.AtEnd()) return true;
  std::string word;
  scanner.ReadWord(word);
  if (word != keyword) {
    std::printf("ModelList : '%s' line %d: expected '%s', found '%s'; the file is not loaded\n",
                file.c_str(), scanner.Line(), keyword, word.c_str());
    return false;
  }
  // The count is bounded before any loop uses it, so a huge declared count is refused instead of
  // looped over.
  if (!scanner.ReadCount(count, ModelList::kMaxSectionCount)) {
    std::printf(
        "ModelList : '%s' line %d: the %s count is missing or not 0 to %d; the file is "
        "not loaded\n",
        file.c_str(), scanner.Line(), keyword, ModelList::kMaxSectionCount);
    return false;
  }
  return true;
}

// Reads the four tokens of a model. Tokens the file lacks stay empty.
std::string ReadModelLine(TextScanner& scanner) {
  std::string tokens[4];
  for (std::string& token : tokens) scanner.ReadWord(token);
  // An empty first token means the file ended before this model, and the caller then keeps no line
  // for it.
  if (tokens[0].empty()) return {};
  return tokens[0] + ' ' + tokens[1] + ' ' + tokens[2] + ' ' + tokens[3];
}

void ReportShortFile(const std::string& file, int line, const char* section, int read, int count) {
  std::printf("ModelList : '%s' line %d: the file ends after %d of %d %s models\n", file.c_str(),
              line, read, count, section);
}

// The four tokens of a model line, split at every blank; missing tokens are empty.
std::array<std::string, 4> SplitModelLine(const std::string& line) {
  std::array<std::string, 4> tokens;
  std::size_t start = 0;
  for (std::string& token : tokens) {
    // After the last token, start passes the end. "a b" gives "a" and "b", then start 4 exceeds
    // size 3 and the last two tokens stay empty.
    if (start > line.size()) break;
    const std::size_t blank = line.find(' ', start);
    const std::size_t end = blank == std::string::npos ? line.size() : blank;
    token = line.substr(start, end - start);
    start = end + 1;
  }
  return tokens;
}

}  // namespace

void ModelList::LoadModelFile(ResourceProvider& resources) {
  const std::string file = os::NormalizePath(_path);
  std::error_code error;
  const bool exists = std::filesystem::exists(file, error);
  if (error) {
    std::printf("ModelList : '%s': exists: %s\n", file.c_str(), error.message().c_str());
    return;
  }
  if (!exists) return;
  const bool folder = std::filesystem::is_directory(file, error);
  if (error) {
    std::printf("ModelList : '%s': status: %s\n", file.c_str(), error.message().c_str());
    return;
  }
  if (folder) return;

  TextScanner scanner(file, kMaxTokenLength);
  if (!scanner.IsOpen()) {
    std::printf("ModelList : '%s' cannot be read; the file is not loaded\n", file.c_str());
    return;
  }

  // Lines and names are gathered in locals, so an error in either header returns before any member
  // changes.
  std::vector<std::string> lines;
  std::unordered_map<std::string, int> names;
  int unnamedCount = 0;
  if (!ReadSectionHeader(scanner, file, "unnamed", unnamedCount)) return;
  for (int i = 0; i < unnamedCount; ++i) {
    if (scanner.AtEnd()) {
      ReportShortFile(file, scanner.Line(), "unnamed", i, unnamedCount);
      // A short section keeps the models read so far; the named header then finds the file ended
      // and reads a count of 0.
      break;
    }
    std::string line = ReadModelLine(scanner);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  int namedCount = 0;
  if (!ReadSectionHeader(scanner, file, "named", namedCount)) return;
  for (int i = 0; i < namedCount; ++i) {
    if (scanner.AtEnd()) {
      ReportShortFile(file, scanner.Line(), "named", i, namedCount);
      break;
    }
    std::string name;
    // A name that appears twice keeps the number of its last model.
    scanner.ReadWord(name);
    // The name gets the number of the next model, also when its own model part is empty.
    names[name] = static_cast<int>(lines.size()) + 1;
    std::string line = ReadModelLine(scanner);
    if (!line.empty()) lines.push_back(std::move(line));
  }

  // A reload replaces everything, names included.
  modelLines = std::move(lines);
  namedModels = std::move(names);
  for (std::vector<unsigned int>& slot : models) slot.clear();
  modelCount = 0;
  // Trimming before resolving keeps modelCount at most kMaxModels, so every slot index below stays
  // inside the kModelSlots slots.
  LimitModelLines();

  for (const std::string& line : modelLines) {
    const std::array<std::string, 4> tokens = SplitModelLine(line);
    // An id of -1 becomes the largest unsigned int when it is stored in the slot.
    const int ids[4] = {resources.GetMesh(tokens[0]),
                        resources.GetTexture(tokens[1], texture_sampling::kNearest,
                                             texture_sampling::kNearest, texture_sampling::kRepeat),
                        resources.GetTexture(tokens[2], texture_sampling::kNearest,
                                             texture_sampling::kNearest, texture_sampling::kRepeat),
                        resources.GetMaterial(tokens[3])};
    std::vector<unsigned int>& slot = models[static_cast<std::size_t>(modelCount)];
    for (const int id : ids) slot.push_back(static_cast<unsigned int>(id));
    ++modelCount;
  }
}

void ModelList::LimitModelLines() {
  // Example: 130 lines keep the first 127 and warn once; 127 or fewer change nothing.
  if (modelLines.size() <= static_cast<std::size_t>(kMaxModels)) return;
  std::printf("ModelList : Warning: '%s' lists %zu models; only the first %d are used\n",
              _path.c_str(), modelLines.size(), kMaxModels);
  modelLines.resize(kMaxModels);
}

std::vector<unsigned int> ModelList::GetModel(int number) const {
  // Number 1 reads slot 0. A name whose model was dropped past kMaxModels maps above modelCount
  // and gets an empty list here.
  if (number < 1 || number > modelCount || number > kModelSlots) return {};
  return models[static_cast<std::size_t>(number - 1)];
}
