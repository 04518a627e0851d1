#pragma once
// The screenshot tool's staging of the shop page on its three sections and
// of the chest window over it, with their prepared data. Each function is
// named in its scene's row of ScreenshotTool::SCENES().

#include "core/Value.h"

namespace vh::client {

class ScreenshotTool;

/// The shop catalogue: six packs (five chests and a bag of gold, priced in
/// gold, in gold and gems or in gems; one bought up to its limit, two new),
/// six ready-made kings (the first free, worn and owned, the second owned,
/// the others at growing prices) and three gem bundles, with several hours
/// left on the countdown.
Value staged_shop_catalog();
/// What a chest held: two common king pieces, an epic banner flag, gold
/// and gems.
Value staged_chest_contents();
/// The king pieces the staged player owns, one to three a slot.
Value staged_king_pieces();

void stage_shop(ScreenshotTool& t);
void stage_shopatelier(ScreenshotTool& t);
void stage_shopgems(ScreenshotTool& t);
void stage_shopreward(ScreenshotTool& t);

}  // namespace vh::client
