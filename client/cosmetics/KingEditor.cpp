/*
 * Builds and lays out the king section: statistics, full figure, small preview and one button per
 * catalogue tab. build() reads the tabs, creates the parts and selects the first view; from then
 * on select_tab() picks the tab and its first group and calls refill(). The overrides supply
 * groups, colours and cell pictures from the king model, drawn with the config being edited.
 * place_own() sets the rectangles for the compact or the wide layout and needs the parts that
 * build() makes.
 */
#include "client/cosmetics/KingEditor.h"

#include <cmath>

#include "client/cosmetics/KingAvatar.h"
#include "client/kit/UiTheme.h"
#include "client/cosmetics/SkinParts.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// The colour family of a colour key of the config; "" for a piece slot.
std::string family_of(const std::string& key) {
  // "hair_color" belongs to the family "hair", while the slot "hair" itself holds a piece and
  // falls through to "".
  if (key == "skin") return "skin";
  if (key == "hair_color") return "hair";
  if (key == "outfit") return "outfit";
  return "";
}

std::string whole_text(const Value& game, const char* key) {
  const double v = read_num(game, key, 0.0);
  // Truncated towards zero, so 7.9 shows as 7; an infinite or NaN value shows as 0, since casting
  // it to an integer would be undefined.
  return std::to_string(std::isfinite(v) ? static_cast<int64_t>(std::trunc(v)) : 0);
}

}  // namespace

const std::vector<KingEditor::Stat>& KingEditor::STATS() {
  // The order is tied to stat_values(): build() gives row i the value i, so the two lists must
  // change together.
  static const std::vector<Stat> stats{
      {"hg_stat_hp", "Points de vie"},      {"hg_stat_dmg", "Aura d'attaque"}, {"hg_stat_def", "Aura de défense"},
      {"hg_stat_range", "Portée"},          {"hg_stat_speed", "Vitesse"},      {"hg_stat_dps", "Dégâts par sec"},
  };
  return stats;
}

std::string KingEditor::signed_percent(double change) {
  // 0.2 becomes 20 and reads "+20 %". The sign is picked after rounding, so -0.004 rounds to zero
  // and reads "+0 %".
  const double scaled = std::round(change * 100.0);
  const int64_t n = std::isfinite(scaled) ? static_cast<int64_t>(scaled) : 0;
  // Appended to the sign rather than joined to a literal: GCC 12 misreads
  // "literal" + temporary as an overlapping copy.
  std::string text(1, n < 0 ? '-' : '+');
  text += std::to_string(n < 0 ? -n : n);
  text += " %";
  return text;
}

std::vector<std::string> KingEditor::stat_values(const Value& game) {
  // Attack shows how far its ratio lies above 1, defence how far it lies below: 0.8 reads "+20 %"
  // for defence but would read "-20 %" for attack. The range and damage-per-second rows show a
  // dash instead of a number.
  return {whole_text(game, "king_hp"),
          signed_percent(read_num(game, "king_attack_ratio", 1.0) - 1.0),
          signed_percent(1.0 - read_num(game, "king_defense_ratio", 1.0)),
          "—",
          whole_text(game, "king_move_speed"),
          "—"};
}

KingEditor::KingEditor(const ClientContext& ctx)
    : CatalogueEditor(ctx, "KingEditor"), data_(*ctx.page_data), kings_(*ctx.kings) {}

void KingEditor::build() {
  if (parchment()) return;
  build_base();
  tabs_ = kings_.tabs();
  // Anything but an array becomes an empty one, so the loops over the tabs simply do nothing.
  if (!tabs_.is_array()) tabs_ = Value::array();

  title_row_ = skin_parts::title_row(theme_, this, "hg_skins_king_on", "ROI");
  blurb_ = skin_parts::blurb(
      theme_, this, "Blurb",
      "Ton roi, c'est toi. Compose son visage pièce par pièce : il te suit\nen partie et sur ton profil.");
  std::vector<skin_parts::StatRow> rows;
  for (const Stat& s : STATS()) rows.push_back({s.icon, s.caption});
  stats_ = skin_parts::stats_plate(theme_, this, rows, stat_labels_);
  const std::vector<std::string> values = stat_values(data_.game());
  for (size_t i = 0; i < stat_labels_.size(); ++i) stat_labels_[i]->set_text(values[i]);
  figure_ = skin_parts::picture(this, "Figure", nullptr, {{0, 0}, {10, 10}});
  const skin_parts::Preview preview = skin_parts::preview(theme_, this, 20, 16);
  preview_box_ = preview.box;
  preview_figure_ = preview.picture;

  // Buttons are added in the order of tabs_, and select_tab() relies on button i standing for
  // tabs_[i].
  for (const Value& tab : tabs_) {
    const std::string id = read_text(tab, "id");
    auto button = theme_.skin_tab("hg_king_" + id + "_off");
    button->set_name(id);
    const std::string label = read_text(tab, "label");
    button->set_tooltip(label.empty() ? id : label);
    TextureButton* b = top_band()->add(std::move(button));
    b->pressed.connect([this, id] { select_tab(id); });
    tab_buttons_.push_back(b);
  }
  set_title("Visage");
  draw_figure();
  // Selected once the buttons exist, so that their on and off states are set. Without such a tab
  // in the catalogue the title set above stays and no group is selected.
  select_tab("visage");
  layout_changed();
}

