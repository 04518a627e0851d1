#pragma once
// The screenshot tool's staging of the hero page, the play page and the
// end-of-match page, with their prepared data (ScreenshotPageScenes.cpp).
// Each function is named in its scene's row of ScreenshotTool::SCENES().

#include "core/Value.h"

namespace vh::client {

class HeroRoster;
class Emotes;
class LobbyPage;
class MenuScreens;
class ScreenshotTool;

/// The five players of the end page's scenes: winners 0, 2 and 4 (the
/// player is 0) with banners, losers 1 and 3 without.
Value staged_podium_players();
/// The hero catalogues: `first` owns two heroes and selects the second,
/// with gold for the third only; the other owns and selects the first and
/// has less gold than any other price.
Value staged_hero_catalog(HeroRoster& roster, bool first);

/// The room states of the play page's scenes: the 3v3 room (`trio`) against
/// `opponent`, ready, waiting for nobody, with two unread messages; or the
/// 2v2 room that waits for one player, with no opponent (`opponent` unused).
/// The player hosts both, with an ally on team 0 and a foe on team 1.
Value staged_room(bool trio, const std::string& opponent);
/// The play page outside a room: the player's seat with the staged king,
/// banner and hero.
LobbyPage* play_page_with_my_seat(MenuScreens& m);

void stage_heropage(ScreenshotTool& t);
void stage_herolocked(ScreenshotTool& t);
void stage_lobby(ScreenshotTool& t);
void stage_lobbyia(ScreenshotTool& t);
void stage_party(ScreenshotTool& t);
void stage_podium(ScreenshotTool& t);
void stage_podiumlost(ScreenshotTool& t);

// The private rooms (ScreenshotPartyScenes.cpp).
/// The idle state with one invitation into a 2v2 room.
Value staged_idle_party();
/// Three messages: the ally's, the player's answer, the foe's emote.
Value staged_room_thread(Emotes& catalogue);
void stage_partydoor(ScreenshotTool& t);
void stage_lobbychat(ScreenshotTool& t);

}  // namespace vh::client
