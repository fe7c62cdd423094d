/*
 * Turns a controls document into per-action lists of input bindings. LoadControls clears every
 * list, reads the file with LoadJsonFile, rejects a document lacking an "Inputs" array and hands
 * it to ParseControls. ParseControls walks the entries in order. For each one, ReadEntry either
 * returns a binding and sets the action index through its out parameter, or sets a reason, which
 * is printed. ReadSlot bounds every slot number.
 */
#include "platform/controls_file.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>

#include "engine/json_file.h"

namespace {

// A slot number: a JSON integer, unsigned integer or floating-point number (truncated).
std::optional<int> ReadSlot(const nlohmann::json& value, int highest) {
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  // After truncation toward zero the result lies in 0..highest: with highest 131, -0.5 gives 0 and
  // 131.9 gives 131, while -1 and 132 are refused. The negated form also refuses NaN.
  if (!(number > -1.0 && number < static_cast<double>(highest) + 1.0)) return std::nullopt;
  return static_cast<int>(number);
}

// The binding of one entry, or the reason it is skipped.
std::optional<InputBinding> ReadEntry(const nlohmann::json& entry, int& action,
                                      std::string& reason) {
  if (!entry.is_object()) {
    reason = "it is not an object";
    return std::nullopt;
  }
  if (!entry.contains("_type")) {
    reason = "\"_type\" is missing";
    return std::nullopt;
  }
  const nlohmann::json& type = entry["_type"];
  // The is_number checks keep a string "0" out, and the comparison is by value, so 0.0 counts as
  // 0.
  const bool single = type.is_number() && type == 0;
  const bool axis = type.is_number() && type == 1;
  if (!single && !axis) {
    reason = "\"_type\" is neither 0 nor 1";
    return std::nullopt;
  }
  if (!entry.contains("GameAction") || !entry["GameAction"].is_string()) {
    reason = "\"GameAction\" is missing or not a string";
    return std::nullopt;
  }
  action = GameActionFromName(entry["GameAction"].get<std::string>());
  // kGameActionCount is the answer for an unknown name, and refusing it keeps the index used in
  // ParseControls in range.
  if (action == kGameActionCount) {
    reason = "\"GameAction\" names no action";
    return std::nullopt;
  }

  InputBinding binding;
  // The first slot must be a real input. Only "boundInput2" may be NoInput (132, none).
  const auto input = entry.contains("boundInput")
                         ? ReadSlot(entry["boundInput"], kInputSlotCount - 1)
                         : std::nullopt;
  if (!input) {
    reason = "\"boundInput\" is missing or not a slot from 0 to 131";
    return std::nullopt;
  }
  binding.input = *input;
  // A single binding stops here, so "sensitivity" and "invert" are never read for it and its kind
  // stays InputBinding's default.
  if (single) return binding;

  const auto input2 =
      entry.contains("boundInput2") ? ReadSlot(entry["boundInput2"], NoInput) : std::nullopt;
  if (!input2) {
    reason = "\"boundInput2\" is missing or not a slot from 0 to 132";
    return std::nullopt;
  }
  binding.input2 = *input2;
  binding.kind = InputBinding::kAxis;
  if (entry.contains("sensitivity")) {
    const nlohmann::json& sensitivity = entry["sensitivity"];
    // Compared as a double: a number past a float's range has no float to convert to. A boolean
    // reads as 1 or 0.
    double value = NAN;
    // Starting from NaN makes any other kind (string, null, array) fail the check below, since
    // fabs(NaN) <= 1000 is false.
    if (sensitivity.is_boolean()) {
      value = sensitivity.get<bool>() ? 1.0 : 0.0;
    } else if (sensitivity.is_number()) {
      value = sensitivity.get<double>();
    }
    // For example, 1e40 and -1000.5 are refused, while -1000 passes.
    if (!(std::fabs(value) <= kMaxAxisSensitivity)) {
      reason = "\"sensitivity\" is not a number from -1000 to 1000";
      return std::nullopt;
    }
    binding.sensitivity = static_cast<float>(value);
  }
  if (entry.contains("invert")) {
    if (!entry["invert"].is_boolean()) {
      reason = "\"invert\" is not a boolean";
      return std::nullopt;
    }
    binding.invert = entry["invert"].get<bool>();
  }
  return binding;
}

bool IsControlsDocument(const nlohmann::json& document) {
  return document.is_object() && document.contains("Inputs") && document["Inputs"].is_array();
}

}  // namespace

ActionBindings ParseControls(const nlohmann::json& document, const std::string& path) {
  ActionBindings bindings;
  if (!IsControlsDocument(document)) return bindings;
  const nlohmann::json& entries = document["Inputs"];
  for (std::size_t index = 0; index < entries.size(); ++index) {
    int action = kGameActionCount;
    std::string reason;
    if (const auto binding = ReadEntry(entries[index], action, reason)) {
      // Entries are appended in file order, and several bindings for one action are all kept.
      bindings[static_cast<std::size_t>(action)].push_back(*binding);
    } else {
      std::printf("InputSystem : '%s' Inputs[%zu] skipped: %s\n", path.c_str(), index,
                  reason.c_str());
    }
  }
  return bindings;
}

bool LoadControls(const std::string& path, ActionBindings& bindings, std::string& problem) {
  // Cleared first, so every failure below leaves each list empty.
  for (auto& list : bindings) list.clear();
  problem.clear();
  JsonFile file;
  // The path is passed as a modifiable copy, and the copy as LoadJsonFile leaves it names the file
  // in ParseControls' log lines.
  std::string openedPath = path;
  try {
    LoadJsonFile(file, openedPath);
  } catch (const std::exception& error) {
    problem = error.what();
    return false;
  }
  // Checked here as well because ParseControls returns empty lists for such a document without
  // saying why.
  if (!IsControlsDocument(file.document)) {
    problem = "it has no \"Inputs\" array";
    return false;
  }
  bindings = ParseControls(file.document, openedPath);
  return true;
}
