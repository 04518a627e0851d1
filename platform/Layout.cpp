/*
 * Walks down from a node and fits the first control met on each branch by its anchors, without
 * going below that control.
 */
#include "platform/Layout.h"

#include "platform/Control.h"
#include "platform/Layer.h"

namespace vh::ui {

namespace {
Vec2& current_viewport() {
  static Vec2 v;
  return v;
}
}  // namespace

void layout_children(Node& parent, Vec2 area) {
  for (size_t i = 0; i < parent.child_count(); ++i) {
    Node* c = parent.child(i);
    if (auto* ctl = dynamic_cast<Control*>(c)) {
      ctl->fit_anchored(area);
    } else if (dynamic_cast<Layer*>(c)) {
      layout_children(*c, current_viewport());
    } else {
      layout_children(*c, area);
    }
  }
}

void layout_tree(Node& root, Vec2 viewport) {
  // Stored before the walk, because layers met at any depth take their area from it.
  current_viewport() = viewport;
  layout_children(root, viewport);
}

}  // namespace vh::ui
