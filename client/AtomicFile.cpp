/*
 * Writes a text to a temporary file beside the target and renames it over the target, so readers
 * find the old content or the new.
 */
#include "client/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace vh::client {

namespace fs = std::filesystem;

bool write_file_atomically(const std::string& path, const std::string& text, mode_t mode) {
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  const std::string tmp = path + ".tmp";
  fs::remove(tmp, ec);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !written) {
    fs::remove(tmp, ec);
    return false;
  }
  // A successful rename clears ec, so earlier errors do not reach the result.
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

}  // namespace vh::client
