#pragma once
// The pictures of the ladder, season recap and profile windows: the ladder's
// panel and rows, the medals, the title banner, the season cup, the small
// gear and pencil, the level groove and the grade frieze's tabs, rail and
// fills, each drawn by code with cairo.

#include "tools/page_art.h"

namespace vh::tools {

/// Hands every picture of those windows to `add` (name, width, height, drawing).
void meta_pictures(const PictureAdder& add);

}  // namespace vh::tools
