#pragma once
// The cards of the shop's three shelves and the price button they share.
// A card shows one entry of the backend's catalogue as it comes (every key
// may be missing and reads as its default) and only emits what a press
// asks for through its `action` signal: it never decides whether the
// player can afford or may buy anything.
//
// Price buttons, the info button and the shop's other picture buttons are
// the page's own and play no click sound; the kit's ÉQUIPER button does.

#include <cstdint>
#include <string>
#include <vector>

#include "client/cosmetics/KingAvatar.h"
#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

/// The small price icon of a currency ("hg_coin_small" for any unknown one).
std::string currency_small_icon(const std::string& currency);

/// "hg_buy_btn" with "ACHETER" on its upper part and, below, the amount and
/// the currency's small icon. Never disabled.
class PriceButton : public ui::TextureButton {
 public:
  static constexpr ui::Vec2 SIZE{140, 82};

  PriceButton(UiTheme& theme, std::string currency, int64_t amount);
  const std::string& currency() const { return currency_; }
  ui::Label* amount_label() const { return amount_; }
  ui::TextureRect* icon() const { return icon_; }

 private:
  std::string currency_;
  ui::Label* amount_ = nullptr;
  ui::TextureRect* icon_ = nullptr;
};

/// The price buttons of an entry: one per currency of `order` that the
/// entry's prices hold (above 0 only when `positive_only`).
struct PriceList {
  std::vector<std::pair<std::string, int64_t>> prices;
  static PriceList of(const Value& prices, const std::vector<std::string>& order, bool positive_only);
};

/// A pack: its picture, the shared countdown, the name and lines on a
/// banner, the price row, the NEW badge and the info button.
class PackCard : public ui::Control {
 public:
  static constexpr ui::Vec2 SIZE{682, 372};
  /// The currencies a pack card offers, in button order.
  static const std::vector<std::string>& CURRENCIES();
  /// The picture of a pack's art ("hg_chest" for any unknown one).
  static std::string PACK_ART(const std::string& art);

  PackCard(const ClientContext& ctx, const Value& pack);

  const std::string& pack_id() const { return id_; }
  bool sold_out() const { return sold_out_; }
  /// The countdown has run out: the price buttons are taken away.
  void set_ended(bool ended);
  bool ended() const { return ended_; }

  ui::TextureRect* picture() const { return picture_; }
  ui::Label* countdown() const { return countdown_; }
  ui::Label* name_label() const { return name_; }
  const std::vector<ui::Label*>& line_labels() const { return lines_; }
  /// "DÉJÀ PRIS"; null unless sold out.
  ui::Label* sold_out_label() const { return sold_label_; }
  const std::vector<PriceButton*>& price_buttons() const { return buttons_; }
  /// The NEW badge with its count ("x%d") and "NEW"; null unless new.
  ui::TextureRect* badge() const { return badge_; }
  ui::Label* badge_count() const { return badge_count_; }
  ui::TextureButton* info_button() const { return info_; }

 private:
  std::string id_;
  bool sold_out_ = false;
  bool ended_ = false;
  ui::TextureRect* picture_ = nullptr;
  ui::Label* countdown_ = nullptr;
  ui::Label* name_ = nullptr;
  std::vector<ui::Label*> lines_;
  ui::Label* sold_label_ = nullptr;
  std::vector<PriceButton*> buttons_;
  ui::TextureRect* badge_ = nullptr;
  ui::Label* badge_count_ = nullptr;
  ui::TextureButton* info_ = nullptr;
};

/// A ready-made king: its full figure, its name and what the player can do
/// with it: wear it, or buy it in one of the currencies it is priced in.
class OutfitCard : public ui::Control {
 public:
  static constexpr ui::Vec2 SIZE{330, 470};
  /// The currencies an outfit card offers, in button order.
  static const std::vector<std::string>& CURRENCIES();

  /// The figure is drawn with those king pictures.
  OutfitCard(const ClientContext& ctx, const Value& outfit);

  const std::string& outfit_id() const { return id_; }
  ui::TextureRect* figure() const { return figure_; }
  ui::Label* name_label() const { return name_; }
  /// "ÉQUIPÉ", "POSSÉDÉ" or "GRATUIT"; null for a priced outfit.
  ui::Label* state_label() const { return state_; }
  /// ÉQUIPER; null unless owned and not worn.
  ui::Button* equip_button() const { return equip_; }
  const std::vector<PriceButton*>& price_buttons() const { return buttons_; }

 private:
  std::string id_;
  ui::TextureRect* figure_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Label* state_ = nullptr;
  ui::Button* equip_ = nullptr;
  std::vector<PriceButton*> buttons_;
};

/// A gem bundle, shown locked: gems are not sold.
class BundleCard : public ui::Control {
 public:
  static constexpr ui::Vec2 SIZE{320, 400};

  BundleCard(const ClientContext& ctx, const Value& bundle);
  ui::Label* amount_label() const { return amount_; }
  ui::Label* name_label() const { return name_; }
  ui::TextureRect* padlock() const { return padlock_; }

 private:
  ui::Label* amount_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::TextureRect* padlock_ = nullptr;
};

}  // namespace vh::client
