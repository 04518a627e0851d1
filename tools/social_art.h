#pragma once
// The pictures of the social page: its backdrop and strips, the friend and
// squad banners, the squad tabs, the chat bubbles and message field, and the
// small glyphs of its rows and headers (refuse, stars, write, crown, plus,
// pencil, block, the emote button and its smiling face), each drawn by code
// with cairo.

#include "tools/page_art.h"

namespace vh::tools {

/// Hands every picture of the social page to `add` (name, width, height, drawing).
void social_pictures(const PictureAdder& add);

}  // namespace vh::tools
