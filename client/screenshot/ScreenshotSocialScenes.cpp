/*
 * Feeds the social page with fixed, hand-written data, so the scenes need no backend and look the
 * same in each run. A stage function runs a common opening that shows the page and fills its
 * friend and squad lists, then opens one conversation, squad or dialog on top. The order matters:
 * the names and ids opened afterwards are those of entries the lists already hold. The staged ids
 * tie the squad data to the calls that open a squad.
 */
#include "client/screenshot/ScreenshotSocialScenes.h"

#include "client/app/ClientMain.h"
#include "client/pages/SocialPage.h"
#include "client/screenshot/ScreenshotTool.h"

namespace vh::client {

namespace {


// Builds one chat line. The "emote" key is added just for a non-empty emote, so a plain text
// message lacks the key instead of carrying an empty string.
Value message(int64_t id, bool mine, const char* from, const char* at, const char* body, const char* emote = "") {
  Value m{{"id", id}, {"mine", mine}, {"from", from}, {"at", at}, {"body", body}};
  if (*emote) m["emote"] = emote;
  return m;
}

/// The page with its lists, as every social scene starts.
MenuScreens* social_page_with_lists(ScreenshotTool& t) {
  // Null until the client has built its page host; the stage functions test for it and then do
  // nothing.
  MenuScreens* m = t.menus();
  if (!m) return nullptr;
  m->show_page("social");
  m->show_social(staged_friends());
  m->show_squads(staged_squads());
  return m;
}

}  // namespace

// The values agree with each other by hand: "unread_total" is the sum of the friends' unread
// counts (3 + 0 + 0 = 3) and has to follow when one of them changes. Ids differ across the four
// lists (11 to 13, 21, 22, 31), so an id points to one entry. A blocked player carries just an id
// and a pseudo.
Value staged_friends() {
  auto entry = [](int64_t id, const char* pseudo, bool online, int64_t unread, const char* skin, int64_t level,
                  const char* status) {
    return Value{{"id", id},       {"pseudo", pseudo}, {"online", online}, {"unread", unread},
                 {"skin", skin},   {"level", level},   {"status", status}};
  };
  Value brunehaut = entry(11, "Brunehaut", true, 3, "king_dread", 14, "ranked");
  brunehaut["favourite"] = true;
  Value childebert = entry(12, "Childebert", true, 0, "king_sun", 6, "queued");
  childebert["favourite"] = false;
  Value dagobert = entry(13, "Dagobert", false, 0, "king_wise", 9, "offline");
  dagobert["favourite"] = false;
  return Value{{"friends", Value::array({brunehaut, childebert, dagobert})},
               {"incoming", Value::array({entry(21, "Frédégonde", true, 0, "king_noble", 4, "online")})},
               {"outgoing", Value::array({entry(22, "Gontran", false, 0, "king_valiant", 2, "offline")})},
               {"blocked", Value::array({Value{{"id", 31}, {"pseudo", "Mérovée"}}})},
               {"unread_total", 3},
               {"max", 18}};
}

// Squads are grouped into sections by size, and each squad's "size" must equal that of its
// section. "complete" is written out, not computed: the duo has 2 members of 2, the trio 2 of 3.
// The mates repeat the level, king and status they have in staged_friends(), so the two lists
// don't contradict each other.
Value staged_squads() {
  auto mate = [](const char* pseudo, int64_t level, const char* king, bool leader, bool me, const char* status) {
    return Value{{"pseudo", pseudo}, {"level", level}, {"king", king},
                 {"leader", leader}, {"me", me},       {"status", status}};
  };
  const Value duo{{"id", STAGED_DUO},
                  {"name", "Les Lames"},
                  {"size", 2},
                  {"mode", "2v2"},
                  {"leader", "Aliénor"},
                  {"is_leader", true},
                  {"wins", 7},
                  {"losses", 3},
                  {"complete", true},
                  {"unread", 0},
                  {"members", Value::array({mate("Aliénor", 12, "king_valiant", true, true, "online"),
                                            mate("Childebert", 6, "king_sun", false, false, "queued")})}};
  const Value trio{{"id", STAGED_TRIO},
                   {"name", "Trois Couronnes"},
                   {"size", 3},
                   {"mode", "3v3"},
                   {"leader", "Aliénor"},
                   {"is_leader", true},
                   {"wins", 2},
                   {"losses", 4},
                   {"complete", false},
                   {"unread", 1},
                   {"members", Value::array({mate("Aliénor", 12, "king_valiant", true, true, "online"),
                                             mate("Brunehaut", 14, "king_dread", false, false, "ranked")})}};
  return Value{{"sections", Value::array({Value{{"size", 2}, {"max", 3}, {"squads", Value::array({duo})}},
                                          Value{{"size", 3}, {"max", 3}, {"squads", Value::array({trio})}}})}};
}

// The "with" name matches the thread just opened. Times are fixed texts with their UTC offset, not
// taken from the clock.
void stage_social(ScreenshotTool& t) {
  MenuScreens* m = social_page_with_lists(t);
  if (!m) return;
  m->open_thread("Brunehaut");
  m->show_thread(Value{
      {"with", "Brunehaut"},
      {"messages",
       Value::array({message(1, false, "Brunehaut", "2026-01-05T21:02:10+01:00", "On tente le classé ce soir ?"),
                     message(2, true, "Aliénor", "2026-01-05T21:04:45+01:00", "Avec plaisir, je prends le tank."),
                     message(3, false, "Brunehaut", "2026-01-05T21:07:33+01:00", ":gg:", "gg")})}});
}

void stage_squads(ScreenshotTool& t) {
  MenuScreens* m = social_page_with_lists(t);
  if (!m) return;
  // The same id goes to the opened squad and to its thread; change both together.
  m->open_squad(STAGED_DUO);
  m->show_squad_thread(Value{
      {"squad", STAGED_DUO},
      {"name", "Les Lames"},
      {"messages",
       Value::array({message(1, false, "Childebert", "2026-01-05T20:41:00+01:00", "Prêt pour une partie ?"),
                     message(2, true, "Aliénor", "2026-01-05T20:42:18+01:00", "Je lance dans une minute."),
                     message(3, false, "Childebert", "2026-01-05T20:43:02+01:00", ":cool:", "cool")})}});
}

// Uses the trio because it still has a free place (2 members of 3), whereas the duo is full.
void stage_squadinvite(ScreenshotTool& t) {
  MenuScreens* m = social_page_with_lists(t);
  if (!m) return;
  m->open_squad(STAGED_TRIO);
  m->social_page->open_invite(STAGED_TRIO);
}

void stage_squadleave(ScreenshotTool& t) {
  MenuScreens* m = social_page_with_lists(t);
  if (!m) return;
  // _ask_leave() takes no squad id, so the squad is opened first.
  m->open_squad(STAGED_DUO);
  m->social_page->_ask_leave();
}

}  // namespace vh::client
