// The backend client: every call's method, path, headers and body against a
// scripted loopback HTTP fixture; the carrier pool and the time-outs on an
// injected frame clock; how replies map to results; the stored session; the
// refused challenges; then the real backend service. The frame-driven
// routines, the proof of work and the hosts, which need no connection, are
// in ApiClientPartsTest.cpp.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/asio.hpp>
#include <deque>
#include <functional>
#include <map>

#include "backend/HttpServer.h"
#include "client/services/ApiClient.h"
#include "client/services/DesktopHost.h"
#include "client/services/PowSolver.h"
#include "tests/ChildProcess.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using namespace testing_support;
using backend::HttpRequest;
using backend::HttpResponse;
using backend::HttpServer;
using backend::Responder;

/// A loopback HTTP server that records every request and answers from a
/// script (by default 200 with "{}"); `hold` keeps the answers back.
class ScriptedBackend {
 public:
  // Port 0 asks the system for a free port, so test runs can go side by side; base() reads the
  // number actually given. listen() reports failure as text, and an empty text means it worked.
  // The handler captures this, so the object must stay where it was built.
  ScriptedBackend() {
    EXPECT_EQ(server.listen("127.0.0.1", 0, backend::HttpLimits{}), "");
    server.set_handler([this](const HttpRequest& r, Responder respond) {
      requests.push_back(r);
      // A held request is still recorded, but its responder is moved to held and answer is not
      // consulted. Turning hold off later affects only requests that arrive after that; those
      // already held wait for release_held().
      if (hold) {
        held.push_back(std::move(respond));
        return;
      }
      // The script is looked up for each request, so a test can replace answer between two calls
      // and the next request gets the new reply.
      respond(answer ? answer(r) : HttpResponse{200, "{}"});
    });
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/api"; }
  // Answers the held requests in order of arrival, all with the same small body, then empties the
  // list so that a second call cannot answer the same request twice. It leaves hold as it is.
  void release_held() {
    for (Responder& r : held) r(HttpResponse{200, R"({"n": 1})"});
    held.clear();
  }

  // Declared first and so destroyed last: responders still in held are gone before the server they
  // came from.
  HttpServer server;
  std::vector<HttpRequest> requests;
  std::function<HttpResponse(const HttpRequest&)> answer;
  bool hold = false;
  std::vector<Responder> held;
};

/// A loopback URL where nothing listens.
std::string closed_url() {
  // Listening on port 0 yields a number that was free a moment ago, and stopping the server gives
  // it up again. A connection to that URL is then refused at once, where a silent address would
  // have to wait for a time-out.
  HttpServer closed;
  EXPECT_EQ(closed.listen("127.0.0.1", 0, backend::HttpLimits{}), "");
  const std::string url = "http://127.0.0.1:" + std::to_string(closed.port()) + "/api";
  closed.stop();
  return url;
}

// Client and scripted server share the test's thread, so a test must keep calling frame() or run()
// for requests to travel and routines to advance. Time for the routines is the sum of the dt
// values passed in, not the clock on the wall.
class ApiClientTest : public ::testing::Test {
 protected:
  ApiClientTest() : api(ioc, frames, host, dir.str()) {
    // The fixture is already listening at this point, because it is declared before api; its port
    // is not known any earlier.
    api.base_url = fixture.base();
    api.enter_scene();
  }

  /// One frame: the network on both sides, then the routines.
  void frame(double dt = 1.0 / 60) {
    // poll() runs the handlers that are ready and returns without waiting. An io_context that runs
    // out of work stops, and a stopped one ignores further polls until restart(), so without the
    // next line a quiet frame would freeze the client's network for good.
    ioc.poll();
    if (ioc.stopped()) ioc.restart();
    fixture.server.run_for(0);
    // The routines run last, so they can see what the network delivered in this same frame. With
    // dt at 0.0 the requests still travel while no time-out moves forward.
    frames.run_frame(dt);
  }
  template <typename T>
  T run(Task<T>& t, double dt = 1.0 / 60) {
    // Steps frames until the task ends or wait_until gives up. In the second case the expectation
    // fails and a default T is returned, so get() is not called on an unfinished task.
    testing_support::wait_until([&] { return t.done(); }, [&] { frame(dt); });
    EXPECT_TRUE(t.done());
    return t.done() ? t.get() : T{};
  }
  template <typename T>
  T run(Task<T>&& t, double dt = 1.0 / 60) {
    // The temporary task is moved into a local that outlives the frames it needs. Being a named
    // variable, held then picks the overload above and does not call this one again.
    Task<T> held = std::move(t);
    return run(held, dt);
  }

