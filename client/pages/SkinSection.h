#pragma once
// What the unit skins and the building skins sections share: a parchment
// with one tab per subject (a unit, the castle, the buildings), two groups
// (every skin, and the favourites) and a grid whose only real cell is the
// base skin that everyone wears, with a star that marks it as a favourite.
// Favourites are one boolean per subject in the settings; unmarking stores
// false, entries are never removed. The sections emit only `info`, a help
// text already translated.

#include <memory>
#include <string>
#include <vector>

#include "client/cosmetics/SkinParts.h"
#include "client/services/ClientContext.h"
#include "platform/Control.h"
#include "platform/Signal.h"
#include "platform/TextureButton.h"
#include "core/Value.h"

namespace vh::client {

class SkinSection : public ui::Control {
 public:
  static constexpr ui::Vec2 CELL{110, 102};
  static constexpr int COLUMNS = 6;
  static constexpr int COMPACT_COLUMNS = 3;
  static constexpr ui::Vec2 WIDE_PARCHMENT{1010, 912};
  static constexpr const char* FAV_GROUP = "_fav";
  static constexpr const char* NO_FAVOURITE = "Aucun favori. Touche l'étoile du skin de base pour le garder ici.";

  ui::Signal<const std::string&> info;

  void layout_changed();
  void select_group(const std::string& group);
  const std::string& current_group() const { return group_; }
  bool is_favourite(const std::string& id) const;
  const Value& favourites() const { return favourites_; }
  bool compact() const { return compact_; }

  // --- the parts, for the checks ---------------------------------------------------------
  ui::GridContainer* grid() const { return sheet_.grid; }
  size_t grid_size() const { return sheet_.grid_size(); }
  ui::Label* note() const { return sheet_.note; }
  ui::Label* title() const { return sheet_.title; }
  ui::Control* parchment() const { return sheet_.sheet; }
  /// The base cell and its star (null while the favourites group shows none).
  ui::TextureButton* base_cell() const { return base_cell_; }
  ui::TextureButton* base_star() const { return base_star_; }
  const std::vector<ui::TextureButton*>& tab_buttons() const { return tab_buttons_; }
  const std::vector<ui::Label*>& group_labels() const { return group_labels_; }
  ui::TextureButton* info_button() const { return info_button_; }

 protected:
  struct Tab {
    std::string id;
    std::string tooltip;
  };
  /// `all_group` and `all_label`: the group of every skin ("skin", "SKIN"
  /// or "all", "TOUT"); `compact` and `at`: the compact parchment.
  SkinSection(const ClientContext& ctx, std::string name, const char* fav_key, std::string all_group, std::string all_label,
              ui::Vec2 compact, ui::Vec2 at, float compact_note_width);

  /// Reads the favourites and builds the parchment with these tabs.
  void build_parchment(const std::vector<Tab>& tabs);
  /// Marks the selected tab (its picture and arrow), the others off.
  void mark_tabs(const std::string& selected);
  void set_title(const std::string& text);
  /// Rebuilds the groups row and refills the grid.
  void refill();
  /// The kit's info button: pressing it emits `info` with the text translated.
  ui::TextureButton* make_info_button(ui::Control* parent, const std::string& tooltip, const std::string& text);

  /// The subject whose favourite the grid shows.
  virtual std::string subject() const = 0;
  /// Puts the base skin's picture into the base cell's picture.
  virtual void paint_base(ui::TextureRect* picture) const = 0;
  /// A tab was pressed.
  virtual void tab_pressed(const std::string& id) = 0;
  /// Places the section's own controls for the layout.
  virtual void place_own(bool compact) = 0;

  /// The widget kit of the context the section was built with.
  UiTheme& theme_;

 private:
  void fill_groups();
  void fill_grid();
  void toggle_favourite();

  ClientSettings& settings_;
  const I18n& i18n_;
  const char* fav_key_;
  std::string all_group_, all_label_;
  ui::Vec2 compact_size_, compact_at_;
  float compact_note_width_;
  std::string group_;
  Value favourites_ = Value::object();
  bool compact_ = false;
  std::vector<Tab> tabs_;
  skin_parts::Parchment sheet_;
  std::vector<ui::TextureButton*> tab_buttons_;
  std::vector<ui::Label*> group_labels_;
  ui::TextureButton* base_cell_ = nullptr;
  ui::TextureButton* base_star_ = nullptr;
  ui::TextureButton* info_button_ = nullptr;
};

}  // namespace vh::client
