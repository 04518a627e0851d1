#pragma once
// The client's only way to the backend service: the login session (token,
// pseudo, account flags and the whole user record), the token kept on the
// device so a session survives a restart, a pool of at most six request
// carriers, and one asynchronous method per backend call. Every method gives
// an `ApiResult`; none throws.
//
// Requests run on the program's io_context, which the frame loop polls
// every frame, and the routines waiting on them are resumed by the frame
// scheduler: one thread, no locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/services/ApiResult.h"
#include "client/services/FrameScheduler.h"
#include "client/services/HttpCarrier.h"
#include "client/services/Task.h"
#include "client/services/WebHost.h"
#include "core/Value.h"

namespace vh::client {

/// The backend client.
class ApiClient {
 public:
  static constexpr int POOL_MAX = 6;
  static constexpr double REQUEST_TIMEOUT_S = 20.0;
  static constexpr double QUEUE_WAIT_S = 20.0;
  static constexpr const char* SESSION_KEY = "vh_session_token";
  static constexpr const char* SESSION_FILE = "session.json";

  /// `data_dir`: the per-user data folder that holds the session file.
  ApiClient(boost::asio::io_context& ioc, FrameScheduler& frames, WebHost& host, std::string data_dir);
  ~ApiClient();
  ApiClient(const ApiClient&) = delete;
  ApiClient& operator=(const ApiClient&) = delete;

  // Session fields.
  std::string base_url;  ///< prefix of every request URL
  std::string token;     ///< "" when logged out
  std::string pseudo;
  bool verified = false;
  bool express = false;
  Value user_data = Value::object();
  /// Translation of the local failure texts (identity until set).
  std::function<std::string(const std::string&)> translate = [](const std::string& s) { return s; };

  /// The client joins or leaves the scene. Joining with an empty `base_url`
  /// sets it to `default_base_url`. Waits for a carrier and the proof-of-work
  /// pauses happen only while in the scene.
  void enter_scene();
  void exit_scene();
  bool in_scene() const { return in_scene_; }

  /// In a browser, the page's origin followed by "/api"; otherwise plain
  /// HTTP to the loopback interface on port 8000, path "/api".
  static std::string default_base_url(const WebHost& host);
  bool logged_in() const { return !token.empty(); }
  /// Ends the session here (no backend call) and deletes the stored token.
  void logout();
  /// Resumes the stored session with `me`. A token the backend refuses
  /// (401, 403) is deleted; when the backend cannot be reached or answers
  /// otherwise, the client stays logged out for this run and the stored
  /// token is kept.
  Task<ApiResult> try_resume();

