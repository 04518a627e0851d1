// The backend service under abuse, run as a child process on loopback: slow
// clients beside a normal one, a log-in flood beside reads, the throttles
// (log-ins, mails, trainings), identities compared as a person reads them,
// an outbox that cannot be written, sessions left unused, and the report
// listener. Several clients are played from different loopback addresses
// (127.0.0.0/8 all reach this machine).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "backend/Crypto.h"
#include "core/Value.h"
#include "tests/BackendTestSupport.h"
#include "tests/ChildProcess.h"
#include "tests/HttpTestClient.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

double seconds_since(SteadyClock::time_point t) {
  return std::chrono::duration<double>(SteadyClock::now() - t).count();
}

/// Makes sure this process (and the children it starts) may open `n` files.
void raise_file_limit(rlim_t n) {
  rlimit r{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &r), 0);
  if (r.rlim_cur >= n) return;
  r.rlim_cur = std::min(n, r.rlim_max);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &r), 0);
  ASSERT_GE(r.rlim_cur, n) << "the hard limit on open files is too low for this test";
}

/// A plain TCP connection to the loopback port, leaving from `from`.
int raw_connect(int port, const std::string& from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in src{};
  src.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &src.sin_addr);
  sockaddr_in dst{};
  dst.sin_family = AF_INET;
  dst.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

Value credentials(const std::string& email, const std::string& password) {
  return Value{{"email", email}, {"password", password}};
}

/// Registers an account; its session token.
std::string register_account(Backend& b, const std::string& email, const std::string& pseudo,
                             const std::string& password = "correct horse") {
  const HttpReply r = b.call("POST", "/register",
                             Value{{"email", email}, {"pseudo", pseudo}, {"password", password}, {"pow", b.pow()}});
  EXPECT_EQ(r.status, 200) << r.body;
  return read_text(r.json, "token");
}

int count_files(const std::string& dir, const std::string& part) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().find(part) != std::string::npos) ++n;
  return n;
}

// --- connections ----------------------------------------------------------------------------------

