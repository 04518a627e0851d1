/*
 * Fills a single reusable window with a unit type's or a building type's figures, read from a
 * match snapshot and the simulation data. Both show methods first call open_window(), which drops
 * the former content, clears the recorded texts and puts up an empty frame; they then lay out rows
 * at fixed coordinates and copy the main texts into values_, deltas_, footer_ and price_. The
 * confirm button sends nothing to the match itself: it hides the window and emits an action for a
 * listener to handle. Null data or an absent player entry still gives a window, filled with
 * fallback numbers.
 */
#include "client/hud/InfoWindow.h"

#include <cmath>

#include "client/hud/BuildBar.h"
#include "client/hud/HudParts.h"
#include "client/services/I18n.h"
#include "client/match/MapArt.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/NinePatchRect.h"
#include "platform/Panel.h"
#include "platform/SceneTree.h"
#include "platform/TextureRect.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// A grade's name in the player's language ("Argent III", "Silver III").
std::string shown_grade(const I18n& i18n, int64_t grade) {
  // Grades count from 0, and from 9 upwards there is one name without a numeral. Below that, the
  // tier name is translated and the numeral is appended as it is.
  if (grade >= 9) return i18n.t("Maître");
  return i18n.t(UiTheme::TIER_FR(UiTheme::tier_of(grade))) + " " + UiTheme::roman(grade);
}

using hud::placed;

// Rounds down, so 7.9 becomes 7. Shown gold therefore never exceeds what the player really has.
int64_t whole(double x) { return static_cast<int64_t>(std::floor(x)); }

// One building of the type is enough. Its own state is not looked at, because grades are read per
// player and type.
bool has_my_building(const MatchSnapshot& s, int64_t my_id, const std::string& type) {
  for (const SnapshotBuilding& b : s.buildings)
    if (b.owner == my_id && b.type == type) return true;
  return false;
}

Label* left_text(UiTheme& theme, Control* parent, const std::string& text, int size, Rect2 r, Color c = kWhite) {
  auto* l = placed(parent, hud::text(theme, text, size, c), r);
  l->set_align(HAlign::Left, VAlign::Center);
  return l;
}

}  // namespace

// Starts hidden and without content; the content is first built by open_window(). Stopping the
// mouse keeps presses on the window from reaching what lies under it.
InfoWindow::InfoWindow(ClientContext& ctx) : Control("InfoWindow"), ctx_(ctx) {
  set_anchors_preset(Preset::Center);
  set_mouse_filter(MouseFilter::Stop);
  hide();
}

// Starts each opening from a blank window and returns the frame that the caller's controls must be
// placed in. Everything recorded from the previous opening is cleared here, so a caller only sets
// what applies to its own case.
Control* InfoWindow::open_window(Vec2 size) {
  if (content_) content_->queue_free();
  values_.clear();
  deltas_.clear();
  footer_.clear();
  price_.clear();
  // The old button belongs to the content being freed, so the pointer must not outlive it. It
  // stays null when the new window offers nothing to confirm.
  confirm_ = nullptr;
  size_ = size;
  // Offsets count from the screen centre. The 1150 by 300 unit window gets -575, -210, 575 and 90,
  // which is centred across and 60 above the middle.
  set_offsets(-size.x / 2, -size.y / 2 - ABOVE_CENTRE, size.x / 2, size.y / 2 - ABOVE_CENTRE);
  set_size(size);
  set_pivot(size / 2);
  // The frame picture as a nine-patch (a flat dark box without it).
  if (auto frame = ctx_.theme->tex(FRAME)) {
    auto patch = std::make_unique<NinePatchRect>("Frame", frame);
    patch->set_patch_margins(FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN);
    patch->set_mouse_filter(MouseFilter::Stop);
    content_ = placed(this, std::move(patch), {{0, 0}, size});
  } else {
    content_ = placed(this, hud::box(Color{0.2f, 0.13f, 0.07f, 1.0f}, 18, 4), {{0, 0}, size});
  }
  auto* close =
      placed(content_, ctx_.theme->button("X", 22, Color{0.8f, 0.2f, 0.15f, 1}), {{size.x - 56, 8}, {46, 46}});
  close->set_auto_translate(false);
  close->pressed.connect([this] { hide_window(); });
  // A first fit against the whole viewport with the default band. The HUD fits the window again
  // with its own band after the show call returns.
  if (tree()) fit(tree()->viewport_size().x, tree()->viewport_size().y);
  show();
  return content_;
}

// Uses the size kept by open_window(), so the result depends on the last window opened and not on
// an earlier fit.
void InfoWindow::fit(float visible_width, float canvas_height, hud::Band band) {
  hud::fit_panel(*this, size_, ABOVE_CENTRE, visible_width, canvas_height, band);
}

