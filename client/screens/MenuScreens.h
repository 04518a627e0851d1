#pragma once
// The page host: a full-canvas control that shows one page at a time, the
// home page first, and passes every intent of its pages on through its
// `action` signal. It owns the end-of-match page (`podium`), which the
// screen host moves next to the screens so it can show during a match.
//
// It hosts the six pages of `PAGES`: the home page (given by the screen
// host), and the shop, skins, social, hero and play pages. The skins and
// social pages, the hero page and the play page are made by classes of their
// own and hosted here. The shop's chest window opens over them all. The operations of the pages still to come
// are here with their final signatures; each says which page fills it, and
// until then it does nothing (or answers "nothing open").

#include "client/services/ClientContext.h"
#include <map>
#include <string>
#include <vector>

#include "client/pages/ChestWindow.h"
#include "client/pages/EndPage.h"
#include "client/pages/HeroPage.h"
#include "client/pages/HomePage.h"
#include "client/pages/LadderWindow.h"
#include "client/pages/LobbyPage.h"
#include "client/pages/ShopPage.h"
#include "client/pages/ProfileWindow.h"
#include "client/pages/SeasonRecapWindow.h"
#include "client/match/MatchSnapshot.h"
#include "client/screens/WalletRibbon.h"
#include "client/pages/SkinsPage.h"
#include "client/pages/SocialPage.h"
#include "platform/NodeRef.h"
#include "platform/TextureButton.h"
#include "platform/Control.h"
#include "core/Value.h"

namespace vh::client {

class MenuScreens : public ui::Control {
 public:
  /// The pages that announce their arrival with ("page_shown", name).
  static bool announces(const std::string& page);
  /// The pages, in drawing order.
  static const std::vector<std::string>& PAGES();

  explicit MenuScreens(ClientContext& ctx);
  /// The context the pages were handed.
  const ClientContext& context() const { return ctx_; }

  /// Registers `home_page` as page "home", builds the other pages and the
  /// podium (hidden; its `action` re-emitted here), lays out and shows page
  /// "home". Once.
  void build(HomePage* home_page);
  /// The hero ids that `set_hero_choice` accepts.
  void set_hero_roster(std::vector<std::string> ids) { roster_ = std::move(ids); }

  // Fields read from outside.
  EndPage* podium = nullptr;
  LobbyPage* lobby_page = nullptr;  ///< the play page
  HeroPage* hero_page = nullptr;    ///< the hero page
  ShopPage* shop_page = nullptr;    ///< the shop page
  SocialPage* social_page = nullptr;  ///< the social page
  std::string current_page = "home";
  LadderWindow* ladder_modal = nullptr;
  SeasonRecapWindow* season_modal = nullptr;
  ProfileWindow* profile_modal = nullptr;
  SkinsPage* skins_page = nullptr;  ///< the skins hub and its four sections
  KingEditor* king_editor = nullptr;
  StandardEditor* standard_editor = nullptr;
  UnitSkins* unit_skins = nullptr;
  BuildingSkins* building_skins = nullptr;

  HomePage* home_page() const { return home_; }
  LobbyPage* play_page() const { return lobby_page; }
  ui::Control* page(const std::string& name) const;
  ui::TextureButton* back_flag(const std::string& page) const;
  /// The wallet ribbons of the shop, skins and hero pages.
  const std::vector<WalletRibbon*>& wallets() const { return ribbons_; }
  const std::string& hero_choice() const { return hero_choice_; }
  bool has_page(const std::string& name) const { return pages_.count(name) > 0; }

  // --- what the home page and the podium need now ---------------------------------------
  /// A name that is not a page is ignored; otherwise exactly that page shows.
  void show_page(const std::string& name);
  void layout_changed();
  /// Every wallet shows the whole number of its currency (0 when missing).
  void set_wallet(const Value& balances);
  /// Ignored unless a roster hero; remembered without emitting anything.
  void set_hero_choice(const std::string& hero_id);
  /// The end page for the finished match (see EndPage::show_podium).
  void show_podium(bool won, int64_t my_id, const std::vector<PodiumPlayer>& players, int64_t winner_team = -1);
  void hide_podium();

