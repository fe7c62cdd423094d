#pragma once
// FileStamp: what tells one version of a file from another without reading it.
//
//   const os::FileStamp stamp = os::StampFile(path);
//   if (stamp == stampWhenItFailed) return;   // unchanged: reading it again would fail again
//
// A stamp holds the file's size and modification time (to the nanosecond), and the device and
// inode it lives on, so a file written in place, truncated, touched, or replaced by a rename
// (even with the old size and time) gets a new stamp. A path that names nothing has the stamp
// of a missing file, which differs from that of every existing one. Taking a stamp only asks
// the file system (stat), so it neither opens nor blocks on a FIFO or a device.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace os {

struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;                // bytes
  std::int64_t modifiedNanoseconds = 0;  // since the epoch

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at `path` (used as given; symbolic links are followed).
FileStamp StampFile(const std::string& path);

// Which file a path names: its device and inode. Every spelling of a path ("a/b.lua",
// "./a//b.lua") and every link to the file gives the same identity, so a cache keyed by it
// holds one copy of a file however its users name it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& identity) const noexcept {
    return static_cast<std::size_t>(identity.inode * 0x9E3779B97F4A7C15ull ^ identity.device);
  }
};

// The identity of the file at `path` (symbolic links are followed), or nothing when no file
// can be found there.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

}  // namespace os
