#pragma once
// Reading and writing the game's JSON files (scenes, prefabs, materials, settings, key
// bindings, the save marker, recorded input, the post-processing pipeline).
//
//   JsonFile scene;
//   std::string path = "./GAME/Scenes/main_menu.json";
//   LoadJsonFile(scene, path);      // path now reads "GAME/Scenes/main_menu.json"
//   ... scene.document ...
//   SaveJsonFile(settings, settingsPath);
//
// Paths are normalized (backslashes become '/', a leading "./" is dropped) before a file is
// opened, and the caller's text is replaced by that form so its messages and cache keys match.
// Failures throw: std::runtime_error naming the path, or the JSON library's parse error.
// Arrays and objects may be nested kMaxJsonDepth levels deep and no deeper: a deeper file is
// refused as unreadable before it is parsed, since copying, printing or saving such a value
// recurses once per level and would run out of stack or memory.
// Saves replace the target in one step (temporary file, flush to disk, rename), so a failed
// save leaves the previous file as it was and is never announced as a success.
//
// Plain-text data files are read with TextScanner (engine/text_scanner.h), not through here.

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Deepest nesting of arrays and objects a JSON text may hold; the game's files use a handful.
constexpr int kMaxJsonDepth = 256;

struct JsonFile {
  JsonFile() = default;
  ~JsonFile() { Close(); }
  JsonFile(const JsonFile&) = delete;
  JsonFile& operator=(const JsonFile&) = delete;
  JsonFile(JsonFile&& other) noexcept;
  JsonFile& operator=(JsonFile&& other) noexcept;

  // Sets `document` to null, closes a file still open, and opens the normalized `path` with
  // the fopen `mode`. Returns whether it opened; `file` stays null when it did not. A mode that
  // only reads opens a regular file only (os::OpenFileForReading), never a FIFO or a device.
  bool Open(std::string_view path, const char* mode);

  // Closes `file` when one is open.
  void Close();

  std::FILE* file = nullptr;  // null when no file is open
  nlohmann::json document;    // null until a file is loaded
};

// Normalizes `path` in place and parses the whole file into `target.document`, then writes
// "\nSuccessfully loaded from <path>\n" and a line end to standard output.
// Throws std::runtime_error "Unable to open file for reading: <path>" when the file does not
// open ("Unable to read file: <path>" when it opens but cannot be read; "Unable to read file:
// <path> (it is not a regular file)" for a FIFO, a device or a folder; "Unable to read file:
// <path> (it is larger than 8388608 bytes)", engine/whole_file.h; "Unable to read file: <path>
// (arrays and objects are nested deeper than 256 levels at byte N)"), and
// nlohmann::json::parse_error for malformed JSON (comments are not accepted). On any failure
// `target.document` keeps its previous value.
void LoadJsonFile(JsonFile& target, std::string& path);

// Parses `text` as one JSON document, as LoadJsonFile does, for JSON that does not come from a
// file of its own. Throws std::runtime_error "arrays and objects are nested deeper than 256
// levels at byte N" (N counted from 0) or nlohmann::json::parse_error.
nlohmann::json ParseJsonText(std::string_view text);

// Normalizes `path` in place and writes `source.document` there, indented by 4 blanks per
// level, non-ASCII characters as they are (text that is not valid UTF-8 gets U+FFFD in place
// of the bad bytes), with no line end after the last brace; then writes
// "\nSuccessfully saved to <path>\n" and a line end to standard output.
// Throws std::runtime_error when the file cannot be written (see WriteFileAtomically).
void SaveJsonFile(const JsonFile& source, std::string& path);

// A copy of the loaded document, for readers that keep the JSON value itself.
inline nlohmann::json CopyJsonDocument(const JsonFile& source) { return source.document; }

// What WriteFileAtomically and WriteNewFileAtomically throw: the step that failed ("Unable to
// open file for writing", "Unable to write file", "Unable to replace file" or "Unable to create
// file"), the path and the reason (the system's text for the error), joined in what() as
// "<step>: <path> (<reason>)". A caller that wrote the file on behalf of another names that
// other file with the same step and reason.
class FileWriteError : public std::runtime_error {
 public:
  FileWriteError(std::string step, std::string path, std::string reason);
  const std::string& Step() const { return step; }
  const std::string& Path() const { return path; }
  const std::string& Reason() const { return reason; }

 private:
  std::string step;
  std::string path;
  std::string reason;
};

// Replaces the file at the normalized `path` with `contents` in one step: writes a temporary
// file beside it, flushes it to disk and renames it over the target. On failure throws
// FileWriteError ("Unable to open file for writing: <path> (<reason>)" when the temporary file
// cannot be created; "Unable to write file: <path> (<reason>)" or "Unable to replace file:
// <path> (<reason>)" later), removes the temporary file and leaves the target untouched. A
// temporary file of the same name left over from an earlier run is never reused; after a
// successful save, the temporary files of earlier saves to the same path whose process was
// killed are removed.
void WriteFileAtomically(std::string_view path, std::string_view contents);

// The same for contents written in pieces, so that a large file is never held in memory whole:
// `write` puts the contents into the open temporary file and returns false when a write failed
// (errno saying why; FileWriteError "Unable to write file"). An exception from `write` removes
// the temporary file and passes on.
void WriteFileAtomically(std::string_view path, const std::function<bool(std::FILE*)>& write);

// Writes a new file, as WriteFileAtomically does (a temporary file beside the first of `names`,
// flushed to disk), and gives it the first of `names` (normalized, all in one folder) at which
// nothing exists. Nothing is ever replaced, not even a file that appears at a name while the
// file is written: the final step refuses a taken name, and the next name is tried. Returns the
// path written; empty, with no file left behind, when every name is taken (or `names` is empty).
// Throws FileWriteError as WriteFileAtomically does, and "Unable to create file: <path>
// (<reason>)" when the final step fails for another reason than a taken name.
std::string WriteNewFileAtomically(const std::vector<std::string>& names,
                                   const std::function<bool(std::FILE*)>& write);

// How many files are kept aside beside one path at most, for each suffix: "<path><suffix>" and
// "<path>.2<suffix>" to "<path>.100<suffix>".
constexpr int kMaxFilesKeptAside = 100;

// The first of "<path><suffix>", "<path>.2<suffix>", ..., "<path>.100<suffix>" (`path`
// normalized) at which nothing exists, not even a dangling symbolic link; empty when every one
// of them is taken or cannot be looked at.
std::string FreeAsidePath(std::string_view path, std::string_view suffix);

// Renames the file at the normalized `path` to the first free one of "<path>.bad",
// "<path>.2.bad", ..., "<path>.100.bad", so that a file the game cannot read is kept for the
// player instead of being overwritten. A file kept aside earlier is never replaced: the rename
// refuses a name that is taken (even one taken between the look and the rename) and the next
// name is tried. Returns the new path. Throws std::runtime_error "Unable to keep file aside:
// <path> (<reason>)" when the rename fails, and "Unable to keep file aside: <path> (the 100
// names for files kept aside are taken)" once every name is taken; the file then stays where it
// is, and the caller must not replace it.
std::string KeepFileAside(std::string_view path);
