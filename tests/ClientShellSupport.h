/*
 * Runs a client root one frame at a time and lets a test watch what it asks for. ShellHarness
 * builds the root, can swap its handlers for recorders before adding it to the tree, and then
 * moves it on through frame(). The recorders share the harness's single CallLog, so the order of
 * calls across the groups can be checked too. HeldBackendTest leaves the root's own handlers in
 * place and points it at a HeldServer, so its requests travel over real sockets and wait there
 * until the test replies.
 */
#pragma once
// What the client shell's tests share: a headless scene tree on a manual
// clock holding a client root, recording stand-ins for the four handler
// groups, and a loopback listener that answers only when told.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientMain.h"
#include "tests/MatchFlowProbe.h"
#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "client/kit/LanguageBinding.h"
#include "client/kit/UiTheme.h"
#include "platform/ManualClock.h"
#include "platform/SceneTree.h"
#include "tests/TestSupport.h"

namespace vh::testing_support {

// The root is dereferenced here, so call start() first.
inline client::MatchFlowProbe probe(client::ClientMain* c) { return client::MatchFlowProbe(c->match()); }

/// Every call of every handler group, written "name(args)".
struct CallLog {
  std::vector<std::string> calls;
  void add(std::string c) { calls.push_back(std::move(c)); }
  // Gives an empty string when nothing was called, which no recorded line can equal since each
  // starts with a name.
  std::string last() const { return calls.empty() ? "" : calls.back(); }
};

// The quotes keep an empty argument visible: open_shop with no text is logged as open_shop('').
// Quotes inside the text aren't escaped.
inline std::string q(const std::string& s) { return "'" + s + "'"; }

// Keeps a reference to the log, as the other recorders do, so the log must outlive the root that
// owns them.
class RecordingAccount final : public client::AccountHandlers {
 public:
  explicit RecordingAccount(CallLog& log) : log_(log) {}
  // The second argument is left out of the line, so a check on the log says nothing about it.
  void login(const std::string& e, const std::string&) override { log_.add("login(" + q(e) + ")"); }
  // Logged as "save", not under the method's name, and without the third argument.
  void save_account(const std::string& e, const std::string& p, const std::string&) override {
    log_.add("save(" + q(e) + "," + q(p) + ")");
  }
  void forgot_password(const std::string& e) override { log_.add("forgot_password(" + q(e) + ")"); }
  void open_account() override { log_.add("open_account()"); }
  void open_ladder(const std::string& m) override { log_.add("open_ladder(" + q(m) + ")"); }
  void open_profile() override { log_.add("open_profile()"); }
  void save_bio(const std::string& t) override { log_.add("save_bio(" + q(t) + ")"); }
  void save_pseudo(const std::string& t) override { log_.add("save_pseudo(" + q(t) + ")"); }
  void open_player(const std::string& p) override { log_.add("open_player(" + q(p) + ")"); }
  void page_shown(const std::string& p) override { log_.add("page_shown(" + q(p) + ")"); }
  void open_shop(const std::string& s) override { log_.add("open_shop(" + q(s) + ")"); }
  void buy_skin(const std::string& s, const std::string& c) override { log_.add("buy_skin(" + q(s) + "," + q(c) + ")"); }
  void buy_pack(const std::string& s, const std::string& c) override { log_.add("buy_pack(" + q(s) + "," + q(c) + ")"); }
  void equip_skin(const std::string& s) override { log_.add("equip_skin(" + q(s) + ")"); }
  // The line holds the value's dumped text, so an expected string must match that form exactly,
  // down to order and spacing.
  void king_save(const Value& c) override { log_.add("king_save(" + c.dump() + ")"); }
  void king_buy(const std::string& s, const std::string& p) override { log_.add("king_buy(" + q(s) + "," + q(p) + ")"); }
  void standard_save(const Value& c) override { log_.add("standard_save(" + c.dump() + ")"); }
  void standard_buy(const std::string& s, const std::string& p) override {
    log_.add("standard_buy(" + q(s) + "," + q(p) + ")");
  }
  void hero_choice(const std::string& h) override { log_.add("hero_choice(" + q(h) + ")"); }
  void hero_buy(const std::string& h) override { log_.add("hero_buy(" + q(h) + ")"); }
  void refresh_shop() override { log_.add("refresh_shop()"); }
  void refresh_heroes() override { log_.add("refresh_heroes()"); }

