#pragma once
// The pictures of the skins page: the rail and its four entries, the king
// editor's tab icons, the unit and building tabs, the tier shields, the
// preview ground, the family name plate and the base-skin icons, each
// drawn by code with cairo (asset_gen writes them under <out>/ui).

#include "tools/page_art.h"

namespace vh::tools {

/// Hands every picture of the skins page to `add` (name, width, height, drawing).
void skins_pictures(const PictureAdder& add);

}  // namespace vh::tools
