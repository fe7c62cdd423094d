/*
 * Tests the JSON file helpers: saving, loading, parsing with a nesting limit, keeping broken files
 * aside, and writing a new file under the first free name. Saves and loads take the path as a
 * non-const string, turn backslashes into slashes and write the normalized form back into it. The
 * tests check the bytes on disk, the log on stdout and the folder listing, so a save is shown to
 * leave only its target behind, even after failing. A failed load must throw and leave the
 * caller's document as it was. Loads that could block on a FIFO or device run in a child through
 * RunBounded, which reports whether it ended, its exit code and its output.
 */
#include "engine/json_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/whole_file.h"
#include "tests/support/bounded_run.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads the file as raw bytes with no newline translation, so contents are compared exactly; a
// file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or truncates the file and writes the bytes unchanged, in binary mode.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the folder's file names as a set, so a listing compares without regard to order; the
// tests use it to prove that no temporary or stray file is left.
std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Turns every '/' into '\\', so a test can check that the functions under test normalize the path
// and write the result back into the caller's string.
std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The expected bytes show four-blank indentation, no trailing newline, UTF-8 kept as raw bytes,
// and the invalid byte 0xFF replaced by EF BF BD, the UTF-8 form of U+FFFD.
TEST(JsonFile, SaveWritesTheDocumentIndentedByFourBlanks) {
  struct Case {
    const char* name;
    nlohmann::json document;
    std::string bytes;
  };
  const Case cases[] = {
      {"object", {{"a", 1}}, "{\n    \"a\": 1\n}"},
      {"nested",
       {{"a", {{"b", {1, 2}}}}},
       "{\n    \"a\": {\n        \"b\": [\n            1,\n"
       "            2\n        ]\n    }\n}"},
      {"non-ASCII kept", {{"name", "caf\xC3\xA9"}}, "{\n    \"name\": \"caf\xC3\xA9\"\n}"},
      {"invalid UTF-8 replaced",
       {{"bad",
         "a\xFF"
         "b"}},
       "{\n    \"bad\": \"a\xEF\xBF\xBD"
       "b\"\n}"},
  };
  testing_support::TempFolder folder;
  for (const Case& testCase : cases) {
    JsonFile source;
    source.document = testCase.document;
    // Passed in backslash form; SaveJsonFile must rewrite it in place, as the next check shows.
    std::string path = WithBackslashes((folder.path / "save.json").string());
    testing::internal::CaptureStdout();
    SaveJsonFile(source, path);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string normalized = (folder.path / "save.json").string();
    EXPECT_EQ(path, normalized) << "the caller's path holds the normalized form";
    EXPECT_EQ(ReadBytes(normalized), testCase.bytes) << testCase.name;
    // The success message is framed by a blank line before and after.
    EXPECT_EQ(out, "\nSuccessfully saved to " + normalized + "\n\n") << testCase.name;
    // Each case overwrites the same target, and the folder must hold only that file, with no
    // temporary file next to it.
    EXPECT_EQ(FolderEntries(folder.path), std::set<std::string>{"save.json"}) << testCase.name;
  }
}

TEST(JsonFile, FailedSaveThrowsAndLeavesNoTrace) {
  testing_support::TempFolder folder;
  std::filesystem::create_directory(folder.path / "taken");
  WriteBytes(folder.path / "taken" / "inside.txt", "keep");

  struct Case {
    const char* name;
    std::string path;
    std::string messageStart;
  };
  // The parent folder does not exist, so opening fails and the message ends with the system's
  // error text.
  const std::string missing = (folder.path / "no_folder" / "settings.json").string();
  // A folder stands at the target's name; the save must fail to replace it and leave its contents
  // untouched.
  const std::string taken = (folder.path / "taken").string();
  const Case cases[] = {
      {"folder missing", missing,
       "Unable to open file for writing: " + missing + " (No such file or directory)"},
      {"target is a folder", taken, "Unable to replace file: " + taken},
  };
  for (const Case& testCase : cases) {
    JsonFile source;
    source.document = {{"a", 1}};
    std::string path = testCase.path;
    testing::internal::CaptureStdout();
    try {
      SaveJsonFile(source, path);
      ADD_FAILURE() << testCase.name << ": no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(std::string(error.what()).starts_with(testCase.messageStart))
          << testCase.name << ": " << error.what();
    }
    // Nothing is logged when the save fails.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << testCase.name;
    // Only the folder made above remains, so the failed save left no temporary file.
    EXPECT_EQ(FolderEntries(folder.path), std::set<std::string>{"taken"}) << testCase.name;
    EXPECT_EQ(ReadBytes(folder.path / "taken" / "inside.txt"), "keep");
  }
}

