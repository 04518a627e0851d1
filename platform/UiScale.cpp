/*
 * Derives canvas and stretch mode from the window's pixel size, and lays controls out against the
 * resulting viewport. apply() pushes the choice to the window; compact() and fit_modal() read the
 * viewport back from it, so they follow whatever was applied last. Both zoom() forms share one
 * helper that sizes the holder and scales the card.
 */
#include "platform/UiScale.h"

#include <algorithm>

#include "platform/SceneTree.h"

namespace vh::ui {

Vec2 UiScale::canvas_for(Vec2 px) {
  if (px.x < MIN_REAL_WINDOW || px.y < MIN_REAL_WINDOW) return DESIGN;
  // A 1280x1000 window has ratio 1.28 and gets the wide canvas; 1100x1000 has 1.1 and gets the
  // compact one.
  if (px.x / px.y >= COMPACT_ASPECT) return DESIGN;
  return COMPACT;
}

StretchAspect UiScale::aspect_for(Vec2 px) {
  if (px.x < MIN_REAL_WINDOW || px.y < MIN_REAL_WINDOW) return StretchAspect::Expand;
  // Tested separately from the canvas choice: 1100x1000 uses the compact canvas yet still expands,
  // since it is not taller than wide.
  if (px.x < px.y) return StretchAspect::Keep;
  return StretchAspect::Expand;
}

bool UiScale::apply(Window* w) {
  if (!w) return false;
  Vec2 px{float(w->width()), float(w->height())};
  Vec2 canvas = canvas_for(px);
  StretchAspect aspect = aspect_for(px);
  if (w->canvas_size() == canvas && w->aspect() == aspect) return false;
  w->set_canvas_size(canvas);
  w->set_aspect(aspect);
  return true;
}

Vec2 UiScale::viewport(const Window* w) { return w ? w->viewport_size() : DESIGN; }

bool UiScale::compact(const Window* w) { return viewport(w).x < COMPACT_BELOW; }

void UiScale::fit_modal(Control* panel, float margin) {
  if (!panel) return;
  // Recorded on the first call, before the offsets are overwritten below; otherwise a panel shrunk
  // for a small window could not grow back.
  if (!panel->has_meta(DESIGN_SIZE_KEY)) {
    float w = panel->offset(kRight) - panel->offset(kLeft);
    float h = panel->offset(kBottom) - panel->offset(kTop);
    panel->set_meta(DESIGN_SIZE_KEY, Value::array({w, h}));
  }
  const Value& stored = panel->meta(DESIGN_SIZE_KEY);
  Vec2 design{stored[0].get<float>(), stored[1].get<float>()};
  if (design.x <= 0 || design.y <= 0) return;
  Vec2 vp = viewport(panel->tree() ? &panel->tree()->window() : nullptr);
  // For a design width of 800, a viewport of 700 and margin 16, the width is 668 and the offsets
  // are -334 and 334.
  Vec2 show{std::min(design.x, vp.x - 2 * margin), std::min(design.y, vp.y - 2 * margin)};
  panel->set_offsets(-show.x / 2, -show.y / 2, show.x / 2, show.y / 2);
}

void UiScale::place(Control* c, bool narrow, const Rect2& box, Preset preset, std::array<float, 4> offsets) {
  if (!c) return;
  if (narrow) {
    c->set_anchors_preset(Preset::TopLeft);
    c->set_offsets(box.pos.x, box.pos.y, box.pos.x + box.size.x, box.pos.y + box.size.y);
    return;
  }
  c->set_anchors_preset(preset);
  c->set_offsets(offsets[0], offsets[1], offsets[2], offsets[3]);
}

namespace {
std::unique_ptr<Control> make_holder(Control& card, float factor) {
  Vec2 base = card.minimum_size();
  if (base.x <= 0 && base.y <= 0) base = card.size();
  auto holder = std::make_unique<Control>(card.name() + "_zoom");
  holder->set_mouse_filter(MouseFilter::Ignore);
  holder->set_custom_minimum_size(base * factor);
  card.set_scale({factor, factor});
  return holder;
}
}  // namespace

std::unique_ptr<Control> UiScale::zoom(std::unique_ptr<Control> card, float factor) {
  if (!card) return nullptr;
  auto holder = make_holder(*card, factor);
  holder->add(std::move(card));
  return holder;
}

Control* UiScale::zoom(Control* card, float factor) {
  if (!card) return nullptr;
  Node* parent = card->parent();
  if (!parent) return nullptr;
  // The index is read before the tree changes. The holder moves into that slot while the card is
  // still a sibling, and the card goes inside last, so the other children keep their order.
  int at = card->index();
  auto holder = make_holder(*card, factor);
  Control* raw = holder.get();
  parent->add_child(std::move(holder));
  parent->move_child(raw, at);
  card->reparent(raw);
  return raw;
}

}  // namespace vh::ui
