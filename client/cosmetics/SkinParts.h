#pragma once
// Controls that the skins page's four sections share: the title row with
// its crest, the plate of statistics rows, a picture that only shows, the
// parchment's row of groups (the current one in blue, the others brown,
// small dots between) and the favourite star of a cell.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Control.h"
#include "platform/GridContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/ScrollContainer.h"
#include "platform/Texture.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"

namespace vh::client {
class I18n;
class UiTheme;
}
namespace vh::client::skin_parts {

constexpr ui::Color GROUP_ON{0.13f, 0.35f, 0.85f, 1};
constexpr ui::Color GROUP_OFF{0.55f, 0.45f, 0.36f, 1};
/// The opacity of a star that is not a favourite.
constexpr float STAR_DIM = 0.22f;
constexpr float STAR_SIDE = 32;

/// A picture kept at its aspect and centred in `r`, ignoring the pointer.
ui::TextureRect* picture(ui::Control* parent, const std::string& name, std::shared_ptr<ui::Texture> t,
                         const ui::Rect2& r);
/// The crest picture and the title side by side.
ui::Control* title_row(UiTheme& theme, ui::Control* parent, const std::string& crest, const std::string& title);
/// A plate of rows, each an icon, a caption ("plz") and a value
/// ("lilita_one"); gives the value labels in row order.
struct StatRow {
  const char* icon;
  const char* caption;
};
std::vector<ui::Label*> stat_plate(UiTheme& theme, ui::Control* plate, const std::vector<StatRow>& rows);
/// A small plate named `name` under `parent` holding those rows.
ui::Control* stats_plate(UiTheme& theme, ui::Control* parent, const std::vector<StatRow>& rows,
                         std::vector<ui::Label*>& values);
/// A small plate holding a centred, wrapped text.
ui::Control* blurb(UiTheme& theme, ui::Control* parent, const std::string& name, const std::string& text);
/// The in-game preview: the blue box with the map ground covering it and
/// a picture standing on it.
struct Preview {
  ui::Control* box = nullptr;
  ui::TextureRect* picture = nullptr;
};
Preview preview(UiTheme& theme, ui::Control* parent, float inset_x, float inset_y);
/// Rebuilds the row of groups: (group id, label) entries in order, the
/// current one blue, as large as the row's width allows (on two lines when
/// one is too short); a left press on a label calls `pick` with its id.
/// Gives the labels in order; their widths are measured in `i18n`'s language.
std::vector<ui::Label*> fill_groups(UiTheme& theme, const I18n& i18n, ui::VBoxContainer* box,
                                    const std::vector<std::pair<std::string, std::string>>& groups,
                                    const std::string& current, const std::function<void(const std::string&)>& pick);
/// The parchment of a section: the sheet "hg_parchment" with its title,
/// a band for the tabs, the row of groups, the grid of cells in a scroll
/// box over the writable area, and the note that takes the grid's place.
struct Parchment {
  ui::TextureRect* sheet = nullptr;
  ui::Label* title = nullptr;
  ui::Control* tabs = nullptr;
  ui::VBoxContainer* groups = nullptr;
  ui::ScrollContainer* scroll = nullptr;
  ui::GridContainer* grid = nullptr;
  ui::Label* note = nullptr;

  void build(UiTheme& theme, ui::Control* parent);
  /// Wide: `wide` size hung from the parent's top-right corner; compact:
  /// `compact` size with its top-left at `at`. The rows sit at the
  /// parchment fractions of the widget kit; the note is `note_width` wide
  /// and the grid `columns` across. True when the column count changed
  /// (the grid is to be refilled).
  bool place(bool compact_layout, ui::Vec2 wide, ui::Vec2 compact, ui::Vec2 at, float note_width, int columns);
  /// The grid's children that are not on their way out.
  size_t grid_size() const;
  /// Empties the grid and the note.
  void clear();
  /// Shows the note alone (no cells).
  void show_note(const std::string& text);
};

/// The star "hg_fav" in the lower-right corner of a cell of `cell` size.
ui::TextureButton* star(UiTheme& theme, ui::Control* cell, ui::Vec2 cell_size, bool on);

}  // namespace vh::client::skin_parts