const Value* KingEditor::tab_entry(const std::string& tab_id) const {
  for (const Value& t : tabs_)
    if (read_text(t, "id") == tab_id) return &t;
  return nullptr;
}

void KingEditor::select_tab(const std::string& tab_id) {
  tab_ = tab_id;
  for (size_t i = 0; i < tab_buttons_.size(); ++i) {
    const std::string id = read_text(tabs_[i], "id");
    theme_.skin_tab_state(tab_buttons_[i], "hg_king_" + id + (id == tab_id ? "_on" : "_off"), id == tab_id);
  }
  // Cleared first, so a tab without groups does not keep the previous tab's group. The choice must
  // be settled before refill().
  group_.clear();
  if (const Value* t = tab_entry(tab_id)) {
    const std::string label = read_text(*t, "label");
    set_title(label.empty() ? tab_id : label);
    const Value& g = member(*t, "groups");
    if (g.is_array() && !g.empty()) group_ = read_text(g[0], "slot");
  }
  refill();
}

std::vector<PieceEditor::Group> KingEditor::groups() const {
  std::vector<Group> out;
  if (const Value* t = tab_entry(tab_))
    for (const Value& g : member(*t, "groups")) out.push_back({read_text(g, "slot"), read_text(g, "label")});
  return out;
}


std::optional<Value> KingEditor::colours(const std::string& group) const {
  const std::string family = family_of(group);
  if (family.empty()) return std::nullopt;
  return kings_.colors(family);
}

std::shared_ptr<Texture> KingEditor::colour_picture(const std::string& group, const std::string& colour) const {
  if (group == "skin") {
    // A copy takes the colour, so drawing a cell leaves the edited config alone; the head is drawn
    // without its crown.
    Value c = config_;
    c["skin"] = colour;
    return kings_.head_texture(c, HEAD_CELL_PX, true);
  }
  if (group == "hair_color") return kings_.thumb("hair", read_text(config_, "hair"), colour);
  // What remains is the outfit colour, shown on the body piece now chosen.
  return kings_.thumb("body", read_text(config_, "body"), colour);
}

std::shared_ptr<Texture> KingEditor::piece_picture(const std::string& slot, const std::string& piece) const {
  if (slot == "face") {
    Value c = config_;
    c["face"] = piece;
    return kings_.head_texture(c, HEAD_CELL_PX, true);
  }
  const std::string key = kings_.color_key(slot);
  // A slot without a colour key asks for its thumbnail with an empty colour.
  return kings_.thumb(slot, piece, key.empty() ? "" : read_text(config_, key.c_str()));
}

void KingEditor::draw_figure() {
  // Both pointers are null until build() has made the pictures, hence the checks.
  if (figure_) figure_->set_texture(kings_.body_texture(config_, FIGURE_PX));
  if (preview_figure_) preview_figure_->set_texture(kings_.body_texture(config_, PREVIEW_PX));
}

void KingEditor::place_own(bool compact) {
  const float side = compact ? 62 : 94;
  for (size_t i = 0; i < tab_buttons_.size(); ++i) {
    TextureButton* b = tab_buttons_[i];
    b->set_custom_minimum_size({side, side});
    // Tabs start side + 18 apart: with a side of 94 the third one stands at x = 224 before the
    // centring below.
    b->set_rect({{(side + 18) * static_cast<float>(i), 0}, {side, side}});
    if (auto* icon = b->find<TextureRect>("icon", false)) icon->set_rect({{14, 14}, {side - 28, side - 28}});
    if (auto* arrow = b->find<TextureRect>("arrow", false))
      arrow->set_rect({{side * 0.3f, side + 2}, {side * 0.4f, side * 0.24f}});
  }
  // The tabs stand centred over the parchment's writable band.
  const float row = tab_buttons_.empty() ? 0 : (side + 18) * tab_buttons_.size() - 18;
  // Five tabs of 94 make a row of 542, so a band 700 wide moves them right by 79. A row wider than
  // the band stays at the left edge instead of starting at a negative x.
  const float shift = std::max(0.0f, (top_band()->size().x - row) / 2);
  for (TextureButton* b : tab_buttons_) b->set_position(b->position() + Vec2{shift, 0});
  // The compact layout gives the blurb and the preview no rectangle, as both are hidden at the
  // end.
  if (compact) {
    title_row_->set_rect({{110, 176}, {320, 80}});
    title_row_->set_scale({0.8f, 0.8f});
    stats_->set_rect({{110, 240}, {320, 270}});
    figure_->set_rect({{110, 530}, {320, 500}});
  } else {
    title_row_->set_rect({{240, 100}, {600, 80}});
    title_row_->set_scale({1, 1});
    blurb_->set_rect({{240, 190}, {660, 96}});
    stats_->set_rect({{240, 310}, {320, 320}});
    figure_->set_rect({{560, 300}, {340, 700}});
    preview_box_->set_rect({{240, 660}, {260, 300}});
  }
  blurb_->set_visible(!compact);
  preview_box_->set_visible(!compact);
}

}  // namespace vh::client