TEST(BackendAbuse, SlowClientsCannotShutANormalClientOut) {
  constexpr int SLOW = 600;
  raise_file_limit(4 * SLOW);
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();

  // 600 clients from one address start a request and never finish its head.
  std::vector<int> slow;
  const std::string partial = "GET /api/ladder?mode=1v1 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; i < SLOW; ++i) {
    const int fd = raw_connect(backend.port(), "127.0.0.2");
    ASSERT_GE(fd, 0) << "connection " << i;
    ::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  // A normal client beside them is answered every time.
  for (int i = 0; i < 5; ++i) {
    const HttpReply r = backend.call("GET", "/ladder?mode=1v1");
    EXPECT_EQ(r.status, 200) << "try " << i << ": " << r.body;
  }

  // Every slow client is either answered 503 with Retry-After or, holding
  // one of its address's slots, closed at the head deadline.
  std::vector<std::string> got(SLOW);
  std::vector<bool> ended(SLOW, false);
  int open = SLOW;
  const auto start = SteadyClock::now();
  while (open > 0 && seconds_since(start) < 20.0) {
    for (int i = 0; i < SLOW; ++i) {
      if (ended[i]) continue;
      char buf[2048];
      const ssize_t n = ::recv(slow[i], buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        got[i].append(buf, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        ended[i] = true;
        --open;
      }
    }
    sleep_ms(20);
  }
  int refused = 0, held = 0;
  for (int i = 0; i < SLOW; ++i) {
    ::close(slow[i]);
    if (got[i].rfind("HTTP/1.1 503", 0) == 0) {
      ++refused;
      EXPECT_NE(got[i].find("Retry-After: 2\r\n"), std::string::npos) << got[i];
      EXPECT_NE(got[i].find("service surchargé, réessaie"), std::string::npos) << got[i];
    } else {
      EXPECT_EQ(got[i], "") << "client " << i;
      ++held;
    }
  }
  EXPECT_EQ(open, 0) << "slow clients still connected well past the head deadline";
  EXPECT_LE(held, 32) << "one address holds at most 32 connections";
  EXPECT_EQ(refused + held, SLOW);
  EXPECT_NE(backend.child().err().find("connection from 127.0.0.2 refused"), std::string::npos);
  EXPECT_LE(count_lines_containing(backend.child().err(), "connection from 127.0.0.2 refused"), 20)
      << "the refusals are logged at a limited rate";
}

TEST(BackendAbuse, SlowClientsFromManyAddressesMakeRoomForANewcomer) {
  // Sixteen addresses with their 32 slots each hold all 512.
  constexpr int ADDRESSES = 16, EACH = 32;
  raise_file_limit(4 * ADDRESSES * EACH);
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const std::string partial = "GET /api/ladder?mode=1v1 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::vector<int> slow;
  auto address = [](int a) { return "127.0.10." + std::to_string(a + 1); };
  for (int a = 0; a < ADDRESSES; ++a)
    for (int i = 0; i < EACH; ++i) {
      const int fd = raw_connect(backend.port(), address(a));
      ASSERT_GE(fd, 0) << address(a) << " connection " << i;
      ::send(fd, partial.data(), partial.size(), MSG_NOSIGNAL);
      slow.push_back(fd);
    }
  // The last address's next connection is refused for its share: every
  // slow connection before it holds its slot.
  const HttpReply over = backend.call("GET", "/ladder?mode=1v1", Value(), "", address(ADDRESSES - 1));
  ASSERT_EQ(over.status, 503) << over.body;

  // Newcomers are answered every time: the oldest slow connections make
  // room, closed without a reply. Thirty of them keep their connections
  // open, so each took a slot of its own.
  const std::string request = "GET /api/ladder?mode=1v1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<int> kept;
  for (int i = 0; i < 30; ++i) {
    const int fd = raw_connect(backend.port(), "127.0.0.1");
    ASSERT_GE(fd, 0);
    kept.push_back(fd);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buf[64] = {};
    const ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0).rfind("HTTP/1.1 200", 0), 0u) << "newcomer " << i;
  }
  for (int i = 0; i < 20; ++i) {
    const HttpReply r = backend.call("GET", "/ladder?mode=1v1", Value(), "", "127.0.11.1");
    EXPECT_EQ(r.status, 200) << "try " << i << ": " << r.body;
  }
  for (int fd : kept) ::close(fd);
  int closed = 0;
  for (int fd : slow) {
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    EXPECT_LE(n, 0) << "a slow client got a reply: " << std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
    closed += n == 0;
    ::close(fd);
  }
  EXPECT_GE(closed, 30);
  EXPECT_NE(backend.child().err().find("every connection slot is taken: the connection from 127.0.10.1 that waited "
                                       "longest for its request is closed for a newcomer"),
            std::string::npos)
      << backend.child().err();
}

TEST(BackendAbuse, ReadsKeepAThirdOfTheirRateDuringALoginFlood) {
  // In a sanitizer build, the address sanitizer's large quarantine of freed
  // memory makes the service's thread map fresh pages while the hashing
  // workers fault in theirs, and the kernel serialises the two: a cost of
  // the instrumentation (a Release build keeps its pace, see bench/), so the
  // quarantine is kept small here. Elsewhere the variable changes nothing.
  std::string asan = "quarantine_size_mb=16";
  if (const char* own = std::getenv("ASAN_OPTIONS")) asan = std::string(own) + ":" + asan;
  Backend backend({}, "", {{"ASAN_OPTIONS", asan}});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  register_account(backend, "flood@example.org", "Flood");
  const std::string login = credentials("flood@example.org", "correct horse").dump();

  auto reads = [&](int n) {
    const auto t0 = SteadyClock::now();
    for (int i = 0; i < n; ++i) EXPECT_EQ(backend.call("GET", "/ladder?mode=1v1").status, 200);
    return seconds_since(t0);
  };
  reads(20);
  const double alone = reads(200);

  // Four connections log in with the right password as fast as they can.
  std::atomic<bool> stop{false};
  std::atomic<int> logins{0}, failures{0};
  std::vector<std::thread> flood;
  for (int t = 0; t < 4; ++t)
    flood.emplace_back([&] {
      while (!stop) (http_call(backend.port(), "POST", "/api/login", login).status == 200 ? logins : failures)++;
    });
  const auto t0 = SteadyClock::now();
  while (logins < 4 && seconds_since(t0) < 60.0) sleep_ms(10);
  const int before = logins;
  const double during = reads(200);
  const int while_reading = logins - before;
  stop = true;
  for (std::thread& t : flood) t.join();

  EXPECT_EQ(failures, 0);
  EXPECT_GT(while_reading, 0) << "the flood ran during the reads";
  EXPECT_LT(during, 3.0 * alone) << "200 reads took " << alone << " s alone and " << during
                                 << " s during the flood (" << while_reading << " log-ins meanwhile)";
}

