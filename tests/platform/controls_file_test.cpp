/*
 * Checks how ParseControls and LoadControls turn a controls document into per-action binding
 * lists. Each usable "Inputs" entry becomes one InputBinding. Each unusable entry is skipped with
 * a stdout line naming the file, its index and the reason. A file that cannot be opened or parsed,
 * or has no "Inputs" array, leaves every action unbound. ParseOne wraps one entry in a document
 * and captures what is printed, and CountBindings sums all lists so a test can prove nothing else
 * was bound. The last test reads the shipped defaults by a path relative to the working folder, so
 * it must run where the game's files are.
 */
#include "platform/controls_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using nlohmann::json;

// The bindings of a document holding one entry, and what was logged while reading it.
ActionBindings ParseOne(const json& entry, std::string& log) {
  // Stdout is captured around the parse only, so the returned log holds just the lines this one
  // entry caused; "Controls.json" is the name those lines quote.
  testing::internal::CaptureStdout();
  ActionBindings bindings = ParseControls({{"Inputs", json::array({entry})}}, "Controls.json");
  log = testing::internal::GetCapturedStdout();
  return bindings;
}

// An X_AXIS entry on slots 18 and 21 with the given "sensitivity".
json AxisWithSensitivity(const json& sensitivity) {
  return {{"_type", 1},
          {"GameAction", "X_AXIS"},
          {"boundInput", 18},
          {"boundInput2", 21},
          {"sensitivity", sensitivity}};
}

// Sums over every action's list; a total of 1 shows an entry went to exactly one action and was
// not also bound elsewhere.
std::size_t CountBindings(const ActionBindings& bindings) {
  std::size_t count = 0;
  for (const auto& list : bindings) count += list.size();
  return count;
}

TEST(ControlsFile, UsableEntriesBecomeBindings) {
  // `expected` is brace-initialised as input, input2, kind, sensitivity, invert, the fields
  // compared below. The rows show that a single input ignores "sensitivity" and "invert" even when
  // they are malformed, that an axis without them gets 1 and false, that ±1000 is accepted, that a
  // boolean sensitivity passes with value 1, that 131.9 and _type 0.0 truncate to 131 and 0, and
  // that a second input of 132 reads back as NoInput.
  const struct {
    const char* name;
    json entry;
    int action;
    InputBinding expected;
  } cases[] = {
      {"single input",
       {{"_type", 0}, {"GameAction", "DASH"}, {"boundInput", 111}},
       DASH,
       {111, NoInput, InputBinding::kSingle, 1.0f, false}},
      {"single input ignores axis fields",
       {{"_type", 0},
        {"GameAction", "PAUSE"},
        {"boundInput", 50},
        {"sensitivity", 3},
        {"invert", "yes"}},
       PAUSE,
       {50, NoInput, InputBinding::kSingle, 1.0f, false}},
      {"axis with defaults",
       {{"_type", 1}, {"GameAction", "X_AXIS"}, {"boundInput", 18}, {"boundInput2", 21}},
       X_AXIS,
       {18, 21, InputBinding::kAxis, 1.0f, false}},
      {"axis with sensitivity and invert",
       {{"_type", 1},
        {"GameAction", "Y_AXIS"},
        {"boundInput", 36},
        {"boundInput2", 40},
        {"sensitivity", 2.5},
        {"invert", true}},
       Y_AXIS,
       {36, 40, InputBinding::kAxis, 2.5f, true}},
      {"sensitivity at the bound",
       AxisWithSensitivity(1000),
       X_AXIS,
       {18, 21, InputBinding::kAxis, 1000.0f, false}},
      {"negative sensitivity at the bound",
       AxisWithSensitivity(-1000.0),
       X_AXIS,
       {18, 21, InputBinding::kAxis, -1000.0f, false}},
      {"sensitivity as a boolean",
       AxisWithSensitivity(true),
       X_AXIS,
       {18, 21, InputBinding::kAxis, 1.0f, false}},
      {"slot numbers truncate",
       {{"_type", 0.0}, {"GameAction", "SKIP"}, {"boundInput", 131.9}},
       SKIP,
       {131, NoInput, InputBinding::kSingle, 1.0f, false}},
      {"second input may be 132",
       {{"_type", 1}, {"GameAction", "Z_AXIS"}, {"boundInput", 0}, {"boundInput2", 132}},
       Z_AXIS,
       {0, NoInput, InputBinding::kAxis, 1.0f, false}},
  };
  // Each row is parsed alone, so one row's bindings or log cannot leak into the next.
  for (const auto& row : cases) {
    std::string log;
    const ActionBindings bindings = ParseOne(row.entry, log);
    // An accepted entry prints nothing; any skip line would make the log non-empty.
    EXPECT_EQ(log, "") << row.name;
    ASSERT_EQ(CountBindings(bindings), 1u) << row.name;
    // The action is kept as an int in the table and cast to index the per-action array.
    ASSERT_EQ(bindings[static_cast<std::size_t>(row.action)].size(), 1u) << row.name;
    const InputBinding& binding = bindings[static_cast<std::size_t>(row.action)][0];
    EXPECT_EQ(binding.input, row.expected.input) << row.name;
    EXPECT_EQ(binding.input2, row.expected.input2) << row.name;
    EXPECT_EQ(binding.kind, row.expected.kind) << row.name;
    // Sensitivity is a float, so it is compared with a float tolerance rather than exactly.
    EXPECT_FLOAT_EQ(binding.sensitivity, row.expected.sensitivity) << row.name;
    EXPECT_EQ(binding.invert, row.expected.invert) << row.name;
  }
}

