/*
 * Builds the gear and its overlay once, with the overlay hidden; afterwards only visibility and
 * the option values change. The gear's fallback and the three plate buttons all go through
 * `toggle`, which syncs the options block before showing it. Replay and quit close the overlay
 * first and then emit `action`, so a listener already finds it closed.
 */
#include "client/hud/MatchOptions.h"

#include <algorithm>
#include <cmath>

#include "client/kit/DialogParts.h"
#include "client/kit/UiTheme.h"
#include "platform/MarginContainer.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

MatchOptions::MatchOptions(ClientContext& ctx) : Control("MatchOptions") {
  set_anchors_preset(Preset::FullRect);
  // This control spans the whole screen, so it has to ignore the mouse or it would take the
  // presses meant for what lies under it.
  set_mouse_filter(MouseFilter::Ignore);
  auto gear = ctx.theme->tex_button("icon_options", 64);
  gear->set_tooltip("Options de la partie");
  gear_ = add(std::move(gear));
  gear_->set_anchors_preset(Preset::TopRight);
  const float w = gear_->size().x;
  // Offsets run from the top right corner: a gear 64 wide lies from -148 to -84, and from 16 to 80
  // down.
  gear_->set_offsets(-84 - w, 16, -84, 16 + 64);
  // With a listener connected the gear only reports the press; toggling here as well would undo
  // the listener's own toggle.
  gear_->pressed.connect([this] {
    if (gear_pressed.empty()) toggle(!is_open());
    else gear_pressed.emit();
  });

  overlay_ = make_child<Control>("Overlay");
  overlay_->set_anchors_preset(Preset::FullRect);
  overlay_->set_mouse_filter(MouseFilter::Ignore);
  overlay_->hide();
  // The dim layer takes every press outside the plate and does nothing.
  overlay_->add(DialogParts::dim_layer(0.55f));
  auto* plate = overlay_->add(ctx.theme->plate());
  plate->set_anchors_preset(Preset::Center);
  plate->set_offsets(-230, -250, 230, 250);
  plate->set_mouse_filter(MouseFilter::Stop);
  auto* margins = plate->make_child<MarginContainer>("Margins");
  margins->set_anchors_preset(Preset::FullRect);
  margins->set_margin_all(40);
  auto* column = margins->make_child<VBoxContainer>("Column");
  column->set_spacing(14);
  auto* title = column->add(ctx.theme->label("OPTIONS", 32, "lilita_one"));
  title->set_align(HAlign::Center, VAlign::Center);
  options_ = column->make_child<OptionsBlock>(ctx);
  auto replay = ctx.theme->plate_button("REVOIR LE TUTORIEL", 20);
  replay->set_custom_minimum_size({0, 52});
  replay_ = column->add(std::move(replay));
  replay_->hide();
  replay_->pressed.connect([this] {
    toggle(false);
    action.emit("tutorial_replay", Value());
  });
  // The empty expanding control takes the spare height and so pushes the two buttons after it to
  // the plate's bottom.
  auto* space = column->make_child<Control>("Space");
  space->set_size_flags_v(kSizeFill | kSizeExpand);
  auto quit = ctx.theme->plate_button("QUITTER LA PARTIE", 22, true);
  quit->set_custom_minimum_size({0, 56});
  quit_ = column->add(std::move(quit));
  quit_->pressed.connect([this] {
    toggle(false);
    action.emit("home", Value());
  });
  auto close = ctx.theme->plate_button("FERMER", 22);
  close->set_custom_minimum_size({0, 56});
  close_ = column->add(std::move(close));
  close_->pressed.connect([this] { toggle(false); });
  // The plate is tall enough for its column (with the replay button), so
  // "FERMER" never hangs over its bottom edge.
  replay_->show();
  // Measured while the replay button shows, plus the 40 margin above and below. A column of 450
  // needs 530, so half is 265; one of 400 needs 480 and keeps the minimum half of 250.
  const float need = column->minimum_size().y + 2 * 40;
  replay_->hide();
  const float half = std::max(250.0f, std::ceil(need / 2));
  plate->set_offsets(-230, -half, 230, half);
}

void MatchOptions::toggle(bool on) {
  // The stored settings may have changed while the overlay was hidden, so the controls are
  // refreshed before they are seen.
  if (on) options_->sync();
  overlay_->set_visible(on);
}

}  // namespace vh::client
