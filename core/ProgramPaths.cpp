/*
 * Locates the data and assets folders from the executable's own path, read from the /proc/self/exe
 * link, so the working directory matters only when no such folder is found.
 */
#include "core/ProgramPaths.h"

#include <cstdlib>
#include <filesystem>

namespace vh {

namespace fs = std::filesystem;

std::string program_dir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return exe.parent_path().string();
}

namespace {
// For a program in /opt/x/bin, "data" gives /opt/x/data; if that is no directory, the bare name is
// returned and resolves against the working directory.
std::string packaged(const char* name) {
  std::string dir = program_dir();
  std::error_code ec;
  if (!dir.empty()) {
    fs::path p = fs::path(dir).parent_path() / name;
    if (fs::is_directory(p, ec)) return p.lexically_normal().string();
  }
  return name;
}
}  // namespace

bool is_plain_id(const std::string& id) {
  if (id.empty()) return false;
  // '.' and '/' are refused, so an id like "../x" cannot become a path step.
  for (char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

std::string user_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "vh").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "vh").string();
  return (fs::temp_directory_path() / "vh").string();
}

std::string packaged_data_dir() { return packaged("data"); }
std::string packaged_assets_dir() { return packaged("assets"); }

}  // namespace vh
