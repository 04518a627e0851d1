#pragma once
#include "platform/Vec2.h"

namespace vh::ui {

class Node;

/// Lays out the controls below `parent` that no container places: each
/// control child is fitted by its anchors inside a box of `area`; other
/// nodes are looked through (a layer's controls use `viewport` instead).
void layout_children(Node& parent, Vec2 area);
/// Lays out the whole tree below `root` for a viewport of that size.
void layout_tree(Node& root, Vec2 viewport);

}  // namespace vh::ui
