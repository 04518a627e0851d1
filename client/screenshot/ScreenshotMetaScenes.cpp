// The screenshot tool's scenes of the windows over the home page: the
// ladder, the player's own profile, a friend's profile and the season recap,
// each with its prepared backend reply.
#include "client/app/ClientMain.h"
#include "client/screenshot/ScreenshotTool.h"

namespace vh::client {

namespace {


/// The player's pseudonym in every payload of these scenes.
constexpr const char* ME = "Aldric";

}  // namespace

// Like the other scenes here, it does nothing when the tool has no UI to fill.
void ladder_stage(ScreenshotTool& t) {
  GameUi* u = t.ui();
  if (!u) return;
  // Rows come ranked, with falling ratings. The player sits second, so the scene shows the own row
  // between others.
  const Value rows = Value::array({
      Value{{"rank", 1}, {"pseudo", "Frédégonde"}, {"rating", 1482}, {"games_played", 64}},
      Value{{"rank", 2}, {"pseudo", ME}, {"rating", 1416}, {"games_played", 41}},
      Value{{"rank", 3}, {"pseudo", "Childebert"}, {"rating", 1357}, {"games_played", 52}},
      Value{{"rank", 4}, {"pseudo", "Brunehaut"}, {"rating", 1298}, {"games_played", 23}},
  });
  const Value season{{"number", 3}, {"name", "Saison 3"}, {"days_left", 12}, {"closed", false}};
  // `ME` is passed again so that it matches the pseudonym in row 2; the final 0 means no placement
  // matches are left.
  u->show_ladder("1v1", rows, ME, season, 0);
}

void profile_stage(ScreenshotTool& t) {
  GameUi* u = t.ui();
  if (!u) return;
  // Three different cases, newest id first: a ranked duel won, a ranked team match lost with an
  // ally listed, and an unranked win whose rating change is null and not 0.
  const Value matches = Value::array({
      Value{{"id", 311}, {"result", "win"}, {"mode", "1v1"}, {"ranked", true}, {"allies", Value::array()},
            {"opponents", Value::array({"Childebert"})}, {"duration_s", 312}, {"rating_delta", 16}},
      Value{{"id", 309}, {"result", "loss"}, {"mode", "2v2"}, {"ranked", true}, {"allies", Value::array({"Brunehaut"})},
            {"opponents", Value::array({"Dagobert", "Frédégonde"})}, {"duration_s", 547}, {"rating_delta", -12}},
      Value{{"id", 305}, {"result", "win"}, {"mode", "1v1"}, {"ranked", false}, {"allies", Value::array()},
            {"opponents", Value::array({"Dagobert"})}, {"duration_s", 198}, {"rating_delta", nullptr}},
  });
  // The figures agree with each other and with the ladder scene: in 1v1, 24 wins and 17 losses
  // make the 41 games, at the same rating of 1416. The 2v2 entry covers the unplaced case, with 2
  // games played and 3 placements left. The level bar stands at 1800 of 13000, about 14 percent.
  u->show_profile(Value{
      {"pseudo", ME},
      {"equipped_skin", "king_valiant"},
      {"favourite_hero", "ranged"},
      {"email", "aldric@example.org"},
      {"progression",
       {{"level", 7}, {"xp", 37800}, {"xp_in_level", 1800}, {"xp_for_level", 13000}, {"grade", 4},
        {"grade_mode", "1v1"}}},
      {"bio", "Je tiens le pont du nord."},
      {"friend_code", "418205337"},
      {"online", true},
      {"ratings",
       {{"1v1", {{"rating", 1416}, {"games_played", 41}, {"wins", 24}, {"losses", 17}, {"placement_left", 0},
                 {"placed", true}}},
        {"2v2", {{"rating", 1000}, {"games_played", 2}, {"wins", 1}, {"losses", 1}, {"placement_left", 3},
                 {"placed", false}}}}},
      {"best_season", {{"season", 2}, {"season_name", "Saison 2"}, {"mode", "1v1"}, {"rank", 5}, {"rating", 1390},
                       {"gold", 400}}},
      {"matches", matches},
  });
}

// The counterpart of the player's own profile: `relation` and `link_id` mark a friend, and there
// is no email, rating or match list. It also covers the lowest values, with level 1, no
// experience, an empty bio, and a grade of -1 with an empty mode.
void profilefriend_stage(ScreenshotTool& t) {
  GameUi* u = t.ui();
  if (!u) return;
  u->show_profile(Value{
      {"pseudo", "Childebert"},
      {"equipped_skin", "king_sun"},
      {"relation", "friend"},
      {"link_id", 27},
      {"online", true},
      {"progression", {{"level", 1}, {"xp", 0}, {"xp_in_level", 0}, {"xp_for_level", 1000}, {"grade", -1},
                       {"grade_mode", ""}}},
      {"bio", ""},
      {"friend_code", "772901464"},
  });
}

void season_stage(ScreenshotTool& t) {
  GameUi* u = t.ui();
  if (!u) return;
  // The total equals the sum of the modes, 600 + 350 = 950, so keep them in step when changing
  // one. The two ranks show a first place beside an ordinary one.
  u->show_season_recap(Value{
      {"season", 2},
      {"name", "Saison 2"},
      {"gold", 950},
      {"modes", Value::array({Value{{"mode", "1v1"}, {"rank", 1}, {"rating", 1480}, {"gold", 600}},
                              Value{{"mode", "3v3"}, {"rank", 12}, {"rating", 1230}, {"gold", 350}}})},
  });
}

}  // namespace vh::client
