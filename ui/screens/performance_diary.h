#pragma once
// PerformanceDiary: the player's finished runs, kept in "Zivav.json" in the per-user data folder
// (GetSaveDataFolder()).
//
//   PerformanceDiary diary;
//   diary.DiaryEnsureLoaded();                      // reads the file, sorted by grade
//   diary.DiaryAddListener([&] { RedrawTable(); });
//   diary.DiaryAddEntry("A", 1200, "SUNDREL", "02 min 05 sec", 125000, true);  // saved at once
//   diary.DiarySetSortKey(DiarySortKey::Score);     // listeners redraw
//   diary.DiaryShutdown();                          // saves only if the last save failed
//
// Problems go to standard error as "Failed to deserialize diary data: ..." (reading) or
// "Failed to serialize diary data: ..." (writing) and never end the game. A record the reader
// cannot use is skipped alone (diary_file.h); the first few problems of a file are named, the
// rest counted in one line. Saves replace the file in one step. Before the first save after a
// load replaces an existing file, that file is copied aside: to "Zivav.json.bak" when every
// record of it was read (the next session's first save replaces that backup; when the backup
// cannot be written the diary is saved without it, and a line says so and why), else to
// "Zivav.json.bad" (or "Zivav.json.2.bad", "Zivav.json.3.bad", ...: a file kept aside is never
// overwritten), so runs the game could not read are never lost to a save; a file too large to read
// is renamed aside the same way. Each save first adds the runs the file holds that this diary does
// not (another game on the same data folder saved them). The diary never grows past the
// kMaxWholeFileBytes it reads back (engine/whole_file.h): a save whose text would be larger moves
// the oldest runs into new archive files beside it
// ("Zivav.json.archive", "Zivav.json.2.archive", ..., the diary's own format, never
// replacing one), written to disk before the diary is replaced without them, with a line on
// standard error. At most kMaxFilesKeptAside files of each kind are kept (engine/json_file.h):
// past that, a diary read in part or too large to read is not saved over, and a diary at its
// size ceiling is not saved. A save that fails names the diary's path; when the file beside it
// (copy kept aside or archive) is what failed, that file is named as the cause; the line then
// says how many runs of the session are not saved and why, in plain words. Main thread only;
// listeners run inside the calls that change the order or the content.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/whole_file.h"
#include "ui/screens/diary_file.h"

class PerformanceDiary {
 public:
  // The folder is GetSaveDataFolder(); no file is touched.
  PerformanceDiary();

  // Forgets every record and reloads the file (sort key back to Grade). Creates the folder when
  // it is missing. A missing file is an empty diary.
  void DiaryEnsureLoaded();
  void DiaryAddListener(std::function<void()> listener);
  // Stamps a valid run with the date, sorts, saves and tells the listeners; false (and nothing
  // changes) for a run DiaryValidateEntry refuses. timeMillis is the run time in milliseconds.
  bool DiaryAddEntry(const std::string& grade, std::int32_t score, const std::string& runType,
                     const std::string& time, std::int32_t timeMillis, bool completed);
  // Sorts by key and tells the listeners, unless key is already the current one.
  void DiarySetSortKey(DiarySortKey key);
  // Sorts by the current key and tells the listeners.
  void DiaryResort();
  // Writes the file; returns whether it was written.
  bool DiarySave();
  // Saves if a record is still unsaved, then drops the listeners and the records.
  void DiaryShutdown();

  const std::vector<DiaryEntry>& Entries() const { return entries; }
  DiarySortKey SortKey() const { return sortKey; }
  bool IsDirty() const { return dirty; }
  // folder + "/" + file name.
  std::string FilePath() const;
  std::string BackupPath() const { return FilePath() + ".bak"; }

  static constexpr const char* kFileName = "Zivav.json";

 private:
  void DiaryLoad();
  void CallListeners();
  // Copies the file about to be replaced to BackupPath(), once per load, or keeps it aside when
  // it was not read whole. `read` and `contents` are what reading the file gave just before.
  // Throws when the file must not be replaced; a backup that cannot be written does not stop
  // the save and sets `withoutBackup` to why.
  void KeepBackup(WholeFileRead read, const std::string& contents, std::string& withoutBackup);
  // Adds the runs in the file's text that this diary does not hold (another game on the same
  // data folder saved them), so a save never drops them.
  void MergeRunsOnDisk(const std::string& text);
  // Moves the oldest runs into new archive files beside the diary until the diary's text is
  // within kMaxWholeFileBytes; returns that text. `wholeTextBytes` is the size of the text of
  // every run. Throws std::runtime_error when it cannot.
  std::string ArchiveOldestRuns(std::size_t wholeTextBytes);

  std::vector<DiaryEntry> entries;
  DiarySortKey sortKey = DiarySortKey::Grade;
  bool sortPending = false;
  bool dirty = false;
  std::size_t unsavedRuns = 0;  // runs added since the last save that wrote the file
  bool backupKept = false;
  bool loadedWhole = true;  // every record of the loaded file was read (or there was no file)
  std::vector<std::function<void()>> listeners;
  std::string folder;  // empty when the per-user folder could not be found
};
