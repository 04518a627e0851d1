#pragma once
// The backend's routes and rules: accounts and sessions with proof of work,
// the profile, ladder and season, heroes, the matchmaking queue, training
// matches, the match servers' result reports, ratings and progression. One
// thread: `handle` answers a request (at once, or later for a training match
// whose server is still starting), `tick` matches queued players, watches the
// match servers and expires what is stale.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "backend/HashPool.h"
#include "backend/HttpServer.h"
#include "backend/MatchLauncher.h"
#include "backend/Pace.h"
#include "backend/ShopCatalog.h"
#include "backend/Store.h"
#include "backend/Throttle.h"
#include "core/Value.h"
#include "net/LogGate.h"

namespace vh::cosmetics {
class CosmeticCatalog;
}

namespace vh::backend {

/// Settings of the service (command-line options of the program).
struct BackendConfig {
  int64_t pow_bits = 18;            ///< leading zero bits a proof of work must reach
  double pow_ttl_s = 120.0;         ///< life of a challenge
  bool auto_verify = false;         ///< new accounts count as verified at once
  std::string data_dir;             ///< the packaged data folder (maps, heroes, progression)
  std::string run_dir;              ///< private folder for the seats files
  std::string outbox_dir;           ///< where mails are written
  std::string report_base;          ///< "http://127.0.0.1:<port>/api", the public base (mail links)
  std::string result_base;          ///< the report listener's base, where match servers post results
  std::string match_host = "127.0.0.1";  ///< host in the seats' WebSocket URLs
  int64_t match_port_first = 8910;  ///< ports handed to match servers
  int64_t match_port_count = 200;
  double match_time_scale = 1.0;
  double match_wait_timeout_s = 120.0;     ///< real seconds for every seat to be taken
  double match_abandon_timeout_s = 60.0;   ///< match seconds before an absent team forfeits
  double match_linger_s = 5.0;
  double match_report_retry_s = 600.0;     ///< how long a match server sends a report the backend missed again
  double bot_warmup_s = 120.0;      ///< head start of the training bots
  double start_timeout_s = 20.0;    ///< longest wait for a match server's listening line
  double queue_stale_s = 30.0;      ///< a queued player who stops polling this long is dropped
  double match_max_s = 4 * 3600.0;  ///< real seconds after which a match server is stopped
  std::string season_name = "Saison 1";
  int64_t season_end = 0;           ///< Unix time; 0: no running season
  int64_t starting_gold = 200;
  int64_t initial_rating = 1000;
  int64_t placement_games = 5;
  int64_t elo_k = 24;               ///< rating step of a placed player
  int64_t elo_k_placement = 48;     ///< rating step during the placement games

  // Limits against abuse. Log-in attempts are counted when they start, in
  // windows of `login_window_s`: per pair of client address and account
  // (its e-mail), and with far higher ceilings per account alone (guesses
  // spread over many addresses) and per address alone (one address trying
  // many accounts). An address that signed in to the account within
  // `login_trust_s` is held only by its pair's count, so failures elsewhere,
  // or another player behind the same address, never keep the owner out.
  // Mails per account and per address; claims refused for an e-mail already
  // in use per account and per address.
  double session_idle_s = 30 * 86400.0;   ///< a session unused this long ends
  int64_t hash_threads = 2;               ///< password hashing workers
  int64_t hash_queue_max = 64;            ///< hashing jobs waiting; past it 503
  int64_t matches_per_address = 8;        ///< live matches and queue places of one client address
  double training_wait_timeout_s = 20.0;  ///< a training nobody joins frees its port after this
  int64_t login_tries_per_pair = 5;
  int64_t login_tries_per_account = 50;
  int64_t login_tries_per_address = 100;
  double login_window_s = 300.0;
  double login_trust_s = 30 * 86400.0;
  int64_t claims_taken_per_account = 5;
  int64_t claims_taken_per_address = 20;
  double claim_window_s = 3600.0;
  int64_t mails_per_account = 3;
  int64_t mails_per_address = 10;
  double mail_window_s = 3600.0;