// --- throttles --------------------------------------------------------------------------------------

TEST(BackendAbuse, ThrottlesOfLoginsMailsAndTrainings) {
  Backend backend({"--auto-verify", "0", "--matches-per-address", "2", "--training-wait-timeout", "2"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const std::string dana = register_account(backend, "dana@example.org", "Dana");  // one verify mail
  register_account(backend, "erin@example.org", "Erin");                           // one verify mail
  std::vector<std::string> guests;
  for (int i = 0; i < 5; ++i) guests.push_back(backend.guest().first);
  const Value training{{"hero", "melee"}, {"mode", "1v1"}};
  int unknown = 0;
  size_t next_guest = 0;

  struct Case {
    const char* what;
    int answered;            // requests answered before the throttle
    int status;              // their status
    const char* refusal;     // the 429's text
    std::function<HttpReply()> request;
  };
  const Case cases[] = {
      {"wrong password for one account", 5, 401, "trop de tentatives, réessaie dans",
       [&] { return backend.call("POST", "/login", credentials("dana@example.org", "wrong horse"), "", "127.0.0.3"); }},
      {"wrong passwords from one address", 100, 401, "trop de tentatives, réessaie dans",
       [&] {
         return backend.call("POST", "/login",
                             credentials("nobody" + std::to_string(++unknown) + "@example.org", "whatever1"), "",
                             "127.0.0.5");
       }},
      {"password resets from one address", 10, 200, "trop de tentatives, réessaie dans",
       [&] { return backend.call("POST", "/forgot-password", Value{{"email", "erin@example.org"}}, "", "127.0.0.6"); }},
      {"verification mails for one account", 2, 200, "trop de tentatives, réessaie dans",
       [&] { return backend.call("POST", "/resend-verification", Value(), dana, "127.0.0.4"); }},
      {"trainings from one address", 2, 200, "trop de parties en cours depuis cette adresse",
       [&] { return backend.call("POST", "/training", training, guests.at(next_guest++), "127.0.0.7"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.answered; ++i) {
      const HttpReply r = c.request();
      ASSERT_EQ(r.status, c.status) << "request " << i << ": " << r.body;
    }
    const HttpReply r = c.request();
    EXPECT_EQ(r.status, 429) << r.body;
    EXPECT_EQ(r.error().rfind(c.refusal, 0), 0u) << r.body;
    EXPECT_GT(read_whole(r.json, "retry_after", 0), 0) << r.body;
    EXPECT_EQ(r.headers.count("retry-after"), 1u);
  }

  // The failures held that address for that account only: the right
  // password from elsewhere gets in, and another address is not held back
  // by the first one's failures.
  EXPECT_EQ(backend.call("POST", "/login", credentials("dana@example.org", "correct horse"), "", "127.0.0.9").status, 200);
  EXPECT_EQ(backend.call("POST", "/login", credentials("nobody@example.org", "whatever1"), "", "127.0.0.9").status, 401);
  // Erin had one verification mail; of the ten resets two more were written.
  EXPECT_EQ(count_files(backend.dir().file("outbox"), "-reset.eml"), 2);
  EXPECT_EQ(count_files(backend.dir().file("outbox"), "-verify.eml"), 4);
  // The refused training's player may start one from another address; once
  // nobody joined the first two within the short wait, their ports are free
  // and the first address may start one again.
  EXPECT_EQ(backend.call("POST", "/training", training, guests[2], "127.0.0.8").status, 200);
  const auto t0 = SteadyClock::now();
  HttpReply again;
  while (seconds_since(t0) < 30.0) {
    again = backend.call("POST", "/training", training, guests[3], "127.0.0.7");
    if (again.status != 429) break;
    sleep_ms(200);
  }
  EXPECT_EQ(again.status, 200) << again.body;
  const Value first = member(backend.call("GET", "/matches", Value(), guests[0]).json, "matches");
  ASSERT_EQ(first.size(), 1u) << first.dump();
  EXPECT_EQ(read_text(first[0], "reason"), "never_started") << first.dump();
  // The log says what was throttled, never a password.
  const std::string err = backend.child().err();
  EXPECT_NE(err.find("log-in from 127.0.0.5 throttled"), std::string::npos) << err;
  EXPECT_EQ(err.find("wrong horse"), std::string::npos);
  EXPECT_EQ(backend.child().out().find("wrong horse"), std::string::npos);
}

/// A log-in from `from`.
HttpReply login(Backend& b, const std::string& email, const std::string& password, const std::string& from) {
  return b.call("POST", "/login", credentials(email, password), "", from);
}

/// `n` log-ins sent at once, `threads` at a time; how many got each status.
std::map<int, int> logins_at_once(Backend& /*backend*/, int n, int threads,
                                  const std::function<HttpReply(int)>& one) {
  std::mutex m;
  std::map<int, int> statuses;
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = next++; i < n; i = next++) {
        const int status = one(i).status;
        std::lock_guard<std::mutex> lock(m);
        ++statuses[status];
      }
    });
  for (std::thread& t : pool) t.join();
  return statuses;
}

TEST(BackendAbuse, TheLogInThrottleCountsAttemptsAsTheyStartAndNeverLocksTheOwnerOut) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const std::string alice = "alice@example.org", right = "correct horse", wrong = "wrong horse";
  auto sign_up = [&](const std::string& email, const std::string& pseudo, const std::string& from) {
    const HttpReply r = backend.call(
        "POST", "/register", Value{{"email", email}, {"pseudo", pseudo}, {"password", right}, {"pow", backend.pow()}},
        "", from);
    ASSERT_EQ(r.status, 200) << r.body;
  };
  sign_up(alice, "Alice", "127.0.1.1");

  // Someone who knows her address guesses from his: after five tries his
  // address is held for her account, the right password included...
  for (int i = 0; i < 5; ++i) ASSERT_EQ(login(backend, alice, wrong, "127.0.2.1").status, 401) << "try " << i;
  const HttpReply held = login(backend, alice, right, "127.0.2.1");
  EXPECT_EQ(held.status, 429) << held.body;
  EXPECT_EQ(held.error().rfind("trop de tentatives, réessaie dans", 0), 0u) << held.body;
  // ...while she signs in from an address she never used.
  EXPECT_EQ(login(backend, alice, right, "127.0.3.1").status, 200);

  // Guesses spread over nine more addresses reach the ceiling of the
  // account alone (fifty): an address that never signed in to it is then
  // held, the two she signed up and signed in from are not.
  const auto spread = logins_at_once(backend, 45, 6, [&](int i) {
    return login(backend, alice, wrong, "127.0.4." + std::to_string(1 + i / 5));
  });
  EXPECT_EQ(spread, (std::map<int, int>{{401, 45}}));
  EXPECT_EQ(login(backend, alice, right, "127.0.5.1").status, 429);
  EXPECT_EQ(login(backend, alice, right, "127.0.1.1").status, 200);
  EXPECT_EQ(login(backend, alice, right, "127.0.3.1").status, 200);

  // Thirty wrong passwords sent at once for one account: five are checked,
  // the others refused before any hashing.
  sign_up("bob@example.org", "Bob", "127.0.6.9");
  const auto burst = logins_at_once(backend, 30, 30, [&](int) { return login(backend, "bob@example.org", wrong, "127.0.6.1"); });
  EXPECT_EQ(burst, (std::map<int, int>{{401, 5}, {429, 25}}));

  // A shared address: one player trying a hundred accounts from it is held
  // there, and a player who signed in from it before still gets in.
  sign_up("carol@example.org", "Carol", "127.0.8.1");
  sign_up("dave@example.org", "Dave", "127.0.8.2");
  EXPECT_EQ(login(backend, "carol@example.org", right, "127.0.7.1").status, 200);
  const auto many = logins_at_once(backend, 100, 6, [&](int i) {
    return login(backend, "nobody" + std::to_string(i) + "@example.org", wrong, "127.0.7.1");
  });
  EXPECT_EQ(many, (std::map<int, int>{{401, 100}}));
  EXPECT_EQ(login(backend, "nobody@example.org", wrong, "127.0.7.1").status, 429);
  EXPECT_EQ(login(backend, "carol@example.org", right, "127.0.7.1").status, 200);
  EXPECT_EQ(login(backend, "dave@example.org", right, "127.0.7.1").status, 429)
      << "a player new to the address waits like the one who tried the hundred accounts";
  EXPECT_EQ(login(backend, "dave@example.org", right, "127.0.8.2").status, 200);
  const std::string err = backend.child().err();
  EXPECT_NE(err.find("log-in to one account throttled"), std::string::npos) << err;
  EXPECT_NE(err.find("log-in from 127.0.7.1 throttled"), std::string::npos) << err;
}

