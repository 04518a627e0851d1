#pragma once
// The store's ratings and the ladder read from them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vh::backend {

/// A player's standing in one mode.
struct Rating {
  int64_t account_id = 0;
  std::string mode;
  int64_t rating = 0;
  int64_t games_played = 0;
  int64_t wins = 0;
  int64_t losses = 0;
  int64_t placement_left = 0;
};

/// One row of the ladder: a placed player of the mode.
struct LadderRow {
  std::string pseudo;
  int64_t rating = 0;
  int64_t games_played = 0;
};

/// Ratings per mode and the ladder.
class LadderStore {
 public:
  virtual ~LadderStore() = default;

  // Ratings; a mode never played reads as nothing.
  virtual std::optional<Rating> rating_of(int64_t account_id, const std::string& mode) = 0;
  virtual void put_rating(const Rating& r) = 0;
  /// Every mode the account has a rating in, by mode.
  virtual std::vector<Rating> ratings_of_account(int64_t account_id) = 0;
  /// Placed players (placement_left 0) of the mode: rating, then games
  /// played, best first; ties by pseudo.
  virtual std::vector<LadderRow> ladder(const std::string& mode, int64_t limit) = 0;
};

}  // namespace vh::backend
