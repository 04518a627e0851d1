/*
 * Hosts the menu pages, shows one at a time, and passes their actions on through its own signal.
 * The constructor only sets up the empty host; build() adds the pages, and the setters skip pages
 * that do not exist yet. The hero choice is kept here and copied to the play and hero pages, so
 * changes should go through set_hero_choice().
 */
#include "client/MenuScreens.h"

#include <algorithm>

#include "client/I18n.h"
#include "core/TextFormat.h"

namespace vh::client {

using namespace vh::ui;

// Names the pages whose arrival is reported as "page_shown"; the others change silently.
bool MenuScreens::announces(const std::string& page) {
  return page == "shop" || page == "skins" || page == "social" || page == "hero";
}

MenuScreens::MenuScreens() : Control("MenuScreens") {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

void MenuScreens::build(HomePage* home_page) {
  // A second call would connect the signals twice, so it does nothing.
  if (home_ || !home_page) return;
  home_ = home_page;
  home_->set_anchors_preset(Preset::FullRect);
  home_->set_offsets(0, 0, 0, 0);
  pages_["home"] = home_;
  // The home page's controls belong to the screen host, which connects
  // them itself; the other pages' intents leave through this host's signal.
  // The play page and the hero page.
  lobby_page = make_child<LobbyPage>();
  lobby_page->build();
  lobby_page->action.connect([this](const std::string& kind, const Value& arg) {
    // Handled here and not passed on. An argument that is not text becomes "", a name build() does
    // not register.
    if (kind == "lobby_page") return show_page(arg.is_string() ? arg.get<std::string>() : "");
    action.emit(kind, arg);
  });
  pages_["lobby"] = lobby_page;
  hero_page = make_child<HeroPage>();
  hero_page->build();
  hero_page->pick.connect([this](const std::string& hero) {
    // The choice is applied before the actions go out, so listeners already find it in place.
    set_hero_choice(hero);
    action.emit("toast", Value(format_text(I18n::t("%s part avec ton armée"), {HeroPage::display_name(hero)})));
    action.emit("hero_choice", Value(hero));
  });
  hero_page->buy.connect([this](const std::string& hero) { action.emit("hero_buy", Value(hero)); });
  pages_["hero"] = hero_page;
  // The podium stays out of pages_, so show_page() neither shows nor hides it.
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
  // Compared before current_page is overwritten below. Showing "hero" twice in a row announces it
  // once.
  const bool changed = name != current_page;
  for (auto& [page_name, page] : pages_) page->set_visible(page_name == name);
  current_page = name;
  // Sent last, so a listener finds the new page visible and current.
  if (changed && announces(name)) action.emit("page_shown", Value(name));
}

void MenuScreens::layout_changed() {
  if (home_) home_->layout_changed();
  if (lobby_page) lobby_page->layout_changed();
  if (hero_page) hero_page->layout_changed();
  if (podium) podium->layout_changed();
}

void MenuScreens::set_wallet(const Value& balances) {
  if (home_) home_->set_wallet(balances);
}

void MenuScreens::set_hero_choice(const std::string& hero_id) {
  // An id outside the roster keeps the previous choice.
  if (std::find(roster_.begin(), roster_.end(), hero_id) == roster_.end()) return;
  hero_choice_ = hero_id;
  if (lobby_page) lobby_page->set_hero_choice(hero_id);
  if (hero_page) hero_page->set_picked(hero_id);
}

void MenuScreens::set_my_king(const Value& king, const Value& standard) {
  if (lobby_page) lobby_page->set_my_king(king, standard);
}

void MenuScreens::show_party(const Value& state) {
  if (lobby_page) lobby_page->show_party(state);
}

void MenuScreens::show_heroes(const Value& catalog) {
  if (!hero_page) return;
  hero_page->show_heroes(catalog);
  set_wallet(object_at(catalog, "balances"));
  // Filling the page can leave it with another pick, which is then taken over here and sent to the
  // play page.
  if (hero_page->picked() != hero_choice_) set_hero_choice(hero_page->picked());
}

void MenuScreens::show_podium(bool won, int64_t my_id, const std::vector<PodiumPlayer>& players,
                              int64_t winner_team) {
  if (podium) podium->show_podium(won, my_id, players, winner_team);
}

void MenuScreens::hide_podium() {
  if (podium) podium->hide();
}

}  // namespace vh::client