  // Social limits. Messages (to friends, squads and lobby rooms) from one
  // account: `message_burst` at once, then one every `message_every_s`.
  // Private lobbies: made per account and per address in windows of
  // `lobby_window_s`; wrong codes tried per account and per address in
  // windows of `lobby_code_window_s`; a lobby none of whose members has
  // called for `lobby_idle_s` ends.
  int64_t message_burst = 10;
  double message_every_s = 2.0;
  int64_t lobbies_per_account = 6;
  int64_t lobbies_per_address = 20;
  double lobby_window_s = 600.0;
  int64_t lobby_codes_per_account = 10;
  int64_t lobby_codes_per_address = 30;
  double lobby_code_window_s = 300.0;
  double lobby_idle_s = 900.0;
};

/// The service.
class BackendService {
 public:
  using Clock = std::function<double()>;  ///< Unix seconds

  /// `wake`, when set, is called from a hashing worker when a result is
  /// ready, so the loop can call `tick` without waiting for its time-out.
  BackendService(Store& store, MatchLauncher& launcher, BackendConfig config, Clock clock,
                 std::function<void()> wake = {});
  ~BackendService();

  /// Loads the maps, heroes and progression data; "" when all is well.
  std::string load_data();
  /// Takes over the matches a previous run left open: one whose server
  /// still runs keeps waiting for its result (and is closed once the server
  /// is gone or past the longest match time); the others are closed.
  void close_stale_matches();
  /// Fills in the pseudo skeletons of accounts stored before they existed.
  void fill_pseudo_skeletons();

  /// Answers one request.
  void handle(const HttpRequest& req, Responder respond);
  /// Answers one request of the report listener: only result reports.
  void handle_report(const HttpRequest& req, Responder respond);
  /// Matches queued players, watches the match servers, expires challenges
  /// and forgotten queue entries.
  void tick();
  /// Ends every match server still running and closes their matches.
  void shutdown();

  /// Whether a route of the table answers `method` on `path` ("/api/...").
  static bool serves(const std::string& method, const std::string& path);

  struct Ctx;  ///< one request in the works

 private:
  struct QueueEntry {
    int64_t account_id = 0;
    std::string mode;
    bool ranked = false;
    std::string hero;
    double since = 0;
    double last_poll = 0;
    std::string address;  ///< the client address that queued
    int64_t squad_id = 0;    ///< the squad queued together, 0 alone
    std::string squad_name;

    /// A player entering the queue now, alone.
    static QueueEntry joining(int64_t account_id, std::string mode, bool ranked, std::string hero, double now,
                              std::string address) {
      QueueEntry e;
      e.account_id = account_id;
      e.mode = std::move(mode);
      e.ranked = ranked;
      e.hero = std::move(hero);
      e.since = e.last_poll = now;
      e.address = std::move(address);
      return e;
    }
  };
  struct LiveMatch {
    int64_t id;
    int attempts = 0;
    bool listening = false;
    double started_at = 0;
    std::vector<Responder> waiting;  ///< training replies held until the server listens
    int64_t trainee = 0;             ///< account of a training match
    bool killed = false;             ///< stopped for running too long
    std::vector<int64_t> players;    ///< the accounts seated in it
    bool open = true;                ///< no result yet and not closed
    int64_t port = 0;                ///< the port its server was given
    std::vector<std::string> addresses;  ///< client addresses of its players
    bool adopted = false;            ///< left running by an earlier run; not our child
    int pid = 0;                     ///< for an adopted match: its server's process
    double deadline = 0;             ///< for an adopted match: closed past this
    std::map<int64_t, int64_t> squads;  ///< squad id -> its team, for the squads' records
  };
  struct ModeInfo {
    std::string map;
    std::vector<int64_t> slot_teams;  ///< team of each start slot
  };

