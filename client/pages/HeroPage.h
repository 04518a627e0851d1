#pragma once
// The hero page: the roster in a grid, the viewed hero's name, role, story,
// base stats, art and its three abilities (active skill, passive, mastery),
// and the button that buys a locked hero or chooses an owned one for the
// next matches. Ownership and prices come from the backend's catalogue;
// before one arrives, only the heroes the data file gives away are owned.
//
// The roster itself (data/heroes.json) comes with the client's context.
//
// The page talks to no server and emits no action: its two signals `pick`
// and `buy` are turned into actions by the page host.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/services/ClientContext.h"
#include "client/services/HeroRoster.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/GridContainer.h"
#include "platform/Label.h"
#include "platform/Signal.h"
#include "platform/Texture.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class HeroPage : public ui::Control {
 public:
  static constexpr ui::Vec2 CELL{150, 154};
  static constexpr int COLUMNS = 3;
  /// One stats row: icon, label, key of the value.
  struct Stat {
    const char* icon;
    const char* label;
    const char* key;
  };
  static const std::vector<Stat>& STATS();
  /// One ability slot: key, glyph, tooltip.
  struct Slot {
    const char* key;
    const char* glyph;
    const char* tooltip;
  };
  static const std::vector<Slot>& SLOTS();
  static constexpr ui::Color DIMMED{0.72f, 0.68f, 0.66f, 1};

  /// The unlocked art assets/heroes/<id>.png of a hero of the context's
  /// roster; null when missing.
  static std::shared_ptr<ui::Texture> art_of(const ClientContext& ctx, const std::string& hero_id);
  /// The thousands grouped by ".": 15000 gives 15.000, -1500 gives -1.500.
  static std::string _money(int64_t amount);
  /// The text of a stat row for the hero entry.
  static std::string stat_value(const Value& hero, const std::string& key);
  /// The name and text of a slot for the hero entry.
  std::pair<std::string, std::string> slot_texts(const Value& hero, const std::string& slot) const;

  explicit HeroPage(ClientContext& ctx);
  ~HeroPage() override;
  void notice(ui::Notice n) override;
  void build();
  void layout_changed();
  void show_heroes(const Value& catalog);
  void set_picked(const std::string& hero_id);
  void view(const std::string& hero_id);
  void show_slot(const std::string& slot);
  const std::string& viewed() const { return viewed_; }
  const std::string& picked() const { return picked_; }
  const std::string& shown_slot() const { return slot_; }
  bool owns(const std::string& hero_id) const;
  int64_t price_of(const std::string& hero_id) const;

  ui::Signal<const std::string&> pick;
  ui::Signal<const std::string&> buy;

  // --- the parts, for the checks and the screenshot tool ------------------------------
  ui::Button* action_button() const { return action_; }
  ui::Label* note() const { return note_; }
  ui::Control* price_row() const { return price_row_; }
  ui::Label* price_label() const { return price_; }
  ui::TextureRect* padlock() const { return padlock_; }
  ui::TextureRect* art() const { return art_; }
  ui::Label* hero_name() const { return name_; }
  ui::Label* role() const { return role_; }
  ui::Label* blurb() const { return blurb_; }
  ui::Control* title_row() const { return title_row_; }
  ui::Control* stats_plate() const { return plate_; }
  ui::Control* preview_box() const { return preview_box_; }
  ui::Label* skills_title() const { return skills_title_; }
  ui::Control* parchment() const { return panel_; }
  ui::Label* slot_name() const { return slot_name_; }
  ui::Label* slot_text() const { return slot_text_; }
  const std::vector<ui::TextureButton*>& slot_cells() const { return slot_cells_; }
  /// The grid cell of each hero, in roster order, and its star.
  const std::vector<ui::TextureButton*>& cells() const { return cells_; }
  const std::vector<ui::TextureButton*>& stars() const { return stars_; }
  /// The stats rows' value labels, in table order.
  const std::vector<ui::Label*>& stat_values() const { return stat_values_; }

 private:
  void refresh();
  void fill_head();
  void fill_stats();
  void fill_art();
  void fill_slots();
  void fill_grid();
  void fill_action();
  void on_action();
  void choose(const std::string& hero_id);
  HeroRoster& roster() const { return *ctx_.heroes; }

  ClientContext& ctx_;

  std::vector<std::string> order_;
  std::string viewed_, picked_, slot_ = "actif";
  std::set<std::string> owned_;
  std::map<std::string, int64_t> prices_;
  bool built_ = false;

  ui::Control* left_ = nullptr;
  ui::Control* title_row_ = nullptr;
  ui::Control* plate_ = nullptr;
  ui::Label* skills_title_ = nullptr;
  ui::Label* intro_ = nullptr;
  ui::Control* panel_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Label* role_ = nullptr;
  ui::Label* blurb_ = nullptr;
  ui::VBoxContainer* stats_ = nullptr;
  std::vector<ui::Label*> stat_values_;
  ui::TextureRect* art_ = nullptr;
  ui::TextureRect* padlock_ = nullptr;
  ui::Control* preview_box_ = nullptr;
  ui::TextureRect* preview_ = nullptr;
  ui::Control* skills_ = nullptr;
  ui::Control* slot_row_ = nullptr;
  ui::Control* side_ = nullptr;
  ui::Control* under_ = nullptr;
  std::vector<ui::TextureButton*> slot_cells_;
  ui::Label* slot_name_ = nullptr;
  ui::Label* slot_text_ = nullptr;
  ui::GridContainer* grid_ = nullptr;
  std::vector<ui::TextureButton*> cells_, stars_;
  ui::Control* price_row_ = nullptr;
  ui::Label* price_ = nullptr;
  ui::Button* action_ = nullptr;
  ui::Label* note_ = nullptr;
};

}  // namespace vh::client