TEST(BackendAbuse, SecuringAGuestTellsNothingOfOtherAccountsAddresses) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  register_account(backend, "alice@example.org", "Alice");
  auto [guest, user] = backend.guest("127.0.9.1");
  auto claim = [&](const std::string& token, const std::string& email, const std::string& pseudo,
                   const std::string& from) {
    Value body{{"email", email}, {"password", "correct horse"}};
    if (!pseudo.empty()) body["pseudo"] = pseudo;
    return backend.call("POST", "/claim", body, token, from);
  };
  // With a pseudo that is taken, the answer is the same whether the
  // address is in use or not.
  for (const char* email : {"alice@example.org", "free@example.org"}) {
    const HttpReply r = claim(guest, email, "Alice", "127.0.9.1");
    EXPECT_EQ(r.status, 409) << email << ": " << r.body;
    EXPECT_EQ(r.error(), "pseudo déjà pris") << email;
  }
  // The answer that an address is in use is kept (the player must know
  // why his save failed), five times for one account...
  for (int i = 0; i < 5; ++i) {
    const HttpReply r = claim(guest, "alice@example.org", "", "127.0.9.1");
    ASSERT_EQ(r.status, 409) << "try " << i << ": " << r.body;
    EXPECT_EQ(r.error(), "e-mail déjà utilisé");
  }
  const HttpReply held = claim(guest, "someone@example.org", "", "127.0.9.1");
  EXPECT_EQ(held.status, 429) << held.body;
  EXPECT_EQ(held.error().rfind("trop de tentatives, réessaie dans", 0), 0u) << held.body;
  EXPECT_GT(read_whole(held.json, "retry_after", 0), 0);
  // ...and twenty times for one address, whatever the guest.
  int answered = 5;
  for (int g = 0; g < 3; ++g) {
    auto [other, u] = backend.guest("127.0.9.1");
    for (int i = 0; i < 5 && answered < 20; ++i, ++answered)
      ASSERT_EQ(claim(other, "alice@example.org", "", "127.0.9.1").status, 409) << answered;
  }
  auto [fresh, u2] = backend.guest("127.0.9.1");
  EXPECT_EQ(claim(fresh, "alice@example.org", "", "127.0.9.1").status, 429);
  // Elsewhere a guest still secures his account.
  auto [elsewhere, u3] = backend.guest("127.0.9.2");
  EXPECT_EQ(claim(elsewhere, "alice@example.org", "", "127.0.9.2").status, 409);
  const HttpReply ok = claim(elsewhere, "erin@example.org", "Erin", "127.0.9.2");
  EXPECT_EQ(ok.status, 200) << ok.body;
  EXPECT_TRUE(read_bool(object_at(backend.call("GET", "/me", Value(), guest).json, "user"), "express", false))
      << "the held guest is as it was";
}