  // The order of these members matters: api is built last, from the four declared before it, and
  // destroyed first, while the io_context, the scheduler and the host it works with still exist.
  boost::asio::io_context ioc;
  FrameScheduler frames;
  DesktopHost host;
  ScratchDir dir;
  ScriptedBackend fixture;
  ApiClient api;
};

// --- every call --------------------------------------------------------------------------

struct CallCase {
  const char* name;
  // Takes the client and returns the task, so a call starts only when its own case runs, after the
  // recorded requests have been cleared.
  std::function<Task<ApiResult>(ApiClient&)> invoke;
  const char* method;
  // Written as it travels, percent-encoded and with the query string: a space is %20 and é, two
  // bytes in UTF-8, is %C3%A9.
  std::string path;  // after the base
  // Whether the bearer header is expected. When false, the header must be absent even though the
  // client holds a token.
  bool auth;
  Value body;        // null: no body sent
};

TEST_F(ApiClientTest, EveryCallSendsItsMethodPathHeadersAndBody) {
  // Sample objects that must reach the server whole, wrapped under "king" and "standard". The
  // lambdas below capture them by value.
  const Value king{{"face", "f1"}}, banner{{"pole", "p2"}};
  // The rows also pin the default arguments: queue_join("3v3") sends hero "melee" and ranked true,
  // training() sends "melee" and "1v1", buy_skin("s1") pays in "gold". The two claim rows show the
  // pseudo being trimmed, " Zed " to "Zed", and left out of the body when only blanks remain.
  const std::vector<CallCase> cases{
      {"register", [](ApiClient& c) { return c.register_account("a@b.c", "Al", "pw12345678"); }, "POST", "/register",
       false, Value{{"email", "a@b.c"}, {"pseudo", "Al"}, {"password", "pw12345678"}, {"pow", {{"token", "t1"}, {"nonce", "0"}}}}},
      {"guest", [](ApiClient& c) { return c.guest(); }, "POST", "/guest", false,
       Value{{"pow", {{"token", "t1"}, {"nonce", "0"}}}}},
      {"claim", [](ApiClient& c) { return c.claim("a@b.c", " Zed ", "pw"); }, "POST", "/claim", true,
       Value{{"email", "a@b.c"}, {"password", "pw"}, {"pseudo", "Zed"}}},
      {"claim_blank_pseudo", [](ApiClient& c) { return c.claim("a@b.c", "   ", "pw"); }, "POST", "/claim", true,
       Value{{"email", "a@b.c"}, {"password", "pw"}}},
      {"login", [](ApiClient& c) { return c.login("a@b.c", "pw"); }, "POST", "/login", false,
       Value{{"email", "a@b.c"}, {"password", "pw"}}},
      {"me", [](ApiClient& c) { return c.me(); }, "GET", "/me", true, Value()},
      {"forgot_password", [](ApiClient& c) { return c.forgot_password("a@b.c"); }, "POST", "/forgot-password", false,
       Value{{"email", "a@b.c"}}},
      {"resend_verification", [](ApiClient& c) { return c.resend_verification(); }, "POST", "/resend-verification",
       true, Value()},
      {"pow_challenge", [](ApiClient& c) { return c.pow_challenge(); }, "GET", "/pow/challenge", false, Value()},
      {"ladder", [](ApiClient& c) { return c.ladder("2v2"); }, "GET", "/ladder?mode=2v2", false, Value()},
      {"season_ack", [](ApiClient& c) { return c.season_ack(); }, "POST", "/season/ack", true, Value()},
      {"player_profile", [](ApiClient& c) { return c.player_profile("Zoé ü"); }, "GET", "/players/Zo%C3%A9%20%C3%BC",
       true, Value()},
      {"matches", [](ApiClient& c) { return c.matches(); }, "GET", "/matches", true, Value()},
      {"notifications", [](ApiClient& c) { return c.notifications(); }, "GET", "/notifications", true, Value()},
      {"save_bio", [](ApiClient& c) { return c.save_bio("hi"); }, "POST", "/profile", true, Value{{"bio", "hi"}}},
      {"save_pseudo", [](ApiClient& c) { return c.save_pseudo("Neo"); }, "POST", "/profile", true,
       Value{{"pseudo", "Neo"}}},
      {"queue_join", [](ApiClient& c) { return c.queue_join("3v3"); }, "POST", "/queue", true,
       Value{{"mode", "3v3"}, {"hero", "melee"}, {"ranked", true}}},
      {"queue_join_normal", [](ApiClient& c) { return c.queue_join("1v1", "tank", false); }, "POST", "/queue", true,
       Value{{"mode", "1v1"}, {"hero", "tank"}, {"ranked", false}}},
      {"queue_poll", [](ApiClient& c) { return c.queue_poll(); }, "GET", "/queue", true, Value()},
      {"queue_leave", [](ApiClient& c) { return c.queue_leave(); }, "DELETE", "/queue", true, Value()},
      {"training", [](ApiClient& c) { return c.training(); }, "POST", "/training", true,
       Value{{"hero", "melee"}, {"mode", "1v1"}}},
      {"shop", [](ApiClient& c) { return c.shop(); }, "GET", "/shop", true, Value()},
      {"buy_skin", [](ApiClient& c) { return c.buy_skin("s1"); }, "POST", "/shop/buy", true,
       Value{{"skin_id", "s1"}, {"currency", "gold"}}},
      {"buy_pack", [](ApiClient& c) { return c.buy_pack("p1", "gems"); }, "POST", "/shop/buy-pack", true,
       Value{{"pack_id", "p1"}, {"currency", "gems"}}},
      {"equip_skin", [](ApiClient& c) { return c.equip_skin("s1"); }, "POST", "/skins/equip", true,
       Value{{"skin_id", "s1"}}},
      {"heroes", [](ApiClient& c) { return c.heroes(); }, "GET", "/heroes", true, Value()},
      {"buy_hero", [](ApiClient& c) { return c.buy_hero("tank"); }, "POST", "/heroes/buy", true, Value{{"hero", "tank"}}},
      {"select_hero", [](ApiClient& c) { return c.select_hero("tank"); }, "POST", "/heroes/select", true,
       Value{{"hero", "tank"}}},
      {"save_king", [king](ApiClient& c) { return c.save_king(king); }, "POST", "/king", true, Value{{"king", king}}},
      {"buy_king_piece", [](ApiClient& c) { return c.buy_king_piece("hat", "h2"); }, "POST", "/king/buy", true,
       Value{{"slot", "hat"}, {"piece", "h2"}}},
      {"save_standard", [banner](ApiClient& c) { return c.save_standard(banner); }, "POST", "/standard", true,
       Value{{"standard", banner}}},
      {"buy_standard_piece", [](ApiClient& c) { return c.buy_standard_piece("flag", "f3"); }, "POST", "/standard/buy",
       true, Value{{"slot", "flag"}, {"piece", "f3"}}},
      {"friends", [](ApiClient& c) { return c.friends(); }, "GET", "/friends", true, Value()},
      {"friend_request", [](ApiClient& c) { return c.friend_request("Bo"); }, "POST", "/friends/request", true,
       Value{{"pseudo", "Bo"}}},
      {"friend_accept", [](ApiClient& c) { return c.friend_accept(7); }, "POST", "/friends/accept", true,
       Value{{"id", 7}}},
      {"friend_remove", [](ApiClient& c) { return c.friend_remove(12); }, "DELETE", "/friends/12", true, Value()},
      {"friend_favourite", [](ApiClient& c) { return c.friend_favourite("Bo", true); }, "POST", "/friends/favourite",
       true, Value{{"pseudo", "Bo"}, {"favourite", true}}},
      {"block", [](ApiClient& c) { return c.block("Bo"); }, "POST", "/friends/block", true, Value{{"pseudo", "Bo"}}},
      {"unblock", [](ApiClient& c) { return c.unblock(3); }, "DELETE", "/friends/block/3", true, Value()},
      {"messages", [](ApiClient& c) { return c.messages("Bo Bo"); }, "GET", "/messages/Bo%20Bo", true, Value()},
      {"send_message", [](ApiClient& c) { return c.send_message("Bo", ""); }, "POST", "/messages", true,
       Value{{"pseudo", "Bo"}, {"body", ""}}},
      {"squads", [](ApiClient& c) { return c.squads(); }, "GET", "/squads", true, Value()},
      {"squad_create", [](ApiClient& c) { return c.squad_create(3, "Les As"); }, "POST", "/squads", true,
       Value{{"size", 3}, {"name", "Les As"}}},
      {"squad_rename", [](ApiClient& c) { return c.squad_rename(5, "B"); }, "POST", "/squads/5/name", true,
       Value{{"name", "B"}}},
      {"squad_add", [](ApiClient& c) { return c.squad_add(5, "Bo"); }, "POST", "/squads/5/add", true,
       Value{{"pseudo", "Bo"}}},
      {"squad_kick", [](ApiClient& c) { return c.squad_kick(5, "Bo"); }, "POST", "/squads/5/kick", true,
       Value{{"pseudo", "Bo"}}},
      {"squad_play", [](ApiClient& c) { return c.squad_play(5); }, "POST", "/squads/5/play", true, Value()},
      {"squad_leave", [](ApiClient& c) { return c.squad_leave(5); }, "DELETE", "/squads/5", true, Value()},
      {"squad_disband", [](ApiClient& c) { return c.squad_disband(5); }, "POST", "/squads/5/disband", true, Value()},
      {"squad_messages", [](ApiClient& c) { return c.squad_messages(5); }, "GET", "/squads/5/messages", true, Value()},
      {"squad_send", [](ApiClient& c) { return c.squad_send(5, "go"); }, "POST", "/squads/5/messages", true,
       Value{{"body", "go"}}},
      {"party_state", [](ApiClient& c) { return c.party_state(); }, "GET", "/private", true, Value()},
      {"party_create", [](ApiClient& c) { return c.party_create("2v2"); }, "POST", "/private", true,
       Value{{"mode", "2v2"}, {"hero", "melee"}}},
      {"party_join", [](ApiClient& c) { return c.party_join("ABCD"); }, "POST", "/private/join", true,
       Value{{"code", "ABCD"}, {"hero", "melee"}}},
      {"party_opponent", [](ApiClient& c) { return c.party_opponent("ia"); }, "POST", "/private/opponent", true,
       Value{{"opponent", "ia"}}},
      {"party_invite", [](ApiClient& c) { return c.party_invite("Bo"); }, "POST", "/private/invite", true,
       Value{{"pseudo", "Bo"}}},
      {"party_team", [](ApiClient& c) { return c.party_team("Bo", 1); }, "POST", "/private/team", true,
       Value{{"pseudo", "Bo"}, {"team", 1}}},
      {"party_mode", [](ApiClient& c) { return c.party_mode("3v3"); }, "POST", "/private/mode", true,
       Value{{"mode", "3v3"}}},
      {"party_ready", [](ApiClient& c) { return c.party_ready(false); }, "POST", "/private/ready", true,
       Value{{"ready", false}}},
      {"party_hero", [](ApiClient& c) { return c.party_hero("ranged"); }, "POST", "/private/hero", true,
       Value{{"hero", "ranged"}}},
      {"party_kick", [](ApiClient& c) { return c.party_kick("Bo"); }, "POST", "/private/kick", true,
       Value{{"pseudo", "Bo"}}},
      {"party_start", [](ApiClient& c) { return c.party_start(); }, "POST", "/private/start", true, Value()},
      {"party_leave", [](ApiClient& c) { return c.party_leave(); }, "DELETE", "/private", true, Value()},
      {"party_messages", [](ApiClient& c) { return c.party_messages(); }, "GET", "/private/messages", true, Value()},
      {"party_send", [](ApiClient& c) { return c.party_send("hello"); }, "POST", "/private/messages", true,
       Value{{"body", "hello"}}},
  };
  // 63 calls, two of them shown twice with other arguments.
  EXPECT_EQ(cases.size(), 65u);

  // register and guest fetch a challenge before their own request. With 0 bits the first nonce
  // tried is good enough, which is why their rows can expect the fixed nonce "0" next to the token
  // "t1".
  fixture.answer = [](const HttpRequest& r) {
    if (r.path == "/api/pow/challenge") return HttpResponse{200, R"({"challenge": "abc", "token": "t1", "bits": 0})"};
    return HttpResponse{200, "{}"};
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    api.token = "tok";  // logged in: the calls without authorisation must not send it
    fixture.requests.clear();
    // The task is created here and stepped to its end before the next case, so the requests
    // recorded since the clear belong to this call alone.
    const ApiResult r = run(c.invoke(api));
    EXPECT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(fixture.requests.empty());
    // The last request is the one under test: for register and guest, the challenge request comes
    // before it in the list.
    const HttpRequest& got = fixture.requests.back();
    EXPECT_EQ(got.method, c.method);
    // The server keeps path and query apart, so they are joined again to match the table:
    // "/api/ladder" and "mode=2v2" give "/api/ladder?mode=2v2".
    EXPECT_EQ(got.path + (got.query.empty() ? "" : "?" + got.query), "/api" + c.path);
    EXPECT_EQ(got.header("content-type").value_or(""), "application/json");
    EXPECT_EQ(got.header("authorization").value_or("<none>"), c.auth ? "Bearer tok" : "<none>");
    EXPECT_EQ(got.header("accept-encoding").value_or(""), "identity");
    // A null body in the table means that no bytes at all are sent, also for a POST such as
    // /season/ack; an empty object "{}" would fail here. The content-type checked above is
    // expected even then.
    if (c.body.is_null()) {
      EXPECT_EQ(got.body, "");
    } else {
      // The body is parsed and compared as a value, so its spacing does not matter; the raw text
      // is printed only on failure.
      EXPECT_TRUE(same_value(parse_json(got.body), c.body)) << got.body;
    }
  }
}

// --- the pool and the time-outs ----------------------------------------------------------------

TEST_F(ApiClientTest, SixCallsRunTogetherAndASeventhWaitsForAFreeCarrier) {
  // With the answers kept back, each call that gets a carrier goes on occupying it, which is what
  // fills the pool.
  fixture.hold = true;
  std::vector<Task<ApiResult>> tasks;
  for (int i = 0; i < 6; ++i) tasks.push_back(api.ladder("1v1"));
  // The different mode marks the seventh request, so the check on the query near the end can
  // recognise it.
  tasks.push_back(api.ladder("2v2"));
  // Frames of no time while the requests travel: the waits below count from here.
  testing_support::wait_until([&] { return fixture.held.size() >= 6; }, [&] { frame(0.0); });
  // in_flight() counts the calls that hold a carrier. Seven tasks exist here, but the one still
  // waiting is not included.
  EXPECT_EQ(api.in_flight(), 6);
  EXPECT_EQ(fixture.held.size(), 6u) << "all six are in flight together";
  // Twenty frames of 0.5 s stay well under the 20 s after which a waiting call or an unanswered
  // request gives up, so nothing ends during this stretch.
  for (int i = 0; i < 20; ++i) frame(0.5);  // 10 s: the seventh still waits
  EXPECT_EQ(fixture.requests.size(), 6u);
  EXPECT_FALSE(tasks[6].done());

  // The six answers come back; the seventh takes a freed carrier.
  fixture.hold = false;
  // hold is cleared before the release: the seventh request leaves only once a carrier is free,
  // and it must then be answered straight away instead of joining the held ones.
  fixture.release_held();
  testing_support::wait_until([&] { return std::all_of(tasks.begin(), tasks.end(), [](auto& t) { return t.done(); }); },
                              [&] { frame(0.0); });
  for (auto& t : tasks) {
    ASSERT_TRUE(t.done());
    EXPECT_TRUE(t.get().ok) << t.get().error;
  }
  // Exactly one more request than before the release, so the waiting call was sent once and none
  // of the first six was repeated.
  EXPECT_EQ(fixture.requests.size(), 7u);
  EXPECT_EQ(fixture.requests.back().query, "mode=2v2");
  EXPECT_EQ(api.in_flight(), 0);
  // A finished call hands its carrier back to the pool, which keeps it: seven calls have ended and
  // six idle carriers remain.
  EXPECT_EQ(api.idle_carriers(), 6u);
  // An eighth call while all the carriers are idle; the count checked next must not grow.
  EXPECT_TRUE(run(api.matches()).ok);
  EXPECT_EQ(api.carriers_made(), 6u) << "carriers are reused, never more than six";
}

TEST_F(ApiClientTest, ASeventhCallGivesUpAfterTwentySecondsWithoutAFreeCarrier) {
  fixture.hold = true;
  std::vector<Task<ApiResult>> six;
  for (int i = 0; i < 6; ++i) six.push_back(api.ladder("1v1"));
  // Started after the six, so it is the one left without a carrier; the different mode would show
  // in the recorded requests if it were sent.
  Task<ApiResult> seventh = api.ladder("2v2");
  // Frames of no time while the requests travel: the waits below count from here.
  testing_support::wait_until([&] { return fixture.held.size() >= 6; }, [&] { frame(0.0); });
  ASSERT_EQ(fixture.held.size(), 6u);
  // 39 frames of 0.5 s make 19.5 s and the next one reaches 20.0 s. Since 0.5 is exact in binary,
  // the sum has no rounding error and the limit falls on a known frame.
  for (int i = 0; i < 39; ++i) frame(0.5);
  EXPECT_FALSE(seventh.done()) << "19.5 s";
  frame(0.5);
  ASSERT_TRUE(seventh.done());
  EXPECT_EQ(seventh.get().status, 0);
  // This message differs from the one for an unanswered request, so a caller can tell a full pool
  // from a silent server. The result stays in the task, which is why get() can be called again and
  // again.
  EXPECT_EQ(seventh.get().error, "trop de requêtes en cours");
  EXPECT_EQ(fixture.requests.size(), 6u) << "the seventh never went out";
  // The six waited as long for their answers: they time out too, and their
  // carriers go back to the pool.
  for (int i = 0; i < 20; ++i) frame(0.5);
  for (auto& t : six) {
    ASSERT_TRUE(t.done());
    // The same text as for a single request that times out: waiting in a full pool changes nothing
    // for the calls that did get a carrier.
    EXPECT_EQ(t.get().error, "serveur injoignable (28)");
  }
  EXPECT_EQ(api.idle_carriers(), 6u);
  // The responders are dropped unanswered, since the calls they belong to have already ended.
  fixture.held.clear();
}

TEST_F(ApiClientTest, ARequestWithoutAnswerTimesOutAfterTwentySecondsOfFrames) {
  fixture.hold = true;
  Task<ApiResult> t = api.me();
  // Ten frames of 1/60 s, about 0.17 s in all, let the request reach the server. The 38 long
  // frames then add 19 s, so about 19.17 s have passed when the task is checked, still under the
  // limit.
  for (int i = 0; i < 10; ++i) frame();
  for (int i = 0; i < 38; ++i) frame(0.5);
  EXPECT_FALSE(t.done());
  // The exact frame of the time-out is not the point here, so up to 10 s more are allowed and the
  // loop stops as soon as the task ends.
  for (int i = 0; i < 20 && !t.done(); ++i) frame(0.5);
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.get().status, 0);
  EXPECT_EQ(t.get().error, "serveur injoignable (28)");
  // A call that times out must give its place back, or six of them would block the client for
  // good.
  EXPECT_EQ(api.in_flight(), 0);
  fixture.held.clear();
}