TEST(JsonFile, SavesGoAroundLeftOverTemporaryFilesAndClearThoseOfKilledSaves) {
  testing_support::TempFolder folder;
  const std::filesystem::path target = folder.path / "settings.json";
  // Counter 0 belongs to this process's own pid, so it is the temporary name this save would try
  // first.
  const std::string ownLeftOver = "settings.json.tmp-" + std::to_string(::getpid()) + "-0";
  // No process has this id (ids stay below 2^22 on Linux).
  const std::string killedSave = "settings.json.tmp-2147483646-0";
  // A save of a process that still runs (the first process of the system) is left alone.
  const std::string runningSave = "settings.json.tmp-1-0";
  for (const std::string& name : {ownLeftOver, killedSave, runningSave}) {
    WriteBytes(folder.path / name, "half a save");
  }
  // Same dead pid, but it belongs to another target's name, so this save must not touch it.
  WriteBytes(folder.path / "other.json.tmp-2147483646-0", "not ours");

  JsonFile source;
  source.document = {{"a", 1}};
  std::string path = target.string();
  testing::internal::CaptureStdout();
  SaveJsonFile(source, path);
  // The output is thrown away; only the files matter here.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadBytes(target), "{\n    \"a\": 1\n}");
  // Both this process's leftover and the dead process's leftover are gone; the running process's
  // file and the other target's file remain.
  EXPECT_EQ(FolderEntries(folder.path),
            (std::set<std::string>{"settings.json", runningSave, "other.json.tmp-2147483646-0"}));
}

// A FIFO (whose open would block until a writer came) and a device without end are refused at
// once; a regular file is read up to the ceiling. Each load runs in a child with a bounded wait.
TEST(JsonFile, LoadRefusesFilesThatNeverEnd) {
  testing_support::TempFolder folder;
  const std::string fifo = (folder.path / "settings.json").string();
  ASSERT_TRUE(testing_support::MakeFifo(fifo));
  // A regular file one byte over kMaxWholeFileBytes; resize_file makes it without writing the
  // bytes.
  const std::string huge = (folder.path / "huge.json").string();
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, kMaxWholeFileBytes + 1);
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {fifo, "Unable to read file: " + fifo + " (it is not a regular file)"},
      {"/dev/zero", "Unable to read file: /dev/zero (it is not a regular file)"},
      {huge, "Unable to read file: " + huge + " (it is larger than 8388608 bytes)"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.path);
    // The child prints the error it caught and exits with 0 only if the document is unchanged, so
    // both the message and the kept document are checked.
    const auto run = testing_support::RunBounded([&] {
      JsonFile target;
      // A marker document; any load that overwrote it would make the child exit with 1.
      target.document = {{"kept", true}};
      std::string path = testCase.path;
      try {
        LoadJsonFile(target, path);
      } catch (const std::runtime_error& error) {
        std::printf("%s\n", error.what());
      }
      return target.document == nlohmann::json({{"kept", true}}) ? 0 : 1;
    });
    ASSERT_TRUE(run.ended) << "the load did not end";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, testCase.error + "\n");
  }

  // Open on the FIFO must fail at once and leave file null instead of waiting for a writer.
  const auto open = testing_support::RunBounded([&] {
    JsonFile record;
    return !record.Open(fifo, "rb") && record.file == nullptr ? 0 : 1;
  });
  ASSERT_TRUE(open.ended) << "opening the FIFO did not end";
  EXPECT_EQ(open.exitCode, 0) << "a FIFO is not opened for reading";
}

