#pragma once
#include "platform/Label.h"
#include "platform/PanelContainer.h"

namespace vh::ui {

/// Shows the tree's current tooltip in a small panel beside the pointer,
/// kept inside the viewport. Put it last on the interface layer.
class TooltipView : public PanelContainer {
 public:
  TooltipView();
  Label* label() const { return label_; }

 protected:
  void on_frame(double dt) override;

 private:
  Label* label_;
};

}  // namespace vh::ui
