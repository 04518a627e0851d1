#pragma once
// The shop page: a rail on the left switches between three sections, the
// packs (COFFRES) that share one countdown, the ready-made kings (ATELIER)
// and the gem bundles (GEMMES), shown locked; a fourth rail entry leaves
// for the hero page. The page renders the backend's shop catalogue as it
// comes and emits what the player presses through `action` ("buy_pack",
// "buy_skin", "equip_skin", "toast"); when the countdown runs out it takes
// the packs off sale and asks for the next catalogue ("open_shop" with the
// section shown).
//
// Wide layout: each shelf is one row that scrolls sideways (the packs in
// columns of two). Compact layout: the cards wrap into rows that scroll
// down, zoomed to fill the shelf's width.

#include <string>
#include <vector>

#include "client/services/ClientContext.h"
#include "client/pages/ShopCards.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/ScrollContainer.h"
#include "platform/Signal.h"
#include "platform/TextureButton.h"
#include "core/Value.h"

namespace vh::client {

class ShopPage : public ui::Control {
 public:
  struct Tab {
    const char* key;
    const char* icon;
    const char* title;
  };
  /// The rail's entries, top to bottom.
  static const std::vector<Tab>& SHOP_TABS();
  /// How much lower the rail and the sections start in the compact layout,
  /// where the wallet ribbon lies under the header.
  static constexpr float HEADER_DROP = 86;
  static constexpr float HEADER_H = 104;
  static constexpr float RAIL_W = 220;
  /// Gaps between cards: packs, outfits, gem bundles; between the two packs
  /// of a column.
  static constexpr float PACK_GAP = 26, OUTFIT_GAP = 24, BUNDLE_GAP = 28, COLUMN_GAP = 22;
  /// The tint of a rail entry that is not chosen.
  static constexpr ui::Color RAIL_OFF{0.62f, 0.66f, 0.78f, 1};

  /// The countdown's text for whole seconds left.
  static std::string _countdown_text(const I18n& i18n, int64_t seconds);
  /// The zoom of a card in the compact layout for a shelf `width` wide.
  static float compact_zoom(float width, float card_width, int per_row);

  /// The cards draw with the context's pictures.
  explicit ShopPage(ClientContext& ctx);
  /// Builds the page once (background, header, rail, sections, note).
  void build();
  /// Lays the page out for the window's layout and renders the last
  /// catalogue again; the wallets and the countdown's deadline stay.
  void layout_changed();
  /// Renders a catalogue (the wallets are the host's business).
  void show_shop(const Value& shop);
  /// The note's text becomes the translation of `text`; its visibility stays.
  void shop_note(const std::string& text);
  /// Shows the section "packs", "workshop" or "gems"; any other key does nothing.
  void open_section(const std::string& key);

  /// Asks the host for another page (the rail's HÉROS entry).
  ui::Signal<const std::string&> page_wanted;

  // --- read by the host and the checks --------------------------------------------------
  const std::string& section() const { return section_; }
  const Value& last_shop() const { return last_shop_; }
  double deadline_ms() const { return deadline_ms_; }
  bool compact() const { return compact_; }
  ui::Label* note() const { return note_; }
  ui::TextureButton* rail_button(const std::string& key) const;
  ui::Control* section_control(const std::string& key) const;
  const std::vector<PackCard*>& pack_cards() const { return packs_; }
  const std::vector<OutfitCard*>& outfit_cards() const { return outfits_; }
  const std::vector<BundleCard*>& bundle_cards() const { return bundles_; }
  /// The pack shelf's columns (wide layout) or zoomed holders (compact).
  ui::Control* pack_container() const { return shelves_[0].content; }
  ui::Control* outfit_container() const { return shelves_[1].content; }
  ui::Control* bundle_container() const { return shelves_[2].content; }
  /// The countdown's text now (empty without a pack on show).
  std::string countdown_now() const;

 protected:
  void on_frame(double dt) override;

 private:
  ClientContext& ctx_;
  struct Shelf {
    ui::ScrollContainer* scroll = nullptr;
    ui::Control* content = nullptr;
  };
  struct Section {
    std::string key;
    ui::Control* box = nullptr;
    ui::TextureButton* button = nullptr;
    std::string icon;
  };
  double now_ms() const;
  void place();
  void render();
  ui::Control* new_content(Shelf& shelf, float gap);
  /// A card of that entry (built with `extra` after it) on the shelf.
  template <class Card>
  Card* add_card(Shelf& shelf, const Value& entry, float card_width, int per_row);
  void tick_countdown();

  Value last_shop_ = Value::object();
  std::string section_ = "packs";
  double deadline_ms_ = 0;
  /// The countdown had time left when its catalogue came: reaching 0 asks
  /// for the next one (once).
  bool countdown_live_ = false;
  bool compact_ = false;
  ui::Control* header_ = nullptr;
  ui::Control* rail_ = nullptr;
  ui::TextureButton* hero_button_ = nullptr;
  ui::Label* note_ = nullptr;
  std::vector<Section> sections_;
  Shelf shelves_[3];
  std::vector<PackCard*> packs_;
  std::vector<OutfitCard*> outfits_;
  std::vector<BundleCard*> bundles_;
};

}  // namespace vh::client