TEST(ControlsFile, UnusableEntriesAreSkippedWithALineNamingThem) {
  // Each row pairs a broken entry with a fragment of its reason. The table shows that a string
  // "_type" counts as neither 0 nor 1 while an absent one is "missing". A non-string "GameAction"
  // is reported as missing. A boolean "boundInput" is outside 0 to 131. An axis's second input
  // allows up to 132. An integer "invert" is refused. The NaN and infinite sensitivities exist
  // only in memory.
  const struct {
    json entry;
    const char* reason;
  } cases[] = {
      {{{"_type", 2}, {"GameAction", "DASH"}, {"boundInput", 1}}, "neither 0 nor 1"},
      {{{"GameAction", "DASH"}, {"boundInput", 1}}, "\"_type\" is missing"},
      {{{"_type", "0"}, {"GameAction", "DASH"}, {"boundInput", 1}}, "neither 0 nor 1"},
      {{{"_type", 0}, {"GameAction", "JUMP"}, {"boundInput", 1}}, "names no action"},
      {{{"_type", 0}, {"GameAction", 5}, {"boundInput", 1}}, "\"GameAction\" is missing"},
      {{{"_type", 0}, {"boundInput", 1}}, "\"GameAction\" is missing"},
      {{{"_type", 0}, {"GameAction", "DASH"}}, "\"boundInput\" is missing"},
      {{{"_type", 0}, {"GameAction", "DASH"}, {"boundInput", 132}}, "0 to 131"},
      {{{"_type", 0}, {"GameAction", "DASH"}, {"boundInput", -1}}, "0 to 131"},
      {{{"_type", 0}, {"GameAction", "DASH"}, {"boundInput", true}}, "0 to 131"},
      {{{"_type", 1}, {"GameAction", "X_AXIS"}, {"boundInput", 18}}, "\"boundInput2\" is missing"},
      {{{"_type", 1}, {"GameAction", "X_AXIS"}, {"boundInput", 18}, {"boundInput2", 133}},
       "0 to 132"},
      {{{"_type", 1},
        {"GameAction", "X_AXIS"},
        {"boundInput", 18},
        {"boundInput2", 21},
        {"invert", 1}},
       "\"invert\" is not a boolean"},
      {AxisWithSensitivity("fast"), "\"sensitivity\" is not a number"},
      // Past the bound: sensitivity times input would not stay a finite float, and a recorded
      // run could not be read back. Past a float's range, converting would be undefined.
      {AxisWithSensitivity(1000.001), "\"sensitivity\" is not a number from -1000 to 1000"},
      {AxisWithSensitivity(-1000.5), "from -1000 to 1000"},
      {AxisWithSensitivity(1e40), "from -1000 to 1000"},
      {AxisWithSensitivity(-1e40), "from -1000 to 1000"},
      {AxisWithSensitivity(json::parse("18446744073709551615")), "from -1000 to 1000"},
      // No JSON text spells these (the reader refuses numbers past a double's range), but a
      // document built in memory can hold them.
      {AxisWithSensitivity(std::numeric_limits<double>::infinity()), "from -1000 to 1000"},
      {AxisWithSensitivity(-std::numeric_limits<double>::infinity()), "from -1000 to 1000"},
      {AxisWithSensitivity(std::numeric_limits<double>::quiet_NaN()), "from -1000 to 1000"},
      {json::array({1, 2}), "not an object"},
  };
  for (const auto& row : cases) {
    std::string log;
    const ActionBindings bindings = ParseOne(row.entry, log);
    // A skipped entry adds nothing; the dump of the entry identifies the failing row.
    EXPECT_EQ(CountBindings(bindings), 0u) << row.entry.dump();
    // The file name and index prefix is checked apart from the reason, so both parts of the line
    // must be present.
    EXPECT_NE(log.find("'Controls.json' Inputs[0] skipped"), std::string::npos) << log;
    EXPECT_NE(log.find(row.reason), std::string::npos) << log;
  }
}