// `depth` nested arrays around `inner`: "[[...inner...]]".
std::string Nested(std::size_t depth, const std::string& inner = "") {
  // For example, Nested(2, "x") gives "[[x]]"; Nested(256) gives 256 levels and is 512 bytes long.
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// A flat array of `count` small objects, as a diary of that many runs holds.
std::string FlatArrayOfObjects(int count) {
  std::string text = "[";
  // For example, 2 gives [{"score": [1]},{"score": [1]}]. The depth never goes past 3 however many
  // objects there are, so a counter that did not go down on each closing bracket would refuse it.
  for (int i = 0; i < count; ++i) text += std::string(i > 0 ? "," : "") + "{\"score\": [1]}";
  return text + "]";
}

TEST(JsonFile, NestingDeeperThanTheLimitIsRefusedBeforeParsing) {
  // Deeper values crashed the game: copying, printing and saving them recurse once per level.
  struct Case {
    const char* name;
    std::string text;
    std::string problem;  // empty: the text parses
  };
  // The byte reported is the 0-based offset of the bracket that opens level 257. For Nested(257)
  // that bracket is at 256. With "{\"a\": " (6 bytes) first, the outer brace is level 1, the 255
  // brackets fill offsets 6 to 260, and the inner '{' is at 261. With "{\"GraphicsMode\": " (17
  // bytes), the 256th '[' is at 17 + 255 = 272.
  const std::string tooDeep = "arrays and objects are nested deeper than 256 levels at byte ";
  const Case cases[] = {
      {"at the limit", Nested(256), ""},
      {"closing brackets end their level", FlatArrayOfObjects(300), ""},
      {"one level more", Nested(257), tooDeep + "256"},
      {"objects count too", "{\"a\": " + Nested(255, "{}") + "}", tooDeep + "261"},
      {"far too deep", "{\"GraphicsMode\": " + Nested(100000) + "}", tooDeep + "272"},
      {"brackets in strings do not count", Nested(2, "\"" + std::string(300, '[') + "\""), ""},
      {"an escaped quote does not end the string",
       Nested(2, "\"\\\"" + std::string(300, '{') + "\""), ""},
  };
  testing_support::TempFolder folder;
  for (const Case& testCase : cases) {
    const std::string file = (folder.path / "settings.json").string();
    WriteBytes(file, testCase.text);
    JsonFile target;
    target.document = {{"kept", true}};
    std::string path = file;
    // Text within the limit must pass both ParseJsonText and LoadJsonFile and give what nlohmann's
    // own parser gives.
    if (testCase.problem.empty()) {
      EXPECT_NO_THROW(ParseJsonText(testCase.text)) << testCase.name;
      testing::internal::CaptureStdout();
      EXPECT_NO_THROW(LoadJsonFile(target, path)) << testCase.name;
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(target.document, nlohmann::json::parse(testCase.text)) << testCase.name;
      continue;
    }
    try {
      ParseJsonText(testCase.text);
      ADD_FAILURE() << testCase.name << ": no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), testCase.problem) << testCase.name;
    }

    try {
      LoadJsonFile(target, path);
      ADD_FAILURE() << testCase.name << ": no exception from LoadJsonFile";
    } catch (const std::runtime_error& error) {
      // LoadJsonFile wraps the parser's message in "Unable to read file: <path> (<problem>)".
      EXPECT_EQ(error.what(), "Unable to read file: " + file + " (" + testCase.problem + ")")
          << testCase.name;
    }
    // The refused load left the earlier document in place.
    EXPECT_EQ(target.document, nlohmann::json({{"kept", true}})) << testCase.name;
  }
}

// Every file kept aside stays: a new one takes the next free name (a dangling link takes its
// name too), and once every name is taken the file is left where it is.
TEST(JsonFile, KeepFileAsideNeverReplacesAFileKeptEarlier) {
  testing_support::TempFolder folder;
  const std::filesystem::path broken = folder.path / "Controls.json";
  WriteBytes(broken, "{ broken");
  // The first free name is the plain ".bad" suffix; the file is moved there.
  EXPECT_EQ(KeepFileAside(broken.string()), broken.string() + ".bad");
  // The file was moved away by the first call, so the second call has nothing to keep and throws.
  EXPECT_THROW(KeepFileAside(broken.string()), std::runtime_error) << "nothing left to keep";

  // A dangling link counts as taken, so the next numbered name, ".2.bad", is skipped.
  std::filesystem::create_symlink("missing", folder.path / "Controls.json.2.bad");
  WriteBytes(broken, "{ broken again");
  EXPECT_EQ(KeepFileAside(broken.string()), broken.string() + ".3.bad");
  EXPECT_EQ(ReadBytes(folder.path / "Controls.json.bad"), "{ broken");
  EXPECT_EQ(ReadBytes(folder.path / "Controls.json.3.bad"), "{ broken again");
  EXPECT_FALSE(std::filesystem::exists(broken));

  // Together with ".bad", ".2.bad" and ".3.bad", this fills every number up to kMaxFilesKeptAside,
  // so no name is left.
  for (int number = 4; number <= kMaxFilesKeptAside; ++number) {
    WriteBytes(folder.path / ("Controls.json." + std::to_string(number) + ".bad"), "older");
  }
  WriteBytes(broken, "{ broken once more");
  try {
    KeepFileAside(broken.string());
    ADD_FAILURE() << "kept aside with every name taken";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), "Unable to keep file aside: " + broken.string() +
                                " (the 100 names for files kept aside are taken)");
  }
  // With every name taken, the file stays where it was and no earlier kept file is replaced.
  EXPECT_EQ(ReadBytes(broken), "{ broken once more");
  EXPECT_EQ(ReadBytes(folder.path / "Controls.json.bad"), "{ broken");
}

