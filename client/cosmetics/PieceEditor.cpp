/*
 * Runs the shared half of a cosmetics editor: it keeps the current config, the owned pieces and
 * the favourites, and shows them as a grid of cells on the parchment. Derived editors supply the
 * catalogue and the figure through virtual methods. build_base() must run first, since drawing and
 * layout do nothing until it has set built_. After that, a press on a cell goes through apply(),
 * which stores the value, redraws and emits `changed`, while a locked cell emits `buy` instead.
 * Each change refills the whole grid, so cells_ and its pointers last only until the next fill.
 */
#include "client/cosmetics/PieceEditor.h"

#include "client/services/ClientSettings.h"
#include "client/kit/UiTheme.h"
#include "client/cosmetics/SkinParts.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

// Anything that is not an array counts as an empty list, and entries that are not strings are
// skipped, so damaged settings or ownership data simply give false.
bool holds(const Value& list, const std::string& id) {
  if (!list.is_array()) return false;
  for (const Value& v : list)
    if (v.is_string() && v.get_ref<const std::string&>() == id) return true;
  return false;
}

bool has_piece(const Value& pieces, const std::string& id) {
  for (const Value& p : pieces)
    if (read_text(p, "id") == id) return true;
  return false;
}

}  // namespace

// Keeps references to the context's theme, settings and i18n, which must outlive the editor. The
// parchment is not built here because build_base() calls pure virtual methods, which cannot be
// reached while the base class is being constructed.
PieceEditor::PieceEditor(const ClientContext& ctx, std::string name)
    : Control(std::move(name)), theme_(*ctx.theme), settings_(*ctx.settings), i18n_(*ctx.i18n) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

// Resets config_ to the default, so a config given earlier is replaced; call set_config()
// afterwards. Stored favourites that are not an object are read as none.
void PieceEditor::build_base() {
  const Value stored = settings_.value(favourites_key());
  favourites_ = stored.is_object() ? stored : Value::object();
  config_ = default_config();
  if (!config_.is_object()) config_ = Value::object();

  sheet_.build(theme_, this);
  sheet_.grid->set_columns(COLUMNS);
  built_ = true;
}

void PieceEditor::set_title(const std::string& text) {
  if (sheet_.title) sheet_.title->set_text(text);
}

// An `owned` that is not an object leaves the known pieces as they are, so a caller can update the
// config alone. Since `changed` is not emitted, an owner can call this from its own handler
// without starting a loop.
void PieceEditor::set_config(const Value& config, const Value& owned) {
  config_ = normalize(config);
  if (!config_.is_object()) config_ = Value::object();
  if (owned.is_object()) owned_ = owned;
  if (!built_) return;
  draw_figure();
  fill_grid();
}

void PieceEditor::select_group(const std::string& group) {
  group_ = group;
  refill();
}

bool PieceEditor::owns(const std::string& slot, const std::string& piece) const {
  // Free pieces are settled first, so the default config is only built for paid ones.
  if (piece.empty() || price(slot, piece) <= 0) return true;
  // The default config's pieces belong to every account.
  if (read_text(default_config(), slot.c_str()) == piece) return true;
  // The optional is tested before it is dereferenced: while ownership is unknown, a paid piece
  // counts as not owned.
  return owned_ && holds(member(*owned_, slot), piece);
}

bool PieceEditor::is_favourite(const std::string& slot, const std::string& piece) const {
  return holds(member(favourites_, slot), piece);
}

// The pointer refers into cells_, so it must not be kept across anything that refills the grid,
// such as a press or a layout change.
const PieceEditor::Cell* PieceEditor::cell(const std::string& slot, const std::string& value) const {
  for (const Cell& c : cells_)
    if (c.slot == slot && c.value == value) return &c;
  return nullptr;
}

void PieceEditor::refill() {
  if (!built_) return;
  fill_groups();
  fill_grid();
}