 private:
  CallLog& log_;
};

class RecordingSocial final : public client::SocialHandlers {
 public:
  explicit RecordingSocial(CallLog& log) : log_(log) {}
  void friend_request(const std::string& p) override { log_.add("friend_request(" + q(p) + ")"); }
  void friend_accept(int64_t id) override { log_.add("friend_accept(" + std::to_string(id) + ")"); }
  void friend_remove(int64_t id) override { log_.add("friend_remove(" + std::to_string(id) + ")"); }
  void open_thread(const std::string& p) override { log_.add("open_thread(" + q(p) + ")"); }
  void send_message(const std::string& p, const std::string& b) override {
    log_.add("send_message(" + q(p) + "," + q(b) + ")");
  }
  void block(const std::string& p) override { log_.add("block(" + q(p) + ")"); }
  void unblock(int64_t id) override { log_.add("unblock(" + std::to_string(id) + ")"); }
  void friend_favourite(const std::string& p) override { log_.add("friend_favourite(" + q(p) + ")"); }
  void open_squad(int64_t id) override { log_.add("open_squad(" + std::to_string(id) + ")"); }
  void send_squad_message(int64_t id, const std::string& b) override {
    log_.add("send_squad_message(" + std::to_string(id) + "," + q(b) + ")");
  }
  void squad_create(int64_t s) override { log_.add("squad_create(" + std::to_string(s) + ")"); }
  void squad_add(int64_t id, const std::string& p) override {
    log_.add("squad_add(" + std::to_string(id) + "," + q(p) + ")");
  }
  void squad_play(int64_t id) override { log_.add("squad_play(" + std::to_string(id) + ")"); }
  void squad_rename(int64_t id, const std::string& n) override {
    log_.add("squad_rename(" + std::to_string(id) + "," + q(n) + ")");
  }
  void squad_kick(int64_t id, const std::string& p) override {
    log_.add("squad_kick(" + std::to_string(id) + "," + q(p) + ")");
  }
  void squad_leave(int64_t id) override { log_.add("squad_leave(" + std::to_string(id) + ")"); }
  void squad_disband(int64_t id) override { log_.add("squad_disband(" + std::to_string(id) + ")"); }
  void refresh_social() override { log_.add("refresh_social()"); }
  void party_poll() override { log_.add("party_poll()"); }
  void party_create(const std::string& m, const std::string& o) override {
    log_.add("party_create(" + q(m) + "," + q(o) + ")");
  }
  void party_join(const std::string& c) override { log_.add("party_join(" + q(c) + ")"); }
  void party_invite(const std::string& p) override { log_.add("party_invite(" + q(p) + ")"); }
  void party_start() override { log_.add("party_start()"); }
  void party_leave() override { log_.add("party_leave()"); }
  void party_mode(const std::string& m) override { log_.add("party_mode(" + q(m) + ")"); }
  void party_ready(bool r) override { log_.add(std::string("party_ready(") + (r ? "true" : "false") + ")"); }
  void party_kick(const std::string& p) override { log_.add("party_kick(" + q(p) + ")"); }
  void party_opponent(const std::string& o) override { log_.add("party_opponent(" + q(o) + ")"); }
  void lobby_chat() override { log_.add("lobby_chat()"); }
  void send_lobby_message(const std::string& t) override { log_.add("send_lobby_message(" + q(t) + ")"); }
  void party_team(const std::string& p, int64_t t) override {
    log_.add("party_team(" + q(p) + "," + std::to_string(t) + ")");
  }
  // The polls are coroutines because the interface returns a Task. They await nothing and finish
  // with true, so the caller goes on without a backend.
  client::Task<bool> poll_notifications() override {
    log_.add("poll_notifications()");
    co_return true;
  }
  client::Task<bool> poll_party() override {
    log_.add("poll_party()");
    co_return true;
  }
  client::Task<bool> poll_party_chat() override {
    log_.add("poll_party_chat()");
    co_return true;
  }
  client::Task<bool> poll_social() override {
    log_.add("poll_social()");
    co_return true;
  }