  /// One route: its method, its path pattern under /api/ ("*" takes one
  /// segment, given to the route as a parameter), whether it needs a
  /// session, and the member answering it (or setting `Ctx::deferred` and
  /// answering later).
  struct Route {
    const char* method;
    const char* pattern;
    bool auth;
    Value (BackendService::*fn)(Ctx&);
  };
  /// The one table of routes: each domain's table, in a fixed order.
  static const std::vector<Route>& route_table();
  /// The route for a request; refuses with 404 or 405.
  static const Route* find_route(const std::string& method, const std::string& path, bool reports_only,
                                 std::vector<std::string>& params);

  // Accounts and sessions (AccountRoutes.cpp).
  static const std::vector<Route>& account_routes();
  Value route_pow_challenge(Ctx& c);
  Value route_guest(Ctx& c);
  Value route_register(Ctx& c);
  Value route_claim(Ctx& c);
  Value route_login(Ctx& c);
  Value route_me(Ctx& c);
  Value route_forgot_password(Ctx& c);
  Value route_resend_verification(Ctx& c);
  Value route_verify_email(Ctx& c);
  Value route_reset_password(Ctx& c);

  // Profile, ladder and season (LadderRoutes.cpp).
  static const std::vector<Route>& ladder_routes();
  Value route_ladder(Ctx& c);
  Value route_season_ack(Ctx& c);
  Value route_player(Ctx& c);
  Value route_profile(Ctx& c);

  // Heroes (HeroRoutes.cpp).
  static const std::vector<Route>& hero_routes();
  Value route_heroes(Ctx& c);
  Value route_buy_hero(Ctx& c);
  Value route_select_hero(Ctx& c);
  /// A hero's gold price from the data (0 for the default hero).
  int64_t hero_price(const std::string& hero) const;

  // Queue, training matches and results (MatchRoutes.cpp).
  static const std::vector<Route>& match_routes();
  Value route_matches(Ctx& c);
  Value route_queue_join(Ctx& c);
  Value route_queue_poll(Ctx& c);
  Value route_queue_leave(Ctx& c);
  Value route_training(Ctx& c);
  Value route_result(Ctx& c);
  Value take_result(Ctx& c);

  // Shop (ShopRoutes.cpp).
  static const std::vector<Route>& shop_routes();
  Value route_shop(Ctx& c);
  Value route_buy_skin(Ctx& c);
  Value route_buy_pack(Ctx& c);
  Value route_equip_skin(Ctx& c);
  /// The ready-made king the account wears ("" for none).
  std::string worn_skin(const Account& a) const;

  // King and banner (CosmeticRoutes.cpp).
  static const std::vector<Route>& cosmetic_routes();
  /// The king's or the banner's catalogue and where an account keeps them.
  struct Look {
    const char* name;              ///< "king" or "standard": the config's field
    const char* piece_kind;        ///< the owned item kind of its pieces ("slot:piece")
    const char* pieces_key;        ///< "king_pieces" or "standard_pieces"
    std::string Account::*config;  ///< the packed config in the account
  };
  static const Look KING_LOOK, STANDARD_LOOK;
  const cosmetics::CosmeticCatalog& catalog_of(const Look& look) const;
  Value route_save_king(Ctx& c);
  Value route_save_standard(Ctx& c);
  Value route_buy_king_piece(Ctx& c);
  Value route_buy_standard_piece(Ctx& c);
  Value save_look(Ctx& c, const Look& look);
  Value buy_piece(Ctx& c, const Look& look);
  /// The account's config of a look, as a complete config.
  Value look_config(const Account& a, const Look& look) const;
  /// Slot -> owned piece ids, in catalogue order, for every slot of the
  /// look: the free pieces always, then the ones bought or won.
  Value owned_pieces(int64_t account_id, const Look& look);
  /// The same from the account's items of the look's kind.
  Value pieces_value(const std::vector<std::string>& items, const Look& look) const;
  /// Puts the account's king and banner, packed, into a seat of the seats file.
  void add_looks(Value& seat, const Account& a) const;
  /// Gives the account a piece (inside the caller's transaction).
  void give_piece(int64_t account_id, const Look& look, const std::string& slot, const std::string& piece);

