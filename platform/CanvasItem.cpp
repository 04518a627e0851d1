/*
 * Caches an item's drawing and combines colours and transforms by walking up the parents, passing
 * over nodes that neither draw nor are layers.
 */
#include "platform/CanvasItem.h"

#include "platform/Layer.h"

namespace vh::ui {

Color CanvasItem::modulate_in_tree() const {
  Color c = modulate_;
  for (Node* n = parent(); n; n = n->parent()) {
    if (auto* ci = dynamic_cast<CanvasItem*>(n)) c = ci->modulate_ * c;
  }
  return c;
}

const DrawList& CanvasItem::draw_list() {
  if (redraw_) {
    // Cleared before drawing, so a `queue_redraw` made during `draw` survives to the next call.
    redraw_ = false;
    list_.clear();
    draw(list_);
    if (draw_fn_) draw_fn_(list_);
    ++draw_count_;
  }
  return list_;
}

Transform2 CanvasItem::global_transform() const {
  Transform2 t = local_transform();
  for (Node* n = parent(); n; n = n->parent()) {
    // Stops before the layer's own transform is applied; `canvas_transform` carries on through it.
    if (dynamic_cast<Layer*>(n)) break;
    if (auto* ci = dynamic_cast<CanvasItem*>(n)) t = ci->local_transform() * t;
  }
  return t;
}

Transform2 CanvasItem::canvas_transform() const {
  Transform2 t = local_transform();
  for (Node* n = parent(); n; n = n->parent()) {
    if (auto* layer = dynamic_cast<Layer*>(n)) t = layer->transform() * t;
    if (auto* ci = dynamic_cast<CanvasItem*>(n)) t = ci->local_transform() * t;
  }
  return t;
}

}  // namespace vh::ui
