#pragma once
// The pictures of the shop, the hero page, the play page and the end-of-match page:
// frames, plates, ribbons, seat banners, card backs, the crown motif and the
// small glyphs, each drawn by code with cairo (asset_gen writes them under
// <out>/ui with the other interface pictures).

#include <cairo.h>

#include <functional>
#include <string>

#include "tools/palette.h"

namespace vh::tools {

/// A glossy rounded face over the whole w × h picture: a dark rim of
/// `rim_w`, a gradient body and a shine on its top third.
void glossy_face(cairo_t* cr, double w, double h, double radius, const Rgb& body, const Rgb& rim, double rim_w);

using PictureAdder = std::function<void(std::string, int, int, std::function<void(cairo_t*, double, double)>)>;

/// Hands every picture of those pages to `add` (name, width, height, drawing).
void page_pictures(const PictureAdder& add);

/// Hands the home page's play block pictures to `add`: the two tab-band arts
/// ("btn_play_ranked", "btn_play_full") and the start area's word,
/// "btn_play_text" (French) and "btn_play_text_en" (English).
void play_block_pictures(const PictureAdder& add);

}  // namespace vh::tools