  // Friends, messages and notifications (SocialRoutes.cpp).
  static const std::vector<Route>& social_routes();
  Value route_notifications(Ctx& c);
  Value route_friends(Ctx& c);
  Value route_friend_request(Ctx& c);
  Value route_friend_accept(Ctx& c);
  Value route_friend_remove(Ctx& c);
  Value route_friend_favourite(Ctx& c);
  Value route_block(Ctx& c);
  Value route_unblock(Ctx& c);
  Value route_messages(Ctx& c);
  Value route_send_message(Ctx& c);
  /// A message body from a request: trimmed, 1 to 500 characters.
  std::string checked_message(const Value& body);
  /// Refuses with 429 and the wait when the account writes faster than a
  /// person does; counts the message otherwise.
  void pace_message(int64_t account_id);
  /// One message as the threads send it, marked with its emote when the
  /// body is a catalogue emote's token.
  Value message_value(const std::string& from, const std::string& body, int64_t sent_at, bool mine);
  /// The account was heard from now (its presence).
  void seen_now(int64_t account_id);
  /// "offline", "online", "queued", "ranked", "friendly" or "training".
  std::string status_of(int64_t account_id);
  /// A player as the social lists show him: pseudo, king, level, presence.
  Value player_card(const Account& a);
  /// The king and the banner lists and lobbies show for an account.
  Value king_of(const Account& a);
  Value standard_of(const Account& a);
  /// The account with that pseudo; refuses with 404.
  Account player_named(const std::string& typed);
  /// What a profile shows of the viewer's relation with its player: the
  /// relation ("self", "friend", "incoming", "outgoing", "blocked" or
  /// "none"), the link and block ids, presence and friend code.
  void add_relation(Value& profile, int64_t viewer_id, const Account& player);
  /// The friend of `me` a thread is with; refuses when there is none.
  Account thread_partner(int64_t me, const std::string& pseudo);

  // Squads (SquadRoutes.cpp).
  static const std::vector<Route>& squad_routes();
  Value route_squads(Ctx& c);
  Value route_squad_create(Ctx& c);
  Value route_squad_rename(Ctx& c);
  Value route_squad_add(Ctx& c);
  Value route_squad_kick(Ctx& c);
  Value route_squad_play(Ctx& c);
  Value route_squad_leave(Ctx& c);
  Value route_squad_disband(Ctx& c);
  Value route_squad_messages(Ctx& c);
  Value route_squad_send(Ctx& c);
  Value squads_reply(int64_t account_id);
  /// The squad of the path, of which the caller is a member (404) and,
  /// when `leader_only`, the leader (403).
  SquadRow squad_for(Ctx& c, bool leader_only);
  int64_t squads_of_size(int64_t account_id, int64_t size);
  void drop_squad_from_queue(int64_t squad_id);
  /// Takes the account out of the squad (inside the caller's transaction):
  /// the squad goes once empty, the crown to the first member left.
  void leave_squad(const SquadRow& squad, int64_t account_id);

