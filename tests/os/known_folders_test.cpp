/*
 * Checks how os::UserDataFolder and os::UserDocumentsFolder pick their folders from HOME,
 * XDG_DATA_HOME, XDG_CONFIG_HOME and the user-dirs.dirs file under the last. Each test fixes these
 * variables with ScopedEnvironment objects and writes any file it needs into a TempFolder, so
 * results never depend on the machine's own settings. The last test calls the documents lookup
 * through RunBounded, so a read that blocks or never ends fails its case instead of hanging the
 * suite.
 */
#include "os/known_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/bounded_run.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// Only an absolute XDG_DATA_HOME is taken as it is; unset, empty and relative values all give HOME
// plus .local/share, here /users/kim/.local/share.
TEST(KnownFolders, DataFolderFollowsXdgDataHomeWhenAbsolute) {
  const struct {
    std::optional<std::string> dataHome;
    std::string expected;
  } cases[] = {
      {"/data/home", "/data/home"},
      {std::nullopt, "/users/kim/.local/share"},
      {"", "/users/kim/.local/share"},
      {"relative/path", "/users/kim/.local/share"},  // relative values are ignored
  };
  ScopedEnvironment home("HOME", "/users/kim");
  for (const auto& testCase : cases) {
    // Built inside the loop, so each case's value is in place only for its own iteration.
    ScopedEnvironment dataHome("XDG_DATA_HOME", testCase.dataHome);
    // The trace prints "(unset)" for the nullopt case.
    EXPECT_EQ(os::UserDataFolder(), testCase.expected) << testCase.dataHome.value_or("(unset)");
  }
}

// A "$HOME/" value, which names home itself, an unterminated quote and a relative path all fall
// back to HOME/Documents, as does a missing file.
TEST(KnownFolders, DocumentsFolderComesFromUserDirsWithHomeExpanded) {
  // XDG_CONFIG_HOME points into this fresh folder, so the real user's user-dirs.dirs is never
  // read.
  TempFolder config;
  ScopedEnvironment home("HOME", "/users/kim");
  ScopedEnvironment configHome("XDG_CONFIG_HOME", config.path.string());
  const struct {
    const char* userDirs;
    const char* expected;
  } cases[] = {
      {nullptr, "/users/kim/Documents"},
      {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/users/kim/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/users/kim/Documents"},  // home itself means none
      {"XDG_DOCUMENTS_DIR=\"unterminated\n", "/users/kim/Documents"},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", "/users/kim/Documents"},
  };
  for (const auto& testCase : cases) {
    // Clears the previous case's file so the nullptr case really finds none; removing a missing
    // file just returns false.
    std::filesystem::remove(config.path / "user-dirs.dirs");
    if (testCase.userDirs != nullptr)
      std::ofstream(config.path / "user-dirs.dirs") << testCase.userDirs;
    EXPECT_EQ(os::UserDocumentsFolder(), testCase.expected)
        << (testCase.userDirs ? testCase.userDirs : "(no file)");
  }
}

// A user-dirs.dirs that is not a file to read (a FIFO would block the open until a writer came;
// /dev/zero would be read without end) is refused at once with a line naming it, and the
// documents folder is the default one.
TEST(KnownFolders, AUserDirsThatIsNotARegularFileIsRefusedWithALine) {
  TempFolder config;
  ScopedEnvironment home("HOME", "/users/kim");
  ScopedEnvironment configHome("XDG_CONFIG_HOME", config.path.string());
  const std::filesystem::path userDirs = config.path / "user-dirs.dirs";
  const struct {
    const char* name;
    std::function<bool()> make;
  } cases[] = {
      {"a FIFO", [&] { return testing_support::MakeFifo(userDirs); }},
      {"/dev/zero", [&] { return symlink("/dev/zero", userDirs.c_str()) == 0; }},
      {"a folder", [&] { return std::filesystem::create_directory(userDirs); }},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // remove_all also clears a folder left by an earlier case; for the link it removes the link
    // itself, never /dev/zero.
    std::filesystem::remove_all(userDirs);
    ASSERT_TRUE(testCase.make());
    const auto run = testing_support::RunBounded(
        [] { return os::UserDocumentsFolder() == "/users/kim/Documents" ? 0 : 1; });
    // The lookup must return at all, give the default folder, and print a refusal line that names
    // the file's path.
    ASSERT_TRUE(run.ended) << "reading user-dirs.dirs did not end";
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr(userDirs.string() + " is not a regular file"));
  }
}

}  // namespace
