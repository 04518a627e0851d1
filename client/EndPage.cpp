/*
 * Builds a dimmed full-screen layer with a title, two rolls of names and a home button, and stays
 * hidden until a result is given. The labels are created once by the constructor and overwritten
 * by each result, so the page can be shown again for a later match.
 */
#include "client/EndPage.h"

#include "client/I18n.h"
#include "client/UiTheme.h"
#include "platform/CenterContainer.h"
#include "platform/ColorRect.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

EndPage::EndPage() : Control("EndPage") {
  set_anchors_preset(Preset::FullRect);
  auto* dim = make_child<ColorRect>("Dim", Color{0.02f, 0.03f, 0.08f, 0.78f});
  dim->set_anchors_preset(Preset::FullRect);
  auto* centre = make_child<CenterContainer>("Centre");
  centre->set_anchors_preset(Preset::FullRect);
  centre->set_mouse_filter(MouseFilter::Ignore);
  auto* column = centre->make_child<VBoxContainer>("Column");
  column->set_spacing(24);
  title_ = column->add(UiTheme::label("", 96, "luckiest_guy"));
  title_->set_align(HAlign::Center, VAlign::Center);
  winners_ = column->add(UiTheme::label("", 30, "lilita_one", UiTheme::GREEN));
  winners_->set_align(HAlign::Center, VAlign::Center);
  losers_ = column->add(UiTheme::label("", 30, "lilita_one", UiTheme::RED));
  losers_->set_align(HAlign::Center, VAlign::Center);
  auto home = UiTheme::button("ACCUEIL", 34);
  home->set_custom_minimum_size({320, 84});
  home->set_size_flags_h(kSizeShrinkCenter);
  home_ = column->add(std::move(home));
  home_->pressed.connect([this] { action.emit("home", Value()); });
  hide();
}

// The title follows `won`, while the rolls follow each player's alive flag.
void EndPage::show_result(bool won, int64_t my_id, const std::vector<SnapshotPlayer>& players) {
  title_->set_text(won ? "VICTOIRE" : "DÉFAITE");
  std::string up, down;
  for (const SnapshotPlayer& p : players) {
    std::string name = p.pseudo.empty() ? I18n::t("Joueur") : p.pseudo;
    if (p.id == my_id) name += " (" + I18n::t("toi") + ")";
    // The reference selects the roll to extend. Living players Ana and Bob, Bob being my_id, give
    // "Ana   Bob (toi)" when the words are untranslated.
    std::string& roll = p.alive ? up : down;
    roll += (roll.empty() ? "" : "   ") + name;
  }
  // An empty roll blanks its label, heading included.
  winners_->set_text(up.empty() ? "" : I18n::t("Victoire") + " : " + up);
  losers_->set_text(down.empty() ? "" : I18n::t("Défaite") + " : " + down);
  show();
}

}  // namespace vh::client