// A new file takes the first name at which nothing exists (a dangling link takes its name too),
// also when a name is taken while the file is written, and replaces nothing; with every name
// taken nothing is written.
TEST(JsonFile, WriteNewFileAtomicallyTakesTheFirstFreeNameAndReplacesNothing) {
  testing_support::TempFolder folder;
  const auto name = [&folder](const char* file) { return (folder.path / file).string(); };
  WriteBytes(name("a.txt"), "earlier");
  std::filesystem::create_symlink("missing", name("b.txt"));
  const std::vector<std::string> names = {name("a.txt"), name("b.txt"), name("c.txt"),
                                          name("d.txt")};
  // "c.txt" is taken by another writer while this file is being written.
  const auto write = [&](std::FILE* file) {
    WriteBytes(name("c.txt"), "the other writer's");
    return std::fputs("new", file) >= 0;
  };
  // "a.txt" is a file and "b.txt" a dangling link, so both are skipped. "c.txt" was free when the
  // call began but is taken during the write, so it is left to the other writer and the new file
  // lands at "d.txt", whose name is returned.
  EXPECT_EQ(WriteNewFileAtomically(names, write), name("d.txt"));
  EXPECT_EQ(ReadBytes(name("a.txt")), "earlier");
  EXPECT_TRUE(std::filesystem::is_symlink(name("b.txt")));
  EXPECT_EQ(ReadBytes(name("c.txt")), "the other writer's");
  EXPECT_EQ(ReadBytes(name("d.txt")), "new");

  // Every name is now taken, so the result is empty and "d.txt" keeps its contents.
  EXPECT_EQ(WriteNewFileAtomically(names, write), "") << "every name is taken";
  EXPECT_EQ(ReadBytes(name("d.txt")), "new");
  // No temporary file remains from either call.
  EXPECT_EQ(FolderEntries(folder.path),
            (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));

  const std::string inMissingFolder = name("missing/e.txt");
  try {
    // A missing folder is an error thrown as FileWriteError with the system's text, not an empty
    // result.
    WriteNewFileAtomically({inMissingFolder}, write);
    ADD_FAILURE() << "written into a missing folder";
  } catch (const FileWriteError& error) {
    EXPECT_EQ(error.what(), "Unable to open file for writing: " + inMissingFolder +
                                " (No such file or directory)");
  }
  // An empty list of names writes nothing and returns an empty string.
  EXPECT_EQ(WriteNewFileAtomically({}, write), "");
  EXPECT_EQ(FolderEntries(folder.path),
            (std::set<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

TEST(JsonFile, WriteErrorKeepsTheExistingFile) {
  // The file-size limit makes every write past 1 KiB fail (EFBIG), the way a full disk would.
  testing_support::TempFolder folder;
  const std::string target = (folder.path / "controls.json").string();
  WriteBytes(target, "{\"previous\": true}");
  JsonFile source;
  // 4096 bytes of padding, so the saved text is well past the 1024-byte limit set below.
  source.document = {{"padding", std::string(4096, 'x')}};
  std::string path = target;

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 1024;
  // By default SIGXFSZ ends the process; ignoring it lets the write past the limit fail with an
  // error the save can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  testing::internal::CaptureStdout();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string message;
  try {
    SaveJsonFile(source, path);
  } catch (const std::runtime_error& error) {
    message = error.what();
  }
  // The limit and handler are restored before the checks, so later output and files are not cut
  // short.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_TRUE(message.starts_with("Unable to write file: " + target)) << message;
  EXPECT_EQ(out, "");
  // The earlier contents survive the failed save unchanged.
  EXPECT_EQ(ReadBytes(target), "{\"previous\": true}");
  // No temporary file is left after the failed write.
  EXPECT_EQ(FolderEntries(folder.path), std::set<std::string>{"controls.json"});
}

TEST(JsonFile, LoadReadsTheDocumentAndLogsTheNormalizedPath) {
  testing_support::TempFolder folder;
  const std::string normalized = (folder.path / "scene.json").string();
  WriteBytes(normalized, "{ \"entities\": [\"player\"], \"name\": \"caf\xC3\xA9\" }\n");
  JsonFile target;
  std::string path = WithBackslashes(normalized);
  testing::internal::CaptureStdout();
  LoadJsonFile(target, path);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(path, normalized);
  EXPECT_EQ(out, "\nSuccessfully loaded from " + normalized + "\n\n");
  EXPECT_EQ(target.document, (nlohmann::json{{"entities", {"player"}}, {"name", "caf\xC3\xA9"}}));
  // CopyJsonDocument must return a document equal to the loaded one.
  EXPECT_EQ(CopyJsonDocument(target), target.document);
}

TEST(JsonFile, FailedLoadKeepsThePreviousDocument) {
  testing_support::TempFolder folder;
  // OpenError: the file cannot be opened. ReadError: the file opens but is refused as not a
  // regular file. ParseError: the text is not strict JSON.
  enum class Expect { OpenError, ReadError, ParseError };
  struct Case {
    const char* name;
    const char* contents;  // null: no file of that name
    Expect expect;
  };
  // Comments of either form, an empty file and text after the value are all parse errors, since
  // only plain JSON is accepted.
  const Case cases[] = {
      {"missing.json", nullptr, Expect::OpenError},
      {"malformed.json", "{\"a\": }", Expect::ParseError},
      {"comment.json", "{\n  // volume\n  \"a\": 1\n}", Expect::ParseError},
      {"block_comment.json", "{ /* volume */ \"a\": 1 }", Expect::ParseError},
      {"empty.json", "", Expect::ParseError},
      {"trailing.json", "{\"a\": 1} x", Expect::ParseError},
  };
  // A folder named like a JSON file; the expected message reports it as not a regular file, not as
  // an open failure.
  std::filesystem::create_directory(folder.path / "folder.json");
  auto check = [&](const std::string& name, Expect expect) {
    JsonFile target;
    target.document = {{"kept", true}};
    std::string path = (folder.path / name).string();
    testing::internal::CaptureStdout();
    try {
      LoadJsonFile(target, path);
      ADD_FAILURE() << name << ": no exception";
    } catch (const nlohmann::json::parse_error&) {
      EXPECT_EQ(expect, Expect::ParseError) << name;
    } catch (const std::runtime_error& error) {
      const std::string expected =
          (expect == Expect::OpenError
               ? "Unable to open file for reading: " + path
               : "Unable to read file: " + path + " (it is not a regular file)");
      EXPECT_NE(expect, Expect::ParseError) << name;
      EXPECT_EQ(error.what(), expected) << name;
    }
    // A failed load logs nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << name;
    EXPECT_EQ(target.document, (nlohmann::json{{"kept", true}})) << name;
  };
  for (const Case& testCase : cases) {
    if (testCase.contents != nullptr) WriteBytes(folder.path / testCase.name, testCase.contents);
    check(testCase.name, testCase.expect);
  }
  // The folder case runs after the loop, since it needs no file written.
  check("folder.json", Expect::ReadError);
}

TEST(JsonFile, OpenNormalizesThePathAndClearsTheDocument) {
  testing_support::TempFolder folder;
  const std::string path = (folder.path / "recording.json").string();
  WriteBytes(path, "{}");
  JsonFile record;
  record.document = {{"stale", 1}};
  // The backslash path is normalized before opening; a successful Open also resets the document to
  // null.
  EXPECT_TRUE(record.Open(WithBackslashes(path), "rb"));
  EXPECT_NE(record.file, nullptr);
  EXPECT_TRUE(record.document.is_null());

  // A failed Open leaves file null.
  EXPECT_FALSE(record.Open((folder.path / "missing.json").string(), "rb"));
  EXPECT_EQ(record.file, nullptr);
  // Close on a record whose file is already null leaves it null.
  record.Close();
  EXPECT_EQ(record.file, nullptr);
}

}  // namespace
