/*
 * Draws a player's card: portrait, pseudo, level, experience bar and grade. `build` creates the
 * nodes once under `design_`, whose presence also marks the card as built; `set_player` then
 * repaints them from a user record, and `set_avatar` changes the portrait alone. Both setters do
 * nothing before `build` and remember nothing, so a player given too early must be given again.
 * The tier of the grade selects the art of frame and banderole and the colours that go with them.
 */
#include "client/pages/PlayerCard.h"

#include <algorithm>

#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/services/Progression.h"
#include "client/kit/UiTheme.h"
#include "platform/ColorRect.h"
#include "core/TextFormat.h"

namespace vh::client {

using namespace vh::ui;

namespace {

// The design layout, in card units before the scale: the avatar square on
// the left, the plate with the pseudo and the experience groove on the right,
// the banderole with the grade under the plate, the level shield on the
// avatar's lower right corner.
constexpr float AVATAR = 118;
// The plate begins at 96, 22 units inside the 118 wide avatar square, so the avatar's pieces are
// created after it to lie on top.
constexpr float PLATE_X = 96, PLATE_Y = 6, PLATE_W = 432, PLATE_H = 78;
constexpr float GROOVE_X = 172, GROOVE_Y = 52;
// The banderole starts where the plate ends, 6 + 78 = 84; moving or resizing the plate means
// changing this too.
constexpr float BAND_X = 150, BAND_Y = 84, BAND_W = 300, BAND_H = 38;
constexpr float SHADOW_DROP = 5;

Color rgb8(int r, int g, int b) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

}  // namespace

// The colour of the grade's text and of the shadows under frame and banderole. An unknown or empty
// tier gets the dark blue.
Color PlayerCard::ink(const std::string& tier) {
  if (tier == "bronze") return rgb8(148, 53, 22);
  if (tier == "silver") return rgb8(103, 103, 103);
  if (tier == "gold") return rgb8(192, 106, 13);
  if (tier == "master") return rgb8(166, 174, 205);
  return rgb8(0, 29, 97);
}

// Picks an outline that contrasts with the ink, by its weighted brightness. Gold comes to about
// 0.46 and gets the white outline; master, at about 0.68, gets the dark one.
Color PlayerCard::halo(const std::string& tier) {
  const Color c = ink(tier);
  const float light = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
  return light < 0.5f ? Color{1, 1, 1, 0.9f} : Color{0.04f, 0.07f, 0.22f, 1};
}

PlayerCard::PlayerCard(ClientContext& ctx) : Control("PlayerCard"), ctx_(ctx) { set_mouse_filter(MouseFilter::Ignore); }

// Positions and sizes are in unscaled design units. `design_` must exist, and pieces made later
// lie over earlier ones, which is why each shadow is made before its piece.
TextureRect* PlayerCard::piece(const std::string& name, const std::string& art, float x, float y, float w, float h) {
  auto* t = design_->make_child<TextureRect>(name, ctx_.theme->tex(art));
  t->set_ignore_texture_size(true);
  t->set_stretch(Stretch::Scale);
  t->set_position({x, y});
  t->set_size({w, h});
  t->set_mouse_filter(MouseFilter::Ignore);
  return t;
}

void PlayerCard::build() {
  // A second call must not create the nodes twice.
  if (design_) return;
  set_custom_minimum_size(CARD_SIZE);
  set_size(CARD_SIZE);
  design_ = make_child<Control>("Design");
  design_->set_mouse_filter(MouseFilter::Ignore);
  // The size is divided by the scale applied next, so the scaled design covers exactly
  // `CARD_SIZE`.
  design_->set_size({CARD_SIZE.x / CARD_SCALE, CARD_SIZE.y / CARD_SCALE});
  design_->set_scale({CARD_SCALE, CARD_SCALE});

  piece("Plate", "avatar_plate", PLATE_X, PLATE_Y, PLATE_W, PLATE_H);
  banderole_shadow_ = piece("BanderoleShadow", "avatar_banderole", BAND_X, BAND_Y + SHADOW_DROP, BAND_W, BAND_H);
  banderole_ = piece("Banderole", "avatar_banderole", BAND_X, BAND_Y, BAND_W, BAND_H);
  grade_ = design_->add(ctx_.theme->label("NON CLASSÉ", 19, "lilita_one"));
  // Keeps the label's own outline before a grade recolours it; `set_player` puts it back for an
  // unplaced player.
  unplaced_outline_ = grade_->outline_color();
  grade_->set_position({BAND_X, BAND_Y});
  grade_->set_size({BAND_W, BAND_H - 4});
  grade_->set_align(HAlign::Center, VAlign::Center);
  piece("AvatarBg", "avatar_bg", 4, 4, AVATAR - 8, AVATAR - 8);
  avatar_ = piece("Avatar", "", 8, 8, AVATAR - 16, AVATAR - 16);
  avatar_->set_stretch(Stretch::KeepAspectCentered);
  // The head for an empty king stands in until `set_avatar` brings one.
  avatar_->set_texture(ctx_.kings->head_of(Value::object()));
  frame_shadow_ = piece("FrameShadow", "avatar_frame", 0, SHADOW_DROP, AVATAR, AVATAR);
  frame_ = piece("Frame", "avatar_frame", 0, 0, AVATAR, AVATAR);
  for (int i = 0; i < 3; ++i) {
    dots_[i] = piece("Dot" + std::to_string(i), "avatar_point_bronze", 30 + i * 22.0f, AVATAR - 14, 16, 16);
    dots_[i]->hide();
  }
  pseudo_ = design_->add(ctx_.theme->label("Joueur", 26, "lilita_one"));
  pseudo_->set_position({GROOVE_X, PLATE_Y + 6});
  pseudo_->set_size({GROOVE_W, 40});
  pseudo_->set_align(HAlign::Left, VAlign::Center);
  pseudo_->set_overrun(Overrun::Clip);
  pseudo_->set_clip_contents(true);
  // The groove, then the fill cut by its clipping box (never squeezed).
  auto* groove = design_->make_child<ColorRect>("Groove", Color{0.03f, 0.08f, 0.25f, 0.85f});
  groove->set_position({GROOVE_X, GROOVE_Y});
  groove->set_size({GROOVE_W, GROOVE_H});
  groove->set_mouse_filter(MouseFilter::Ignore);
  xp_clip_ = design_->make_child<Control>("XpClip");
  xp_clip_->set_mouse_filter(MouseFilter::Ignore);
  xp_clip_->set_clip_contents(true);
  xp_clip_->set_position({GROOVE_X, GROOVE_Y});
  xp_clip_->set_size({0, GROOVE_H});
  auto* fill = xp_clip_->make_child<TextureRect>("XpFill", ctx_.theme->tex("avatar_xp_fill"));
  fill->set_ignore_texture_size(true);
  fill->set_stretch(Stretch::Scale);
  fill->set_size({GROOVE_W, GROOVE_H});
  fill->set_mouse_filter(MouseFilter::Ignore);
  xp_text_ = design_->add(ctx_.theme->label("", 16, "luckiest_guy"));
  xp_text_->set_position({GROOVE_X, GROOVE_Y});
  xp_text_->set_size({GROOVE_W, GROOVE_H});
  xp_text_->set_align(HAlign::Center, VAlign::Center);
  piece("LevelShield", "avatar_lvl", AVATAR - 40, AVATAR - 48, 46, 52);
  level_ = design_->add(ctx_.theme->label("1", 22, "luckiest_guy"));
  level_->set_position({AVATAR - 40, AVATAR - 46});
  level_->set_size({46, 44});
  level_->set_align(HAlign::Center, VAlign::Center);
  // Comes last because it writes to the nodes created above; the empty user gives the card its
  // default look.
  set_player(Value::object());
}

// Counts the visible nodes themselves rather than a stored number, and passes over null ones.
int PlayerCard::dots_shown() const {
  int n = 0;
  for (auto* d : dots_)
    if (d && d->visible()) ++n;
  return n;
}

void PlayerCard::set_player(const Value& user) {
  if (!design_) return;
  const Value prog = ctx_.progression->of(user);
  const std::string pseudo = read_text(user, "pseudo");
  pseudo_->set_text(pseudo.empty() ? "Joueur" : pseudo);
  // A pseudo is the player's own text: never looked up in the catalogue.
  pseudo_->set_auto_translate(pseudo.empty());
  level_->set_text(std::to_string(read_whole(prog, "level", 1)));
  const int64_t need = read_whole(prog, "xp_for_level", 0);
  const int64_t into = read_whole(prog, "xp_in_level", 0);
  xp_text_->set_text(need > 0 ? format_text("%d/%d", {into, need}) : std::to_string(into));
  // With 150 of 400 the bar is 0.375 of the groove. The clamp keeps it inside the groove when the
  // experience exceeds the need, though the text still shows the raw numbers. A need of zero or
  // less gives a full bar, and the text is the experience alone.
  const float ratio = need <= 0 ? 1.0f : std::clamp(static_cast<float>(into) / static_cast<float>(need), 0.0f, 1.0f);
  xp_clip_->set_size({GROOVE_W * ratio, GROOVE_H});

  const Value& grade = member(prog, "grade");
  const std::string tier = Progression::tier_suffix(grade);
  // A tier such as "gold" leads to "avatar_frame_gold"; without a tier the plain art is used. Each
  // shadow takes the same art as its piece, so the two outlines match.
  const std::string suffix = tier.empty() ? "" : "_" + tier;
  frame_art_ = "avatar_frame" + suffix;
  banderole_art_ = "avatar_banderole" + suffix;
  frame_->set_texture(ctx_.theme->tex(frame_art_));
  frame_shadow_->set_texture(ctx_.theme->tex(frame_art_));
  banderole_->set_texture(ctx_.theme->tex(banderole_art_));
  banderole_shadow_->set_texture(ctx_.theme->tex(banderole_art_));
  const Color shade = ink(tier);
  frame_shadow_->set_self_modulate(shade);
  banderole_shadow_->set_self_modulate(shade);
  // Tests the grade itself, not the tier: a grade whose tier is empty still shows its label, in
  // the default ink.
  if (grade.is_null()) {
    grade_->set_text("NON CLASSÉ");
    grade_->set_color(kWhite);
    grade_->set_outline_color(unplaced_outline_);
  } else {
    grade_->set_text(UiTheme::grade_label_upper(*ctx_.i18n, whole_of(grade, 0)));
    grade_->set_color(shade);
    grade_->set_outline_color(halo(tier));
  }
  // The mode of the grade decides the number of dots, and an unplaced player has none. Only three
  // exist, so a higher count shows three.
  const int count = grade.is_null() ? 0 : Progression::mode_points(read_text(prog, "grade_mode", "1v1"));
  if (!tier.empty()) dot_art_ = "avatar_point_" + tier;
  else if (dot_art_.empty()) dot_art_ = "avatar_point_bronze";
  for (int i = 0; i < 3; ++i) {
    dots_[i]->set_visible(i < count);
    if (!tier.empty()) dots_[i]->set_texture(ctx_.theme->tex(dot_art_));
  }
}

void PlayerCard::set_avatar(std::shared_ptr<Texture> head) {
  // A null head leaves the present portrait. `set_player` never touches it, so a change of player
  // needs this call as well.
  if (!design_ || !head) return;
  avatar_->set_texture(std::move(head));
}

}  // namespace vh::client
