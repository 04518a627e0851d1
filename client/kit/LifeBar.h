#pragma once
// The two-picture life bar of the HUD: an empty bar stretched over the
// control and, over it, the fill of the owner's shade, scaled like the empty
// bar, centred in it and cut (not squeezed) at the ratio of its width.

#include <string>

#include "platform/Control.h"

namespace vh::client {

class UiTheme;

/// A life bar of a family ("small", "castle", "camp") and a shade ("a0".."e2").
class LifeBar : public ui::Control {
 public:
  explicit LifeBar(UiTheme& theme, std::string family = "small", std::string shade = "a0");
  void set_ratio(double r);
  void set_shade(const std::string& shade);
  double ratio() const { return ratio_; }
  const std::string& shade() const { return shade_; }
  const std::string& family() const { return family_; }
  void draw(ui::DrawList& d) override;

 private:
  UiTheme& theme_;
  std::string family_, shade_;
  double ratio_ = 1.0;
};

}  // namespace vh::client
