/*
 * Reads files through POSIX calls and builds JSON reading on top. read_json_file tests the path,
 * then reads the bytes, then parses, and records the first step that fails.
 */
#include "core/WholeFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace vh {

std::optional<std::string> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A read may return fewer bytes than asked for; only 0 means the end.
    if (n == 0) break;
    if (n < 0) {
      // A signal can interrupt a read before any byte arrives, so it is tried again.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string JsonFile::error() const {
  switch (fault) {
    case Fault::NONE: return "";
    case Fault::MISSING: return "missing file: " + path;
    case Fault::UNREADABLE: return "unreadable file: " + path;
    case Fault::NOT_JSON: return "invalid JSON: " + path;
  }
  return "";
}

JsonFile read_json_file(const std::string& path) {
  JsonFile file;
  file.path = path;
  // A default Value is null, which a file may validly hold; discarded keeps a fault distinct from
  // that.
  file.value = Value(Value::value_t::discarded);
  std::error_code ec;
  // With an error code this returns false instead of throwing, so a path that cannot be examined
  // also counts as MISSING.
  if (!std::filesystem::is_regular_file(path, ec)) {
    file.fault = JsonFile::Fault::MISSING;
    return file;
  }
  const std::optional<std::string> text = read_whole_file(path);
  if (!text) {
    file.fault = JsonFile::Fault::UNREADABLE;
    return file;
  }
  file.value = parse_json(*text);
  if (file.value.is_discarded()) file.fault = JsonFile::Fault::NOT_JSON;
  return file;
}

}  // namespace vh