  // --- the backend calls ---------------------------------------------------------------
  // Accounts and sessions. (`register` is a C++ keyword: `register_account`.)
  Task<ApiResult> register_account(std::string email, std::string pseudo, std::string password);
  Task<ApiResult> guest();
  Task<ApiResult> claim(std::string email, std::string pseudo, std::string password);
  Task<ApiResult> login(std::string email, std::string password);
  Task<ApiResult> me();
  Task<ApiResult> forgot_password(std::string email);
  Task<ApiResult> resend_verification();
  Task<ApiResult> pow_challenge();
  // Profile, ladder and season.
  Task<ApiResult> ladder(std::string mode);
  Task<ApiResult> season_ack();
  Task<ApiResult> player_profile(std::string pseudo);
  Task<ApiResult> matches();
  Task<ApiResult> notifications();
  Task<ApiResult> save_bio(std::string text);
  Task<ApiResult> save_pseudo(std::string text);
  // Queue and matches.
  Task<ApiResult> queue_join(std::string mode, std::string hero = "melee", bool ranked = true);
  Task<ApiResult> queue_poll();
  Task<ApiResult> queue_leave();
  Task<ApiResult> training(std::string hero = "melee", std::string mode = "1v1");
  // Shop, heroes, king and banner.
  Task<ApiResult> shop();
  Task<ApiResult> buy_skin(std::string skin_id, std::string currency = "gold");
  Task<ApiResult> buy_pack(std::string pack_id, std::string currency = "gold");
  Task<ApiResult> equip_skin(std::string skin_id);
  Task<ApiResult> heroes();
  Task<ApiResult> buy_hero(std::string hero_id);
  Task<ApiResult> select_hero(std::string hero_id);
  Task<ApiResult> save_king(Value config);
  Task<ApiResult> buy_king_piece(std::string slot, std::string piece_id);
  Task<ApiResult> save_standard(Value config);
  Task<ApiResult> buy_standard_piece(std::string slot, std::string piece_id);
  // Friends and messages.
  Task<ApiResult> friends();
  Task<ApiResult> friend_request(std::string pseudo);
  Task<ApiResult> friend_accept(int64_t link_id);
  Task<ApiResult> friend_remove(int64_t link_id);
  Task<ApiResult> friend_favourite(std::string pseudo, bool favourite);
  Task<ApiResult> block(std::string pseudo);
  Task<ApiResult> unblock(int64_t block_id);
  Task<ApiResult> messages(std::string pseudo);
  Task<ApiResult> send_message(std::string pseudo, std::string body);
  // Squads.
  Task<ApiResult> squads();
  Task<ApiResult> squad_create(int64_t size, std::string name);
  Task<ApiResult> squad_rename(int64_t squad_id, std::string name);
  Task<ApiResult> squad_add(int64_t squad_id, std::string pseudo);
  Task<ApiResult> squad_kick(int64_t squad_id, std::string pseudo);
  Task<ApiResult> squad_play(int64_t squad_id);
  Task<ApiResult> squad_leave(int64_t squad_id);
  Task<ApiResult> squad_disband(int64_t squad_id);
  Task<ApiResult> squad_messages(int64_t squad_id);
  Task<ApiResult> squad_send(int64_t squad_id, std::string body);
  // Private lobbies.
  Task<ApiResult> party_state();
  Task<ApiResult> party_create(std::string mode, std::string hero = "melee");
  Task<ApiResult> party_join(std::string code, std::string hero = "melee");
  Task<ApiResult> party_opponent(std::string opponent);
  Task<ApiResult> party_invite(std::string pseudo);
  Task<ApiResult> party_team(std::string pseudo, int64_t team);
  Task<ApiResult> party_mode(std::string mode);
  Task<ApiResult> party_ready(bool ready);
  Task<ApiResult> party_hero(std::string hero);
  Task<ApiResult> party_kick(std::string pseudo);
  Task<ApiResult> party_start();
  Task<ApiResult> party_leave();
  Task<ApiResult> party_messages();
  Task<ApiResult> party_send(std::string body);

  // --- the machinery (open to the tests) -----------------------------------------------------
  /// Takes a carrier, waiting frame by frame while all are in flight (at most
  /// QUEUE_WAIT_S, and only while in the scene); null when none came free.
  Task<HttpCarrier*> _acquire();
  void _release(HttpCarrier* c);
  /// One call: `body` is sent as JSON unless empty; the bearer token goes
  /// with an authorised call when there is one.
  Task<ApiResult> _request(std::string method, std::string path, Value body = Value::object(),
                           bool authorised = false);
  void _persist_token();
  std::string _load_persisted_token();
  void _clear_persisted();
  /// A solved challenge {"token", "nonce"}, or {} when none could be had
  /// (then `pow_failure_` says why).
  Task<Value> _obtain_pow();
  Task<std::string> _solve_pow(std::string challenge, int64_t bits);

  int in_flight() const { return in_flight_; }
  size_t idle_carriers() const { return idle_.size(); }
  size_t carriers_made() const { return carriers_.size(); }

  /// A pseudo written into a path: UTF-8 bytes, letters, digits and "-._~"
  /// kept, everything else (spaces included) as %XX.
  static std::string uri_encode(const std::string& text);

 private:
  /// Takes a successful session reply as the new session.
  void keep_session(const ApiResult& r);
  /// A call of the endpoint table: its method and path (with the given
  /// path arguments), its authorisation.
  Task<ApiResult> call(const char* name, const std::vector<std::string>& path_args, Value body = Value::object());
  /// The proof of work, then the creation call of that name.
  Task<ApiResult> create_account(std::string name, Value body);
  std::string session_path() const;

  boost::asio::io_context& ioc_;
  FrameScheduler& frames_;
  WebHost& host_;
  std::string data_dir_;
  bool in_scene_ = false;
  int in_flight_ = 0;
  std::vector<std::unique_ptr<HttpCarrier>> carriers_;
  std::vector<HttpCarrier*> idle_;
  std::string pow_failure_;
};

}  // namespace vh::client