// --- identities -------------------------------------------------------------------------------------

TEST(BackendAbuse, IdentitiesCompareAsAPersonReadsThem) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  auto [elodie, u1] = backend.guest();
  auto [admin, u2] = backend.guest();
  auto [other, u3] = backend.guest();
  ASSERT_EQ(backend.call("POST", "/profile", Value{{"pseudo", "Élodie"}}, elodie).status, 200);
  ASSERT_EQ(backend.call("POST", "/profile", Value{{"pseudo", "Admin"}}, admin).status, 200);
  register_account(backend, "alice@example.org", "Alice");
  register_account(backend, "paypal@example.org", "Paypal");
  register_account(backend, "known@example.org", "Known");

  struct PseudoCase {
    const char* pseudo;
    int status;
    const char* error;
  };
  const PseudoCase pseudos[] = {
      {"ÉLODIE", 409, "pseudo déjà pris"},                              // case beyond ASCII
      {"élodie", 409, "pseudo déjà pris"},
      {"E\xcc\x81lodie", 409, "pseudo déjà pris"},                      // É as E and a combining accent
      {"\xef\xbc\xa1\xef\xbd\x84\xef\xbd\x8d\xef\xbd\x89\xef\xbd\x8e", 409, "pseudo déjà pris"},  // Ａｄｍｉｎ
      {"\xd0\x90" "dmin", 409, "pseudo trop proche d'un pseudo existant"},  // Cyrillic А
      {"Adm\xd1\x96n", 409, "pseudo trop proche d'un pseudo existant"},     // Cyrillic і
      // Look-alikes taken on the letters as typed: a capital I for a small l.
      {"AIice", 409, "pseudo trop proche d'un pseudo existant"},
      {"aIice", 409, "pseudo trop proche d'un pseudo existant"},
      {"PayPaI", 409, "pseudo trop proche d'un pseudo existant"},
      {"PAYPAL", 409, "pseudo déjà pris"},
      {"\xd0\x9a" "nown", 409, "pseudo trop proche d'un pseudo existant"},  // Cyrillic К
      {"Kn0wn", 409, "pseudo trop proche d'un pseudo existant"},             // a zero for an o
      {"Alicia", 200, ""},
      {"Knowing", 200, ""},
      {"Ad\x07min", 400, "pseudo invalide (3 à 24 lettres, chiffres, - ou _)"},
      {"Admiral", 200, ""},
  };
  for (const PseudoCase& c : pseudos) {
    const HttpReply r = backend.call("POST", "/profile", Value{{"pseudo", c.pseudo}}, other);
    EXPECT_EQ(r.status, c.status) << c.pseudo << ": " << r.body;
    EXPECT_EQ(r.error(), c.error) << c.pseudo;
  }
  // The full-width pseudo is stored in its plain form.
  auto [wide, u4] = backend.guest();
  const HttpReply w = backend.call("POST", "/profile", Value{{"pseudo", "\xef\xbc\xa2\xef\xbd\x8f\xef\xbd\x82"}}, wide);
  ASSERT_EQ(w.status, 200) << w.body;
  EXPECT_EQ(read_text(object_at(w.json, "user"), "pseudo"), "Bob");

  struct EmailCase {
    const char* email;
    int status;
    const char* error;
  };
  const EmailCase emails[] = {
      {"ALICE@EXAMPLE.ORG", 409, "e-mail déjà utilisé"},
      {"\xef\xbd\x81lice@example.org", 409, "e-mail déjà utilisé"},  // full-width a
      {"a\x01" "b@example.org", 400, "e-mail invalide"},
      {"carol\r\nBcc: x@example.org", 400, "e-mail invalide"},
      {"dave\xe2\x80\xae@example.org", 400, "e-mail invalide"},      // right-to-left override
      {"a@.c", 400, "e-mail invalide"},
      {"a@b..c", 400, "e-mail invalide"},
      {"a@b.c.", 400, "e-mail invalide"},
      {"Frank@Example.org", 200, ""},
  };
  int n = 0;
  for (const EmailCase& c : emails) {
    const HttpReply r = backend.call("POST", "/register",
                                     Value{{"email", c.email}, {"pseudo", "Mail" + std::to_string(++n)},
                                           {"password", "correct horse"}, {"pow", backend.pow()}});
    EXPECT_EQ(r.status, c.status) << c.email << ": " << r.body;
    EXPECT_EQ(r.error(), c.error) << c.email;
  }
  EXPECT_EQ(backend.call("POST", "/login", credentials("FRANK@example.ORG", "correct horse")).status, 200);

  // A bogus proof of work is refused before anything tells whether the
  // address is known.
  const HttpReply ch = backend.call("GET", "/pow/challenge");
  const HttpReply bogus = backend.call(
      "POST", "/register",
      Value{{"email", "alice@example.org"}, {"pseudo", "Alice2"}, {"password", "correct horse"},
            {"pow", Value{{"token", read_text(ch.json, "token")},
                          {"nonce", miss(read_text(ch.json, "challenge"), read_whole(ch.json, "bits", 8))}}}});
  EXPECT_EQ(bogus.status, 400) << bogus.body;
  EXPECT_EQ(bogus.error(), "preuve de travail invalide");
}

