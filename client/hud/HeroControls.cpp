/*
 * Builds the king, hero and dragon controls once, then repaints them from match snapshots. The
 * constructor creates the whole tree and keeps plain pointers to the parts that change, while the
 * parent controls own them. refresh finds the player's hero and king entries and passes them to
 * refresh_hero and refresh_king, which set ratios, texts and disabled states. In the other
 * direction, a press emits an action with a name such as "king" or "cast" and an empty value, and
 * changes nothing here.
 */
#include "client/hud/HeroControls.h"

#include <algorithm>
#include <cmath>

#include "client/hud/HudParts.h"
#include "client/services/I18n.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"

namespace vh::client {

using namespace vh::ui;

namespace {

using hud::placed;

// Rounds a countdown up, so 2.1 shows as 3 and the display reaches 0 only when the time is over.
// The small subtraction absorbs floating-point noise: 3.0000000001 stays 3 instead of jumping to
// 4.
int64_t ceil_whole(double x) { return static_cast<int64_t>(std::ceil(x - 1e-9)); }

}  // namespace

HeroControls::HeroControls(ClientContext& ctx) : Control("HeroControls"), ctx_(ctx) {
  set_mouse_filter(MouseFilter::Ignore);
  set_size(SIZE);
  set_custom_minimum_size(SIZE);

  // King: life bar above a round button.
  king_life_ = placed(this, std::make_unique<LifeBar>(*ctx_.theme, "small", "a0"), {{4, 38}, {84, 12}});
  auto* king_face = placed(this, hud::box(Color{0.55f, 0.42f, 0.18f, 1}, 40, 3), {{6, 56}, {80, 80}});
  auto* crown = placed(king_face, ctx_.theme->sprite(hud::KING_ICON, {0, 0}, {80, 80}), {{6, 6}, {68, 68}});
  // The word stands in when the crown sprite came without a texture. This is decided once, at
  // construction.
  if (!crown->texture())
    placed(king_face, hud::text(*ctx_.theme, "ROI", 26, Color{1.0f, 0.85f, 0.3f, 1}), {{0, 0}, {80, 80}});
  // Added after the crown and its fallback text so that it lies over both and takes the press for
  // the whole face.
  king_ = placed(king_face, hud::press_area("Envoyer le roi (cliquez ensuite un nœud allié adjacent)"),
                 {{0, 0}, {80, 80}});
  king_->pressed.connect([this] { action.emit("king", Value()); });

  // Hero: life bar, framed portrait with the countdown, mana bar, level.
  hero_life_ = placed(this, std::make_unique<LifeBar>(*ctx_.theme, "small", "a0"), {{100, 14}, {110, 14}});
  auto* frame = placed(this, hud::box(Color{0.16f, 0.12f, 0.1f, 1}, 12, 4), {{100, 32}, {110, 110}});
  portrait_ = placed(frame, std::make_unique<TextureRect>("Portrait"), {{5, 5}, {100, 100}});
  portrait_->set_stretch(Stretch::KeepAspectCentered);
  portrait_->set_ignore_texture_size(true);
  respawn_ = placed(frame, hud::text(*ctx_.theme, "", 34, UiTheme::RED), {{0, 0}, {110, 110}});
  hero_ = placed(frame, hud::press_area("Envoyer le héros (cliquez ensuite un nœud adjacent)"),
                 {{0, 0}, {110, 110}});
  hero_->pressed.connect([this] { action.emit("hero", Value()); });
  mana_ = placed(this, std::make_unique<ProgressBar>("Mana"), {{100, 146}, {110, 10}});
  mana_->set_styles(StyleBox::flat(Color{0.05f, 0.05f, 0.1f, 0.9f}, 4), StyleBox::flat(MANA_BLUE, 4));
  // A provisional range that keeps the empty bar valid until refresh_hero sets the hero's real
  // maximum.
  mana_->set_range(0, 1);
  mana_->set_value(0);
  auto* plate = placed(this, hud::box(Color{0.45f, 0.28f, 0.12f, 1}, 6), {{135, 160}, {40, 26}});
  level_ = placed(plate, hud::text(*ctx_.theme, "1", 18), {{0, 0}, {40, 26}});

  // Skill button and the dragon box above it.
  // The caption translates itself: the placeholder follows a language
  // change, and the composed skill texts have no entry to take.
  skill_ = placed(this, ctx_.theme->button("Compétence", 15, SKILL_PURPLE), {{220, 150}, {196, 44}});
  skill_->set_tooltip("Lancer la compétence du héros");
  // Stays disabled until refresh_hero has found a skill that can be cast.
  skill_->set_disabled(true);
  skill_->pressed.connect([this] { action.emit("cast", Value()); });
  dragon_box_ = placed(this, std::make_unique<Control>("DragonBox"), {{228, 40}, {92, 104}});
  dragon_box_->set_mouse_filter(MouseFilter::Ignore);
  auto* dragon_bg = placed(dragon_box_, hud::box(Color{0.35f, 0.1f, 0.3f, 0.9f}, 14), {{6, 0}, {80, 72}});
  auto* icon = placed(dragon_bg, ctx_.theme->sprite(hud::DRAGON_ICON, {0, 0}, {80, 72}), {{4, 4}, {72, 64}});
  if (!icon->texture()) placed(dragon_bg, hud::text(*ctx_.theme, "DRAGON", 15, DRAGON_PINK), {{0, 0}, {80, 72}});
  dragon_ = placed(dragon_bg, ctx_.theme->button("", 10, Color{0, 0, 0, 0}), {{0, 0}, {80, 72}});
  // The empty style removes the themed button look, which would otherwise cover the dragon picture
  // beneath it.
  dragon_->set_style_all(StyleBox{});
  dragon_->set_tooltip("Attaque aérienne du dragon (cliquez ensuite un nœud visible)");
  dragon_->pressed.connect([this] { action.emit("dragon", Value()); });
  charges_ = placed(dragon_box_, hud::text(*ctx_.theme, "×0", 22, DRAGON_PINK), {{0, 74}, {92, 28}});
  dragon_box_->hide();
}

void HeroControls::refresh(const MatchSnapshot& s, const SnapshotPlayer& me, const SimData* data,
                           const std::string& shade) {
  const int64_t charges = me.dragon_charges;
  dragon_box_->set_visible(charges > 0);
  charges_->set_text(format_text("×%d", {charges}));
  refresh_hero(MatchSnapshot::entry_of(s.heroes, me.id), data, shade);
  refresh_king(MatchSnapshot::entry_of(s.kings, me.id), shade);
}

void HeroControls::refresh_hero(const SnapshotTraveller& hero, const SimData* data, const std::string& shade) {
  // An absent hero counts as dead here, so the portrait button is disabled in both cases.
  const bool dead = !hero.present || hero.state == 2;
  hero_->set_disabled(dead);
  hero_life_->set_shade(shade);
  // Without an entry there are no figures to read, so the bars empty and the countdown clears. The
  // portrait, level and skill caption keep what the last refresh gave them.
  if (!hero.present) {
    hero_life_->set_ratio(0);
    mana_->set_value(0);
    respawn_->set_text("");
    skill_->set_disabled(true);
    return;
  }
  hud::set_walk_picture(*ctx_.sprites, *portrait_, hero.archetype);
  portrait_->set_modulate(dead ? DEAD_TINT : kWhite);
  // Levels count from zero in the snapshot, so level 0 shows as "1".
  level_->set_text(std::to_string(hero.level + 1));
  // The floor of 1 prevents a division by zero; 150 of 600 life gives a ratio of 0.25.
  hero_life_->set_ratio(hero.hp / std::max(hero.hp_max, 1.0));
  mana_max_ = std::max(hero.mana_max, 1.0);
  mana_->set_range(0, mana_max_);
  mana_->set_value(hero.mana);
  respawn_->set_text(dead ? format_text("%ds", {ceil_whole(hero.respawn_in)}) : "");
  // Missing game data yields a null value and so takes the same path as a hero without a skill: a
  // dash and a disabled button.
  const Value& skill = data ? data->hero_skill(hero.archetype) : null_value();
  if (!skill.is_object() || skill.empty()) {
    skill_->set_text("—");
    skill_->set_disabled(true);
    return;
  }
  const std::string name = ctx_.i18n->t(read_text(skill, "display_fr", "?"));
  const double cost = read_num(skill, "mana_cost", 0);
  const double cooldown = hero.skill_cooldown;
  // A running cooldown replaces the mana cost in the caption: 2.4 seconds left reads "name · 3s",
  // and a ready skill costing 40 reads "name (40)".
  if (cooldown > 0)
    skill_->set_text(format_text("%s · %ds", {name, ceil_whole(cooldown)}));
  else
    skill_->set_text(format_text("%s (%d)", {name, static_cast<int64_t>(cost)}));
  // Runs after the caption is set, so a dead hero or one short of mana still shows the skill's
  // name and cost.
  skill_->set_disabled(dead || cooldown > 0 || hero.mana < cost);
}

void HeroControls::refresh_king(const SnapshotTraveller& king, const std::string& shade) {
  king_->set_disabled(!king.present || !king.alive);
  king_life_->set_shade(shade);
  // The ratio is updated only from a present entry; an absent king keeps the last bar, with his
  // button disabled above.
  if (king.present) king_life_->set_ratio(king.hp / std::max(king.hp_max, 1.0));
}

}  // namespace vh::client
