// The profile, the ladder and the season: the ladder of each mode, another
// player's public profile, the bio and pseudo, the season recap seen.

#include <cmath>

#include "backend/Identity.h"
#include "backend/ServiceSupport.h"
#include "core/Credentials.h"

namespace vh::backend {

namespace {

// A limit in bytes, not letters: in UTF-8 an accented letter such as é takes two, so 600 bytes
// hold only 300 of them.
constexpr int64_t BIO_MAX_BYTES = 600;
constexpr int64_t LADDER_ROWS = 100;

}  // namespace

const std::vector<BackendService::Route>& BackendService::ladder_routes() {
  // Built once at the first call and kept, so the reference handed back stays valid. The ladder
  // has false in its third field and its handler never reads c.me, while season/ack and profile
  // have true and start from it.
  static const std::vector<Route> routes{
      {"GET", "ladder", false, &BackendService::route_ladder},
      {"POST", "season/ack", true, &BackendService::route_season_ack},
      {"GET", "players/*", true, &BackendService::route_player},
      {"POST", "profile", true, &BackendService::route_profile},
  };
  return routes;
}

Value BackendService::route_ladder(Ctx& c) {
  const std::string mode = query_param(c.req.query, "mode");
  if (!is_mode(mode)) throw ApiError{400, "mode inconnu"};
  Value rows = Value::array();
  int64_t rank = 0;
  for (const LadderRow& r : store_.ladder(mode, LADDER_ROWS))
    rows.push_back(Value{{"rank", ++rank}, {"pseudo", r.pseudo}, {"rating", r.rating}, {"games_played", r.games_played}});
  Value season = Value::object();
  const double now = clock_();
  // Past its end the season stays an empty object. Days are rounded up: 100000 seconds left make
  // about 1.16 days, shown as 2, so the last day reads 1 and not 0.
  if (cfg_.season_end > now) {
    season["name"] = cfg_.season_name;
    season["days_left"] = static_cast<int64_t>(std::ceil((cfg_.season_end - now) / 86400.0));
  }
  return Value{{"mode", mode}, {"ladder", rows}, {"season", season}, {"placement_games", cfg_.placement_games}};
}

Value BackendService::route_season_ack(Ctx& c) {
  Account a = *c.me;
  // Only the recap is emptied, but the whole account record is written back from this copy.
  a.season_recap.clear();
  store_.transaction([&] {
    store_.update_account(a);
    return true;
  });
  return Value::object();
}

Value BackendService::route_player(Ctx& c) {
  const auto a = store_.account_by_pseudo(c.params.at(0));
  if (!a) throw ApiError{404, "joueur introuvable"};
  // The first hero of this list becomes favourite_hero; when the list is empty the account's hero
  // field stands in.
  const auto played = store_.heroes_played(a->id);
  Value matches = Value::array();
  for (const MatchRow& m : store_.matches_of(a->id, 10)) matches.push_back(match_summary(m, a->id));
  return Value{{"player", Value{{"pseudo", a->pseudo},
                                {"bio", a->bio},
                                {"hero", a->hero},
                                {"xp", a->xp},
                                {"ratings", ratings_of(a->id)},
                                {"progression", progression_of(*a)},
                                {"best_season", nullptr},
                                {"favourite_hero", played.empty() ? a->hero : played.front().first},
                                {"king", look_config(*a, KING_LOOK)},
                                {"equipped_skin", worn_skin(*a)},
                                {"standard", look_config(*a, STANDARD_LOOK)},
                                {"matches", matches}}}};
}

Value BackendService::route_profile(Ctx& c) {
  Account a = *c.me;
  const bool has_bio = c.body.contains("bio"), has_pseudo = c.body.contains("pseudo");
  if (!has_bio && !has_pseudo) throw ApiError{400, "champ manquant : bio"};
  if (has_bio) {
    const std::string bio = text_field(c.body, "bio");
    if (static_cast<int64_t>(bio.size()) > BIO_MAX_BYTES) throw ApiError{400, "bio trop longue"};
    a.bio = bio;
  }
  // A refused pseudo throws before update_account is reached, so a bio sent in the same call is
  // not saved either.
  store_.transaction([&] {
    if (has_pseudo) {
      // Normalised before it is judged, so that the rules and the free check see the very text
      // that will be stored.
      const std::string pseudo = nfkc(trim_spaces(text_field(c.body, "pseudo")));
      if (!valid_pseudo(pseudo)) throw ApiError{400, PSEUDO_RULES};
      check_pseudo_free(pseudo, a.id);
      a.pseudo = pseudo;
      // The skeleton has to change with the pseudo, or look-alikes would be compared with the old
      // name.
      a.pseudo_skeleton = pseudo_skeleton(pseudo);
    }
    store_.update_account(a);
    return true;
  });
  return Value{{"user", user_record(a)}};
}

}  // namespace vh::backend
