#pragma once
// What the king editor and the banner editor share: the parchment on the
// right with its title, its row of groups and its grid of cells (colours,
// pieces, the "none" cell, the favourites), the ownership of pieces, the
// favourites kept in the settings, and the rule that applies a value and
// tells the owner with `changed`. Each editor says what its catalogue
// holds, draws its own figure and builds its own left side.
//
// Ownership has three states: unknown (nothing given yet), only the free
// pieces (an empty map) and the map's pieces. In every state the empty
// piece and the free pieces are owned; a paid piece is owned only when the
// map lists it, so it shows its padlock and price until the account's
// record says otherwise.
//
// The grid sits in a scroll box over the parchment's writable area: a
// group with more cells than the sheet holds scrolls instead of spilling.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/cosmetics/SkinParts.h"
#include "client/services/ClientContext.h"
#include "platform/Control.h"
#include "platform/GridContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/ScrollContainer.h"
#include "platform/Signal.h"
#include "platform/Texture.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "core/Value.h"

namespace vh::client {

class PieceEditor : public ui::Control {
 public:
  static constexpr ui::Vec2 CELL{110, 102};
  static constexpr int COLUMNS = 6;
  static constexpr int COMPACT_COLUMNS = 3;
  static constexpr ui::Vec2 WIDE_PARCHMENT{1010, 912};
  static constexpr ui::Vec2 COMPACT_PARCHMENT{630, 900};
  static constexpr ui::Vec2 COMPACT_PARCHMENT_AT{440, 150};
  /// The grey of a locked piece's cell.
  static constexpr ui::Color LOCKED{0.62f, 0.62f, 0.66f, 1};
  static constexpr ui::Color PRICE_GOLD{1.0f, 0.79f, 0.22f, 1};
  static constexpr const char* FAV_GROUP = "_fav";
  static constexpr const char* NO_FAVOURITE = "Aucun favori. Touche l'étoile d'une pièce pour la garder ici.";

  /// One cell that can be pressed, in grid order.
  struct Cell {
    std::string slot;   ///< the config key the cell sets
    std::string value;  ///< the colour or piece id ("" for the none cell)
    bool colour = false;
    bool locked = false;
    bool selected = false;
    ui::TextureButton* button = nullptr;
    ui::TextureButton* star = nullptr;  ///< pieces only
    ui::TextureRect* picture = nullptr;
    ui::Label* caption = nullptr;
    ui::Label* price = nullptr;  ///< locked pieces only
  };

  /// The whole config after a change the player applied.
  ui::Signal<const Value&> changed;
  /// A locked piece was pressed: (slot, piece id).
  ui::Signal<const std::string&, const std::string&> buy;

  /// The config becomes the normalised value; `owned` replaces the owned
  /// pieces only when it is a dictionary. Redraws; emits nothing.
  void set_config(const Value& config, const Value& owned = Value());
  Value config() const { return config_; }
  /// Makes a group current: a piece slot, a colour key or "_fav".
  void select_group(const std::string& group);
  void layout_changed();

  bool owns(const std::string& slot, const std::string& piece) const;
  /// False until a dictionary of owned pieces has been given.
  bool owned_known() const { return owned_.has_value(); }
  bool is_favourite(const std::string& slot, const std::string& piece) const;
  const Value& favourites() const { return favourites_; }
  const std::string& current_group() const { return group_; }
  bool compact() const { return compact_; }

  // --- the parts, for the checks and the screenshot tool ---------------------------------
  const std::vector<Cell>& cells() const { return cells_; }
  /// The cell that sets `value` under `slot`; null when the grid has none.
  const Cell* cell(const std::string& slot, const std::string& value) const;
  ui::GridContainer* grid() const { return sheet_.grid; }
  ui::ScrollContainer* grid_scroll() const { return sheet_.scroll; }
  ui::Label* hint() const { return sheet_.note; }
  ui::Label* title() const { return sheet_.title; }
  ui::Control* parchment() const { return sheet_.sheet; }
  /// The groups row's labels in order, "FAVORIS" last.
  const std::vector<ui::Label*>& group_labels() const { return group_labels_; }
  /// The grid's children that are not on their way out.
  size_t grid_size() const { return sheet_.grid_size(); }

 protected:
  struct Group {
    std::string slot;
    std::string label;
  };

  /// The favourites are stored in the context's settings.
  PieceEditor(const ClientContext& ctx, std::string name);

  // --- what the catalogue says ------------------------------------------------------------
  virtual Value normalize(const Value& config) const = 0;
  virtual Value default_config() const = 0;
  virtual Value pieces(const std::string& slot) const = 0;
  virtual int64_t price(const std::string& slot, const std::string& piece) const = 0;
  virtual bool optional(const std::string& slot) const = 0;
  /// The colour entries of a colour group; none for a piece slot.
  virtual std::optional<Value> colours(const std::string& group) const = 0;
  virtual std::shared_ptr<ui::Texture> colour_picture(const std::string& group, const std::string& colour) const = 0;
  virtual std::shared_ptr<ui::Texture> piece_picture(const std::string& slot, const std::string& piece) const = 0;
  virtual const char* favourites_key() const = 0;
  /// The groups of the row, before "FAVORIS".
  virtual std::vector<Group> groups() const = 0;
  /// Draws the figure (and its preview) for the current config.
  virtual void draw_figure() = 0;
  /// Places the editor's own controls for the layout.
  virtual void place_own(bool compact) = 0;

  /// Reads the favourites, takes the default config and builds the
  /// parchment; the editor then builds its own controls.
  void build_base();
  /// The parchment's title text (translated when shown).
  void set_title(const std::string& text);
  /// Rebuilds the groups row and refills the grid.
  void refill();
  void fill_grid();
  /// The parchment's top band, where an editor puts its tabs (null before build).
  ui::Control* top_band() const { return sheet_.tabs; }

  /// The widget kit of the context the editor was built with.
  UiTheme& theme_;
  Value config_ = Value::object();
  std::string group_;

 private:
  void fill_groups();
  void add_colour_cells(const std::string& group, const Value& entries);
  void add_piece_cells(const std::string& slot);
  void add_piece_cell(const std::string& slot, const std::string& piece);
  void add_none_cell(const std::string& slot);
  Cell& new_cell(const std::string& slot, const std::string& value, bool selected);
  void apply(const std::string& key, const std::string& value);
  void toggle_favourite(const std::string& slot, const std::string& piece);

  ClientSettings& settings_;
  const I18n& i18n_;
  Value favourites_ = Value::object();
  std::optional<Value> owned_;
  bool compact_ = false;
  bool built_ = false;

  skin_parts::Parchment sheet_;
  std::vector<ui::Label*> group_labels_;
  std::vector<Cell> cells_;
};

/// An editor over one catalogue model (KingAvatar or StandardBanner): the
/// catalogue's answers are the operations of the model the editor draws with.
template <class Model>
class CatalogueEditor : public PieceEditor {
 protected:
  using PieceEditor::PieceEditor;
  virtual const Model& model() const = 0;
  Value normalize(const Value& config) const override { return model().normalize(config); }
  Value default_config() const override { return model().default_config(); }
  Value pieces(const std::string& slot) const override { return model().pieces(slot); }
  int64_t price(const std::string& slot, const std::string& piece) const override { return model().price(slot, piece); }
  bool optional(const std::string& slot) const override { return model().optional(slot); }
};

}  // namespace vh::client
