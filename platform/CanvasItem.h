#pragma once
#include <functional>

#include "platform/Color.h"
#include "platform/DrawList.h"
#include "platform/Node.h"
#include "platform/Transform2.h"

namespace vh::ui {

/// A node that draws. Its drawing is recorded once into a draw list and
/// replayed every frame; it is recorded again only after `queue_redraw`
/// (setters of drawn properties call it), so an idle item costs nothing but
/// the replay. Modulation multiplies the colours of the item and of its
/// children (`modulate`) or of the item alone (`self_modulate`); factors
/// above 1 brighten.
class CanvasItem : public Node {
 public:
  using Node::Node;

  Color modulate() const { return modulate_; }
  void set_modulate(Color c) { modulate_ = c; }
  Color self_modulate() const { return self_modulate_; }
  void set_self_modulate(Color c) { self_modulate_ = c; }
  /// Product of the `modulate` of this item and of every drawing ancestor.
  Color modulate_in_tree() const;

  void queue_redraw() { redraw_ = true; }
  bool redraw_pending() const { return redraw_; }
  /// The recorded drawing, recorded again first when a redraw is pending.
  const DrawList& draw_list();
  /// How many times the item has recorded its drawing.
  int draw_count() const { return draw_count_; }
  /// Custom drawing without a subclass: called after `draw`.
  void set_draw_callback(std::function<void(DrawList&)> fn) {
    draw_fn_ = std::move(fn);
    queue_redraw();
  }

  /// Everything a frame draws before this item, with the item's own
  /// drawing (not its children's), is the frame's backdrop: while all of
  /// it stays the same, the renderer may copy its pixels kept from an
  /// earlier frame instead of drawing it again (a page dimmed beneath a
  /// window). The first such item shown in drawing order counts.
  void set_ends_backdrop(bool on) { ends_backdrop_ = on; }
  bool ends_backdrop() const { return ends_backdrop_; }

  /// Maps local coordinates to the parent's.
  virtual Transform2 local_transform() const { return {}; }
  /// Maps local coordinates to those of the enclosing layer (canvas units
  /// for the interface layer, world units times the camera for the map).
  Transform2 global_transform() const;
  /// Maps local coordinates to canvas units, through layer transforms.
  Transform2 canvas_transform() const;

 protected:
  virtual void draw(DrawList&) {}

 private:
  Color modulate_ = kWhite;
  Color self_modulate_ = kWhite;
  bool redraw_ = true;
  bool ends_backdrop_ = false;
  int draw_count_ = 0;
  DrawList list_;
  std::function<void(DrawList&)> draw_fn_;
};

}  // namespace vh::ui
