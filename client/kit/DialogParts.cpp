/*
 * Makes unparented dialog pieces and hands their ownership to the caller, who adds them to a
 * control and places the panel.
 */
#include "client/kit/DialogParts.h"

#include "client/kit/UiTheme.h"

namespace vh::client {

using namespace vh::ui;

std::unique_ptr<Button> DialogParts::dim_layer(float alpha) {
  auto b = std::make_unique<Button>("Dim");
  const StyleBox s = StyleBox::flat(Color{0, 0, 0, alpha});
  b->set_style_all(s);
  b->set_anchors_preset(Preset::FullRect);
  // Without focus, keyboard navigation can't land on the layer behind the dialog.
  b->set_focus_mode(FocusMode::None);
  return b;
}

std::unique_ptr<Panel> DialogParts::panel(Color bg, float radius) {
  auto p = std::make_unique<Panel>("Panel");
  StyleBox s = UiTheme::panel_style(bg, radius);
  s.border_color = Color{0.04f, 0.07f, 0.2f, 1};
  s.shadow_size = 10;
  p->set_style(s);
  p->set_mouse_filter(MouseFilter::Stop);
  return p;
}

}  // namespace vh::client