// --- replies --------------------------------------------------------------------------------

TEST_F(ApiClientTest, RepliesMapToResults) {
  struct Case {
    const char* name;
    HttpResponse reply;
    bool ok;
    int64_t status;
    Value json;
    std::string error;
  };
  // ok follows the HTTP status and not the body: the 200 with an empty body and the 200 with an
  // array both succeed. In these rows json is an object whatever came back, since text that is not
  // JSON and JSON that is not an object both become {}. The error text is the reply's own "error",
  // or empty when there is none.
  const Case cases[] = {
      {"refusal_with_error", {404, R"({"error": "x"})"}, false, 404, Value{{"error", "x"}}, "x"},
      {"success_with_empty_body", {200, ""}, true, 200, Value::object(), ""},
      {"html_page", {502, "<html>bad gateway</html>", "text/html"}, false, 502, Value::object(), ""},
      {"json_array", {200, "[1, 2]"}, true, 200, Value::object(), ""},
      {"payment_required", {402, R"({"error": "pas assez d'or"})"}, false, 402, Value{{"error", "pas assez d'or"}},
       "pas assez d'or"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda refers to the loop's current case, so it is set anew in each pass, before the
    // call.
    fixture.answer = [&](const HttpRequest&) { return c.reply; };
    const ApiResult r = run(api.shop());
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(same_value(r.json, c.json)) << r.json.dump();
    EXPECT_EQ(r.error, c.error);
  }
}

TEST_F(ApiClientTest, LocalFailuresCarryStatusZero) {
  // Nothing listens on the port: the connection is refused.
  api.base_url = closed_url();
  // The result of the refused connection. The port was free a moment ago, so the failure is
  // immediate and needs no long frames.
  ApiResult r = run(api.shop());
  // No HTTP reply has status 0, so callers can use it to tell a failure on this side from an
  // answer by the server.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.error, "serveur injoignable (7)");
  // Even without a reply, json is an empty object, so code that reads fields from it needs no
  // special case.
  EXPECT_TRUE(same_value(r.json, Value::object()));
  // A URL that cannot be requested at all.
  api.base_url = "https://example.org/api";
  r = run(api.shop());
  // "connexion impossible" marks a URL that is turned down before any connection is tried, while
  // "serveur injoignable" marks an attempt that failed. The number in brackets separates the
  // causes: 1 for this https address, 3 below for a text that is no URL.
  EXPECT_EQ(r.error, "connexion impossible (1)");
  api.base_url = "nowhere";
  EXPECT_EQ(run(api.shop()).error, "connexion impossible (3)");
  // Calls that fail before they start must also give their place back; otherwise each would take
  // one of the six for good.
  EXPECT_EQ(api.in_flight(), 0);
}

// --- the session ----------------------------------------------------------------------------------

TEST_F(ApiClientTest, ASessionReplyIsKeptAndItsTokenStoredPrivately) {
  // Four bits ask for a real search, unlike the 0 bits used in the table of calls, so the nonce
  // has to be verified below and cannot be predicted. The same script answers both requests of
  // guest(): the challenge, then the creation.
  fixture.answer = [](const HttpRequest& r) {
    if (r.path == "/api/pow/challenge") return HttpResponse{200, R"({"challenge": "abc", "token": "t1", "bits": 4})"};
    return HttpResponse{200, R"({"token": "T-1", "user": {"pseudo": "Joueur7", "verified": false, "express": true}})"};
  };
  const ApiResult r = run(api.guest());
  ASSERT_TRUE(r.ok) << r.error;
  // The nonce sent meets the challenge.
  const Value body = parse_json(fixture.requests.back().body);
  EXPECT_TRUE(PowSolver::meets("abc", read_text(object_at(body, "pow"), "nonce"), 4));
  // Token, pseudo and the express flag are taken over from the reply before the task ends; no
  // separate me() call is needed.
  EXPECT_EQ(api.token, "T-1");
  EXPECT_EQ(api.pseudo, "Joueur7");
  EXPECT_TRUE(api.express);
  EXPECT_TRUE(api.logged_in());

  const std::string file = dir.file("session.json");
  // The whole file is compared, so it may hold the token and nothing else: the pseudo and the
  // flags are not written to disk.
  EXPECT_TRUE(same_value(parse_json(read_text_file(file)), Value{{"token", "T-1"}}));
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode. 0600 lets the owner read and write and gives
  // group and others no access, as the token alone is enough to act for the player.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary copy may stay behind, since it would hold the token as well.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));

  // Another client (a restart) reads it back; clearing removes it.
  ApiClient other(ioc, frames, host, dir.str());
  // The second client shares the directory but not the memory of the first, so this value can only
  // come from the file.
  EXPECT_EQ(other._load_persisted_token(), "T-1");
  other._clear_persisted();
  // The first client still had "T-1" in memory, so the empty result shows that the function reads
  // the disk. A missing file gives an empty text and not an error.
  EXPECT_EQ(api._load_persisted_token(), "");
}

TEST_F(ApiClientTest, ResumingAStoredSession) {
  struct Case {
    const char* name;
    bool stored;
    int status;  // the backend's answer to /me; 0: unreachable
    bool logged_in_after;
    bool kept_on_disk;
    std::string error;
  };
  // Only 401 and 403 say that the token itself is no good, and only they remove it from disk.
  // After a 500 or an unreachable server the player is not logged in, but the token stays for a
  // later start, so a short outage does not cost a guest the account.
  const Case cases[] = {
      {"nothing_stored", false, 200, false, false, "no session"},
      {"accepted", true, 200, true, true, ""},
      {"refused_401", true, 401, false, false, "session invalide"},
      {"refused_403", true, 403, false, false, "session invalide"},
      {"server_error_keeps_the_token", true, 500, false, true, "session invalide"},
      {"unreachable_keeps_the_token", true, 0, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass sets the address and logs out again, so a case does not depend on what the one
    // before it left behind.
    api.base_url = fixture.base();
    api.logout();
    if (c.stored) {
      api.token = "stored-token";
      api._persist_token();
      // With the copy in memory gone, as after a restart, try_resume() can find the token only on
      // disk.
      api.token.clear();
    }
    fixture.requests.clear();
    fixture.answer = [&](const HttpRequest&) {
      if (c.status == 200)
        return HttpResponse{200, R"({"user": {"pseudo": "Back", "verified": true, "express": false}})"};
      return HttpResponse{c.status, R"({"error": "session invalide"})"};
    };
    // Status 0 cannot be scripted as a reply, so the client is pointed at a closed port and the
    // fixture's answer goes unused.
    if (c.status == 0) api.base_url = closed_url();
    const ApiResult r = run(api.try_resume());
    // Success needs both a stored token and a 200. The first case has status 200 too, but without
    // a token no request is made and that answer is never used.
    const bool accepted = c.stored && c.status == 200;
    EXPECT_EQ(r.ok, accepted);
    EXPECT_EQ(api.logged_in(), c.logged_in_after);
    // Both sides are booleans: the token must be on disk exactly when the case says that it is
    // kept.
    EXPECT_EQ(api._load_persisted_token() == "stored-token", c.kept_on_disk);
    if (c.status == 0) {
      // For the unreachable server only the status is compared, which is why that row leaves its
      // error text empty.
      EXPECT_EQ(r.status, 0);
    } else {
      EXPECT_EQ(r.error, c.error);
    }
    if (!c.stored) {
      EXPECT_TRUE(fixture.requests.empty()) << "no request without a stored token";
    }
    if (accepted) {
      EXPECT_EQ(api.pseudo, "Back");
      EXPECT_TRUE(api.verified);
      // The token read from disk is already in use for the request that checks it.
      EXPECT_EQ(fixture.requests.back().header("authorization").value_or(""), "Bearer stored-token");
    }
  }
}

TEST_F(ApiClientTest, SessionUpdatesOfTheProfileCalls) {
  // The session is set up by hand, without a login, so the checks below see only what the calls
  // themselves change.
  api.token = "tok";
  api.pseudo = "Old";
  api.user_data = Value{{"pseudo", "Old"}, {"season_recap", {{"rank", 3}}}};

  fixture.answer = [](const HttpRequest&) { return HttpResponse{500, R"({"error": "non"})"}; };
  EXPECT_FALSE(run(api.season_ack()).ok);
  EXPECT_TRUE(same_value(member(api.user_data, "season_recap"), Value{{"rank", 3}})) << "a failed ack changes nothing";
  fixture.answer = [](const HttpRequest&) { return HttpResponse{200, "{}"}; };
  EXPECT_TRUE(run(api.season_ack()).ok);
  // On success the client drops its own copy of the recap, although the reply "{}" says nothing
  // about it; otherwise the same recap would come up again.
  EXPECT_TRUE(member(api.user_data, "season_recap").is_null());

  // A successful save without a "user" object leaves the session alone.
  EXPECT_TRUE(run(api.save_pseudo("New")).ok);
  EXPECT_EQ(api.pseudo, "Old");
  // Here the reply carries a "user" object, and the session follows it: the pseudo changes, and a
  // field the client did not send, "bio", arrives as well.
  fixture.answer = [](const HttpRequest&) { return HttpResponse{200, R"({"user": {"pseudo": "New", "bio": "b"}})"}; };
  EXPECT_TRUE(run(api.save_pseudo("New")).ok);
  EXPECT_EQ(api.pseudo, "New");
  EXPECT_EQ(read_text(api.user_data, "bio"), "b");

  // After logging out, an authorised call goes out without the header.
  api.logout();
  EXPECT_FALSE(api.logged_in());
  fixture.requests.clear();
  run(api.me());
  // The header must be missing altogether, not sent with an empty token.
  EXPECT_FALSE(fixture.requests.back().header("authorization").has_value());
}

TEST_F(ApiClientTest, NoChallengeMeansNoCreationCall) {
  struct Case {
    const char* name;
    HttpResponse challenge;
    std::string error;
  };
  // Three ways for the first step to fail: a 200 reply that lacks the token, a refusal, and a
  // challenge of 300 bits that the client turns down with its own message instead of searching
  // without end.
  const Case cases[] = {
      {"reply_without_token", {200, R"({"challenge": "abc", "bits": 4})"}, "défi anti-bot indisponible, réessaie"},
      {"challenge_refused", {503, R"({"error": "plus tard"})"}, "défi anti-bot indisponible, réessaie"},
      {"impossible_challenge", {200, R"({"challenge": "abc", "token": "t", "bits": 300})"},
       "défi anti-bot impossible à résoudre (300 bits)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture.requests.clear();
    // This reply is given for any path, so a creation request sent by mistake would be answered
    // and recorded too, and the count below would show it.
    fixture.answer = [&](const HttpRequest&) { return c.challenge; };
    const ApiResult r = run(api.guest());
    // The status is 0 even where the challenge itself came back with 200 or 503, and the server's
    // "plus tard" is replaced by the client's own text: guest() reports a local failure because
    // its own request was never sent.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, c.error);
    ASSERT_EQ(fixture.requests.size(), 1u);
    EXPECT_EQ(fixture.requests[0].path, "/api/pow/challenge");
    EXPECT_FALSE(api.logged_in());
  }
}

// --- against the real backend service ------------------------------------------------------------------

TEST(ApiClientLive, GuestLoginMeQueueAndTrainingAgainstTheRealService) {
  // Declared before the child process and so removed after it: the server's database and outbox
  // still exist while it shuts down.
  ScratchDir dir;
  Child backend("backend_server",
                {"--port", "0", "--db", dir.file("db.sqlite3"), "--pow-bits", "16", "--auto-verify", "1", "--outbox",
                 dir.file("outbox"), "--run-dir", dir.file("run"), "--match-port", "24100", "--match-wait-timeout",
                 "5", "--report-port", "0"},
                ChildOptions{{}, "", 120.0});
  // The server picks its own port and prints it, so the address cannot be known before this line
  // appears.
  ASSERT_TRUE(backend.wait_for_output("[backend] listening on http://127.0.0.1:")) << backend.describe();
  // A std::smatch points into the string it was matched on. The lines are kept here so that m[1]
  // is still valid when the address is copied from it.
  std::vector<std::string> lines;
  const std::smatch m = find_line(backend.out(), R"(\[backend\] listening on (http://127\.0\.0\.1:\d+/api) .*)", &lines);
  ASSERT_FALSE(m.empty());

  boost::asio::io_context ioc;
  FrameScheduler frames;
  DesktopHost host;
  ApiClient api(ioc, frames, host, dir.file("user"));
  // The captured address already ends in /api, the form base_url needs.
  api.base_url = m[1];
  api.enter_scene();
  // Does the work of the fixture's run() without a server to step, as the backend is a process of
  // its own here.
  auto run = [&](Task<ApiResult>&& t) {
    Task<ApiResult> held = std::move(t);
    // Frames as long as the real time they took, as in the client, so the
    // calls' time-outs are real seconds however slow the machine is.
    auto last = std::chrono::steady_clock::now();
    wait_until([&] { return held.done(); }, [&] {
      ioc.poll();
      if (ioc.stopped()) ioc.restart();
      // The pause leaves processor time to the backend process. The clock is read after it, so the
      // pause counts as part of the frame.
      sleep_ms(1);
      const auto now = std::chrono::steady_clock::now();
      frames.run_frame(std::chrono::duration<double>(now - last).count());
      // The next frame starts where this one was measured, so the time spent inside run_frame() is
      // counted as well.
      last = now;
    }, 100.0);
    EXPECT_TRUE(held.done());
    return held.done() ? held.get() : ApiResult{};
  };

  const ApiResult guest = run(api.guest());
  ASSERT_TRUE(guest.ok) << guest.error << backend.describe();
  // A guest account is marked express until it is claimed; the claim below must clear the mark.
  EXPECT_TRUE(api.express);
  const std::string guest_pseudo = api.pseudo;

  const ApiResult claim = run(api.claim("dana@example.org", "", "long enough"));
  ASSERT_TRUE(claim.ok) << claim.error;
  EXPECT_FALSE(api.express);
  EXPECT_EQ(api.pseudo, guest_pseudo) << "a blank pseudo keeps the guest's";
  api.logout();
  // Logged out first, so the 401 can only come from the password check and not from the guest's
  // session.
  EXPECT_EQ(run(api.login("dana@example.org", "wrong password")).status, 401);
  ASSERT_TRUE(run(api.login("dana@example.org", "long enough")).ok);
  const ApiResult me = run(api.me());
  ASSERT_TRUE(me.ok);
  // Read from the server's reply and not from the client's copy, which shows that the login
  // reached the same account that the guest started with.
  EXPECT_EQ(read_text(object_at(me.json, "user"), "pseudo"), guest_pseudo);

  ASSERT_TRUE(run(api.queue_join("1v1")).ok);
  // No one else uses this server, so no opponent can turn up and the answer is certain to be
  // "waiting".
  const ApiResult waiting = run(api.queue_poll());
  EXPECT_EQ(read_text(waiting.json, "status"), "waiting");
  EXPECT_TRUE(run(api.queue_leave()).ok);
  // Leaving must really take the player out: the poll then reports "idle", and the training below
  // starts from a player with no place in the queue.
  EXPECT_EQ(read_text(run(api.queue_poll()).json, "status"), "idle");

  const ApiResult training = run(api.training());
  ASSERT_TRUE(training.ok) << training.error << backend.describe();
  // A reference into training.json, so training has to stay alive for as long as seat is read.
  const Value& seat = object_at(training.json, "match");
  EXPECT_TRUE(read_bool(seat, "training", false));
  EXPECT_FALSE(read_text(seat, "join_token").empty());
  // rfind with position 0 tests for a prefix: it gives 0 only when the text starts with the
  // address.
  EXPECT_EQ(read_text(seat, "ws_url").rfind("ws://127.0.0.1:", 0), 0u);
  // Training did not go through the queue, yet the poll reports the match, so a client that lost
  // the first reply can still find its seat.
  const ApiResult seat_again = run(api.queue_poll());
  EXPECT_EQ(read_text(seat_again.json, "status"), "matched");
}

}  // namespace
}  // namespace vh
