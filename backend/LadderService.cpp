// The profile, the ladder and the season: the ladder of each mode, another
// player's public profile, the bio and pseudo, the season recap seen.

#include <cmath>

#include "backend/AccountService.h"
#include "backend/Identity.h"
#include "backend/LadderService.h"
#include "backend/MatchService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"
#include "backend/ShopService.h"
#include "backend/SocialService.h"
#include "core/Credentials.h"

namespace vh::backend {

namespace {

constexpr int64_t BIO_MAX_BYTES = 600;
constexpr int64_t LADDER_ROWS = 100;

}  // namespace

// Handlers are tied to route names here, not to paths: a name such as "player_profile" is all that
// links a route to its method.
void LadderService::bind(Router& router) {
  router.bind("ladder", this, &LadderService::route_ladder);
  router.bind("season_ack", this, &LadderService::route_season_ack);
  router.bind("player_profile", this, &LadderService::route_player);
  router.bind("profile", this, &LadderService::route_profile);
}

Value LadderService::ratings_of(int64_t account_id) { return ratings_value(account_id, store_.ratings_of_account(account_id)); }

// Reads the ratings itself. A caller that needs both the ratings and the progression can read them
// once and pass them to the two methods that take a stored list.
Value LadderService::progression_of(const Account& a) { return progression_value(a, store_.ratings_of_account(a.id)); }

Value LadderService::ratings_value(int64_t account_id, const std::vector<Rating>& stored) {
  Value out = Value::object();
  // Goes over the known modes rather than the stored rows, so the answer has the same keys for
  // every player: a mode without a row shows the initial rating, no games and all the placement
  // games left.
  for (const std::string& mode : MODES) {
    Rating r{account_id, mode, cfg_.initial_rating, 0, 0, 0, cfg_.placement_games};
    for (const Rating& s : stored)
      if (s.mode == mode) r = s;
    out[mode] = Value{{"rating", r.rating},
                      {"games_played", r.games_played},
                      {"wins", r.wins},
                      {"losses", r.losses},
                      {"placement_left", r.placement_left}};
  }
  return out;
}

// Spends the experience level by level: level 1 asks level_base, and each level after it
// level_step more. With the fallbacks 1000 and 2000, 4500 points pay 1000 for level 1 and 3000 for
// level 2, which gives level 3 with 500 gained out of 5000. Negative experience counts as 0.
LadderService::LevelInfo LadderService::level_info(int64_t xp) const {
  const Value& curve = object_at(data_.progression, "xp");
  const int64_t base = read_whole(curve, "level_base", 1000);
  const int64_t step = read_whole(curve, "level_step", 2000);
  const int64_t max_level = read_whole(curve, "max_level", 50);
  // The top level asks 0, which is also how a reader of LevelInfo knows that nothing is left to
  // gain.
  auto asks = [&](int64_t level) { return level >= max_level ? int64_t{0} : base + step * (std::max<int64_t>(1, level) - 1); };
  int64_t left = std::max<int64_t>(0, xp), level = 1;
  while (level < max_level && left >= asks(level)) {
    left -= asks(level);
    ++level;
  }
  // Experience beyond the top level is dropped, so that in_level reads 0 there as for_level does.
  return LevelInfo{level, asks(level) == 0 ? 0 : left, asks(level)};
}

int64_t LadderService::level_of(const Account& a) const { return level_info(a.xp).level; }

Value LadderService::progression_value(const Account& a, const std::vector<Rating>& stored) {
  const LevelInfo info = level_info(a.xp);
  Value out{{"level", info.level},
            {"xp", std::max<int64_t>(0, a.xp)},
            {"xp_in_level", info.in_level},
            {"xp_for_level", info.for_level}};
  // The grade comes from the best rating among the modes where the player
  // is placed; before any placement there is none.
  std::optional<Rating> best;
  // The comparison is strict: of two equal ratings, the one whose mode comes first in MODES stays.
  // A row without a game played is passed over even when it has no placement left.
  for (const std::string& mode : MODES)
    for (const Rating& r : stored)
      if (r.mode == mode && r.placement_left <= 0 && r.games_played > 0 && (!best || r.rating > best->rating)) best = r;
  if (best) {
    int64_t grade = 0;
    // The last threshold reached wins, so the list has to rise. With 0, 1000 and 1200, a rating of
    // 1100 gives grade 1. A rating below them all, or no list, leaves grade 0.
    const Value& thresholds = member(data_.progression, "grade_thresholds");
    if (thresholds.is_array())
      for (size_t i = 0; i < thresholds.size(); ++i)
        if (best->rating >= whole_of(thresholds[i], 0)) grade = static_cast<int64_t>(i);
    out["grade"] = grade;
    out["grade_mode"] = best->mode;
  } else {
    // Null and not 0, because 0 is a real grade, the lowest.
    out["grade"] = nullptr;
    out["grade_mode"] = "";
  }
  return out;
}

Value LadderService::route_ladder(Ctx& c) {
  const std::string mode = query_param(c.req.query, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  Value rows = Value::array();
  int64_t rank = 0;
  for (const LadderRow& r : store_.ladder(mode, LADDER_ROWS))
    rows.push_back(Value{{"rank", ++rank}, {"pseudo", r.pseudo}, {"rating", r.rating}, {"games_played", r.games_played}});
  Value season = Value::object();
  // One reading of the clock serves both the test and the count, so days_left is at least 1
  // whenever it is given.
  const double now = clock_();
  if (cfg_.season_end > now) {
    season["name"] = cfg_.season_name;
    season["days_left"] = static_cast<int64_t>(std::ceil((cfg_.season_end - now) / 86400.0));
  }
  return Value{{"mode", mode}, {"ladder", rows}, {"season", season}, {"placement_games", cfg_.placement_games}};
}

Value LadderService::route_season_ack(Ctx& c) {
  Account a = *c.me;
  a.season_recap.clear();
  store_.transaction([&] {
    store_.update_account(a);
    return true;
  });
  return Value::object();
}

Value LadderService::route_player(Ctx& c) {
  const auto a = store_.account_by_pseudo(c.params.at(0));
  if (!a) throw ApiError{404, "joueur introuvable"};
  const auto played = store_.heroes_played(a->id);
  Value history = Value::array();
  for (const MatchRow& m : store_.matches_of(a->id, 10)) history.push_back(matches().match_summary(m, a->id));
  Value player{{"pseudo", a->pseudo},
               {"bio", a->bio},
               {"hero", a->hero},
               {"xp", a->xp},
               {"ratings", ratings_of(a->id)},
               {"progression", progression_of(*a)},
               {"best_season", nullptr},
               {"favourite_hero", played.empty() ? a->hero : played.front().first},
               {"king", shop().look_config(*a, ShopService::KING_LOOK)},
               {"equipped_skin", shop().worn_skin(*a)},
               {"standard", shop().look_config(*a, ShopService::STANDARD_LOOK)},
               {"matches", history}};
  // This step depends on who asks: it gets the caller's id beside the viewed account, and has to
  // run before the record is wrapped into the answer.
  social().add_relation(player, c.me->id, *a);
  return Value{{"player", player}};
}

Value LadderService::route_profile(Ctx& c) {
  Account a = *c.me;
  const bool has_bio = c.body.contains("bio"), has_pseudo = c.body.contains("pseudo");
  if (!has_bio && !has_pseudo) throw ApiError{400, "champ manquant : bio"};
  if (has_bio) {
    const std::string bio = text_field(c.body, "bio");
    if (static_cast<int64_t>(bio.size()) > BIO_MAX_BYTES) throw ApiError{400, "bio trop longue"};
    a.bio = bio;
  }
  store_.transaction([&] {
    if (has_pseudo) {
      const std::string pseudo = nfkc(trim_spaces(text_field(c.body, "pseudo")));
      if (!valid_pseudo(pseudo)) throw ApiError{400, PSEUDO_RULES};
      // Checked inside the transaction that writes, so that the name is not taken in between. The
      // caller's own id goes along, as his present pseudo is in the store too.
      accounts().check_pseudo_free(pseudo, a.id);
      a.pseudo = pseudo;
      a.pseudo_skeleton = pseudo_skeleton(pseudo);
    }
    store_.update_account(a);
    return true;
  });
  // Built from the changed copy, so the answer already shows the new bio and pseudo.
  return Value{{"user", accounts().user_record(a)}};
}

}  // namespace vh::backend
