/*
 * Builds the pages once, files them by name in a map, and switches between them by making the
 * requested entry visible and hiding the others. Signals from child pages and windows are either
 * handled here (page changes, opening a conversation) or sent on through `action`. Data travels
 * the other way: the show and set methods hand each payload to the page that draws it. `build` has
 * to come first, since until then the page pointers are null and the forwarding methods do
 * nothing. Wallet balances and the hero choice are shared by several pages, so they are written
 * from here to keep those pages in agreement.
 */
#include "client/screens/MenuScreens.h"

#include <algorithm>

#include "client/services/I18n.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/ColorRect.h"
#include "platform/SceneTree.h"
#include "platform/TextureRect.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

// Of the six pages, "home" and "lobby" are the two that open without a signal.
bool MenuScreens::announces(const std::string& page) {
  return page == "shop" || page == "skins" || page == "social" || page == "hero";
}

const std::vector<std::string>& MenuScreens::PAGES() {
  // Drawing order needs its own list: `pages_` is a std::map, which iterates alphabetically (hero,
  // home, lobby, shop, skins, social).
  static const std::vector<std::string> pages{"home", "shop", "skins", "social", "hero", "lobby"};
  return pages;
}

MenuScreens::MenuScreens(ClientContext& ctx) : Control("MenuScreens"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

void MenuScreens::build(HomePage* home_page) {
  // `home_` doubles as the "already built" mark, because a second run would add the pages, flags
  // and ribbons again. A null home page leaves the mark unset, so a later call can still build.
  if (home_ || !home_page) return;
  home_ = home_page;
  home_->set_anchors_preset(Preset::FullRect);
  home_->set_offsets(0, 0, 0, 0);
  pages_["home"] = home_;
  // The home page's controls belong to the screen host, which connects
  // them itself; the other pages' intents leave through this host's signal.
  shop_page = make_child<ShopPage>(ctx_);
  shop_page->build();
  shop_page->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  // Page changes asked for by the shop are carried out here and not passed on as an intent.
  shop_page->page_wanted.connect([this](const std::string& name) { show_page(name); });
  pages_["shop"] = shop_page;
  ribbons_.push_back(shop_page->make_child<WalletRibbon>(ctx_, 40.0f, 24.0f, false));
  add_back_flag("shop", shop_page);
  shop_page->hide();
  auto* skins = hosted_page("skins", "hg_skin_bg");
  ribbons_.push_back(skins->make_child<WalletRibbon>(ctx_, 260.0f, 24.0f, true));
  // The hub over its background, under its back flag and wallet.
  skins_page = skins->make_child<SkinsPage>(ctx_);
  // `hosted_page` left Background at index 0 and Back at 1, the ribbon came in at 2 and the hub at
  // 3. Moving the hub to 1 gives Background, hub, Back, ribbon, so it covers neither the flag nor
  // the wallet.
  skins->move_child(skins_page, 1);
  skins_page->build();
  skins_page->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  // These four are copies of the pointers as they stand after the hub's `build`; a later change to
  // the hub's own fields would not reach them.
  king_editor = skins_page->king_editor;
  standard_editor = skins_page->standard_editor;
  unit_skins = skins_page->unit_skins;
  building_skins = skins_page->building_skins;
  // The social page draws its own backdrop; its intents go on unchanged.
  social_page = make_child<SocialPage>(ctx_);
  social_page->build();
  social_page->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  pages_["social"] = social_page;
  add_back_flag("social", social_page);
  social_page->hide();
  // The hero page, over its background and under its back flag and wallet.
  auto* hero = hosted_page("hero", "hg_skin_bg");
  hero_page = hero->make_child<HeroPage>(ctx_);
  hero->move_child(hero_page, 1);
  hero_page->build();
  hero_page->pick.connect([this](const std::string& id) {
    // Stored before the two emits, so a listener that reads `hero_choice()` while handling them
    // already finds a roster hero in place.
    set_hero_choice(id);
    action.emit("toast", Value(format_text(ctx_.i18n->t("%s part avec ton armée"), {ctx_.heroes->display_name(id)})));
    action.emit("hero_choice", Value(id));
  });
  hero_page->buy.connect([this](const std::string& id) { action.emit("hero_buy", Value(id)); });
  // Added after the hero page was moved, so it lands on top without reordering.
  ribbons_.push_back(hero->make_child<WalletRibbon>(ctx_, 260.0f, 24.0f, true));
  // The play page; "lobby_page" is the host's own business.
  lobby_page = make_child<LobbyPage>(ctx_);
  lobby_page->build();
  lobby_page->action.connect([this](const std::string& kind, const Value& arg) {
    if (kind == "lobby_page") {
      // An argument that is not a string becomes "", which is no page name, so `show_page` ignores
      // it.
      show_page(arg.is_string() ? arg.get<std::string>() : "");
    } else {
      action.emit(kind, arg);
    }
  });
  pages_["lobby"] = lobby_page;
  add_back_flag("lobby", lobby_page);
  // The windows over the pages; their intents leave through this host.
  ladder_modal = make_child<LadderWindow>(ctx_);
  profile_modal = make_child<ProfileWindow>(ctx_);
  season_modal = make_child<SeasonRecapWindow>(ctx_);
  for (Node* w : std::initializer_list<Node*>{ladder_modal, profile_modal, season_modal})
    w->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  profile_modal->write_to.connect([this](const std::string& pseudo) { open_thread(pseudo); });
  // The podium stays out of `pages_`, so page switches never change its visibility.
  podium = make_child<EndPage>(ctx_);
  podium->build();
  podium->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  // The ribbons get their first position here; their constructor sets none.
  layout_changed();
  current_page.clear();
  // This also hides the play page, which, unlike the other pages built above, was not hidden when
  // it was made.
  show_page("home");
}

// Makes an empty page with a backdrop and a back flag, hidden and registered under `name`. The
// caller adds the content afterwards and must move it below the flag.
Control* MenuScreens::hosted_page(const std::string& name, const char* background) {
  auto* page = make_child<Control>(name);
  page->set_anchors_preset(Preset::FullRect);
  page->set_mouse_filter(MouseFilter::Ignore);
  // A null name and a texture the theme cannot supply both end in the plain colour, so the page
  // has a backdrop either way.
  if (auto art = background ? ctx_.theme->tex(background) : nullptr) {
    auto* bg = page->make_child<TextureRect>("Background", art);
    bg->set_ignore_texture_size(true);
    bg->set_stretch(Stretch::KeepAspectCovered);
    bg->set_anchors_preset(Preset::FullRect);
    // The page itself ignores the mouse, so the backdrop is what catches clicks that hit no
    // control.
    bg->set_mouse_filter(MouseFilter::Stop);
  } else {
    auto* plain = page->make_child<ColorRect>("Background", Color{0.1f, 0.16f, 0.36f, 1});
    plain->set_anchors_preset(Preset::FullRect);
    plain->set_mouse_filter(MouseFilter::Stop);
  }
  pages_[name] = page;
  add_back_flag(name, page);
  page->hide();
  return page;
}

void MenuScreens::add_back_flag(const std::string& name, Control* page) {
  // The host's own texture buttons play no click sound.
  auto* flag = page->make_child<TextureButton>("Back", ctx_.theme->tex("hg_back"));
  flag->set_ignore_texture_size(true);
  flag->set_stretch(Stretch::KeepAspectCentered);
  flag->set_rect({{16, 12}, {220, 88}});
  flag->set_tooltip("Retour");
  // Back leads to the home page from wherever it is pressed; no history of visited pages is kept.
  flag->pressed.connect([this] { show_page("home"); });
  back_flags_[name] = flag;
}

Control* MenuScreens::page(const std::string& name) const {
  auto it = pages_.find(name);
  return it == pages_.end() ? nullptr : it->second;
}

TextureButton* MenuScreens::back_flag(const std::string& name) const {
  auto it = back_flags_.find(name);
  return it == back_flags_.end() ? nullptr : it->second;
}

void MenuScreens::set_lobby_ranked(bool ranked) {
  if (lobby_page) lobby_page->set_ranked(ranked);
}

void MenuScreens::show_page(const std::string& name) {
  auto found = pages_.find(name);
  if (found == pages_.end()) return;
  // Compared before `current_page` is overwritten. Asking for the page already showing still
  // closes the windows below but announces nothing.
  const bool changed = name != current_page;
  for (auto& [page_name, shown] : pages_) shown->set_visible(page_name == name);
  current_page = name;
  // The windows over the pages close with every switch.
  for (Control* w : std::initializer_list<Control*>{ladder_modal, profile_modal, season_modal})
    if (w) w->hide();
  close_party();
  close_chest();
  // Emitted last, so a listener finds the new page visible, `current_page` updated and the windows
  // closed, and may itself open one.
  if (changed && announces(name)) action.emit("page_shown", Value(name));
}

void MenuScreens::layout_changed() {
  // Outside a scene tree there is no window to measure, so null is passed instead.
  const bool compact = UiScale::compact(tree() ? &tree()->window() : nullptr);
  if (ChestWindow* chest = chest_.get()) UiScale::fit_modal(chest->panel());
  for (ModalFrame* w : std::initializer_list<ModalFrame*>{ladder_modal, profile_modal, season_modal})
    if (w) UiScale::fit_modal(w->panel());
  for (WalletRibbon* r : ribbons_) r->place(compact);
  if (shop_page) shop_page->layout_changed();
  if (ladder_modal) ladder_modal->relayout(compact);
  if (profile_modal) profile_modal->relayout(compact);
  if (home_) home_->layout_changed();
  if (skins_page) skins_page->layout_changed();
  if (lobby_page) lobby_page->layout_changed();
  if (social_page) social_page->layout_changed();
  if (hero_page) hero_page->layout_changed();
  if (podium) podium->layout_changed();
}

void MenuScreens::set_wallet(const Value& balances) {
  // The home page shows balances in its own way and is not among the ribbons, so it is updated
  // separately.
  if (home_) home_->set_wallet(balances);
  for (WalletRibbon* r : ribbons_) r->set_wallet(balances);
}

void MenuScreens::set_hero_choice(const std::string& hero_id) {
  // With an empty roster every id is refused, so `set_hero_roster` must run before a choice can
  // change.
  if (std::find(roster_.begin(), roster_.end(), hero_id) == roster_.end()) return;
  hero_choice_ = hero_id;
  if (lobby_page) lobby_page->set_hero_choice(hero_id);
  if (hero_page) hero_page->set_picked(hero_id);
}

void MenuScreens::set_my_king(const Value& king, const Value& standard) {
  if (lobby_page) lobby_page->set_my_king(king, standard);
}

void MenuScreens::open_skins_section(const std::string& section) {
  if (skins_page) skins_page->open_skins_section(section);
}

void MenuScreens::_select_skins_tab(const std::string& tab_name, const std::string& tab_title) {
  if (skins_page) skins_page->_select_skins_tab(tab_name, tab_title);
}

void MenuScreens::show_king(const Value& config, const Value& owned) {
  if (skins_page) skins_page->show_king(config, owned);
}

void MenuScreens::show_standard(const Value& config, const Value& owned) {
  if (skins_page) skins_page->show_standard(config, owned);
}

void MenuScreens::show_party(const Value& state) {
  // The state reaches the play page whichever page is showing; a true result is what brings that
  // page forward.
  if (lobby_page && lobby_page->show_party(state)) show_page("lobby");
}

void MenuScreens::open_party() {
  // The order matters: `show_page` closes the private-lobby window, so opening it first would undo
  // it at once.
  show_page("lobby");
  if (lobby_page) lobby_page->open_party();
}

void MenuScreens::open_shop_section(const std::string& section) {
  if (!shop_page) return;
  // Skipped when the shop is already showing, because `show_page` would close an open chest or
  // profile window even without a change of page.
  if (current_page != "shop") show_page("shop");
  shop_page->open_section(section);
}

void MenuScreens::shop_note(const std::string& text) {
  if (shop_page) shop_page->shop_note(text);
}

void MenuScreens::show_shop(const Value& shop) {
  if (!shop_page) return;
  set_wallet(object_at(shop, "balances"));
  shop_page->show_shop(shop);
}

void MenuScreens::close_chest() {
  // Hidden at once, freed once the handler that may be running returns.
  if (ChestWindow* chest = chest_.get()) {
    chest->hide();
    chest->queue_free();
  }
  // Cleared now, so `pack_reward_modal()` answers null even while the old window still waits to be
  // freed.
  chest_ = ui::NodeRef<ChestWindow>();
}

void MenuScreens::show_pack_reward(const std::string& pack_id, const Value& contents) {
  close_chest();
  auto* chest = make_child<ChestWindow>(ctx_, pack_id, contents);
  // A chest opened between two layout changes has to be fitted on its own; `layout_changed`
  // handles it from then on.
  UiScale::fit_modal(chest->panel());
  chest_ = chest->ref<ChestWindow>();
}

void MenuScreens::show_ladder(const std::string& mode, const Value& rows, const std::string& my_pseudo,
                              const Value& season, int64_t placement_left) {
  if (!ladder_modal) return;
  ladder_modal->show_ladder(mode, rows, my_pseudo, season, placement_left);
  // Needs no null check of its own, since `build` makes the three windows together. An open season
  // recap is left as it is.
  profile_modal->hide();
}

void MenuScreens::show_season_recap(const Value& recap) {
  if (!season_modal) return;
  season_modal->show_recap(recap);
  // `show_recap` decides whether there is something to show; if the window stays hidden, an open
  // ladder or profile is not disturbed.
  if (!season_modal->visible()) return;
  ladder_modal->hide();
  profile_modal->hide();
}

void MenuScreens::show_profile(const Value& user) {
  if (!profile_modal) return;
  profile_modal->show_profile(user);
  ladder_modal->hide();
}

// New social data, here and in the next three methods, fills the page without bringing it forward.
void MenuScreens::show_social(const Value& data) {
  if (social_page) social_page->show_social(data);
}

void MenuScreens::show_squads(const Value& data) {
  if (social_page) social_page->show_squads(data);
}

void MenuScreens::show_thread(const Value& data) {
  if (social_page) social_page->show_thread(data);
}

void MenuScreens::show_squad_thread(const Value& data) {
  if (social_page) social_page->show_squad_thread(data);
}

void MenuScreens::close_thread() {
  if (social_page) social_page->close_thread();
}

void MenuScreens::clear_social_input() {
  if (social_page) social_page->clear_search();
}

void MenuScreens::open_thread(const std::string& pseudo) {
  // Switching first also closes the profile window, whose `write_to` signal leads here.
  show_page("social");
  if (social_page) social_page->open_thread(pseudo);
}

void MenuScreens::open_squad(int64_t squad_id) {
  show_page("social");
  if (social_page) social_page->open_squad(squad_id);
}

void MenuScreens::clear_social() {
  if (social_page) social_page->clear_account();
}

void MenuScreens::show_heroes(const Value& catalog) {
  if (!hero_page) return;
  hero_page->show_heroes(catalog);
  set_wallet(object_at(catalog, "balances"));
  // The catalogue may have changed the picked hero, so it is compared after loading. Going through
  // `set_hero_choice` updates the play page without emitting a choice the player did not make.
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
