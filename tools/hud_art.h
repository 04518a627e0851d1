#pragma once
// The pictures of the match screen's panels: the unit cards' backgrounds
// and tier frames, the castle block's stone gauge, bravery groove, fill and
// vial, the castle button in its three states, the MAX label, the loss
// badge, the info windows' frame, comparison arrow and stat icons (each
// with its white halo), each drawn by code with cairo (asset_gen writes them
// under <out>/ui with the other interface pictures). The pictures built from
// the unit figures (card art, army pictures) are the match art's.

#include "tools/page_art.h"

namespace vh::tools {

/// Hands every picture above to `add` (name, width, height, drawing).
void hud_pictures(const PictureAdder& add);

}  // namespace vh::tools
