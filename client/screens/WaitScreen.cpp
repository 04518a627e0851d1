/*
 * Assembles the whole screen in its constructor: a dimmed backdrop, then a centred panel holding
 * the status line and the cancel button. Afterwards the status text is the part that changes,
 * through `set_status`, while a press on the button goes out as an intent for the owner to act on.
 */
#include "client/screens/WaitScreen.h"

#include "client/kit/UiTheme.h"
#include "platform/CenterContainer.h"
#include "platform/ColorRect.h"
#include "platform/PanelContainer.h"
#include "platform/Texture.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

WaitScreen::WaitScreen(const ClientContext& ctx) : Control("WaitScreen") {
  set_anchors_preset(Preset::FullRect);
  // Each channel is multiplied, so the fallback colour (0.2, 0.27, 0.38) ends up near (0.12, 0.16,
  // 0.25).
  constexpr Color kTint{0.6f, 0.6f, 0.65f, 1};
  if (auto bg = ctx.theme->tex("home_bg")) {
    // Tinted once here: a full-screen picture drawn with a tint costs the
    // software renderer several times an untinted one, every frame.
    Image tinted = bg->image();
    tinted.tint(kTint);
    auto* art = make_child<TextureRect>("Background");
    art->set_texture(Texture::from_image("home_bg_dimmed", std::move(tinted)));
    art->set_stretch(Stretch::KeepAspectCovered);
    art->set_anchors_preset(Preset::FullRect);
  } else {
    // No background art packaged: the art's dominant blue-grey, tinted alike.
    auto* plain = make_child<ColorRect>("Background", Color{0.2f, 0.27f, 0.38f, 1} * kTint);
    plain->set_anchors_preset(Preset::FullRect);
  }
  auto* centre = make_child<CenterContainer>("Centre");
  centre->set_anchors_preset(Preset::FullRect);
  auto* panel = centre->make_child<PanelContainer>("Panel");
  StyleBox style = UiTheme::panel_style(Color{0.08f, 0.1f, 0.18f, 0.92f});
  style.set_content_margin_all(36);
  panel->set_style(style);
  // The zero sets no minimum height, leaving that to the content and its margins.
  panel->set_custom_minimum_size({PANEL_MIN_WIDTH, 0});
  auto* column = panel->make_child<VBoxContainer>("Column");
  column->set_spacing(28);
  status_ = column->add(ctx.theme->label(FIRST_STATUS, 34, "lilita_one"));
  status_->set_align(HAlign::Center, VAlign::Center);
  status_->set_name("Status");
  auto button = ctx.theme->button("Annuler", 28, Color{0.7f, 0.2f, 0.18f, 1});
  button->set_custom_minimum_size({260, 64});
  button->set_size_flags_h(kSizeShrinkCenter);
  // `button` is given away here, so the pointer returned by `add` is the one to keep.
  cancel_ = column->add(std::move(button));
  cancel_->pressed.connect([this] { action.emit("cancel_wait", Value()); });
}

// The constructor sets `status_` on every path, so no null check is needed.
void WaitScreen::set_status(const std::string& text) { status_->set_text(text); }

}  // namespace vh::client
