// The screenshot tool's staging of the private rooms: the private-lobby
// window's idle view with one invitation ("partydoor"), and a 3v3 room with
// friends whose room chat is open on three messages ("lobbychat").
#include "client/app/ClientMain.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/pages/LobbyPage.h"
#include "client/screenshot/ScreenshotPageScenes.h"
#include "client/screenshot/ScreenshotTool.h"
#include "client/services/Emotes.h"

namespace vh::client {

namespace {

MenuScreens* menus_of(ScreenshotTool& t) {
  GameUi* u = t.main() ? t.main()->ui() : nullptr;
  return u ? u->menus() : nullptr;
}

}  // namespace

Value staged_idle_party() {
  return Value{{"status", "idle"},
               {"invites", Value::array({Value{{"code", "BASTIDE"}, {"mode", "2v2"}, {"from", "Childebert"},
                                               {"players", 2}, {"needed", 4}}})}};
}

Value staged_trio_room(const std::string& opponent) {
  auto member = [](const char* pseudo, const char* hero, bool me, int64_t team, bool ready, const char* skin,
                   int64_t level) {
    return Value{{"pseudo", pseudo}, {"hero", hero}, {"host", me}, {"me", me}, {"team", team},
                 {"ready", ready}, {"skin", skin}, {"level", level}};
  };
  return Value{{"status", "lobby"},
               {"lobby",
                {{"code", "MOTTE"},
                 {"mode", "3v3"},
                 {"host", "Aldric"},
                 {"is_host", true},
                 {"needed", 6},
                 {"capacity", 3},
                 {"teams", Value::array({0, 1})},
                 {"balanced", false},
                 {"ready", true},
                 {"waiting", Value::array()},
                 {"unread", 2},
                 {"opponent", opponent},
                 {"members", Value::array({member("Aldric", "tank", true, 0, true, "king_valiant", 7),
                                           member("Childebert", "ranged", false, 0, true, "king_sun", 5),
                                           member("Brunehaut", "melee", false, 1, false, "king_dread", 8)})}}}};
}

Value staged_room_thread(Emotes& catalogue) {
  // The foe's emote: the catalogue's first one.
  const Value emotes = catalogue.all();
  const std::string emote = emotes.empty() ? "smile" : read_text(emotes[0], "id", "smile");
  return Value{{"code", "MOTTE"},
               {"messages",
                Value::array({Value{{"id", 1}, {"mine", false}, {"from", "Childebert"},
                                    {"body", "On prend la tour du milieu d'abord ?"}, {"emote", ""}},
                              Value{{"id", 2}, {"mine", true}, {"from", "Aldric"},
                                    {"body", "Oui, et le dragon juste après."}, {"emote", ""}},
                              Value{{"id", 3}, {"mine", false}, {"from", "Brunehaut"},
                                    {"body", Emotes::token(emote)}, {"emote", emote}}})}};
}

void stage_partydoor(ScreenshotTool& t) {
  MenuScreens* m = menus_of(t);
  if (!m) return;
  m->show_page("lobby");
  // The window's own poll has pushed the logged-out idle state: the staged
  // invitation replaces it.
  m->open_party();
  m->show_party(staged_idle_party());
}

void stage_lobbychat(ScreenshotTool& t) {
  MenuScreens* m = menus_of(t);
  if (!m) return;
  m->show_page("lobby");
  m->set_my_king(KingAvatar::preset("king_valiant"), Value("flag_4~vert~pole_3~emblem_sword"));
  LobbyPage* p = m->lobby_page;
  if (!p) return;
  p->set_hero_choice("tank");
  m->show_party(staged_trio_room("friend"));
  // Opened after the room state: outside a room the chat stays shut.
  p->toggle_chat(true);
  m->show_lobby_thread(staged_room_thread(*t.main()->context().emotes));
}

}  // namespace vh::client
