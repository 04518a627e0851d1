/*
 * Helpers the in-match panels share, in two kinds. Some build or place controls: boxes, press
 * areas, labels, coins and the fitting of a centred panel. The others are plain reads of a
 * snapshot or the game data that turn counts, costs, names and positions into what a panel shows.
 * They keep no state between calls apart from the fixed unit order, which garrison_of uses to sort
 * its result.
 */
#include "client/hud/HudParts.h"

#include <cmath>
#include <cstdio>

#include "client/match/SpriteBank.h"
#include "client/services/I18n.h"
#include "client/kit/UiTheme.h"

namespace vh::client::hud {

using namespace vh::ui;

const std::vector<std::string>& UNIT_ORDER() {
  static const std::vector<std::string> order = {"fighter", "shooter", "rider", "ram"};
  return order;
}

// Ignores the mouse, so a box used as a background does not take presses meant for other controls.
std::unique_ptr<Panel> box(Color bg, float radius, float border) {
  auto p = std::make_unique<Panel>("Box");
  StyleBox s = StyleBox::flat(bg, radius);
  s.border = {border, border, border, border};
  s.border_color = {0.12f, 0.07f, 0.03f, 1};
  p->set_style(s);
  p->set_mouse_filter(MouseFilter::Ignore);
  return p;
}

std::unique_ptr<Button> press_area(const std::string& tooltip) {
  auto b = std::make_unique<Button>("Press");
  b->set_flat(true);
  b->set_style_all(StyleBox{});
  b->set_tooltip(tooltip);
  b->set_anchors_preset(Preset::FullRect);
  b->set_hand_cursor(true);
  return b;
}

// Every lookup is checked before the picture is touched, so a failure cannot leave a new sheet
// with an old region. The region cuts the first frame out of the sheet.
bool set_walk_picture(SpriteBank& sprites, TextureRect& picture, const std::string& type) {
  const auto frames = sprites.walk_frames(type);
  if (!frames) return false;
  const SpriteAnimation* walk = frames->animation("walk");
  if (!walk || walk->frames.empty() || !walk->sheet) return false;
  picture.set_texture(walk->sheet);
  picture.set_region(walk->frames.front());
  return true;
}

// Automatic translation is off because callers pass finished text, such as a composed "×3" or an
// already translated name.
std::unique_ptr<Label> text(UiTheme& theme, const std::string& s, int size, Color color) {
  auto l = theme.label(s, size, "lilita_one", color, 3);
  l->set_align(HAlign::Center, VAlign::Center);
  l->set_auto_translate(false);
  return l;
}

// Offsets keep the design size and the scale works about the pivot at its middle, so the panel's
// centre lands on `centre`. Example: a 1160 by 625 design, 40 above the centre of a 1080 canvas,
// starts at 500. With ample width and a band from 100 to 600, the scale is 500 / 625 = 0.8 and
// half the height is 250. The bottom would reach 750, so the centre moves up to 350 and dy is
// -190.
void fit_panel(Control& panel, Vec2 design, float above_centre, float visible_width, float canvas_height, Band band) {
  if (design.x <= 0 || design.y <= 0) return;
  float k = std::min(1.0f, (visible_width - 24) / design.x);
  float centre = canvas_height / 2 - above_centre;
  if (!band.empty()) {
    // Must come before the two shifts: once the scaled height fits the band, correcting one edge
    // cannot push the other out.
    k = std::min(k, (band.bottom - band.top) / design.y);
    const float half = design.y * k / 2;
    if (centre - half < band.top) centre = band.top + half;
    if (centre + half > band.bottom) centre = band.bottom - half;
  }
  const float dy = centre - canvas_height / 2;
  panel.set_offsets(-design.x / 2, dy - design.y / 2, design.x / 2, dy + design.y / 2);
  panel.set_pivot(design / 2);
  panel.set_scale({k, k});
}

// 2.996 gives "3" and 2.5 gives "2.5", while 2.96 is too far from whole and gives "3.0".
std::string fmt(double x) {
  const double r = std::round(x);
  char buf[48];
  if (std::fabs(x - r) < 0.005)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
  else
    std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

int64_t count_in(const UnitCounts& counts, const std::string& type) {
  for (const auto& [t, n] : counts)
    if (t == type) return n;
  return 0;
}

// Sums first, then sorts. Groups of 2 rams with 3 fighters and of 4 more fighters give fighter 7,
// ram 2. Types whose sum is not above zero are dropped.
UnitCounts garrison_of(const MatchSnapshot& s, int64_t my_id, const std::string& node_id) {
  UnitCounts sum;
  if (node_id.empty()) return sum;
  for (const SnapshotGroup& g : s.groups) {
    if (g.owner != my_id || g.on_road() || g.node != node_id) continue;
    for (const auto& [type, n] : g.units) {
      auto it = std::find_if(sum.begin(), sum.end(), [&](const auto& e) { return e.first == type; });
      if (it == sum.end())
        sum.emplace_back(type, n);
      else
        it->second += n;
    }
  }
  // Card order first, so every reader lists the same way.
  UnitCounts ordered;
  for (const std::string& type : UNIT_ORDER())
    if (const int64_t n = count_in(sum, type); n > 0) ordered.emplace_back(type, n);
  // Types outside the card order follow in the order the groups first named them.
  for (const auto& e : sum)
    if (std::find(UNIT_ORDER().begin(), UNIT_ORDER().end(), e.first) == UNIT_ORDER().end() && e.second > 0)
      ordered.push_back(e);
  return ordered;
}

double game_num(const SimData* data, const char* key, double def) {
  return data ? read_num(data->game, key, def) : def;
}

// With a cap of 100, a cost of 30 gives 3, a cost of 10 gives 10 cut to 5, and a cost of 150 gives
// 0 raised to 1. Costs below 1 count as 1, which also avoids dividing by zero.
int64_t batch_of(const SimData* data, const std::string& unit) {
  const double cap = game_num(data, "bravery_cap", 100);
  double cost = data ? static_cast<double>(data->bravery_cost(unit)) : 1.0;
  if (cost < 1) cost = 1;
  const auto b = static_cast<int64_t>(std::floor(cap / cost));
  return std::clamp<int64_t>(b, 1, CREATE_BATCH);
}

// Units are tried before buildings, so an id found in both takes the unit's name.
std::string display_name(const I18n& i18n, const SimData* data, const std::string& id) {
  if (!data) return id;
  const Value& u = data->unit_def(id);
  if (has_key(u, "display_fr")) return i18n.t(read_text(u, "display_fr"));
  const Value& b = data->building_def(id);
  if (has_key(b, "display_fr")) return i18n.t(read_text(b, "display_fr"));
  return id;
}

bool entry_at(const SnapshotTraveller& entry, const std::string& node_id) {
  if (!entry.present || node_id.empty()) return false;
  if (!entry.alive || entry.state == 2) return false;
  // A traveller with an edge set is on a road and does not count as standing, whatever its node
  // says.
  return entry.edge.empty() && entry.node == node_id;
}

// Counts from zero and does not depend on the list's order: with team ids 3, 7 and 9, player 7 has
// rank 1.
int64_t my_rank(const MatchSnapshot& s, int64_t my_id, int64_t my_team) {
  int64_t rank = 0;
  for (const SnapshotPlayer& p : s.players)
    if (p.team == my_team && p.id < my_id) ++rank;
  return rank;
}

void price_coin(UiTheme& theme, Control* parent, Rect2 r) {
  // The margin is added on both sides: a 20-wide spot at (10, 10) gets a 26-wide coin at (7, 7),
  // still on the same centre.
  const float grow = r.size.x * 0.15f;
  auto* coin = placed(parent, theme.sprite(GOLD_ICON, {0, 0}, r.size), {r.pos - Vec2{grow, grow}, r.size + Vec2{2 * grow, 2 * grow}});
  if (!coin->texture()) placed(parent, box(Color{1.0f, 0.82f, 0.3f, 1}, r.size.x * 0.45f, 1), r);
}

}  // namespace vh::client::hud
