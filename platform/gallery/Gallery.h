#pragma once
#include <memory>
#include <string>

#include "platform/Font.h"

namespace vh::ui {

class Node;
class SceneTree;

/// A page showing every control of the platform layer, laid out for the
/// tree's window (its cards wrap on a compact screen), over a world layer
/// with custom drawing under a camera. Used by the `ui_gallery` program,
/// its screenshot test and the frame benchmark.
class Gallery {
 public:
  /// Builds the page into `tree`, with `font` as the default font.
  static void build(SceneTree& tree, std::shared_ptr<Font> font);
  /// The scrolling, wrapping row of cards that a gallery page fills: a
  /// margin ("page"), a scroll area ("scroll") and a flow ("cards") under
  /// `layer`; gives the flow.
  static Node* card_flow(Node* layer, bool compact);
  /// The DejaVu Sans file of the Debian font package.
  static std::string default_font_path();
};

}  // namespace vh::ui