  // Private lobbies (LobbyRoutes.cpp).
  struct LobbyMember {
    int64_t account_id;
    int64_t team;        ///< 0 (the host's side at first) or 1
    bool ready;
    std::string hero;
    int64_t read;        ///< messages of the room chat he has seen (of `messages_total`)
    std::string address; ///< the client address he joined from
  };
  struct LobbyMessage {
    int64_t from_id;
    std::string body;
    int64_t sent_at;
  };
  struct Lobby {
    std::string code;
    std::string mode;
    std::string opponent = "friend";  ///< "friend" (players) or "ia" (bots)
    int64_t host_id = 0;
    std::vector<LobbyMember> members;  ///< in joining order
    std::set<int64_t> invited;
    std::deque<LobbyMessage> messages;  ///< the latest ones, oldest first
    int64_t messages_total = 0;         ///< every message the room ever had
    int64_t match_id = 0;  ///< the lobby's match while it runs
    double last_call = 0;  ///< when a member last called about it
  };
  static const std::vector<Route>& lobby_routes();
  Value route_party_state(Ctx& c);
  Value route_party_create(Ctx& c);
  Value route_party_join(Ctx& c);
  Value route_party_leave(Ctx& c);
  Value route_party_opponent(Ctx& c);
  Value route_party_invite(Ctx& c);
  Value route_party_team(Ctx& c);
  Value route_party_mode(Ctx& c);
  Value route_party_ready(Ctx& c);
  Value route_party_hero(Ctx& c);
  Value route_party_kick(Ctx& c);
  Value route_party_start(Ctx& c);
  Value route_party_messages(Ctx& c);
  Value route_party_send(Ctx& c);
  /// The lobby state of an account (status, invitations, its lobby, the
  /// seat of its match).
  Value party_state(int64_t account_id);
  Lobby* lobby_of(int64_t account_id);
  /// The caller's lobby (404 without one); `host_only` refuses others (403).
  Lobby& my_lobby(Ctx& c, bool host_only);
  static LobbyMember* member_of(Lobby& lobby, int64_t account_id);
  /// A lobby whose match is over waits again.
  void settle_lobby(Lobby& lobby);
  bool lobby_ready(const Lobby& lobby, std::vector<std::string>* waiting);
  std::optional<int64_t> free_team(const Lobby& lobby);
  Value invitations_of(int64_t account_id);
  void invite(Lobby& lobby, int64_t account_id);
  void uninvite(Lobby& lobby, int64_t account_id);
  void forget_invitations_between(int64_t a, int64_t b);
  void leave_lobby(int64_t account_id);
  /// Ends the lobby: its members are out of it, its invitations gone.
  void end_lobby(const std::string& code);
  /// Ends the lobbies none of whose members called for the idle time.
  void end_idle_lobbies(double now);
  std::string fresh_lobby_code();
  std::string owned_hero(const Account& a, const Value& body);

  /// The route's reply (unused when the route answers later).
  Value dispatch(Ctx& c, bool reports_only);
  /// Runs `work` on the hashing pool, then `then` with its result on the
  /// loop thread; the reply is `then`'s value, or its refusal.
  void off_loop(Ctx& c, HashPool::Work work, std::function<Value(const std::string&)> then);
  /// Refuses with 429 when the key must wait; logs it (rate-limited).
  void check_throttle(const Throttle& t, const std::string& key, const std::string& kind, const std::string& what);
  bool log_allowed(const std::string& kind);
  /// Refuses a pseudo that another account has, or one that looks like it.
  void check_pseudo_free(const std::string& pseudo, int64_t own_id);
  /// Live matches and queue places held from a client address.
  int64_t held_by_address(const std::string& address) const;
  /// Refuses with 429 when the address already holds its share.
  void check_address_share(const std::string& address);
  void watch_adopted();
  /// Loads the king and banner catalogues and the shop; "" when all is well.
  std::string load_shop();
  Account authorised(Ctx& c);

  // Accounts (AccountRoutes.cpp).
  Value user_record(const Account& a);
  Value ratings_of(int64_t account_id);
  Value progression_of(const Account& a);
  /// A level from experience: the level, the experience gained in it and
  /// what it asks in all (0 at the top level).
  struct LevelInfo {
    int64_t level, in_level, for_level;
  };
  LevelInfo level_info(int64_t xp) const;
  int64_t level_of(const Account& a) const;
  // The same from the account's stored ratings, read once.
  Value ratings_value(int64_t account_id, const std::vector<Rating>& stored);
  Value progression_value(const Account& a, const std::vector<Rating>& stored);
  Value session_reply(const Account& a);
  void check_pow(const Value& body);
  /// The address signed in to the account of that e-mail just now.
  void remember_sign_in(const std::string& email, const std::string& address);
  /// Whether it did within the trust period.
  bool signed_in_from(const std::string& email, const std::string& address) const;
  /// Refuses a claim for an e-mail already in use, counted per account and
  /// address (past their share, 429 before the e-mail is looked up).
  void refuse_taken_email(int64_t account_id, const std::string& address);
  std::string fresh_guest_pseudo();
  /// A new account's starting record (gold, default hero, friend code).
  Account fresh_account();
  /// Stores a new account and gives it the default hero; sets its id.
  void insert_account(Account& a);
  /// Writes a mail with a fresh link to the outbox; refuses with 503 when
  /// it cannot be written (inside a transaction, that undoes the change).
  void send_mail(const Account& a, const std::string& kind);
  bool outbox_writable();