  // --- the play page --------------------------------------------------------------------
  /// The queue the play page readies: ranked or normal.
  void set_lobby_ranked(bool ranked);
  std::string lobby_mode() const { return lobby_page ? lobby_page->mode() : "1v1"; }
  // --- filled by the play page and its private lobby ------------------------------------
  /// The player's king and banner on the play page's own seat.
  void set_my_king(const Value& king, const Value& standard = Value());
  /// Shows the play page with its private-lobby window open (which asks for
  /// a fresh room state).
  void open_party();
  bool party_open() const { return lobby_page && lobby_page->party_open(); }
  bool party_active() const { return lobby_page && lobby_page->party_active(); }
  bool lobby_chat_open() const { return lobby_page && lobby_page->chat_open(); }
  /// A room state for the play page; the play page shows when the player
  /// has just entered a room.
  void show_party(const Value& state);
  void close_party() {
    if (lobby_page) lobby_page->close_party();
  }
  void show_lobby_thread(const Value& data) {
    if (lobby_page) lobby_page->show_lobby_thread(data);
  }
  // --- the ladder, profile and season-recap windows -------------------------------------
  /// Fills and shows the ladder; the profile window closes.
  void show_ladder(const std::string& mode, const Value& rows, const std::string& my_pseudo,
                   const Value& season = Value::object(), int64_t placement_left = 0);
  /// An empty recap hides the recap window; any other shows it and closes
  /// the ladder and the profile.
  void show_season_recap(const Value& recap);
  /// Fills and shows the profile (an empty record: the signed-out look);
  /// the ladder closes.
  void show_profile(const Value& user);
  // --- the skins page and its king and banner editors -----------------------------------
  /// Selects a section of the skins page ("etendard", "roi", "batiment",
  /// "armee"); another name is ignored. The current page stays.
  void open_skins_section(const std::string& section);
  void _select_skins_tab(const std::string& tab_name, const std::string& tab_title = "");
  /// The account's king (or banner) and owned pieces for its editor; null
  /// `owned` keeps the pieces it had.
  void show_king(const Value& config, const Value& owned = Value());
  void show_standard(const Value& config, const Value& owned = Value());
  // --- the shop page ---------------------------------------------------------------------
  /// Shows the shop (announcing it when arriving), then the section "packs",
  /// "workshop" or "gems"; any other key only shows the page.
  void open_shop_section(const std::string& section);
  void shop_note(const std::string& text);
  /// Every wallet takes the catalogue's balances; the shop renders it.
  void show_shop(const Value& shop);
  /// Opens the chest window over everything (an open one is freed first).
  void show_pack_reward(const std::string& pack_id, const Value& contents);
  /// The chest window while it is open; null otherwise.
  ChestWindow* pack_reward_modal() const { return chest_.get(); }
  // --- filled by the hero page ----------------------------------------------------------
  /// The backend's hero catalogue for the hero page; the page's picked hero
  /// becomes the host's hero choice when they differ.
  void show_heroes(const Value& catalog);
  // --- the social page -------------------------------------------------------------------
  void show_social(const Value& data);
  void show_squads(const Value& data);
  void show_thread(const Value& data);
  void show_squad_thread(const Value& data);
  void close_thread();
  std::string chat_with() const { return social_page ? social_page->chat_with() : ""; }
  int64_t squad_open() const { return social_page ? social_page->squad_open() : 0; }
  void clear_social_input();
  /// Shows the social page, then opens the conversation with that friend.
  void open_thread(const std::string& pseudo);
  /// Shows the social page, then opens (or closes) that squad's thread.
  void open_squad(int64_t squad_id);
  /// Everything a signed-out account left on the social page.
  void clear_social();

 private:
  ClientContext& ctx_;
  ui::Control* hosted_page(const std::string& name, const char* background);
  void add_back_flag(const std::string& name, ui::Control* page);
  void close_chest();

  HomePage* home_ = nullptr;
  std::map<std::string, ui::Control*> pages_;
  std::map<std::string, ui::TextureButton*> back_flags_;
  std::vector<WalletRibbon*> ribbons_;
  std::vector<std::string> roster_;
  std::string hero_choice_ = "melee";
  ui::NodeRef<ChestWindow> chest_;
};

}  // namespace vh::client
