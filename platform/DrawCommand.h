#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Rect2.h"
#include "platform/StyleBox.h"
#include "platform/Texture.h"

namespace vh::ui {

/// What a draw command paints.
enum class DrawKind { Rect, Texture, NinePatch, Style, Disc, Arc, Polyline, Polygon, Text };

/// One recorded draw command, in the local coordinates of the item that
/// recorded it. Only the fields of its kind are meaningful.
struct DrawCommand {
  DrawKind kind = DrawKind::Rect;
  Color color = kWhite;
  Rect2 rect;  // destination (Rect, Texture, NinePatch, Style)
  Rect2 src;   // source region in texture pixels; empty for the whole texture
  std::shared_ptr<Texture> texture;
  bool flip_h = false, flip_v = false, tile = false;
  bool filled = true;                       // Rect: fill or outline
  std::array<float, 4> margins{0, 0, 0, 0};  // NinePatch: left, top, right, bottom
  bool draw_center = true;
  std::shared_ptr<const StyleBox> style;
  Vec2 center;
  float radius = 0;
  float start_angle = 0, end_angle = 0;  // radians, clockwise on screen from +x
  float width = 0;                       // line width (Rect outline, Arc, Polyline)
  bool closed = false;                   // Polyline
  std::vector<Vec2> points;
  std::shared_ptr<Font> font;
  int font_size = 16;
  std::string text;
  Vec2 pos;  // Text: start of the baseline
  float outline = 0;
  Color outline_color = kBlack;
};

}  // namespace vh::ui
