/*
 * Fills the hero, play and end-of-match pages with fixed data, so that each scene shows one chosen
 * state. The functions that return a Value only assemble data; the staging functions take the
 * menus from the tool, do nothing when there are none, and otherwise push that data into the
 * pages. Where a scene opens a page by name, it does so before handing over the data. The hero
 * scenes also read the client's own roster, so their content follows the heroes it holds.
 */
#include "client/screenshot/ScreenshotPageScenes.h"

#include "client/app/ClientMain.h"
#include "client/pages/EndPage.h"
#include "client/pages/HeroPage.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/pages/LobbyPage.h"
#include "client/screenshot/ScreenshotTool.h"

namespace vh::client {

// Team and alive go together: the three players of team 0 are alive, the two of team 1 are not.
// Both end scenes read this one list, so a change here shows in each of them.
Value staged_podium_players() {
  // A banner packed from flag, cloth, pole and the emblem they share.
  auto banner = [](const char* flag, const char* cloth, const char* pole) {
    // The first part is made a std::string because two char pointers cannot be added. The first
    // player's banner comes out as flag_2~bleu~pole_2~emblem_lion.
    return std::string(flag) + "~" + cloth + "~" + pole + "~emblem_lion";
  };
  return Value::array({
      Value{{"id", 0}, {"team", 0}, {"alive", true}, {"skin", "king_valiant"}, {"pseudo", "Aldric"},
            {"hero", "melee"}, {"level", 12}, {"standard", banner("flag_2", "bleu", "pole_2")}},
      Value{{"id", 1}, {"team", 1}, {"alive", false}, {"pseudo", "Brunehaut"}, {"hero", "tank"}, {"level", 8},
            {"skin", "king_dread"}},
      Value{{"id", 2}, {"team", 0}, {"alive", true}, {"skin", "king_sun"}, {"pseudo", "Childebert"},
            {"hero", "ranged"}, {"level", 5}, {"standard", banner("flag_3", "or", "pole_1")}},
      Value{{"id", 3}, {"team", 1}, {"alive", false}, {"pseudo", "Dagobert"}, {"hero", "melee"}, {"level", 3},
            {"skin", "king_wise"}},
      Value{{"id", 4}, {"team", 0}, {"alive", true}, {"skin", "king_noble"}, {"pseudo", "Frédégonde"},
            {"hero", "tank"}, {"level", 21}, {"standard", banner("flag_5", "pourpre", "pole_4")}},
  });
}

// Prices and ownership follow a hero's position in the roster, not its id, so the catalogue adapts
// to whatever heroes the roster lists.
Value staged_hero_catalog(HeroRoster& roster, bool first) {
  const std::vector<std::string> ids = roster.ids();
  Value heroes = Value::array();
  int64_t price = 0, third = 0, lowest = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const bool owned = first ? i < 2 : i == 0;
    heroes.push_back(Value{{"id", ids[i]}, {"name", roster.display_name(ids[i])}, {"price", price},
                           {"owned", owned}});
    // Both prices are noted before the step below raises them: 1000 at index 1 and 2500 at index
    // 2. A roster too short to reach an index leaves its price at 0.
    if (i == 2) third = price;
    if (i == 1) lowest = price;
    // The step itself grows by 500, so the prices run 0, 1000, 2500, 4500, 7000.
    price += 1000 + 500 * static_cast<int64_t>(i);
  }
  // Index 1 is read only when there are two heroes or more, and an empty roster is never indexed.
  const std::string selected = ids.empty() ? "" : ids[first && ids.size() > 1 ? 1 : 0];
  // With three heroes or more this gives 2500 + 150 = 2650, short of the fourth's 4500, or 1000 -
  // 250 = 750, short of the second's 1000. With fewer than two heroes the clamp turns -250 into 0.
  const int64_t gold = first ? third + 150 : std::max<int64_t>(0, lowest - 250);
  return Value{{"selected", selected}, {"balances", Value{{"gold", gold}, {"gems", 40}, {"trophy", 120}}},
               {"heroes", heroes}};
}

void stage_heropage(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  if (!m) return;
  m->show_page("hero");
  m->show_heroes(staged_hero_catalog(*t.main()->context().heroes, true));
}