 private:
  CallLog& log_;
};

class RecordingView final : public client::MatchViewControl {
 public:
  explicit RecordingView(CallLog& log) : log_(log) {}
  // Only the tick is written; a test that cares about the snapshot's content has to look
  // elsewhere.
  void apply_snapshot(const client::MatchSnapshot& s) override {
    log_.add("apply_snapshot(" + std::to_string(s.tick) + ")");
  }
  void clear_view() override { log_.add("clear_view()"); }
  void fit_view() override { log_.add("fit_view()"); }
  void resized(bool canvas_changed) override { log_.add(canvas_changed ? "resized(canvas)" : "resized(same)"); }
  void castle() override { log_.add("castle()"); }
  void hammer() override { log_.add("hammer()"); }
  void build_pick(const std::string& b) override { log_.add("build_pick(" + q(b) + ")"); }
  void unit_info(const std::string& u) override { log_.add("unit_info(" + q(u) + ")"); }
  void close_panel() override { log_.add("close_panel()"); }

 private:
  CallLog& log_;
};

class RecordingOrders final : public client::OrderControl {
 public:
  explicit RecordingOrders(CallLog& log) : log_(log) {}
  void create(const std::string& u) override { log_.add("create(" + q(u) + ")"); }
  void send(const Value& a) override { log_.add("send(" + a.dump() + ")"); }
  void send_all() override { log_.add("send_all()"); }
  void hero() override { log_.add("hero()"); }
  void cast() override { log_.add("cast()"); }
  void king() override { log_.add("king()"); }
  void dragon() override { log_.add("dragon()"); }
  void build_confirm(const std::string& b, const std::string& s) override {
    log_.add("build_confirm(" + q(b) + "," + q(s) + ")");
  }
  void repair(const std::string& b, const std::string& s) override { log_.add("repair(" + q(b) + "," + q(s) + ")"); }
  void upgrade_unit(const std::string& u) override { log_.add("upgrade_unit(" + q(u) + ")"); }
  void upgrade_building(const std::string& b) override { log_.add("upgrade_building(" + q(b) + ")"); }
  // Only the event's type is written, not its other fields.
  void handle_event(const Value& e) override { log_.add("handle_event(" + read_text(e, "type") + ")"); }
  // This and shake() leave no line, so a test that compares the whole log neither sees nor has to
  // expect them.
  void report_results() override {}
  void shake(double) override {}
  void cancel_all() override { log_.add("cancel_all()"); }
  void reset_match_state() override { log_.add("reset_match_state()"); }

 private:
  CallLog& log_;
};

/// A headless scene tree with a client root whose settings lie in a scratch
/// folder, French as its system language, on the packaged data.
class ShellHarness {
 public:
  /// `base_url` empty: an address where nothing listens.
  explicit ShellHarness(std::string base_url = "", bool manual_clock = true, bool auto_guest = false,
                        std::string user_dir = "")
      : user_dir_(user_dir.empty() ? dir.file("user") : user_dir) {
    // The tree keeps a pointer to the clock. The clock is declared before the tree and so is
    // destroyed after it.
    if (manual_clock) tree.set_clock(&clock);
    tree.window().set_pixel_size(1920, 1080);
    if (!auto_guest) tree.set_flag(client::ClientMain::NO_AUTO_GUEST_FLAG, true);
    client::ClientOptions o;
    o.data_dir = VH_SOURCE_DATA_DIR;
    // A folder passed in lets a second harness start on the user files of a first one. The
    // settings folder is the harness's own in either case.
    o.user_dir = user_dir_;
    o.settings_dir = dir.file("settings");
    // The texts of the checks are the French source texts.
    o.system_language = "fr";
    o.base_url = base_url.empty() ? "http://127.0.0.1:9/api" : base_url;
    o.headless = true;
    // Kept in a public member and read only by start(), so a test can still change an option
    // between building the harness and starting it.
    options = o;
  }
  ~ShellHarness() {
    // Null when the test never called start(); there is nothing to shut down then.
    if (root) {
      root->shut_down(3000);
      // queue_free only queues the root and flush_frees carries it out. It has to happen here: the
      // log is declared after the tree and is destroyed before it, so a root left to the tree
      // would hold recorders whose log is gone.
      root->queue_free();
      tree.flush_frees();
    }
  }
  /// Handlers to install before start-up (recording ones by default).
  void record_handlers() {
    // Works only once start() has set root_pending_, which is null before that.
    root_pending_->set_account_handlers(std::make_unique<RecordingAccount>(log));
    root_pending_->set_social_handlers(std::make_unique<RecordingSocial>(log));
    root_pending_->set_view_control(std::make_unique<RecordingView>(log));
    root_pending_->set_orders(std::make_unique<RecordingOrders>(log));
  }
  /// Builds the client root (handlers recorded unless told), then starts it.
  client::ClientMain* start(bool recording = true, const std::string& stored_token = "") {
    auto made = std::make_unique<client::ClientMain>(options);
    // A plain pointer to the root while the unique_ptr still owns it. It stays valid after the
    // move below, since the object itself doesn't move.
    root_pending_ = made.get();
    if (recording) record_handlers();
    // Stores the token as an earlier run would have left it, then clears the copy in memory, so
    // the root can only get it back by reading the stored one.
    if (!stored_token.empty()) {
      made->api().token = stored_token;
      made->api()._persist_token();
      made->api().token.clear();
    }
    // The tree takes ownership and the harness keeps a borrowed pointer. Handlers and the stored
    // token must be in place before this line, because adding the root starts it.
    root = tree.root().add(std::move(made));
    return root;
  }
  // Valid only after start(), as root is null until then.
  client::GameUi& ui() { return *root->ui(); }
  /// One frame of `dt` seconds (the manual clock moves with it).
  void frame(double dt = 1.0 / 60) {
    // The clock moves first, so code run during the frame already reads the new time. With
    // manual_clock false the tree isn't tied to this clock and only dt reaches it.
    clock.advance(dt);
    tree.frame(dt);
  }
  const std::string& user_dir() const { return user_dir_; }

