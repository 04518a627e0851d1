/*
 * Creates a status line at the top left and a tutorial banner near the bottom, then lets the
 * setters rewrite their texts. The labels themselves hold the state, and the getters read it back
 * from them.
 */
#include "client/MatchHud.h"

#include "client/UiTheme.h"
#include "platform/PanelContainer.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

MatchHud::MatchHud() : Control("Hud") {
  set_anchors_preset(Preset::FullRect);
  // The layer covers the whole screen, so it must not take the mouse from what lies below.
  set_mouse_filter(MouseFilter::Ignore);
  status_ = add(UiTheme::label("", 22, "lilita_one"));
  status_->set_name("Status");
  status_->set_anchors_preset(Preset::TopLeft);
  status_->set_offsets(24, 16, 900, 80);

  auto* banner = make_child<PanelContainer>("TutorialBanner");
  banner->set_style(UiTheme::panel_style(Color{0.08f, 0.1f, 0.18f, 0.88f}));
  banner->set_anchors_preset(Preset::CenterBottom);
  banner->set_offsets(-420, -200, 420, -40);
  banner->set_mouse_filter(MouseFilter::Ignore);
  auto* column = banner->make_child<VBoxContainer>("Column");
  banner_title_ = column->add(UiTheme::label("", 26, "lilita_one", Color{1.0f, 0.95f, 0.7f, 1}));
  banner_text_ = column->add(UiTheme::label("", 20, "lilita_one"));
  banner_text_->set_autowrap(true);
  banner_ = banner;
  banner_->hide();
}

void MatchHud::set_status(const std::string& text) { status_->set_text(text); }

void MatchHud::show_tutorial(const Value& banner) {
  // Hiding keeps the old texts, so tutorial_title() still answers with the last title.
  if (!banner.is_object() || banner.empty()) {
    banner_->hide();
    return;
  }
  // Title "Camp" with progress "2/5" shows as "Camp  2/5".
  banner_title_->set_text(read_text(banner, "title") + "  " + read_text(banner, "progress"));
  banner_text_->set_text(read_text(banner, "text"));
  banner_->show();
}

}  // namespace vh::client
