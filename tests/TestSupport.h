#pragma once
// Small helpers shared by the tests: a scratch folder that removes itself,
// writing a text or a JSON value to a file in it and reading one back,
// numbered ids, and waiting on a deadline.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <unistd.h>

#include "core/Value.h"
#include "core/WholeFile.h"

namespace vh::testing_support {

/// A fresh, empty folder under the system's temporary folder, removed with
/// everything in it when the object goes away.
class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vh_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    if (info) name += std::string("_") + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

/// The prefix followed by the number in decimal ("c" and 3 give "c3").
/// Appending, rather than `"c" + std::to_string(i)`: GCC 12 inlines that
/// operator+ into code that its -Wrestrict check misreads in Release builds.
inline std::string numbered(const char* prefix, long long n) {
  std::string out(prefix);
  out += std::to_string(n);
  return out;
}

/// How long a test waits, in real time, for traffic over loopback.
constexpr double WAIT_SECONDS = 30.0;

/// Calls `step` until `done` holds or `seconds` of real time have passed,
/// and tells whether `done` held. Waits on loopback traffic count time, not
/// polls: a loaded machine (a parallel test run) needs many more polls for
/// the same exchange, while an idle one stops as soon as `done` holds.
inline bool wait_until(const std::function<bool()>& done, const std::function<void()>& step,
                       double seconds = WAIT_SECONDS) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    step();
  }
  return true;
}

inline void write_text_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

/// The file's bytes; "" when it cannot be read.
inline std::string read_text_file(const std::string& path) { return read_whole_file(path).value_or(""); }

/// The width and height in a PNG's header; {0, 0} for anything else.
inline std::pair<uint32_t, uint32_t> png_size(const std::string& b) {
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
  };
  return {be(16), be(20)};
}

inline void write_json_file(const std::string& path, const Value& v) {
  write_text_file(path, v.dump(2));
}

}  // namespace vh::testing_support