void InfoWindow::show_unit_window(const std::string& unit, const MatchSnapshot& s, int64_t my_id, int64_t my_team,
                                  const SimData* data) {
  kind_ = "unit";
  Control* w = open_window(UNIT_SIZE);
  const SnapshotPlayer* me = s.player(my_id);
  // Without a player entry the window shows grade 0. The last grade is GRADE_COUNT - 1, so the
  // next one is looked up only while g + 1 stays below the count.
  const int64_t g = me ? me->unit_grade(unit) : 0;
  const bool has_next = g + 1 < SimData::GRADE_COUNT;
  const Value& cur = data ? data->unit_grade(unit, g) : null_value();
  const Value& next = data && has_next ? data->unit_grade(unit, g + 1) : null_value();
  const Value& def = data ? data->unit_def(unit) : null_value();
  auto delta = [&](const char* key) {
    // Subtracts the rounded values, so the gain agrees with the two numbers a player sees: 10.6 to
    // 12.4 reads 10, then 12, and gives (+2).
    return has_next ? format_text("(+%d)", {whole(read_num(next, key, 0)) - whole(read_num(cur, key, 0))}) : "";
  };
  // Stays at 1, which leaves the damage unchanged, unless the player owns a forge on the map. The
  // grade alone is not enough.
  double forge = 1.0;
  if (me && data && has_my_building(s, my_id, "forge"))
    forge = read_num(data->building_grade("forge", me->building_grade("forge")), "damage_ratio", 1.0);
  // The same rule for the armory, with 0 as the neutral value. A ratio of 0.15 is shown as 15 %.
  double absorb = 0.0;
  if (me && data && has_my_building(s, my_id, "armory"))
    absorb = read_num(data->building_grade("armory", me->building_grade("armory")), "absorb_ratio", 0.0);
  struct Row {
    std::string label, value, gain;
    const char* icon;  // the stat's picture (with its halo, + "_w"), or none
  };
  // The forge row multiplies the unrounded damage and then rounds to nearest: 15 at a ratio of 1.1
  // is 16.5 and shows 17. The ATQ row shows the plain damage rounded down.
  const Row left[] = {
      {"Attaque forge", std::to_string(static_cast<int64_t>(std::llround(read_num(cur, "damage", 0) * forge))), "",
       nullptr},
      {"Défense", format_text("%d %%", {static_cast<int64_t>(std::llround(absorb * 100))}), "", "stat_def"},
      {"PDV", std::to_string(whole(read_num(cur, "hp", 0))), delta("hp"), "stat_hp"}};
  const Row right[] = {{"ATQ", std::to_string(whole(read_num(cur, "damage", 0))), delta("damage"), "stat_atk"},
                       {"Vitesse DPL", std::to_string(whole(read_num(def, "move_speed", 0))), "", "stat_spd"},
                       {"Vitesse d'ATQ", hud::fmt(read_num(def, "attack_period", 0)), "", "stat_dps"},
                       {"Portée", std::to_string(whole(read_num(def, "attack_range", 0))), "", nullptr}};
  auto* art = placed(w, std::make_unique<TextureRect>("Art"), {{24, 24}, {150, 180}});
  art->set_stretch(Stretch::KeepAspectCentered);
  art->set_ignore_texture_size(true);
  hud::set_walk_picture(*ctx_.sprites, *art, unit);
  left_text(*ctx_.theme, w, hud::display_name(*ctx_.i18n, data, unit), 32, {{190, 18}, {400, 48}},
            Color{1.0f, 0.9f, 0.6f, 1});
  auto put = [&](const Row* rows, size_t n, float x, float y0) {
    for (size_t i = 0; i < n; ++i) {
      const float y = y0 + static_cast<float>(i) * 44;
      if (rows[i].icon) {
        // Tries the halo first and the plain picture second, at the same spot. Either one may be
        // missing without affecting the other.
        for (const std::string& name : {rows[i].icon + std::string("_w"), std::string(rows[i].icon)})
          if (ctx_.theme->tex(name)) placed(w, ctx_.theme->sprite(name, {0, 0}, {36, 36}), {{x - 40, y + 2}, {36, 36}});
      }
      left_text(*ctx_.theme, w, ctx_.i18n->t(rows[i].label), 22, {{x, y}, {200, 40}});
      left_text(*ctx_.theme, w, rows[i].value, 24, {{x + 210, y}, {100, 40}});
      if (!rows[i].gain.empty()) left_text(*ctx_.theme, w, rows[i].gain, 22, {{x + 300, y}, {100, 40}}, UiTheme::GREEN);
      // The key is the untranslated label, so lookups work in every language. The comparison below
      // relies on those same literal labels.
      values_[rows[i].label] = rows[i].value;
      if (has_next && (rows[i].label == "PDV" || rows[i].label == "ATQ")) deltas_[rows[i].label] = rows[i].gain;
    }
  };
  // Rows are 44 apart: the left ones start at 72, 116 and 160, level with the last three of the
  // right column, which begins at 28.
  put(left, 3, 190, 72);
  put(right, 4, 640, 28);
  placed(w, ctx_.theme->crest(g, UiTheme::shade_suffix(hud::my_rank(s, my_id, my_team), true), 60),
         {{40, 210}, {52, 60}});
  // At the last grade the method ends here, leaving price_ empty and confirm_ null as
  // open_window() set them.
  if (!has_next) {
    footer_ = ctx_.i18n->t("Grade maximum atteint");
    left_text(*ctx_.theme, w, footer_, 24, {{190, 236}, {500, 44}}, UiTheme::TIER_COLOR("master"));
    return;
  }
  footer_ = format_text("%s » %s", {shown_grade(*ctx_.i18n, g), shown_grade(*ctx_.i18n, g + 1)});
  left_text(*ctx_.theme, w, footer_, 22, {{190, 236}, {420, 44}}, UiTheme::grade_color(g + 1));
  const int64_t price = read_whole(next, "upgrade_cost", 0);
  price_ = std::to_string(price);
  hud::price_coin(*ctx_.theme, w, {{640, 248}, {20, 20}});
  left_text(*ctx_.theme, w, price_, 24, {{668, 236}, {120, 44}});
  confirm_ = placed(w, ctx_.theme->button("Améliorer", 22, Color{0.25f, 0.6f, 0.25f, 1}), {{880, 232}, {230, 52}});
  // Decided once, from the gold in this snapshot. Gold is rounded down first, so 99.9 does not pay
  // a price of 100.
  confirm_->set_disabled(!me || whole(me->gold) < price);
  // The unit name is captured by value because the press comes long after this call has returned.
  // Hiding comes first so that a window opened by a listener is not closed again.
  confirm_->pressed.connect([this, unit] {
    hide_window();
    action.emit("upgrade_unit", unit);
  });
}

