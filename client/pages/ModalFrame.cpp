/*
 * Builds the shell of a modal window, a dim with a centred panel added after it, and leaves the
 * whole hidden until its owner shows it. The panel's design size is kept as metadata on the panel
 * itself, which is where later refits find it, so a change of size goes through `set_design_size`.
 */
#include "client/pages/ModalFrame.h"

#include "client/kit/DialogParts.h"
#include "client/kit/UiTheme.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

ModalFrame::ModalFrame(const ClientContext& ctx, std::string name, float dim_alpha, Vec2 design,
                       std::unique_ptr<Control> panel)
    : Control(std::move(name)), theme_(*ctx.theme) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  // The dim swallows presses and does nothing with them.
  dim_ = add(DialogParts::dim_layer(dim_alpha));
  // The page beneath and the dim change seldom while a window is open:
  // the renderer may keep them as one picture.
  dim_->set_ends_backdrop(true);
  // The frame takes ownership, and the panel must not be null. Its offsets run from the centre: a
  // design of 800 by 560 gives -400, -280, 400 and 280.
  panel_ = add(std::move(panel));
  panel_->set_name("Panel");
  panel_->set_mouse_filter(MouseFilter::Stop);
  panel_->set_anchors_preset(Preset::Center);
  panel_->set_offsets(-design.x / 2, -design.y / 2, design.x / 2, design.y / 2);
  panel_->set_meta(UiScale::DESIGN_SIZE_KEY, Value::array({design.x, design.y}));
  hide();
}

Label* ModalFrame::shown_as_is(UiTheme& theme, Control* parent, const std::string& text, int size,
                               const std::string& font, Color color, float outline) {
  Label* l = parent->add(theme.label(text, size, font, color, outline));
  l->set_auto_translate(false);
  return l;
}

Label* ModalFrame::add_title_banner(const std::string& title, Vec2 size, float top, int font_size) {
  auto* banner = panel_->add(theme_.sprite("hg_title_banner", {0, 0}, size));
  // Anchored to the middle of the panel's top edge, so a negative `top` lifts the banner above the
  // panel.
  banner->set_anchors(0.5f, 0, 0.5f, 0);
  banner->set_offsets(-size.x / 2, top, size.x / 2, top + size.y);
  Label* text = banner->add(theme_.label(title, font_size, "lilita_one"));
  // The text is centred in the upper 80% of the banner: at a height of 100 its middle lies at 40.
  text->set_anchors(0, 0, 1, 0.8f);
  text->set_offsets(0, 0, 0, 0);
  text->set_align(HAlign::Center, VAlign::Center);
  return text;
}

void ModalFrame::set_design_size(Vec2 design) {
  // Stored before the refit, since `fit_modal` is handed nothing but the panel.
  panel_->set_meta(UiScale::DESIGN_SIZE_KEY, Value::array({design.x, design.y}));
  UiScale::fit_modal(panel_);
}

}  // namespace vh::client
