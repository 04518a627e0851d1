#include "client/MenuScreens.h"

#include <algorithm>

namespace vh::client {

using namespace vh::ui;

bool MenuScreens::announces(const std::string& page) {
  return page == "shop" || page == "skins" || page == "social" || page == "hero";
}

MenuScreens::MenuScreens() : Control("MenuScreens") {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

void MenuScreens::build(HomePage* home_page) {
  if (home_ || !home_page) return;
  home_ = home_page;
  home_->set_anchors_preset(Preset::FullRect);
  home_->set_offsets(0, 0, 0, 0);
  pages_["home"] = home_;
  // The home page's controls belong to the screen host, which connects
  // them itself; the other pages' intents leave through this host's signal.
  podium = make_child<EndPage>();
  podium->build();
  podium->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  layout_changed();
  current_page.clear();
  show_page("home");
}

void MenuScreens::show_page(const std::string& name) {
  auto found = pages_.find(name);
  if (found == pages_.end()) return;
  const bool changed = name != current_page;
  for (auto& [page_name, page] : pages_) page->set_visible(page_name == name);
  current_page = name;
  if (changed && announces(name)) action.emit("page_shown", Value(name));
}

void MenuScreens::layout_changed() {
  if (home_) home_->layout_changed();
  if (podium) podium->layout_changed();
}

void MenuScreens::set_wallet(const Value& balances) {
  if (home_) home_->set_wallet(balances);
}

void MenuScreens::set_hero_choice(const std::string& hero_id) {
  if (std::find(roster_.begin(), roster_.end(), hero_id) == roster_.end()) return;
  hero_choice_ = hero_id;
}

void MenuScreens::show_podium(bool won, int64_t my_id, const std::vector<PodiumPlayer>& players,
                              int64_t winner_team) {
  if (podium) podium->show_podium(won, my_id, players, winner_team);
}

void MenuScreens::hide_podium() {
  if (podium) podium->hide();
}

}  // namespace vh::client
