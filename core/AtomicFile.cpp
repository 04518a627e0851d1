/*
 * Writes a text to a temporary file, flushes it and renames it over the target, removing the
 * temporary file when a step fails.
 */
#include "core/AtomicFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace vh {

namespace fs = std::filesystem;

bool write_file_atomically(const std::string& path, const std::string& text, mode_t mode) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string tmp = path + ".tmp";
  // O_EXCL below refuses an existing file, so a leftover from an interrupted run must go first.
  fs::remove(tmp, ec);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The whole text, then to the disk, before the rename makes it the file.
  bool written = true;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  written = written && ::fsync(fd) == 0;
  // The close comes first in the test so that the descriptor is released even after a failed
  // write.
  if (::close(fd) != 0 || !written) {
    fs::remove(tmp, ec);
    return false;
  }
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

}  // namespace vh
