#pragma once
// The home page, the page host's page "home": the frame around the home
// stage. A sidebar opens the other pages; the player card shows level and
// grade; three currency banners; the gear (account and options) and the
// news button; the hero button; the play block with its NORMAL / RANKED
// tabs; the account dialog and, from its first opening, the news dialog.
// Page switches leave on `open_page`, the how-to-play button on
// `how_to_play`, every other press as one action on `action`, which the
// screen host relays.

#include "client/services/ClientContext.h"
#include <map>
#include <memory>
#include <string>

#include "client/pages/AccountDialog.h"
#include "client/pages/HomeScene.h"
#include "client/pages/NewsDialog.h"
#include "client/pages/PlayerCard.h"
#include "platform/Control.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/Signal.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class HomePage : public ui::Control {
 public:
  /// Banner art → the balance it shows, left to right.
  struct Currency {
    const char* art;
    const char* key;
  };
  static const std::vector<Currency>& CURRENCY_ICONS();
  static constexpr float PLAY_TABS_BOTTOM = 0.362f;
  static constexpr ui::Vec2 PLAY_BLOCK{540, 236};

  /// {"gold", "gems", "trophy"} of an account record, whole numbers.
  static Value balances_of(const Value& user);

  /// `web`: the browser's sign-in overlay for the account dialog, or null.
  explicit HomePage(ClientContext& ctx, WebAuth* web = nullptr);

  void set_account(const Value& user);
  void clear_account();
  /// The social badge: shown with the count ("9+" above 9) while "total" > 0.
  void set_notifications(const Value& counts);
  /// Every currency banner shows its balance.
  void set_wallet(const Value& balances);
  void set_ranked(bool ranked);
  bool ranked() const { return ranked_; }
  /// Compact below a visible width of 1500, wide from it.
  void layout_changed();
  bool compact_layout() const { return compact_; }
  /// Opens the news dialog, building it first.
  void show_news();

  ui::Signal<const std::string&> open_page;
  ui::Signal<> how_to_play;

  // The parts, for the screen host, the checks and the screenshot tool.
  PlayerCard* card() const { return card_; }
  HomeScene* scene() const { return scene_; }
  AccountDialog* account_dialog() const { return account_; }
  NewsDialog* news_dialog() const { return news_; }
  std::string banner_amount(const std::string& key) const;
  ui::Control* currency_row() const { return currency_row_; }
  ui::Control* right_column() const { return right_column_; }
  ui::Control* play_block() const { return play_block_; }
  ui::TextureButton* hero_button() const { return hero_button_; }
  ui::TextureButton* start_area() const { return start_; }
  ui::TextureRect* play_words() const { return play_words_; }
  /// A language change shows the start area's word in the new language.
  void notice(ui::Notice n) override;
  ui::TextureButton* normal_tab() const { return normal_tab_; }
  ui::TextureButton* ranked_tab() const { return ranked_tab_; }
  ui::Label* normal_label() const { return normal_label_; }
  const std::string& play_art() const { return play_art_; }
  ui::TextureButton* gear() const { return gear_; }
  ui::TextureButton* news_button() const { return news_button_; }
  ui::TextureButton* info_button() const { return info_; }
  ui::TextureButton* card_button() const { return card_button_; }
  ui::TextureButton* sidebar_entry(const std::string& page) const;
  ui::TextureButton* banner_button(const std::string& key) const;
  bool badge_visible() const { return badge_ && badge_->visible(); }
  std::string badge_text() const { return badge_label_ ? badge_label_->text() : ""; }

 private:
  ClientContext& ctx_;
  /// The start area's word: "btn_play_text", or its English version.
  std::string play_words_art() const;
  void build_sidebar();
  void build_currency_row();
  void build_play_block();
  ui::TextureButton* flat_button(ui::Control* over, const std::string& tooltip);

  bool ranked_ = true;
  bool compact_ = false;
  HomeScene* scene_ = nullptr;
  PlayerCard* card_ = nullptr;
  ui::TextureButton* card_button_ = nullptr;
  ui::HBoxContainer* currency_row_ = nullptr;
  std::vector<ui::Control*> banners_;
  std::map<std::string, ui::Label*> amounts_;
  std::map<std::string, ui::TextureButton*> banner_buttons_;
  std::map<std::string, ui::TextureButton*> entries_;
  ui::TextureRect* badge_ = nullptr;
  ui::Label* badge_label_ = nullptr;
  ui::VBoxContainer* right_column_ = nullptr;
  ui::TextureButton* gear_ = nullptr;
  ui::TextureButton* news_button_ = nullptr;
  ui::TextureButton* hero_button_ = nullptr;
  ui::Control* play_block_ = nullptr;
  ui::TextureRect* play_picture_ = nullptr;
  ui::TextureButton* start_ = nullptr;
  ui::TextureRect* play_words_ = nullptr;
  ui::TextureButton* normal_tab_ = nullptr;
  ui::TextureButton* ranked_tab_ = nullptr;
  ui::Label* normal_label_ = nullptr;
  ui::TextureButton* info_ = nullptr;
  std::string play_art_;
  AccountDialog* account_ = nullptr;
  NewsDialog* news_ = nullptr;
};

}  // namespace vh::client
