#pragma once
// The screenshot tool's staging of the hero page, the play page and the
// end-of-match page, with their prepared data (ScreenshotPageScenes.cpp).
// Each function is named in its scene's row of ScreenshotTool::SCENES().

#include "core/Value.h"

namespace vh::client {

class HeroRoster;
class ScreenshotTool;

/// The five players of the end page's scenes: winners 0, 2 and 4 (the
/// player is 0) with banners, losers 1 and 3 without.
Value staged_podium_players();
/// The hero catalogues: `first` owns two heroes and selects the second,
/// with gold for the third only; the other owns and selects the first and
/// has less gold than any other price.
Value staged_hero_catalog(HeroRoster& roster, bool first);

void stage_heropage(ScreenshotTool& t);
void stage_herolocked(ScreenshotTool& t);
void stage_lobby(ScreenshotTool& t);
void stage_podium(ScreenshotTool& t);
void stage_podiumlost(ScreenshotTool& t);

}  // namespace vh::client
