/*
 * Shows one map node and lets the player stage units to send from it. show_camp_panel fills the
 * panel from the node's info and the snapshot; presses on the cells change selection_, and
 * refresh_selection brings it within the available counts and redraws both halves. The panel
 * changes nothing in the match itself: sending, repairing, building and moving the hero or king
 * leave as emitted actions, and upgrades go through the open_building_upgrade callback. The
 * handlers read node_ and repair_type_ when pressed, so they act on the node shown last.
 */
#include "client/hud/CampPanel.h"

#include <algorithm>
#include <cmath>

#include "client/hud/HudParts.h"
#include "client/services/I18n.h"
#include "client/match/MapArt.h"
#include "client/hud/MatchHud.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/ColorRect.h"
#include "platform/TextureButton.h"

namespace vh::client {

using namespace vh::ui;

namespace {

using hud::placed;

const Color PANEL_BG{0.27f, 0.17f, 0.09f, 1.0f};
const Color HALF_BG{0.19f, 0.12f, 0.06f, 1.0f};
const Color TITLE{1.0f, 0.9f, 0.6f, 1};
constexpr Vec2 CELL{124, 196};

// Card colour used when the theme has no background picture for the unit; an unlisted type gets
// the brown.
Color unit_colour(const std::string& type) {
  if (type == "fighter") return {0.55f, 0.2f, 0.16f, 1};
  if (type == "shooter") return {0.2f, 0.42f, 0.22f, 1};
  if (type == "rider") return {0.22f, 0.3f, 0.55f, 1};
  return {0.45f, 0.34f, 0.2f, 1};
}

std::unique_ptr<Button> flat_button(UiTheme& theme, const std::string& text, int size, Color bg,
                                    const std::string& tooltip) {
  auto b = std::make_unique<Button>("Button", text);
  b->set_font(theme.font("lilita_one"));
  b->set_font_size(size);
  b->set_outline(4, Color{0.1f, 0.05f, 0.02f, 1});
  b->set_flat_color_styles(bg);
  b->set_tooltip(tooltip);
  return b;
}

}  // namespace

CampPanel::CampPanel(ClientContext& ctx) : Control("CampPanel"), ctx_(ctx) {
  set_anchors_preset(Preset::Center);
  // The panel is centred on a point ABOVE_CENTRE higher than the middle of its parent, hence the
  // same amount taken from top and bottom.
  set_offsets(-SIZE.x / 2, -SIZE.y / 2 - ABOVE_CENTRE, SIZE.x / 2, SIZE.y / 2 - ABOVE_CENTRE);
  set_pivot(SIZE / 2);
  set_mouse_filter(MouseFilter::Stop);
  // The background: an opaque fill (copied without blending) under a
  // rounded frame drawn without its centre, whose empty inside costs nothing.
  body_ = placed(this, std::make_unique<Control>("Body"), {{0, 0}, SIZE});
  body_->set_mouse_filter(MouseFilter::Ignore);
  constexpr float FRAME = 7;
  // Inset by the frame's width so that the two meet. Its square corner at (7, 7) lies about 21.2
  // from the centre of the rounded corner at (22, 22), inside the radius of 22, so it does not
  // stick out of the frame. A wider radius or thinner frame would have to keep this true.
  auto* fill = placed(body_, std::make_unique<ColorRect>("Fill", PANEL_BG), {{FRAME, FRAME}, SIZE - Vec2{2 * FRAME, 2 * FRAME}});
  fill->set_mouse_filter(MouseFilter::Ignore);
  auto* frame = placed(body_, hud::box(PANEL_BG, 22, FRAME), {{0, 0}, SIZE});
  StyleBox look = frame->style();
  look.draw_center = false;
  frame->set_style(look);

  // Header.
  building_icon_ = placed(body_, hud::box(Color{0.5f, 0.36f, 0.18f, 1}, 10, 2), {{24, 14}, {64, 64}});
  building_icon_art_ = placed(building_icon_, std::make_unique<TextureRect>("Art"), {{4, 4}, {56, 56}});
  building_icon_art_->set_stretch(Stretch::KeepAspectCentered);
  building_icon_art_->set_ignore_texture_size(true);
  building_icon_text_ = placed(building_icon_, hud::text(*ctx_.theme, "", 28), {{0, 0}, {64, 64}});
  title_ = placed(body_, hud::text(*ctx_.theme, "Camp", 34, TITLE), {{100, 8}, {520, 46}});
  title_->set_align(HAlign::Left, VAlign::Center);
  grade_pill_ = placed(body_, hud::box(Color{0.16f, 0.3f, 0.75f, 1}, 16, 2), {{630, 16}, {40, 36}});
  grade_text_ = placed(grade_pill_, hud::text(*ctx_.theme, "1", 20), {{0, 0}, {40, 36}});
  upgrade_ = placed(body_, flat_button(*ctx_.theme, "+", 26, Color{0.25f, 0.6f, 0.25f, 1}, "Améliorer le bâtiment"),
                    {{680, 14}, {44, 40}});
  upgrade_->set_auto_translate(false);
  upgrade_->pressed.connect([this] { open_upgrade(); });
  // The info button: its round picture, or a plain "i" without it.
  if (ctx_.theme->tex(INFO_ICON)) {
    auto info = ctx_.theme->tex_button(INFO_ICON, 52);
    info->set_tooltip("Infos du bâtiment");
    info_ = placed(body_, std::move(info), {{SIZE.x - 72, 12}, {52, 52}});
  } else {
    auto* info = placed(body_, flat_button(*ctx_.theme, "i", 24, Color{0.2f, 0.4f, 0.7f, 1}, "Infos du bâtiment"),
                        {{SIZE.x - 70, 14}, {48, 48}});
    info->set_auto_translate(false);
    info_ = info;
  }
  // Opens the same window as the "+" button, whichever of the two forms the button took.
  info_->pressed.connect([this] { open_upgrade(); });
  life_ = placed(body_, std::make_unique<LifeBar>(*ctx_.theme, "camp", "a0"), {{100, 60}, {300, 22}});
  life_text_ = placed(body_, hud::text(*ctx_.theme, "", 18), {{410, 56}, {180, 30}});
  life_text_->set_align(HAlign::Left, VAlign::Center);

  // The two halves.
  // The halves are plain opaque fills: the software renderer copies them
  // without blending, where a rounded box is blended pixel by pixel.
  auto* left = placed(body_, std::make_unique<ColorRect>("Available", HALF_BG), {{18, 98}, {554, 420}});
  auto* right = placed(body_, std::make_unique<ColorRect>("ToSend", HALF_BG), {{588, 98}, {554, 420}});
  left->set_mouse_filter(MouseFilter::Ignore);
  right->set_mouse_filter(MouseFilter::Ignore);
  placed(left, hud::text(*ctx_.theme, "DISPONIBLE", 24, TITLE), {{0, 4}, {554, 32}})->set_auto_translate(true);
  placed(right, hud::text(*ctx_.theme, "A ENVOYER", 24, TITLE), {{0, 4}, {554, 32}})->set_auto_translate(true);
  float x = 12;
  // Both halves use the same x for a type, so a unit keeps its column when it is staged. Cells
  // advance by 134, so four fit: 12 + 4 × 134 = 548 of 554. The right row starts at 218, just
  // under the node picture that ends at 210.
  for (const std::string& type : hud::UNIT_ORDER()) {
    available_[type] = make_cell(left, {x, 40}, type, false);
    staged_[type] = make_cell(right, {x, 218}, type, true);
    x += CELL.x + 10;
  }
  // Presence slots.
  hero_slot_ = placed(left, hud::box(Color{0.16f, 0.12f, 0.1f, 1}, 10, 3), {{12, 244}, {110, 110}});
  hero_picture_ = placed(hero_slot_, std::make_unique<TextureRect>("Hero"), {{6, 6}, {98, 98}});
  hero_picture_->set_stretch(Stretch::KeepAspectCentered);
  hero_picture_->set_ignore_texture_size(true);
  auto* hero_press = placed(hero_slot_, hud::press_area("Envoyer le héros (cliquez ensuite un nœud adjacent)"),
                            {{0, 0}, {110, 110}});
  hero_press->pressed.connect([this] { action.emit("hero", Value()); });
  hero_slot_->hide();
  king_slot_ = placed(left, hud::box(Color{0.16f, 0.12f, 0.1f, 1}, 10, 3), {{134, 244}, {110, 110}});
  auto* king_picture = placed(king_slot_, std::make_unique<TextureRect>("King"), {{6, 6}, {98, 98}});
  king_picture->set_stretch(Stretch::KeepAspectCentered);
  king_picture->set_ignore_texture_size(true);
  // The portrait is preferred, then the king's icon; with neither, the slot stays without a
  // picture but can still be pressed.
  if (auto t = ctx_.theme->tex(KING_PICTURE))
    king_picture->set_texture(t);
  else if (auto icon = ctx_.theme->tex(hud::KING_ICON))
    king_picture->set_texture(icon);
  auto* king_press = placed(king_slot_, hud::press_area("Envoyer le roi (cliquez ensuite un nœud allié adjacent)"),
                            {{0, 0}, {110, 110}});
  king_press->pressed.connect([this] { action.emit("king", Value()); });
  king_slot_->hide();

  // Node picture, building box and build button.
  node_picture_ = placed(right, std::make_unique<TextureRect>("Node"), {{14, 40}, {200, 170}});
  node_picture_->set_stretch(Stretch::KeepAspectCentered);
  node_picture_->set_ignore_texture_size(true);
  building_box_ = placed(right, std::make_unique<VBoxContainer>("BuildingBox"), {{228, 48}, {312, 90}});
  building_box_->set_mouse_filter(MouseFilter::Ignore);
  repair_ = building_box_->add(ctx_.theme->button("", 20, Color{0.9f, 0.5f, 0.15f, 1}));
  repair_->set_auto_translate(false);
  repair_->set_custom_minimum_size({300, 46});
  // The building type and node are read at press time. repair_type_ is set just before this button
  // is shown, so the two always belong together.
  repair_->pressed.connect([this] { action.emit("repair", Value{{"building", repair_type_}, {"site", node_}}); });
  repair_->hide();
  note_ = building_box_->add(hud::text(*ctx_.theme, "", 18, Color{0.95f, 0.9f, 0.8f, 1}));
  note_->set_autowrap(true);
  note_->set_custom_minimum_size({300, 0});
  note_->set_auto_translate(false);
  build_ = placed(right, flat_button(*ctx_.theme, "Construire", 24, Color{0.3f, 0.55f, 0.2f, 1},
                                     "Construire un bâtiment sur ce camp"),
                  {{240, 148}, {290, 56}});
  build_->pressed.connect([this] { action.emit("hammer", Value()); });

  // Bottom row.
  select_all_ = placed(body_, flat_button(*ctx_.theme, "Tout déplacer", 24, Color{0.2f, 0.4f, 0.7f, 1},
                                          "Tout mettre à envoyer"),
                       {{40, 540}, {320, 64}});
  select_all_->pressed.connect([this] { _select_all_units(); });
  send_ = placed(body_, flat_button(*ctx_.theme, "Envoyer", 28, Color{0.3f, 0.6f, 0.2f, 1},
                                    "Envoyer la sélection (cliquez ensuite un nœud adjacent)"),
                 {{420, 534}, {320, 74}});
  // The counts are built from the selection at the moment of the press. The selection is not
  // cleared here, so it remains staged after the action is emitted.
  send_->pressed.connect([this] { action.emit("send", Value{{"node", node_}, {"counts", camp_selection()}}); });
  clear_ = placed(body_, flat_button(*ctx_.theme, "Tout enlever", 24, Color{0.7f, 0.25f, 0.2f, 1},
                                     "Vider la colonne À envoyer"),
                  {{800, 540}, {320, 64}});
  clear_->pressed.connect([this] { _clear_selection(); });
  // Must come after the cells and the send button are made, since it writes to them. With no
  // counts yet it hides every cell and disables sending.
  refresh_selection();
  hide();
}

// Builds one unit cell for either half. The step button moves five units and a tap on the card
// moves one; in the staged half both are negative. The handlers capture the type by value because
// they outlive this call.
CampPanel::Cell CampPanel::make_cell(Control* parent, Vec2 at, const std::string& type, bool staged) {
  Cell c;
  c.root = placed(parent, std::make_unique<Control>("Cell"), {at, CELL});
  c.root->set_mouse_filter(MouseFilter::Ignore);
  const int64_t step = staged ? -5 : 5;
  c.step = placed(c.root, flat_button(*ctx_.theme, format_text("%+d", {step}), 20,
                                      staged ? Color{0.7f, 0.25f, 0.2f, 1} : Color{0.16f, 0.3f, 0.75f, 1},
                                      staged ? "En retirer 5" : "En mettre 5 à envoyer"),
                  {{CELL.x / 2 - 30, 0}, {60, 34}});
  c.step->set_auto_translate(false);
  c.step->pressed.connect([this, type, step] { _adjust_selection(type, step); });
  // A small unit card: always the bronze pictures, whatever the grade.
  const Vec2 card_size{CELL.x, CELL.y - 40};
  Control* card = nullptr;
  if (ctx_.theme->tex(MatchHud::CARD_BG_PREFIX + type)) {
    auto* bg = placed(c.root, ctx_.theme->sprite(MatchHud::CARD_BG_PREFIX + type, {0, 0}, card_size), {{0, 40}, card_size});
    bg->set_stretch(Stretch::Scale);
    card = bg;
  } else {
    card = placed(c.root, hud::box(unit_colour(type), 12, 3), {{0, 40}, card_size});
  }
  auto* picture = placed(card, std::make_unique<TextureRect>("Art"), {{8, 10}, {CELL.x - 16, CELL.y - 62}});
  picture->set_stretch(Stretch::KeepAspectCentered);
  picture->set_ignore_texture_size(true);
  // Without a bronze picture the unit's walk sprite stands in, so the card still shows which unit
  // it is.
  if (auto art = ctx_.theme->tex(MatchHud::CARD_ART_PREFIX + type + "_bronze")) picture->set_texture(art);
  else hud::set_walk_picture(*ctx_.sprites, *picture, type);
  if (ctx_.theme->tex(std::string(MatchHud::CARD_FRAME_PREFIX) + "bronze"))
    placed(card, ctx_.theme->sprite(std::string(MatchHud::CARD_FRAME_PREFIX) + "bronze", {0, 0}, card_size), {{0, 0}, card_size})
        ->set_stretch(Stretch::Scale);
  c.tap = placed(card, hud::press_area(staged ? "En retirer 1" : "En mettre 1 à envoyer"),
                 {{0, 0}, {CELL.x, CELL.y - 40}});
  c.tap->pressed.connect([this, type, staged] { _adjust_selection(type, staged ? -1 : 1); });
  auto* badge = placed(c.root, hud::box(Color{0.1f, 0.08f, 0.06f, 0.92f}, 12, 2), {{-4, 34}, {52, 30}});
  c.count = placed(badge, hud::text(*ctx_.theme, "0", 20), {{0, 0}, {52, 30}});
  return c;
}

// Can be called again for the node already shown, to follow a new snapshot. Only a change of node
// drops the staged units; otherwise they are kept and reduced to what is still there. The
// buildings are copied because open_upgrade looks through them after this call has returned.
void CampPanel::show_camp_panel(const Value& info, const MatchSnapshot& s, int64_t my_id, int64_t my_team,
                                const SimData* data) {
  buildings_ = s.buildings;
  my_id_ = my_id;
  const std::string node = read_text(info, "node_id");
  if (node != node_) selection_.clear();
  node_ = node;
  title_->set_text(read_text(info, "name"));
  // Info without this field counts as owned, which leaves the owner's buttons available.
  const bool owned = read_bool(info, "owned", true);
  const double hp = read_num(info, "hp", 0), hp_max = read_num(info, "hp_max", 0);
  life_->set_visible(hp_max > 0);
  life_text_->set_visible(hp_max > 0);
  if (hp_max > 0) {
    life_->set_shade(UiTheme::shade_suffix(hud::my_rank(s, my_id, my_team), owned));
    life_->set_ratio(hp / std::max(hp_max, 1.0));
    // Fractions are cut off, so 99.7 reads as 99. The bar uses the exact values.
    life_text_->set_text(format_text("%d / %d", {static_cast<int64_t>(hp), static_cast<int64_t>(hp_max)}));
  }
  const Value& units = member(info, "units");
  // A type missing from the info is written as 0, so no count from the previous node survives.
  // This has to come before refresh_selection, which limits the staged units by these counts.
  for (const std::string& type : hud::UNIT_ORDER()) available_counts_[type] = read_whole(units, type, 0);
  refresh_selection();

  const SnapshotTraveller& hero = MatchSnapshot::entry_of(s.heroes, my_id);
  hero_slot_->set_visible(hud::entry_at(hero, node_));
  if (hero_slot_->visible()) hud::set_walk_picture(*ctx_.sprites, *hero_picture_, hero.archetype);
  king_slot_->set_visible(hud::entry_at(MatchSnapshot::entry_of(s.kings, my_id), node_));

  const Value& b = member(info, "building");
  // An empty object means no building, the same as a missing one.
  const bool has_building = b.is_object() && !b.empty();
  const bool is_castle = read_bool(info, "is_castle", false);
  building_icon_->set_visible(has_building);
  grade_pill_->set_visible(has_building);
  upgrade_->set_visible(owned && has_building);
  info_->set_visible(owned && has_building);
  repair_->hide();
  note_->set_text("");
  if (has_building) {
    const std::string type = read_text(b, "type");
    building_icon_art_->set_texture(ctx_.theme->tex(hud::BUILDING_ICON_PREFIX + type));
    building_icon_text_->set_text(building_icon_art_->texture() ? "" : hud::display_name(*ctx_.i18n, data, type).substr(0, 1));
    // Replaces the node's name set above: a node with a building is titled after the building.
    title_->set_text(hud::display_name(*ctx_.i18n, data, type));
    // The index starts at 0 while the pill counts from 1, so index 2 shows "3".
    grade_text_->set_text(std::to_string(read_whole(b, "grade_idx", 0) + 1));
    picture_name_ = "building_" + type;
    if (read_bool(b, "damaged", false)) {
      const SnapshotPlayer* me = s.player(my_id);
      // The repair price is the build cost at my grade for this type, not at the grade stored with
      // the building. It falls back to grade 0 without my player entry and to a price of 0 without
      // data.
      const int64_t g = me ? me->building_grade(type) : 0;
      const int64_t cost = data ? read_whole(data->building_grade(type, g), "build_cost", 0) : 0;
      repair_->set_text(format_text(ctx_.i18n->t("Réparer (%d)"), {cost}));
      repair_type_ = type;
      repair_->show();
    }
  } else if (is_castle) {
    picture_name_ = "castle_blue";
  } else {
    picture_name_ = owned ? "camp_blue" : "camp_red";
  }
  node_picture_->set_texture(ctx_.map_art->get(picture_name_));
  build_->set_visible(owned && !is_castle && !has_building);
  if (!owned)
    note_->set_text(ctx_.i18n->t("Hors de votre contrôle · troupes en attente"));
  else if (is_castle)
    note_->set_text(ctx_.i18n->t("Créez des unités depuis les cartes"));
  show();
}

// Forgets the node and the staged units, so opening the same node again starts with nothing
// staged.
void CampPanel::hide_camp_panel() {
  hide();
  node_.clear();
  selection_.clear();
}

// Types with nothing staged are left out: 3 fighters and 0 riders give an object with the fighters
// alone. The result is an empty object when nothing is staged.
Value CampPanel::camp_selection() const {
  Value out = Value::object();
  for (const std::string& type : hud::UNIT_ORDER()) {
    auto it = selection_.find(type);
    if (it != selection_.end() && it->second > 0) out[type] = it->second;
  }
  return out;
}

void CampPanel::_adjust_selection(const std::string& unit, int64_t delta) {
  // Steps stop at the bounds instead of being refused. With 3 available, +5 stages 3; with 2
  // staged, -5 leaves 0. A type without a count yet is limited to 0.
  selection_[unit] = std::clamp<int64_t>(selection_[unit] + delta, 0, available_counts_[unit]);
  refresh_selection();
}

void CampPanel::_select_all_units() {
  selection_ = available_counts_;
  refresh_selection();
}

void CampPanel::_clear_selection() {
  selection_.clear();
  refresh_selection();
}

// Limits the selection to what is available and redraws every cell, the one place where the two
// halves are kept in agreement. If 8 of 10 units are staged and a new snapshot leaves 6, all 6 are
// staged and the left cell disappears. The counts must not be negative, as std::clamp needs its
// upper bound to be no lower than 0.
void CampPanel::refresh_selection() {
  int64_t total = 0;
  for (const std::string& type : hud::UNIT_ORDER()) {
    const int64_t avail = available_counts_[type];
    const int64_t staged = std::clamp<int64_t>(selection_[type], 0, avail);
    // Written back, so units lost from the camp do not return to the selection when the count
    // rises again.
    selection_[type] = staged;
    total += staged;
    available_[type].count->set_text(std::to_string(avail - staged));
    // An empty cell is hidden in place; the others do not move up to fill the gap.
    available_[type].root->set_visible(avail - staged > 0);
    staged_[type].count->set_text(std::to_string(staged));
    staged_[type].root->set_visible(staged > 0);
  }
  send_->set_disabled(total == 0);
  send_->set_modulate(total == 0 ? SEND_OFF : kWhite);
}

// Does nothing without a callback, or when the last snapshot shown has no building of mine on this
// node. The callback gets the building's type, not the node.
void CampPanel::open_upgrade() {
  if (!open_building_upgrade) return;
  for (const SnapshotBuilding& b : buildings_)
    if (b.node == node_ && b.owner == my_id_) {
      open_building_upgrade(b.type);
      return;
    }
}

// Passes the same size and upward shift that the constructor laid the panel out with.
void CampPanel::fit(float visible_width, float canvas_height, hud::Band band) {
  hud::fit_panel(*this, SIZE, ABOVE_CENTRE, visible_width, canvas_height, band);
}

}  // namespace vh::client