void PieceEditor::fill_groups() {
  std::vector<std::pair<std::string, std::string>> row;
  for (const Group& g : groups()) row.emplace_back(g.slot, g.label.empty() ? g.slot : g.label);
  // The favourites come last and use a reserved id, which fill_grid() tests before it asks the
  // catalogue about the group.
  row.emplace_back(FAV_GROUP, "FAVORIS");
  group_labels_ = skin_parts::fill_groups(theme_, i18n_, sheet_.groups, row, group_,
                                          [this](const std::string& g) { select_group(g); });
}

void PieceEditor::fill_grid() {
  if (!built_) return;
  // The buttons and the records pointing at them are dropped together, so that no Cell is left
  // with a button from the previous fill. Clearing the sheet also hides the note and scrolls back
  // to the top.
  sheet_.clear();
  cells_.clear();
  if (group_ == FAV_GROUP) {
    for (const auto& [slot, ids] : favourites_.items()) {
      if (!ids.is_array()) continue;
      const Value all = pieces(slot);
      // Saved ids that the catalogue does not list are skipped but stay in the settings. If none
      // remains, the note is shown instead of padding cells.
      for (const Value& id : ids)
        if (id.is_string() && has_piece(all, id.get<std::string>())) add_piece_cell(slot, id.get<std::string>());
    }
    if (cells_.empty()) {
      sheet_.show_note(NO_FAVOURITE);
      return;
    }
  } else if (group_.empty()) {
    return;
  } else if (const std::optional<Value> entries = colours(group_)) {
    add_colour_cells(group_, *entries);
  } else {
    add_piece_cells(group_);
  }
  theme_.pad_skin_grid(sheet_.grid, CELL);
}

// The grid owns the button and the Cell only points to it. The returned reference is to the copy
// inside cells_, so fields set through it are kept; the next new_cell() may move the vector's
// storage and make that reference invalid.
PieceEditor::Cell& PieceEditor::new_cell(const std::string& slot, const std::string& value, bool selected) {
  auto button = std::make_unique<TextureButton>("cell", theme_.tex(selected ? "hg_cell_sel" : "hg_cell"));
  button->set_ignore_texture_size(true);
  button->set_stretch(Stretch::Scale);
  button->set_custom_minimum_size(CELL);
  button->set_size(CELL);
  Cell c;
  c.slot = slot;
  c.value = value;
  c.selected = selected;
  c.button = sheet_.grid->add(std::move(button));
  c.button->set_name(slot + ":" + value);
  cells_.push_back(c);
  return cells_.back();
}

void PieceEditor::add_colour_cells(const std::string& group, const Value& entries) {
  const std::string worn = read_text(config_, group.c_str());
  for (const Value& e : entries) {
    const std::string id = read_text(e, "id");
    if (id.empty()) continue;
    Cell& c = new_cell(group, id, id == worn);
    c.colour = true;
    // With a cell of 110 by 102, the picture gets 82 by 66 at (14, 8) and the caption a strip 24
    // high from y 72.
    c.picture = skin_parts::picture(c.button, "picture", colour_picture(group, id), {{14, 8}, {CELL.x - 28, CELL.y - 36}});
    const std::string label = read_text(e, "label");
    auto caption = theme_.label(label.empty() ? id : label, 16, "lilita_one", UiTheme::TEXT_DARK, 0);
    caption->set_align(HAlign::Center, VAlign::Center);
    caption->set_rect({{4, CELL.y - 30}, {CELL.x - 8, 24}});
    c.caption = c.button->add(std::move(caption));
    // The strings are captured by value because the handler runs long after `group` and `id` are
    // gone.
    c.button->pressed.connect([this, group, id] { apply(group, id); });
  }
}

void PieceEditor::add_piece_cells(const std::string& slot) {
  if (optional(slot)) add_none_cell(slot);
  for (const Value& p : pieces(slot)) {
    const std::string id = read_text(p, "id");
    if (!id.empty()) add_piece_cell(slot, id);
  }
}

