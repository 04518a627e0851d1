// The screenshot tool's staging of the private rooms: the private-lobby
// window's idle view with one invitation ("partydoor"), and a 3v3 room with
// friends whose room chat is open on three messages ("lobbychat").
#include "client/app/ClientMain.h"
#include "client/pages/LobbyPage.h"
#include "client/screenshot/ScreenshotPageScenes.h"
#include "client/screenshot/ScreenshotTool.h"
#include "client/services/Emotes.h"

namespace vh::client {

Value staged_idle_party() {
  return Value{{"status", "idle"},
               {"invites", Value::array({Value{{"code", "BASTIDE"}, {"mode", "2v2"}, {"from", "Childebert"},
                                               {"players", 2}, {"needed", 4}}})}};
}

Value staged_room_thread(Emotes& catalogue) {
  // The foe's emote: the catalogue's first one.
  const Value emotes = catalogue.all();
  const std::string emote = emotes.empty() ? "smile" : read_text(emotes[0], "id", "smile");
  return Value{{"code", "MOTTE"},
               {"messages",
                Value::array({Value{{"id", 1}, {"mine", false}, {"from", "Childebert"},
                                    {"body", "On prend la tour du milieu d'abord\u00a0?"}, {"emote", ""}},
                              Value{{"id", 2}, {"mine", true}, {"from", "Aldric"},
                                    {"body", "Oui, et le dragon juste après."}, {"emote", ""}},
                              Value{{"id", 3}, {"mine", false}, {"from", "Brunehaut"},
                                    {"body", Emotes::token(emote)}, {"emote", emote}}})}};
}

void stage_partydoor(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  if (!m) return;
  m->show_page("lobby");
  // The window's own poll has pushed the logged-out idle state: the staged
  // invitation replaces it.
  m->open_party();
  m->show_party(staged_idle_party());
}

void stage_lobbychat(ScreenshotTool& t) {
  MenuScreens* m = t.menus();
  LobbyPage* p = m ? play_page_with_my_seat(*m) : nullptr;
  if (!p) return;
  m->show_party(staged_room(true, "friend"));
  // Opened after the room state: outside a room the chat stays shut.
  p->toggle_chat(true);
  m->show_lobby_thread(staged_room_thread(*t.main()->context().emotes));
}

}  // namespace vh::client
