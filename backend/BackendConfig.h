#pragma once
// The backend's settings: the command-line options of the program, read by
// every domain service through the shared context.

#include <cstdint>
#include <string>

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

}  // namespace vh::backend