void PieceEditor::add_none_cell(const std::string& slot) {
  // An empty value stands for wearing nothing in the slot, so this cell is selected when the
  // config's text for it is empty.
  Cell& c = new_cell(slot, "", read_text(config_, slot.c_str()).empty());
  auto caption = theme_.label("AUCUN", 20, "lilita_one", UiTheme::TEXT_DARK, 0);
  caption->set_align(HAlign::Center, VAlign::Center);
  caption->set_rect({{4, 0}, {CELL.x - 8, CELL.y}});
  c.caption = c.button->add(std::move(caption));
  c.button->pressed.connect([this, slot] { apply(slot, ""); });
}

void PieceEditor::add_piece_cell(const std::string& slot, const std::string& piece) {
  const bool locked = !owns(slot, piece);
  // Selection and locking are independent: a config that wears a piece the account does not own
  // shows it both framed and locked.
  Cell& c = new_cell(slot, piece, read_text(config_, slot.c_str()) == piece);
  c.locked = locked;
  c.picture = skin_parts::picture(c.button, "picture", piece_picture(slot, piece), {{14, 10}, {CELL.x - 28, CELL.y - 32}});
  if (locked) {
    c.button->set_self_modulate(LOCKED);
    c.picture->set_modulate(LOCKED);
    c.button->add(theme_.sprite("hg_padlock", {8, 8}, {30, 36}));
    auto figures = theme_.label(std::to_string(price(slot, piece)), 20, "luckiest_guy", PRICE_GOLD, 3);
    // The figures are a number, not a text to look up in the translations.
    figures->set_auto_translate(false);
    figures->set_align(HAlign::Left, VAlign::Center);
    // At a cell width of 110 the price ends at x 70, leaving the bottom right corner to the star.
    figures->set_rect({{8, CELL.y - 32}, {CELL.x - 48, 26}});
    c.price = c.button->add(std::move(figures));
  }
  c.star = skin_parts::star(theme_, c.button, CELL, is_favourite(slot, piece));
  // Locked pieces get a working star too, so a piece can be kept as a favourite before it is
  // owned.
  c.star->pressed.connect([this, slot, piece] { toggle_favourite(slot, piece); });
  if (locked) {
    c.button->pressed.connect([this, slot, piece] { buy.emit(slot, piece); });
  } else {
    c.button->pressed.connect([this, slot, piece] { apply(slot, piece); });
  }
}

void PieceEditor::apply(const std::string& key, const std::string& value) {
  // Pressing the cell already worn stops here, so owners hear `changed` only for a real change.
  if (read_text(config_, key.c_str()) == value) return;
  config_[key] = value;
  draw_figure();
  fill_grid();
  // Sent last, once the figure and grid match the new config. The copy keeps the argument stable
  // if a handler replaces config_ through set_config().
  changed.emit(Value(config_));
}

void PieceEditor::toggle_favourite(const std::string& slot, const std::string& piece) {
  // `had` reads from favourites_ itself, so the new list is completed before it is stored.
  // Toggling "a" in ["a", "b"] leaves ["b"]; toggling it again gives ["b", "a"], as additions go
  // to the end.
  const Value& had = member(favourites_, slot);
  Value ids = Value::array();
  bool removed = false;
  if (had.is_array())
    for (const Value& v : had) {
      if (v.is_string() && v.get_ref<const std::string&>() == piece) {
        removed = true;
        continue;
      }
      ids.push_back(v);
    }
  if (!removed) ids.push_back(piece);
  favourites_[slot] = std::move(ids);
  settings_.set_value(favourites_key(), favourites_);
  // In the favourites group this makes a piece vanish as soon as its star is turned off.
  fill_grid();
}

void PieceEditor::layout_changed() {
  if (!built_) return;
  compact_ = UiScale::compact(tree() ? &tree()->window() : nullptr);
  // place() must come before fill_groups(), which measures the width it sets. It returns true only
  // when the column count changes, and only then is the grid refilled.
  if (sheet_.place(compact_, WIDE_PARCHMENT, COMPACT_PARCHMENT, COMPACT_PARCHMENT_AT, compact_ ? 430.0f : 760.0f,
                   compact_ ? COMPACT_COLUMNS : COLUMNS))
    fill_grid();
  // The row's width changed: its labels are sized again.
  fill_groups();
  place_own(compact_);
}

}  // namespace vh::client