// Names come back untranslated and the caller translates them; of the values, only the tower's
// text goes through i18n here. Null data or a type without an effect gives two empty strings.
std::pair<std::string, std::string> InfoWindow::building_effect(const I18n& i18n, const SimData* data,
                                                                 const std::string& type, int64_t grade) {
  if (!data) return {};
  const Value& gr = data->building_grade(type, grade);
  const Value& def = data->building_def(type);
  // The period comes from the type's definition and the gold from its grade, so 10 gold every 5
  // seconds reads "+10 / 5s".
  if (type == "market")
    return {"Or produit", format_text("+%d / %ds", {whole(read_num(gr, "gold_per_cycle", 0)),
                                                    whole(read_num(def, "income_period", 5))})};
  if (type == "forge") return {"Dégâts unités", "×" + hud::fmt(read_num(gr, "damage_ratio", 1))};
  if (type == "armory")
    return {"Dégâts absorbés", format_text("%d %%", {static_cast<int64_t>(std::llround(read_num(gr, "absorb_ratio", 0) * 100))})};
  if (type == "altar") return {"Bonus héros", "×" + hud::fmt(read_num(gr, "hero_ratio", 1))};
  if (type == "tower")
    return {"Dégâts", format_text(i18n.t("%d (portée %d)"),
                                  {whole(read_num(gr, "damage", 0)), whole(read_num(def, "attack_range", 0))})};
  return {};
}

