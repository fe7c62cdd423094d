#include "engine/json_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/whole_file.h"
#include "os/file_path.h"

namespace {

// Tries this many temporary names before giving up (each exists only while a save runs).
constexpr int kTemporaryNameAttempts = 64;

std::string ErrorText(int error) { return std::generic_category().message(error); }

// Makes a finished rename durable. A failure here cannot undo the save, so it is ignored.
void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// The prefix of the temporary files of saves to `path`: "<path>.tmp-"; each is followed by the
// saving process's id, '-' and an attempt number.
std::string TemporaryPrefix(const std::string& path) { return path + ".tmp-"; }

// Removes the temporary files that saves to `path` left behind when their process was killed:
// those of processes that no longer run, and this process's own (its saves run one at a time,
// so none of its own is in use once a save has finished). Failures are ignored; the next save
// tries again.
void RemoveStaleTemporaryFiles(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string prefix =
      TemporaryPrefix(slash == std::string::npos ? path : path.substr(slash + 1));
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "/" : folder, error);
  if (error) return;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long owner = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || owner <= 0) continue;
    const bool ownerGone = ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
    if (ownerGone || owner == static_cast<long>(::getpid())) {
      std::filesystem::remove(entry.path(), error);
    }
  }
}

// Why `text` is refused for its nesting ("arrays and objects are nested deeper than 256 levels
// at byte N"), or nothing. Brackets inside strings do not count; a text the parser would refuse
// for other reasons may pass, and is then refused by the parser.
std::optional<std::string> NestingProblem(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\') {
        ++at;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        return "arrays and objects are nested deeper than " + std::to_string(kMaxJsonDepth) +
               " levels at byte " + std::to_string(at);
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

// "<path><suffix>" for the first file kept aside, "<path>.<number><suffix>" for the others.
std::string AsideName(const std::string& path, int number, std::string_view suffix) {
  return (number == 1 ? path : path + "." + std::to_string(number)) + std::string(suffix);
}

// Gives the file at `from` the name `to` unless something exists at `to` (then false with errno
// EEXIST). Where the file system cannot rename without replacing, a hard link takes the name
// (link never replaces) and `from` is removed; only what cannot be linked (a folder) is renamed
// after a look at the name, which leaves a moment in which another process could take it.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Throws FileWriteError for `step` on `path` with errno's reason, after removing the temporary
// file (errno is taken first, so the removal cannot change the reason).
[[noreturn]] void FailAfterTemporaryFile(const char* step, const std::string& path,
                                         const std::string& temporaryPath) {
  const int error = errno;
  std::remove(temporaryPath.c_str());
  throw FileWriteError(step, path, ErrorText(error));
}

// Writes a temporary file beside `path` (normalized) through `write`, flushed to disk and closed,
// and returns its path. Throws FileWriteError ("Unable to open file for writing" or "Unable to
// write file", naming `path`) and leaves no temporary file when it fails.
std::string WriteTemporaryFile(const std::string& path,
                               const std::function<bool(std::FILE*)>& write) {
  // A fresh name in the target's folder, so the final rename stays on one file system.
  // "x" creates exclusively: a name left over from an earlier run is skipped, never reused.
  std::string temporaryPath;
  std::FILE* file = nullptr;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && file == nullptr; ++attempt) {
    temporaryPath =
        TemporaryPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    errno = 0;
    file = std::fopen(temporaryPath.c_str(), "wbx");
    if (file == nullptr && errno != EEXIST) break;
  }
  if (file == nullptr) {
    throw FileWriteError("Unable to open file for writing", path, ErrorText(errno));
  }

  bool written = false;
  try {
    written = write(file);
  } catch (...) {
    std::fclose(file);
    std::remove(temporaryPath.c_str());
    throw;
  }
  if (!written || std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) {
    const int error = errno;
    std::fclose(file);
    errno = error;
    FailAfterTemporaryFile("Unable to write file", path, temporaryPath);
  }
  if (std::fclose(file) != 0) FailAfterTemporaryFile("Unable to write file", path, temporaryPath);
  return temporaryPath;
}

nlohmann::json ParseWithoutComments(std::string_view text) {
  return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true,
                               /*ignore_comments=*/false);
}

}  // namespace

FileWriteError::FileWriteError(std::string step, std::string path, std::string reason)
    : std::runtime_error(step + ": " + path + " (" + reason + ")"),
      step(std::move(step)),
      path(std::move(path)),
      reason(std::move(reason)) {}

JsonFile::JsonFile(JsonFile&& other) noexcept
    : file(std::exchange(other.file, nullptr)), document(std::move(other.document)) {}

JsonFile& JsonFile::operator=(JsonFile&& other) noexcept {
  if (this != &other) {
    Close();
    file = std::exchange(other.file, nullptr);
    document = std::move(other.document);
  }
  return *this;
}