// --- mail, sessions, reports ---------------------------------------------------------------------------

TEST(BackendAbuse, AnOutboxThatCannotBeWrittenIsReportedAsAFailure) {
  ScratchDir dir;
  const std::string db = dir.file("db.sqlite3");
  std::string carol;
  {
    Backend first({"--auto-verify", "0"}, db);
    ASSERT_NE(first.port(), 0) << first.child().describe();
    carol = register_account(first, "carol@example.org", "Carol");
  }
  // The outbox lies under a plain file: it can be neither made nor written.
  write_all(dir.file("plain"), "x");
  Backend backend({"--auto-verify", "0", "--outbox", dir.file("plain") + "/outbox"}, db);
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  const std::string failure = "envoi du mail impossible, réessaie plus tard";

  const HttpReply resend = backend.call("POST", "/resend-verification", Value(), carol);
  EXPECT_EQ(resend.status, 503) << resend.body;
  EXPECT_EQ(resend.error(), failure);
  for (const char* email : {"carol@example.org", "nobody@example.org"}) {
    const HttpReply forgot = backend.call("POST", "/forgot-password", Value{{"email", email}});
    EXPECT_EQ(forgot.status, 503) << email << ": " << forgot.body;
    EXPECT_EQ(forgot.error(), failure) << email;
  }
  const HttpReply reg = backend.call("POST", "/register",
                                     Value{{"email", "gina@example.org"}, {"pseudo", "Gina"},
                                           {"password", "correct horse"}, {"pow", backend.pow()}});
  EXPECT_EQ(reg.status, 503) << reg.body;
  EXPECT_EQ(reg.error(), failure);
  // Nothing was kept of the refused registration: it can be tried again.
  EXPECT_EQ(backend.call("POST", "/login", credentials("gina@example.org", "correct horse")).status, 401);
  auto [guest, user] = backend.guest();
  const HttpReply claim = backend.call(
      "POST", "/claim", Value{{"email", "gina@example.org"}, {"password", "correct horse"}}, guest);
  EXPECT_EQ(claim.status, 503) << claim.body;
  EXPECT_TRUE(read_bool(object_at(backend.call("GET", "/me", Value(), guest).json, "user"), "express", false))
      << "the guest account is as it was";
}