TEST(ControlsFile, EntriesOfOneActionKeepFileOrderAndBadOnesDoNotStopTheRest) {
  // The middle entry names no action; the PAUSE entries on either side must both bind, in file
  // order, and the skip line must carry index 1.
  const json document = {{"Inputs", json::array({
                                        {{"_type", 0}, {"GameAction", "PAUSE"}, {"boundInput", 50}},
                                        {{"_type", 0}, {"GameAction", "NOPE"}, {"boundInput", 1}},
                                        {{"_type", 0}, {"GameAction", "PAUSE"}, {"boundInput", 33}},
                                    })}};
  testing::internal::CaptureStdout();
  const ActionBindings bindings = ParseControls(document, "Controls.json");
  const std::string log = testing::internal::GetCapturedStdout();
  // The enum value indexes the array directly, with no cast.
  ASSERT_EQ(bindings[PAUSE].size(), 2u);
  EXPECT_EQ(bindings[PAUSE][0].input, 50);
  EXPECT_EQ(bindings[PAUSE][1].input, 33);
  EXPECT_NE(log.find("Inputs[1] skipped"), std::string::npos);
}

TEST(ControlsFile, FileThatCannotBeUsedLeavesEveryActionUnbound) {
  testing_support::TempFolder folder;
  const std::string missing = (folder.path / "missing.json").string();
  const std::string broken = (folder.path / "broken.json").string();
  const std::string noInputs = (folder.path / "no_inputs.json").string();
  // Each ofstream is a temporary closed at the end of its statement, so the text is on disk before
  // LoadControls opens it; broken.json stops inside an array.
  std::ofstream(broken) << "{ \"Inputs\": [ ";
  std::ofstream(noInputs) << "{ \"Outputs\": [] }";

  const struct {
    std::string path;
    std::string problem;
  } cases[] = {
      {missing, "Unable to open file for reading: " + missing},
      {broken, "parse_error"},
      {noInputs, "it has no \"Inputs\" array"},
  };
  for (const auto& c : cases) {
    ActionBindings bindings;
    // One DASH binding is put in first, so a zero count afterwards shows a failed load empties the
    // list it was given rather than leaving its old contents.
    bindings[DASH].push_back({});
    testing::internal::CaptureStdout();
    // Both streams are captured, since a problem could be printed to either; the check below
    // requires that neither mentions InputSystem.
    testing::internal::CaptureStderr();
    std::string problem;
    EXPECT_FALSE(LoadControls(c.path, bindings, problem)) << c.path;
    const std::string log =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountBindings(bindings), 0u) << c.path;
    // The reason comes back through the out-parameter; only a fragment is matched, because the
    // parse error text carries more detail.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // The caller says what follows (the defaults, or no input): no line says it here.
    EXPECT_EQ(log.find("InputSystem"), std::string::npos) << log;
  }
}

// The shipped defaults: every action bound, nothing skipped, and the ring hands on Q and E.
TEST(ControlsFile, DefaultControlsBindEveryActionWithRingHandsOnQAndE) {
  ActionBindings bindings;
  testing::internal::CaptureStdout();
  std::string problem;
  // A relative path: it resolves against the working folder, so this test needs the game's files
  // beside it.
  const bool loaded = LoadControls("./GAME/Settings/DefaultControls.json", bindings, problem);
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
  // Each action from 0 to kGameActionCount - 1 needs at least one binding; GameActionName labels
  // the one that has none.
  for (int action = 0; action < kGameActionCount; ++action) {
    EXPECT_FALSE(bindings[static_cast<std::size_t>(action)].empty()) << GameActionName(action);
  }
  // Q moves a ring to the Floreth hand (+1), E to the Sundrel hand (-1).
  ASSERT_EQ(bindings[SEND_RING].size(), 1u);
  // E is the binding's first input and Q its second, with no inversion.
  const InputBinding& ring = bindings[SEND_RING][0];
  EXPECT_EQ(ring.kind, InputBinding::kAxis);
  EXPECT_EQ(ring.input, SlotOfKey('E'));
  EXPECT_EQ(ring.input2, SlotOfKey('Q'));
  EXPECT_FALSE(ring.invert);
}

}  // namespace