bool JsonFile::Open(std::string_view path, const char* mode) {
  Close();
  document = nullptr;
  const std::string normalized = os::NormalizePath(path);
  if (std::string_view(mode).find_first_of("wax+") != std::string_view::npos) {
    file = std::fopen(normalized.c_str(), mode);
    return file != nullptr;
  }
  // A file opened for reading is opened as every other: never blocking, regular files only.
  WholeFileRead problem = WholeFileRead::kRead;
  const int descriptor = os::OpenFileForReading(normalized, problem);
  if (descriptor < 0) return false;
  file = ::fdopen(descriptor, mode);
  if (file == nullptr) ::close(descriptor);
  return file != nullptr;
}

void JsonFile::Close() {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
}

void LoadJsonFile(JsonFile& target, std::string& path) {
  path = os::NormalizePath(path);
  std::string text;
  const WholeFileRead result = ReadWholeFile(path, text);
  if (result == WholeFileRead::kNotOpened) {
    throw std::runtime_error("Unable to open file for reading: " + path);
  }
  if (result == WholeFileRead::kTooLarge || result == WholeFileRead::kNotRegular) {
    throw std::runtime_error("Unable to read file: " + path + " (it " +
                             DescribeWholeFileRead(result) + ")");
  }
  if (result != WholeFileRead::kRead) throw std::runtime_error("Unable to read file: " + path);
  if (const auto problem = NestingProblem(text)) {
    throw std::runtime_error("Unable to read file: " + path + " (" + *problem + ")");
  }

  // Parsed aside first, so a malformed file leaves the previous document in place.
  nlohmann::json parsed = ParseWithoutComments(text);
  target.document = std::move(parsed);
  std::cout << "\nSuccessfully loaded from " << path << "\n" << std::endl;
}

nlohmann::json ParseJsonText(std::string_view text) {
  if (const auto problem = NestingProblem(text)) throw std::runtime_error(*problem);
  return ParseWithoutComments(text);
}

void SaveJsonFile(const JsonFile& source, std::string& path) {
  path = os::NormalizePath(path);
  const std::string text = source.document.dump(4, ' ', /*ensure_ascii=*/false,
                                                nlohmann::json::error_handler_t::replace);
  WriteFileAtomically(path, text);
  std::cout << "\nSuccessfully saved to " << path << "\n" << std::endl;
}

void WriteFileAtomically(std::string_view targetPath, std::string_view contents) {
  WriteFileAtomically(targetPath, [contents](std::FILE* file) {
    return std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  });
}

void WriteFileAtomically(std::string_view targetPath,
                         const std::function<bool(std::FILE*)>& write) {
  const std::string path = os::NormalizePath(targetPath);
  const std::string temporaryPath = WriteTemporaryFile(path, write);
  if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    FailAfterTemporaryFile("Unable to replace file", path, temporaryPath);
  }
  SyncFolderOf(path);
  RemoveStaleTemporaryFiles(path);
}

std::string WriteNewFileAtomically(const std::vector<std::string>& names,
                                   const std::function<bool(std::FILE*)>& write) {
  if (names.empty()) return {};
  // The temporary file lies beside the first name; every name is in its folder.
  const std::string first = os::NormalizePath(names.front());
  const std::string temporaryPath = WriteTemporaryFile(first, write);
  for (const std::string& name : names) {
    const std::string path = os::NormalizePath(name);
    if (RenameWithoutReplacing(temporaryPath, path)) {
      SyncFolderOf(path);
      RemoveStaleTemporaryFiles(first);
      return path;
    }
    if (errno != EEXIST) FailAfterTemporaryFile("Unable to create file", path, temporaryPath);
  }
  std::remove(temporaryPath.c_str());
  return {};
}

std::string FreeAsidePath(std::string_view targetPath, std::string_view suffix) {
  const std::string path = os::NormalizePath(targetPath);
  for (int number = 1; number <= kMaxFilesKeptAside; ++number) {
    const std::string candidate = AsideName(path, number, suffix);
    // lstat: a dangling link takes its name as much as a file does.
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) == 0) continue;
    return errno == ENOENT ? candidate : std::string();
  }
  return {};
}

std::string KeepFileAside(std::string_view targetPath) {
  const std::string path = os::NormalizePath(targetPath);
  const auto fail = [&path](const std::string& reason) {
    throw std::runtime_error("Unable to keep file aside: " + path + " (" + reason + ")");
  };
  for (int number = 1; number <= kMaxFilesKeptAside; ++number) {
    const std::string aside = AsideName(path, number, ".bad");
    if (RenameWithoutReplacing(path, aside)) {
      SyncFolderOf(path);
      return aside;
    }
    if (errno != EEXIST) fail(ErrorText(errno));
  }
  fail("the " + std::to_string(kMaxFilesKeptAside) + " names for files kept aside are taken");
  return {};
}
