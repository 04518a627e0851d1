// The parts of the backend client that need no connection: the frame-driven
// routines, the proof of work, and where the browser and the desktop keep
// the backend's address and the session.

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "client/services/ApiClient.h"
#include "client/services/DesktopHost.h"
#include "client/services/PowSolver.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;

// --- the frame-driven routines ------------------------------------------------------------

Task<int> count_frames(FrameScheduler& frames, int n, std::vector<double>* seen) {
  for (int i = 0; i < n; ++i) seen->push_back(co_await frames.next_frame());
  co_return n;
}

Task<int> twice(FrameScheduler& frames, std::vector<double>* seen) {
  const int a = co_await count_frames(frames, 2, seen);
  Task<int> inner = count_frames(frames, 1, seen);
  const int b = co_await inner;
  co_return a + b;
}

TEST(FrameTasks, RoutinesResumeOnlyFromTheFrameLoopWithEachFramesDuration) {
  FrameScheduler frames;
  std::vector<double> seen;
  Task<int> t = twice(frames, &seen);
  EXPECT_FALSE(t.done());
  EXPECT_EQ(frames.waiting(), 1u) << "it ran up to its first wait and no further";
  frames.run_frame(0.25);
  frames.run_frame(0.5);
  EXPECT_FALSE(t.done());
  frames.run_frame(1.0);
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.get(), 3);
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 1.0}));
  EXPECT_EQ(frames.waiting(), 0u);

  // A routine whose task is dropped keeps going and frees itself at its end
  // (the leak checker of the sanitizer build sees to the freeing).
  std::vector<double> fired;
  { Task<int> dropped = count_frames(frames, 2, &fired); }
  frames.run_frame(0.1);
  frames.run_frame(0.1);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_EQ(frames.waiting(), 0u);
}

// --- the proof of work ------------------------------------------------------------------------------

TEST(PowSolverTest, CountsSolvesAndChecks) {
  const std::string abc = PowSolver::sha256("abc");
  EXPECT_EQ(static_cast<unsigned char>(abc[0]), 0xba);
  EXPECT_EQ(static_cast<unsigned char>(abc[31]), 0xad);

  const std::string challenge = "0123456789abcdef0123456789abcdef";
  const std::string nonce = PowSolver::find(challenge, 8);
  ASSERT_FALSE(nonce.empty());
  EXPECT_TRUE(PowSolver::meets(challenge, nonce, 8));
  // Every smaller nonce misses: `find` gives the first.
  for (int n = 0; n < std::stoi(nonce); ++n) EXPECT_FALSE(PowSolver::meets(challenge, std::to_string(n), 8)) << n;
  EXPECT_TRUE(PowSolver::meets(challenge, "whatever", 0));
  EXPECT_FALSE(PowSolver::meets(challenge, "0", 24));
  EXPECT_EQ(PowSolver::find(challenge, 0), "0");
  EXPECT_EQ(PowSolver::find(challenge, 8, 1, std::stoll(nonce)), nonce) << "a search may start anywhere";
  EXPECT_EQ(PowSolver::find(challenge, 300), "") << "more bits than a digest has: no search at all";
}

/// A browser page with a local storage of its own.
class FakePage final : public WebHost {
 public:
  bool is_browser() const override { return true; }
  std::string page_origin() const override { return origin; }
  std::optional<std::string> storage_get(const std::string& k) override {
    auto it = items.find(k);
    return it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void storage_set(const std::string& k, const std::string& v) override { items[k] = v; }
  void storage_remove(const std::string& k) override { items.erase(k); }
  std::string eval_script(const std::string&) override { return ""; }
  bool set_callback(const std::string&, std::function<void(const std::string&)>) override { return false; }
  std::string origin = "https://play.example.org";
  std::map<std::string, std::string> items;
};

TEST(ApiClientHosts, TheBrowserUsesItsOriginAndLocalStorageTheDesktopNeither) {
  EXPECT_EQ(ApiClient::default_base_url(DesktopHost()), "http://127.0.0.1:8000/api");
  FakePage page;
  EXPECT_EQ(ApiClient::default_base_url(page), "https://play.example.org/api");
  page.origin = "";
  EXPECT_EQ(ApiClient::default_base_url(page), "http://127.0.0.1:8000/api");

  boost::asio::io_context ioc;
  FrameScheduler frames;
  ScratchDir dir;
  ApiClient api(ioc, frames, page, dir.str());
  api.enter_scene();
  EXPECT_EQ(api.base_url, "http://127.0.0.1:8000/api");
  api.token = "abc";
  api._persist_token();
  EXPECT_EQ(page.items.at("vh_session_token"), "abc");
  EXPECT_FALSE(std::filesystem::exists(dir.file("session.json")));
  EXPECT_EQ(api._load_persisted_token(), "abc");
  api.logout();
  EXPECT_TRUE(page.items.empty());
}

}  // namespace
}  // namespace vh