TEST(BackendAbuse, ASessionEndsAfterAPeriodWithoutUse) {
  // Three seconds without use, written in days.
  Backend backend({"--session-days", "0.0000347"});
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  auto [token, user] = backend.guest();
  for (int i = 0; i < 2; ++i) {
    sleep_ms(2000);
    EXPECT_EQ(backend.call("GET", "/me", Value(), token).status, 200) << "used again within the period, try " << i;
  }
  sleep_ms(4200);
  const HttpReply late = backend.call("GET", "/me", Value(), token);
  EXPECT_EQ(late.status, 401);
  EXPECT_EQ(late.error(), "session invalide ou expirée");
}

TEST(BackendAbuse, TheReportListenerTakesOnlyResultsAndLogsRefusals) {
  Backend backend;
  ASSERT_NE(backend.port(), 0) << backend.child().describe();
  std::vector<std::string> lines;
  const std::smatch m =
      find_line(backend.child().out(), R"(\[backend\] reports from match servers on http://127\.0\.0\.1:(\d+)/api)", &lines);
  ASSERT_FALSE(m.empty()) << backend.child().out();
  const int reports = std::stoi(m[1]);
  EXPECT_NE(reports, backend.port());
  EXPECT_EQ(http_call(reports, "GET", "/api/ladder?mode=1v1").status, 404);
  EXPECT_EQ(http_call(reports, "POST", "/api/guest", "{}").status, 404);
  const HttpReply r = http_call(reports, "POST", "/api/matches/77/result", "{}", {{"X-Report-Secret", "guess"}});
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.error(), "partie inconnue");
  const auto t0 = SteadyClock::now();
  while (backend.child().err().find("refused (404)") == std::string::npos && seconds_since(t0) < 5) sleep_ms(20);
  const std::string err = backend.child().err();
  EXPECT_NE(err.find("result report /api/matches/77/result from 127.0.0.1 refused (404): partie inconnue"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("guess"), std::string::npos) << "the secret is never logged";
}

}  // namespace
}  // namespace vh
