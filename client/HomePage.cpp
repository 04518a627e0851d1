/*
 * Lays out the home page in its constructor: background, player name and level, wallet, and the
 * buttons into a match. Data comes in through the setters, which write straight into the labels,
 * so the page holds no copy of the account. Presses go out as actions and change nothing here.
 */
#include "client/HomePage.h"

#include "client/I18n.h"
#include "client/UiTheme.h"
#include "platform/ColorRect.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/TextFormat.h"

namespace vh::client {

using namespace vh::ui;

HomePage::HomePage() : Control("HomePage") {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  // Without the picture a plain colour fills the same place under the same node name.
  if (auto bg = UiTheme::tex("home_bg")) {
    auto* art = make_child<TextureRect>("Background");
    art->set_texture(bg);
    art->set_stretch(Stretch::KeepAspectCovered);
    art->set_anchors_preset(Preset::FullRect);
  } else {
    auto* plain = make_child<ColorRect>("Background", Color{0.2f, 0.27f, 0.38f, 1});
    plain->set_anchors_preset(Preset::FullRect);
  }

  // Top left: who plays.
  auto* who = make_child<VBoxContainer>("Who");
  who->set_anchors_preset(Preset::TopLeft);
  who->set_offsets(40, 32, 640, 180);
  who->set_spacing(6);
  auto name = UiTheme::button("Joueur", 34, Color{0.16f, 0.3f, 0.75f, 1});
  name->set_custom_minimum_size({420, 72});
  name->set_size_flags_h(0);
  name_ = who->add(std::move(name));
  name_->pressed.connect([this] { action.emit("open_profile", Value()); });
  level_ = who->add(UiTheme::label("", 24, "lilita_one"));

  // Top right: the wallet.
  wallet_ = add(UiTheme::label("", 30, "lilita_one"));
  wallet_->set_anchors_preset(Preset::TopRight);
  // Offsets count from the top right corner: a box 720 wide and 60 high that ends 40 before the
  // right edge.
  wallet_->set_offsets(-760, 40, -40, 100);
  wallet_->set_align(HAlign::Right, VAlign::Center);

  // Bottom right: into a match.
  auto* play = make_child<VBoxContainer>("Play");
  play->set_anchors_preset(Preset::BottomRight);
  play->set_offsets(-520, -300, -60, -60);
  play->set_spacing(20);
  play->set_alignment(BoxAlign::End);
  auto queue = UiTheme::button("JOUER", 44, Color{0.85f, 0.55f, 0.1f, 1});
  queue->set_custom_minimum_size({460, 110});
  play_ = play->add(std::move(queue));
  play_->pressed.connect([this] { action.emit("play", Value{{"mode", "1v1"}, {"ranked", true}}); });
  auto training = UiTheme::button("ENTRAÎNEMENT", 30);
  training->set_custom_minimum_size({460, 80});
  training_ = play->add(std::move(training));
  training_->pressed.connect([this] { action.emit("play_training", Value("1v1")); });

  // Both calls write through the label pointers, so they must come after the controls above are
  // made.
  clear_account();
  set_wallet(Value::object());
}

// Also replaces the wallet, from the account's "balances". A missing level shows as 1, unlike the
// blank of a cleared account.
void HomePage::set_account(const Value& user) {
  const std::string pseudo = read_text(user, "pseudo");
  name_->set_text(pseudo.empty() ? "Joueur" : pseudo);
  level_->set_text(format_text(I18n::t("Niveau %d"), {read_whole(user, "level", 1)}));
  set_wallet(object_at(user, "balances"));
}

// Leaves the wallet as it was; a caller that wants it emptied must call set_wallet() too.
void HomePage::clear_account() {
  name_->set_text("Joueur");
  level_->set_text("");
}

// {"gold": 120} gives "Or 120 · Gemmes 0 · Trophées 0" before translation.
void HomePage::set_wallet(const Value& balances) {
  wallet_->set_text(format_text(I18n::t("Or %d · Gemmes %d · Trophées %d"),
                                {read_whole(balances, "gold", 0), read_whole(balances, "gems", 0),
                                 read_whole(balances, "trophy", 0)}));
}

}  // namespace vh::client
