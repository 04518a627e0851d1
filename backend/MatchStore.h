#pragma once
// The store's matches with their seats, and the history read from them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vh::backend {

/// One match the service started.
struct MatchRow {
  int64_t id = 0;
  std::string mode;            // "1v1", "2v2" or "3v3"
  std::string map;
  bool ranked = false;
  bool training = false;
  std::string status;          // "starting", "running", "finished", "abandoned"
  int64_t port = 0;
  std::string secret_hash;     // SHA-256 of the report secret, hex
  int64_t created_at = 0;
  int64_t ended_at = 0;
  int64_t winner_team = -1;
  double duration_s = 0.0;
  std::string reason;          // the result report's reason; empty until it came
  int64_t pid = 0;             // process id of its server; 0 before it was started
};

/// One seat of a match: a player (account_id above 0) or a bot.
struct MatchSeatRow {
  int64_t match_id = 0;
  int64_t slot = 0;
  int64_t team = 0;
  int64_t account_id = 0;      // 0 for a bot seat
  std::string bot;             // bot role, empty for a player
  std::string pseudo;          // the name shown in the match
  std::string hero;
  std::string join_token;
  std::string result;          // "", "win", "loss" or "none"
  int64_t rating_before = 0;
  int64_t rating_after = 0;
  int64_t xp_gained = 0;
  int64_t gold_gained = 0;
  int64_t trophy_gained = 0;
};

/// Matches and their seats.
class MatchStore {
 public:
  virtual ~MatchStore() = default;

  virtual int64_t create_match(const MatchRow& m) = 0;   // gives the new id
  virtual std::optional<MatchRow> match_by_id(int64_t id) = 0;
  virtual void update_match(const MatchRow& m) = 0;
  virtual std::vector<MatchRow> matches_with_status(const std::string& status) = 0;
  virtual void add_seat(const MatchSeatRow& s) = 0;
  virtual std::vector<MatchSeatRow> seats_of(int64_t match_id) = 0;  // by slot
  virtual void update_seat(const MatchSeatRow& s) = 0;   // addressed by match and slot
  /// The finished matches an account sat in, newest first (a match still
  /// starting or running, or closed without a result, is no history yet).
  virtual std::vector<MatchRow> matches_of(int64_t account_id, int64_t limit) = 0;
  /// How many finished matches the account played with each hero, most first.
  virtual std::vector<std::pair<std::string, int64_t>> heroes_played(int64_t account_id) = 0;
};

}  // namespace vh::backend