  ScratchDir dir;
  ui::ManualClock clock;
  ui::SceneTree tree;
  client::ClientOptions options;
  CallLog log;
  client::ClientMain* root = nullptr;

 private:
  std::string user_dir_;
  client::ClientMain* root_pending_ = nullptr;
};

/// A socket listening on a free loopback port, that port in `port`.
inline int listen_on_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which asks the system to pick a free one. getsockname
  // then reads back the port chosen, in network byte order, hence the ntohs. Tests running side by
  // side therefore don't compete for a fixed port.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 16);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

/// A loopback listener that takes connections and answers only when told:
/// requests sent to it stay in flight meanwhile.
class HeldServer {
 public:
  // The socket listens from here on, so the system completes a client's connection even before
  // accept is called. A request can thus be on its way while the test has done nothing yet.
  HeldServer() {
    fd_ = listen_on_loopback(port_);
  }
  ~HeldServer() {
    for (int c : conns_) ::close(c);
    if (fd_ >= 0) ::close(fd_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api"; }
  /// Takes every connection waiting, without blocking.
  void accept_waiting() {
    for (;;) {
      // The zero timeout makes poll return at once, and accept is called only when a connection is
      // ready, as it would otherwise block the test. After shut() the descriptor is -1, which poll
      // ignores, so the loop ends.
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      conns_.push_back(c);
    }
  }
  /// Requests received so far (whole header blocks seen), over every connection.
  int requests_seen() {
    // New connections are taken first so that their bytes are read in the same call.
    accept_waiting();
    for (size_t i = 0; i < conns_.size(); ++i) {
      pollfd p{conns_[i], POLLIN, 0};
      while (::poll(&p, 1, 0) > 0) {
        char buf[4096];
        const ssize_t n = ::read(conns_[i], buf, sizeof buf);
        // A connection the client has closed stays readable and reads 0 bytes, so without this
        // exit the loop would never end.
        if (n <= 0) break;
        // Grown to the number of connections, so that received_[i] belongs to conns_[i] even when
        // an earlier connection hasn't sent anything.
        if (received_.size() <= i) received_.resize(conns_.size());
        received_[i].append(buf, static_cast<size_t>(n));
      }
    }
    // The stored text is counted afresh on each call. A header block split over two reads counts
    // once its blank line is complete, and two requests on one connection count as 2. Answered
    // connections have their text removed, so the result covers what is still held, not a running
    // total.
    int n = 0;
    for (const std::string& r : received_)
      for (size_t at = r.find("\r\n\r\n"); at != std::string::npos; at = r.find("\r\n\r\n", at + 4)) ++n;
    return n;
  }
  // Holds only what requests_seen() has already read; it doesn't touch the sockets itself.
  std::string received_text() const {
    std::string all;
    for (const std::string& r : received_) all += r;
    return all;
  }
  /// Answers every connection with the JSON body and closes it.
  void answer_all(int status, const std::string& json) {
    // Reaches only the connections already accepted, so call requests_seen() or accept_waiting()
    // beforehand. One still waiting in the listen queue gets no answer.
    for (int c : conns_) {
      const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                                " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(json.size()) + "\r\n\r\n" + json;
      (void)!::write(c, reply.data(), reply.size());
      ::close(c);
    }
    // Both vectors are cleared together, which keeps their indexes matched and starts the request
    // count at 0 again.
    conns_.clear();
    received_.clear();
  }
  /// Answers the connection taken first with the JSON body and closes it;
  /// the others stay in flight.
  void answer_oldest(int status, const std::string& json) {
    // Takes and reads whatever is waiting first, so the oldest connection is known even if the
    // test hasn't polled yet.
    requests_seen();
    if (conns_.empty()) return;
    const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                              " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(json.size()) + "\r\n\r\n" + json;
    (void)!::write(conns_.front(), reply.data(), reply.size());
    ::close(conns_.front());
    conns_.erase(conns_.begin());
    // Removing the front of both vectors moves the second connection and its text to index 0
    // together. With three connections of one request each, requests_seen() then gives 2.
    if (!received_.empty()) received_.erase(received_.begin());
  }
  /// Closes the listener and every connection: what was in flight fails.
  void shut() {
    for (int c : conns_) ::close(c);
    conns_.clear();
    if (fd_ >= 0) ::close(fd_);
    // Marks the listener as closed, so the destructor doesn't close the same number again after
    // the system may have reused it. The text received so far is kept.
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> conns_;
  std::vector<std::string> received_;
};

/// A started client root, signed in as `user` with a token the held
/// listener takes, whose requests the test answers one at a time.
class HeldBackendTest : public ::testing::Test {
 protected:
  // Puts the token and user straight into the api after the first frame, so no sign-in exchange
  // has to be served. The root keeps its own handlers, since recorders would swallow the calls
  // that should become requests.
  void start_signed_in(Value user) {
    c = h.start(/*recording=*/false);
    h.frame();
    c->api().token = "t0ken";
    c->api().user_data = std::move(user);
  }
  client::MenuScreens& menus() { return *h.ui().menus(); }
  /// Frames until `n` requests are in, or a second of frames.
  bool wait_requests(int n) {
    // At most 120 frames of 1/60 second, 2 seconds on the manual clock. The result is true only
    // for exactly n: with n = 1, two requests in give false.
    for (int i = 0; i < 120 && server.requests_seen() < n; ++i) h.frame();
    return server.requests_seen() == n;
  }
  /// Frames until nothing waits for the backend or the next request is in.
  void settle() {
    // Stopping as soon as a request arrives lets a test serve a chain of them: when one answer
    // triggers the next request, the following serve() finds it already in.
    for (int i = 0; i < 120 && c->api().in_flight() > 0 && server.requests_seen() == 0; ++i) h.frame();
  }
  /// Answers the one request now in (whose text must hold `path`).
  void serve(const std::string& path, int status, const std::string& json) {
    // A failed ASSERT leaves only this method, not the test that called it.
    ASSERT_TRUE(wait_requests(1)) << "waiting for " << path << ", " << server.requests_seen() << " in:\n"
                                  << server.received_text();
    // An EXPECT, so a request with the wrong path is still answered and doesn't stay in flight for
    // the rest of the test.
    EXPECT_NE(server.received_text().find(path), std::string::npos) << server.received_text();
    server.answer_all(status, json);
    settle();
  }

  // Declared before the harness, whose constructor needs its address. It is also destroyed after
  // it, so the root shuts down while the listener still exists.
  HeldServer server;
  ShellHarness h{server.url()};
  // Borrowed from the harness, whose tree owns the root; null until start_signed_in().
  client::ClientMain* c = nullptr;
};

}  // namespace vh::testing_support