void stage_herolocked(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  if (!m) return;
  m->show_page("hero");
  m->show_heroes(staged_hero_catalog(*t.main()->context().heroes, false));
  if (HeroPage* h = m->hero_page) {
    // The golden guardian when the roster has him, else its last hero,
    // which this catalogue leaves locked.
    HeroRoster& roster = *t.main()->context().heroes;
    const std::vector<std::string> ids = roster.ids();
    // The || binds tighter than the ?:, so an empty roster also takes the fixed id and back() is
    // never called on an empty vector.
    h->view(roster.has_hero("tank_guardian") || ids.empty() ? "tank_guardian" : ids.back());
    h->show_slot("passif");
  }
}

Value staged_room(bool trio, const std::string& opponent) {
  auto member = [trio](const char* pseudo, const char* hero, bool me, int64_t team, bool ready, const char* skin,
                       int64_t level) {
    // One flag fills both host and me, so the player's own row is the host's row; it is true for
    // Aldric alone, who must match the lobby's host below.
    Value m{{"pseudo", pseudo}, {"hero", hero}, {"host", me}, {"me", me}, {"team", team}, {"ready", ready},
            {"skin", skin}};
    if (trio) m["level"] = level;
    return m;
  };
  // The needed count covers both teams and capacity a single one: 2 x 3 = 6 or 2 x 2 = 4. In the
  // 2v2 room the three members and the awaited Dagobert make up the four.
  Value lobby{{"code", "MOTTE"},
              {"mode", trio ? "3v3" : "2v2"},
              {"host", "Aldric"},
              {"is_host", true},
              {"needed", trio ? 6 : 4},
              {"capacity", trio ? 3 : 2},
              {"teams", Value::array({0, 1})},
              {"balanced", false},
              {"ready", trio},
              {"waiting", trio ? Value::array() : Value::array({"Dagobert"})},
              {"members", Value::array({member("Aldric", "tank", true, 0, true, "king_valiant", 7),
                                        member("Childebert", "ranged", false, 0, true, "king_sun", 5),
                                        member("Brunehaut", "melee", false, 1, false, "king_dread", 8)})}};
  if (trio) {
    lobby["unread"] = 2;
    lobby["opponent"] = opponent;
  }
  return Value{{"status", "lobby"}, {"lobby", lobby}};
}

// The result is null when the menus have no play page, so callers test it before going on. The
// banner is packed in the same order as the podium's: flag, cloth, pole, emblem.
LobbyPage* play_page_with_my_seat(MenuScreens& m) {
  m.show_page("lobby");
  m.set_my_king(m.context().kings->preset("king_valiant"), Value("flag_4~vert~pole_3~emblem_sword"));
  LobbyPage* p = m.lobby_page;
  if (p) p->set_hero_choice("tank");
  return p;
}

void stage_lobby(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  LobbyPage* p = m ? play_page_with_my_seat(*m) : nullptr;
  if (!p) return;
  // The mode moves two steps on from the one the page is in, so the mode in the picture depends on
  // where the page starts.
  p->_cycle_mode();
  p->_cycle_mode();
  p->_dropdowns["red"].list->show();
}

void stage_lobbyia(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  // The returned page serves only as a test here; the call is made for the seat it sets up before
  // the room state arrives.
  if (!m || !play_page_with_my_seat(*m)) return;
  m->show_party(staged_room(true, "ia"));
}

void stage_party(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  if (!m) return;
  m->show_page("lobby");
  m->show_party(staged_room(false, ""));
}

void stage_podium(ScreenshotTool& t) {
  if (MenuScreens* m = t.menus()) m->show_podium(true, 0, PodiumPlayer::from_values(staged_podium_players()));
}

void stage_podiumlost(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  if (!m) return;
  const std::vector<PodiumPlayer> players = PodiumPlayer::from_values(staged_podium_players());
  // The win is shown first and the loss over it from the same players. The loss has to come last,
  // since it is the state the scene leaves on the page.
  m->show_podium(true, 0, players);
  m->show_podium(false, 1, players);
}

}  // namespace vh::client
