#pragma once
// A page showing every control the widget kit builds, laid out in cards for
// the tree's window: the kit's page of the gallery program.

#include "client/services/ClientContext.h"

namespace vh::ui {
class SceneTree;
}

namespace vh::client {

/// The widget kit's gallery page.
class KitGallery {
 public:
  /// Builds the page into `tree` (fonts and pictures from the kit's assets).
  static void build(ui::SceneTree& tree, ClientContext& ctx);
  /// Builds the cosmetics page: the ready-made kings as full figures and
  /// framed avatars, bare and crowned heads, and banners in every flag shape.
  static void build_cosmetics(ui::SceneTree& tree, ClientContext& ctx);
};

}  // namespace vh::client