  // Matches (MatchRoutes.cpp).
  const ModeInfo& mode_info(const std::string& mode);
  /// A match with its seats: each player at the slot given by `slots`
  /// (in order when empty), bots on the slots left.
  int64_t create_match(const std::string& mode, bool ranked, bool training,
                       const std::vector<QueueEntry>& players, const std::vector<int64_t>& slots = {});
  bool launch(LiveMatch& live);
  int64_t free_port();
  void on_listening(int64_t match_id);
  void on_exited(int64_t match_id, int code);
  void close_unreported(int64_t match_id, const std::string& reason);
  void fail_waiting(LiveMatch& live, int status, const std::string& error);
  Value seat_of(const MatchRow& m, const MatchSeatRow& s);
  Value match_summary(const MatchRow& m, int64_t account_id);
  std::optional<int64_t> active_match_of(int64_t account_id);
  void match_queues();
  /// Players for one match of a queue, each party (a player alone or a
  /// whole squad) on one team, with the slot of each; false when the queue
  /// cannot fill one yet.
  bool pick_match(const ModeInfo& info, const std::string& mode, bool ranked, double now,
                  std::vector<QueueEntry>& picked, std::vector<int64_t>& slots);
  /// Takes the account out of the queue, with its squad when it queued with one.
  void leave_queue(int64_t account_id);
  void tick_once();
  void apply_result(MatchRow& m, const Value& report);

  Store& store_;
  MatchLauncher& launcher_;
  BackendConfig cfg_;
  Clock clock_;
  std::map<std::string, ModeInfo> modes_;
  std::vector<std::string> roster_;  ///< hero ids in file order
  std::map<std::string, int64_t> hero_prices_;  ///< hero id -> gold price, 0 for the default hero
  Value progression_;                 ///< data/progression.json
  const cosmetics::CosmeticCatalog* king_catalog_ = nullptr;      ///< data/king_pieces.json
  const cosmetics::CosmeticCatalog* standard_catalog_ = nullptr;  ///< data/standard.json
  ShopCatalog shop_;                  ///< data/shop.json
  std::string default_skin_;          ///< the ready-made king a new account wears
  std::vector<QueueEntry> queue_;     ///< every queued player, in arrival order
  std::map<int64_t, LiveMatch> live_;  ///< matches whose server was started
  std::map<int64_t, std::string> secrets_;  ///< report secret of each live match, never stored
  int64_t port_cursor_ = 0;
  std::map<std::string, double> retry_at_;  ///< per queue: no new match before this time           ///< where the next free-port search starts
  double last_cleanup_ = 0;
  int64_t mail_serial_ = 0;
  std::unique_ptr<HashPool> pool_;
  std::string dummy_hash_;  ///< checked against for an unknown e-mail, so that it costs the same
  Throttle login_by_pair_, login_by_account_, login_by_address_, mail_by_account_, mail_by_address_;
  Throttle claim_taken_by_account_, claim_taken_by_address_;
  /// E-mail -> the client addresses that signed in to that account, with
  /// when they last did (a few per account, the latest kept).
  std::unordered_map<std::string, std::vector<std::pair<std::string, double>>> signed_in_from_;
  LogGate log_gate_;
  std::vector<std::string> emotes_;            ///< emote ids of data/emotes.json
  std::unordered_map<int64_t, double> last_seen_;  ///< account -> last request, for presence
  std::map<std::string, Lobby> lobbies_;       ///< private lobbies by code
  std::map<int64_t, std::string> lobby_by_member_;
  std::map<int64_t, std::set<std::string>> invited_to_;  ///< account -> codes of the lobbies inviting it
  double last_lobby_check_ = 0;
  Pace message_pace_;
  Throttle lobby_by_account_, lobby_by_address_, code_by_account_, code_by_address_;
  double last_adopted_check_ = 0;
  double last_ports_warning_ = -1e18;
};

}  // namespace vh::backend
