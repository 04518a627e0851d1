/*
 * Polls the tree's tooltip text each frame, then fills, sizes and places the panel, or hides it
 * when the text is empty.
 */
#include "platform/TooltipView.h"

#include <algorithm>

#include "platform/SceneTree.h"

namespace vh::ui {

TooltipView::TooltipView() : PanelContainer("tooltip") {
  StyleBox s = StyleBox::flat({0.06f, 0.07f, 0.1f, 0.94f}, 6);
  s.set_content_margin_all(8);
  set_style(s);
  set_mouse_filter(MouseFilter::Ignore);
  label_ = make_child<Label>("text");
  hide();
}

void TooltipView::on_frame(double) {
  if (!tree()) return;
  std::string t = tree()->tooltip_text();
  if (t.empty()) {
    hide();
    return;
  }
  label_->set_text(t);
  show();
  Vec2 m = tree()->mouse_position();
  Vec2 sz = minimum_size();
  Vec2 vp = tree()->viewport_size();
  float x = std::clamp(m.x + 16, 0.f, std::max(0.f, vp.x - sz.x));
  // Flips above the pointer when there is no room below: with m.y 700, height 40 and viewport 720,
  // 764 overflows, so y is 652.
  float y = m.y + 24 + sz.y > vp.y ? m.y - 8 - sz.y : m.y + 24;
  set_anchors_preset(Preset::TopLeft);
  set_offsets(x, std::max(0.f, y), x, std::max(0.f, y));
}

}  // namespace vh::ui
