#pragma once
// The pictures of the shop, the hero page, the play page and the end-of-match page:
// frames, plates, ribbons, seat banners, card backs, the crown motif and the
// small glyphs, each drawn by code with cairo (asset_gen writes them under
// <out>/ui with the other interface pictures).

#include <cairo.h>

#include <functional>
#include <string>

namespace vh::tools {

using PictureAdder = std::function<void(std::string, int, int, std::function<void(cairo_t*, double, double)>)>;

/// Hands every picture of those pages to `add` (name, width, height, drawing).
void page_pictures(const PictureAdder& add);

/// Hands the home page's play block pictures to `add`: the two tab-band arts
/// ("btn_play_ranked", "btn_play_full") and the start area's word,
/// "btn_play_text" (French) and "btn_play_text_en" (English).
void play_block_pictures(const PictureAdder& add);

}  // namespace vh::tools
