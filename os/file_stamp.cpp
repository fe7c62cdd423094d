/*
 * Turns a file's stat data into comparable values: StampFile keeps device, inode, size and
 * modification time, and IdentifyFile keeps only device and inode; both follow symbolic links.
 */
#include "os/file_stamp.h"

#include <sys/stat.h>

namespace os {

FileStamp StampFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.inode = static_cast<std::uint64_t>(status.st_ino);
  stamp.size = static_cast<std::uint64_t>(status.st_size);
  // Whole seconds scaled to nanoseconds plus the nanosecond part: 2 s and 500 ns give 2000000500.
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                              static_cast<std::int64_t>(status.st_mtim.tv_nsec);
  return stamp;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace os
