#pragma once
// Pieces shared by the home screen's dialogs: the dimmed full-canvas layer
// under a dialog and the dialogs' panel look.

#include <memory>

#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/Panel.h"

namespace vh::client {

class DialogParts {
 public:
  /// A flat button over the whole canvas, black at `alpha` in every state.
  static std::unique_ptr<ui::Button> dim_layer(float alpha);
  /// A panel in the widget kit's style with the given colour and radius.
  static std::unique_ptr<ui::Panel> panel(ui::Color bg, float radius);
};

}  // namespace vh::client
