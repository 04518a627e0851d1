#pragma once
// The profile, the ladder and the season: the ladder of each mode, another
// player's public profile, the bio and pseudo, the season recap seen; and
// the ratings and levels every record shows.

#include <cstdint>
#include <vector>

#include "backend/ServiceContext.h"

namespace vh::backend {

class LadderService : public DomainService {
 public:
  using DomainService::DomainService;
  void bind(Router& router) override;

  Value ratings_of(int64_t account_id);
  Value progression_of(const Account& a);
  // The same from the account's stored ratings, read once.
  Value ratings_value(int64_t account_id, const std::vector<Rating>& stored);
  Value progression_value(const Account& a, const std::vector<Rating>& stored);
  /// A level from experience: the level, the experience gained in it and
  /// what it asks in all (0 at the top level).
  struct LevelInfo {
    int64_t level, in_level, for_level;
  };
  LevelInfo level_info(int64_t xp) const;
  int64_t level_of(const Account& a) const;

 private:
  Value route_ladder(Ctx& c);
  Value route_season_ack(Ctx& c);
  Value route_player(Ctx& c);
  Value route_profile(Ctx& c);
};

}  // namespace vh::backend
