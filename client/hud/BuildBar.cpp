/*
 * Lays out one column per building type and redraws them all from a match snapshot. Entering build
 * mode refreshes the columns and, if nothing was picked yet, picks the market; a press goes
 * through the same _select_build, which redraws and emits the pick. The last snapshot, player id
 * and data pointer are kept so that a press can redraw between snapshots. Being blocked only tints
 * a column: it can still be picked.
 */
#include "client/hud/BuildBar.h"

#include <cmath>

#include "client/hud/HudParts.h"
#include "client/services/I18n.h"
#include "client/match/MapArt.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/TextureRect.h"

namespace vh::client {

using namespace vh::ui;

namespace {

using hud::placed;

constexpr Vec2 COLUMN{128, 196};
constexpr float GAP = 10;

}  // namespace

const std::vector<std::string>& BuildBar::BUILDING_ORDER() {
  static const std::vector<std::string> order = {"market", "forge", "armory", "altar", "rampart", "tower"};
  return order;
}

// An unknown type gets a shared empty string. Both it and the table are static, so the returned
// reference stays valid.
const std::string& BuildBar::DESC(const std::string& type) {
  static const std::map<std::string, std::string> table = {
      {"market", "Produit de l'or périodiquement."},   {"forge", "Augmente les dégâts de vos unités."},
      {"armory", "Vos unités encaissent moins de dégâts."}, {"altar", "Renforce votre héros."},
      {"rampart", "Bloque le passage sur la route."},  {"tower", "Attaque les ennemis à portée."}};
  static const std::string none;
  auto it = table.find(type);
  return it == table.end() ? none : it->second;
}

BuildBar::BuildBar(ClientContext& ctx) : Control("BuildBar"), ctx_(ctx) {
  // Six columns, five gaps and a margin of 12 on each side: 768 + 50 + 24 = 842. The last column
  // starts at 12 + 5 × 138 = 702 and ends at 830. Another building type needs the 6 and 5 changed.
  const float w = 6 * COLUMN.x + 5 * GAP + 24;
  set_anchors_preset(Preset::CenterBottom);
  set_offsets(-w / 2, -200 - COLUMN.y - 24, w / 2, -200);
  set_mouse_filter(MouseFilter::Stop);
  auto* bg = placed(this, std::make_unique<Panel>("Bg"), {{0, 0}, {w, COLUMN.y + 24}});
  bg->set_style(UiTheme::panel_style(Color{0.3f, 0.2f, 0.1f, 0.95f}));
  bg->set_mouse_filter(MouseFilter::Ignore);
  float x = 12;
  for (const std::string& type : BUILDING_ORDER()) {
    Column c;
    c.root = placed(this, hud::box(Color{0.22f, 0.14f, 0.07f, 1}, 10, 2), {{x, 12}, COLUMN});
    auto* art = placed(c.root, std::make_unique<TextureRect>("Art"), {{8, 6}, {112, 104}});
    c.art = art;
    art->set_stretch(Stretch::KeepAspectCentered);
    art->set_ignore_texture_size(true);
    art->set_texture(ctx_.map_art->get("building_" + type));
    // Shows the raw type until the first refresh puts in the display name.
    c.name = placed(c.root, hud::text(*ctx_.theme, type, 17), {{0, 108}, {COLUMN.x, 22}});
    c.icon = placed(c.root, hud::press_area(""), {{0, 0}, {COLUMN.x, 130}});
    c.icon->pressed.connect([this, type] {
      if (ctx_.theme->click_sound()) ctx_.theme->click_sound()();
      _select_build(type);
    });
    auto* tag = placed(c.root, hud::box(Color{0.55f, 0.42f, 0.2f, 1}, 8, 2), {{14, 134}, {COLUMN.x - 28, 30}});
    hud::price_coin(*ctx_.theme, tag, {{8, 7}, {16, 16}});
    c.price = placed(tag, hud::text(*ctx_.theme, "0", 19), {{26, 0}, {COLUMN.x - 58, 30}});
    c.count = placed(c.root, hud::text(*ctx_.theme, "", 17), {{0, 166}, {COLUMN.x, 26}});
    columns_[type] = c;
    x += COLUMN.x + GAP;
  }
  hide();
}

void BuildBar::set_build_mode(bool on, const SnapshotPlayer* me, const MatchSnapshot& s, const SimData* data) {
  set_visible(on);
  if (!on) return;
  if (me) refresh(s, *me, data);
  // The refresh comes first so that this pick redraws from the current snapshot. The pick survives
  // hiding, so later entries emit nothing by themselves.
  if (picked_.empty()) _select_build("market");
}

void BuildBar::_select_build(const std::string& type) {
  picked_ = type;
  // Without my own entry in the stored snapshot the redraw is skipped, but the pick is still
  // emitted.
  if (const SnapshotPlayer* me = state_.player(my_id_); me && me->own) refresh(state_, *me, data_);
  action.emit("build_pick", type);
}

void BuildBar::refresh(const MatchSnapshot& s, const SnapshotPlayer& me, const SimData* data) {
  // _select_build passes state_ itself, which needs no copy.
  if (&s != &state_) state_ = s;
  my_id_ = me.id;
  // Kept as a bare pointer and read on later presses, so the data must outlive the bar or be
  // replaced by another refresh.
  data_ = data;
  for (const std::string& type : BUILDING_ORDER()) {
    Column& c = columns_[type];
    const std::string name = hud::display_name(*ctx_.i18n, data, type);
    c.icon->set_tooltip(format_text("%s · %s", {name, DESC(type)}));
    const int64_t g = me.building_grade(type);
    const int64_t price = data ? read_whole(data->building_grade(type, g), "build_cost", 0) : 0;
    c.price->set_text(std::to_string(price));
    int64_t mine = 0;
    for (const SnapshotBuilding& b : s.buildings) mine += b.owner == me.id && b.type == type;
    const Value& def = data ? data->building_def(type) : null_value();
    const bool limited = has_key(def, "limit_per_player");
    const int64_t limit = read_whole(def, "limit_per_player", 0);
    c.count->set_text(limited ? format_text("%d/%d", {mine, limit}) : std::to_string(mine));
    // With a limit of 2 and two owned, the count reads "2/2" and the column is blocked whatever
    // the gold. Without a limit only gold counts, and having exactly the price is enough.
    c.blocked = (limited && mine >= limit) || me.gold < static_cast<double>(price);
    c.name->set_text(name);
    // The picked column: tinted, with a bright frame.
    StyleBox look = StyleBox::flat(Color{0.22f, 0.14f, 0.07f, 1}, 10);
    const float edge = type == picked_ ? 4.0f : 2.0f;
    look.border = {edge, edge, edge, edge};
    look.border_color = type == picked_ ? Color{1.0f, 0.85f, 0.3f, 1} : Color{0.12f, 0.07f, 0.03f, 1};
    c.root->set_style(look);
    c.root->set_self_modulate(type == picked_ ? PICKED : kWhite);
    c.art->set_modulate(c.blocked ? BLOCKED : kWhite);
  }
}

}  // namespace vh::client