void InfoWindow::show_building_window(const std::string& type, const std::string& mode, const std::string& site,
                                      const MatchSnapshot& s, int64_t my_id, const SimData* data) {
  kind_ = "building";
  Control* w = open_window(BUILDING_SIZE);
  const SnapshotPlayer* me = s.player(my_id);
  const int64_t g = me ? me->building_grade(type) : 0;
  const bool build = mode == "build";
  const bool has_next = !build && g + 1 < SimData::GRADE_COUNT;
  const Value& cur = data ? data->building_grade(type, g) : null_value();
  const Value& next = data && has_next ? data->building_grade(type, g + 1) : null_value();
  // -1 means that there is nothing to buy, which happens for an upgrade at the last grade. A price
  // of 0 is still shown. Building costs the current grade's build_cost, while upgrading costs the
  // next grade's upgrade_cost.
  int64_t price = -1;
  if (build)
    price = read_whole(cur, "build_cost", 0);
  else if (has_next)
    price = read_whole(next, "upgrade_cost", 0);
  auto* art = placed(w, std::make_unique<TextureRect>("Icon"), {{20, 20}, {110, 110}});
  art->set_stretch(Stretch::KeepAspectCentered);
  art->set_ignore_texture_size(true);
  if (auto icon = ctx_.theme->tex(hud::BUILDING_ICON_PREFIX + type)) art->set_texture(icon);
  else art->set_texture(ctx_.map_art->get("building_" + type));
  left_text(*ctx_.theme, w, hud::display_name(*ctx_.i18n, data, type), 30, {{144, 16}, {420, 44}},
            Color{1.0f, 0.9f, 0.6f, 1});
  auto* desc = left_text(*ctx_.theme, w, ctx_.i18n->t(BuildBar::DESC(type)), 19, {{144, 60}, {560, 34}});
  (void)desc;
  if (price >= 0) {
    price_ = std::to_string(price);
    hud::price_coin(*ctx_.theme, w, {{600, 28}, {20, 20}});
    left_text(*ctx_.theme, w, price_, 26, {{628, 16}, {110, 44}});
  }
  // Writes one grade's column and records it under `key`. With `base` the hit points also carry
  // their gain: 500 after 400 ends in (+100). The effect line is left out when the type has none.
  auto column = [&](int64_t grade, const Value& gr, const Value* base, float x, const char* key) {
    left_text(*ctx_.theme, w, shown_grade(*ctx_.i18n, grade), 22, {{x, 130}, {300, 34}}, UiTheme::grade_color(grade));
    std::string hp = format_text(ctx_.i18n->t("PV du bâtiment %d"), {whole(read_num(gr, "hp", 0))});
    if (base) hp += "  " + format_text("(+%d)", {whole(read_num(gr, "hp", 0)) - whole(read_num(*base, "hp", 0))});
    left_text(*ctx_.theme, w, hp, 20, {{x, 166}, {320, 32}});
    const auto [name, value] = building_effect(*ctx_.i18n, data, type, grade);
    std::string line = name.empty() ? "" : ctx_.i18n->t(name) + " " + value;
    if (!line.empty()) left_text(*ctx_.theme, w, line, 20, {{x, 200}, {320, 32}});
    values_[key] = hp + (line.empty() ? "" : " | " + line);
  };
  // The current grade is always shown. The second column and the arrow appear only for an upgrade
  // that has a next grade.
  column(g, cur, nullptr, 40, "cur");
  if (has_next) {
    if (auto arrow = ctx_.theme->tex(COMPARE_ARROW)) {
      placed(w, ctx_.theme->sprite(COMPARE_ARROW, {0, 0}, {64, 48}), {{366, 154}, {64, 48}});
    } else {
      placed(w, hud::text(*ctx_.theme, "»", 40, Color{1.0f, 0.9f, 0.6f, 1}), {{370, 150}, {60, 60}});
    }
    column(g + 1, next, &cur, 440, "next");
  } else if (!build) {
    footer_ = ctx_.i18n->t("Grade maximum atteint");
    left_text(*ctx_.theme, w, footer_, 22, {{440, 166}, {360, 34}}, UiTheme::TIER_COLOR("master"));
  }
  const int64_t gold = me ? whole(me->gold) : 0;
  if (build) {
    // The validate button is a picture button of its own: no click sound.
    auto validate = std::make_unique<Button>("Validate", "Valider");
    validate->set_font(ctx_.theme->font("lilita_one"));
    validate->set_font_size(24);
    validate->set_outline(4, Color{0.1f, 0.05f, 0.02f, 1});
    validate->set_flat_color_styles(Color{0.25f, 0.6f, 0.25f, 1});
    confirm_ = placed(w, std::move(validate), {{560, 256}, {230, 56}});
    const bool poor = gold < price;
    confirm_->set_disabled(poor);
    confirm_->set_modulate(poor ? Color{0.5f, 0.5f, 0.5f, 1} : kWhite);
    // The site travels with the type because a new building needs a place. The upgrade action
    // below sends the type alone, as the grade is shared by the player's buildings of that type.
    confirm_->pressed.connect([this, type, site] {
      hide_window();
      action.emit("build_confirm", Value{{"building", type}, {"site", site}});
    });
  } else if (has_next) {
    confirm_ = placed(w, ctx_.theme->button("Améliorer", 24, Color{0.25f, 0.6f, 0.25f, 1}), {{560, 256}, {230, 56}});
    confirm_->set_disabled(gold < price);
    confirm_->pressed.connect([this, type] {
      hide_window();
      action.emit("upgrade_building", type);
    });
  }
}

}  // namespace vh::client
