#pragma once
// What the windows over the home pages share: a full-canvas root, hidden
// at first, over a black dim that takes every press (the page beneath
// cannot be used and a press outside the panel does nothing), and a panel
// centred at its design size, which the page host refits to the screen.

#include <memory>
#include <string>

#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/Vec2.h"

namespace vh::client {

class ModalFrame : public ui::Control {
 public:
  /// `panel` becomes the centred panel of `design` size.
  ModalFrame(const ClientContext& ctx, std::string name, float dim_alpha, ui::Vec2 design, std::unique_ptr<ui::Control> panel);
  /// A widget-kit label under `parent` for a text shown as it comes (a
  /// name, a number, a text already composed): never looked up again.
  static ui::Label* shown_as_is(UiTheme& theme, ui::Control* parent, const std::string& text, int size,
                                const std::string& font, ui::Color color, float outline = 4);

  /// The title banner across the top edge of the panel, `size` large and
  /// centred, its top `top` from the panel's, reading `title` (translated).
  ui::Label* add_title_banner(const std::string& title, ui::Vec2 size, float top, int font_size);

  ui::Control* panel() const { return panel_; }
  ui::Button* dim() const { return dim_; }
  /// Sets a new design size (kept for the refit) and refits the panel.
  void set_design_size(ui::Vec2 design);

 protected:
  /// The widget kit of the context the frame was built with.
  UiTheme& theme_;

 private:
  ui::Button* dim_ = nullptr;
  ui::Control* panel_ = nullptr;
};

}  // namespace vh::client
