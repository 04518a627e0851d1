/*
 * Resolves names to cached pictures and fonts, translates grade numbers into tiers, numerals and
 * colours, and assembles the shared controls from the results. Builders fetch their art through
 * `tex` and `font`, and a picture that cannot be found arrives as null, so code that measures a
 * picture tests it first. Button builders finish in `clicks`, which ties the button to this theme;
 * display controls finish in `shows_only`. Two of the tabs have a companion state method that
 * restyles them after they are built. For grid pages, `clear_grid` comes first, then the new
 * cells, then `pad_skin_grid`.
 */
#include "client/kit/UiTheme.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "client/services/I18n.h"
#include "client/services/Progression.h"
#include "core/ProgramPaths.h"
#include "platform/LineEdit.h"
#include "platform/TextureBank.h"

namespace vh::client {

using namespace vh::ui;
namespace fs = std::filesystem;

namespace {

const Color OUTLINE{0, 0, 0, 0.85f};

/// Passes mouse events through a control that only shows something.
template <class T>
std::unique_ptr<T> shows_only(std::unique_ptr<T> c) {
  c->set_mouse_filter(MouseFilter::Ignore);
  return c;
}

/// Makes the button play the interface click when pressed, before the
/// caller's own handlers (connected after this one).
template <class T>
std::unique_ptr<T> clicks(UiTheme& theme, std::unique_ptr<T> b) {
  // The theme is captured by reference and asked for its sound at each press, so a sound set after
  // the button was built is still heard. The theme must therefore outlive the button.
  b->pressed.connect([&theme] {
    // Calling an empty std::function throws, so an unset sound is skipped.
    if (const auto& click = theme.click_sound()) click();
  });
  return b;
}

// Negative grades count as 0, which keeps the index in `tier_of` from going below the table.
int64_t clamp_grade(int64_t g) { return std::max<int64_t>(0, g); }

/// A picture filling `rect` of its parent.
TextureRect* picture_in(UiTheme& theme, Control* parent, const std::string& name, const Rect2& rect, Stretch stretch,
                        const std::string& node_name = "") {
  auto* t = parent->make_child<TextureRect>(node_name.empty() ? name : node_name, theme.tex(name));
  t->set_stretch(stretch);
  t->set_ignore_texture_size(true);
  // The picture often lies on a button, and must leave the mouse to it.
  t->set_mouse_filter(MouseFilter::Ignore);
  t->set_rect(rect);
  return t;
}

/// A centred label in `box` of its parent.
Label* text_in(UiTheme& theme, Control* parent, const std::string& node_name, const std::string& text,
               const std::string& font_name, int size, float outline, const Rect2& box) {
  auto* l = parent->make_child<Label>(node_name, text);
  l->set_font(theme.font(font_name));
  l->set_font_size(size);
  l->set_color(kWhite);
  l->set_outline_size(outline);
  l->set_outline_color(OUTLINE);
  l->set_align(HAlign::Center, VAlign::Center);
  l->set_mouse_filter(MouseFilter::Ignore);
  l->set_rect(box);
  return l;
}

// The margins follow the picture's own height, so the same art at another resolution keeps its
// corners in proportion: a ratio of 24/88 gives 24 pixels on a picture 88 high and 48 on one 176
// high. A missing picture gives margins of 0.
StyleBox picture_style(UiTheme& theme, const std::string& name, float margin_ratio_of_height,
                       Color modulate = kWhite) {
  std::shared_ptr<Texture> t = theme.tex(name);
  const float m = t ? std::round(t->height() * margin_ratio_of_height) : 0;
  StyleBox s = StyleBox::nine_patch(t, {m, m, m, m});
  s.modulate = modulate;
  return s;
}

}  // namespace

// --- tables -----------------------------------------------------------------------------

const std::vector<std::string>& UiTheme::TIERS() { return Progression::TIERS(); }
// Ordered from the lowest step to the highest, so that the remainder of a grade divided by 3 is
// the index: 0 gives "III", 2 gives "I".
const std::vector<std::string>& UiTheme::ROMANS() {
  static const std::vector<std::string> r{"III", "II", "I"};
  return r;
}
const std::vector<std::string>& UiTheme::MODES() {
  static const std::vector<std::string> m{"1v1", "2v2", "3v3"};
  return m;
}
// An unknown tier comes back unchanged, so it shows up as its raw identifier.
std::string UiTheme::TIER_FR(const std::string& tier) {
  if (tier == "bronze") return "Bronze";
  if (tier == "silver") return "Argent";
  if (tier == "gold") return "Or";
  if (tier == "master") return "Maître";
  return tier;
}
// The capitals are spelled out because "Î" takes several bytes in UTF-8, which a byte by byte
// conversion would not handle. `grade_label_upper` also uses these exact strings as translation
// keys, so changing one changes the key.
std::string UiTheme::TIER_FR_UPPER(const std::string& tier) {
  if (tier == "bronze") return "BRONZE";
  if (tier == "silver") return "ARGENT";
  if (tier == "gold") return "OR";
  if (tier == "master") return "MAÎTRE";
  return tier;
}
Color UiTheme::TIER_COLOR(const std::string& tier) {
  if (tier == "bronze") return {0.85f, 0.54f, 0.28f, 1};
  if (tier == "silver") return {0.78f, 0.81f, 0.86f, 1};
  if (tier == "gold") return {1.0f, 0.79f, 0.22f, 1};
  if (tier == "master") return {0.55f, 0.85f, 1.0f, 1};
  return kWhite;
}

// --- lookups --------------------------------------------------------------------------------

UiTheme::UiTheme(std::string assets_dir)
    : assets_dir_(assets_dir.empty() ? packaged_assets_dir() : std::move(assets_dir)) {}

std::shared_ptr<Texture> UiTheme::tex(const std::string& name) {
  auto it = pictures_.find(name);
  // A null here is an answer too: the name was searched before and has no picture.
  if (it != pictures_.end()) return it->second;
  // Reached only when the name is not in the cache, so a name enters the list once however often
  // it is asked.
  asked_.push_back(name);
  std::shared_ptr<Texture> found;
  for (const char* ext : {"png", "jpg", "webp"}) {
    const std::string path = assets_dir_ + "/ui/" + name + "." + ext;
    // With an error code, `exists` reports a failure as false instead of throwing, and the search
    // goes on to the next extension.
    std::error_code ec;
    if (fs::exists(path, ec)) {
      // The first extension present decides; a .png hides a .jpg of the same name.
      found = bank_.get(path);
      break;
    }
  }
  // Storing null as well spares a missing name three disk checks at every later request. It also
  // means that a file added during the run is not noticed once its name has been asked.
  pictures_[name] = found;
  return found;
}

std::shared_ptr<Font> UiTheme::font(const std::string& name) {
  auto it = fonts_.find(name);
  if (it != fonts_.end()) return it->second;
  auto f = Font::open(assets_dir_ + "/fonts/" + name + ".ttf");
  // The name test ends the recursion. "lilita_one" is not in the map yet at this point, so without
  // the test it would ask for itself endlessly.
  if (f && name != "lilita_one") f->add_fallback(font("lilita_one"));
  fonts_[name] = f;
  return f;
}

// Three grades make a tier, and everything from 9 up shares the last one: 7 / 3 gives index 2,
// while 14 / 3 gives 4 and is held at 3. The tier table must have at least four entries.
std::string UiTheme::tier_of(int64_t grade_idx) {
  return TIERS()[static_cast<size_t>(std::min<int64_t>(clamp_grade(grade_idx) / 3, 3))];
}

// The last tier has no steps, so it always reads "I". Below it the remainder picks the numeral: 4
// % 3 is 1, hence "II". Adding 3 before the second remainder keeps the index within 0 to 2,
// because in C++ the remainder of a negative number is negative or zero.
std::string UiTheme::roman(int64_t grade_idx) {
  if (grade_idx >= 9) return "I";
  return ROMANS()[static_cast<size_t>(((grade_idx % 3) + 3) % 3)];
}

// This text stays in French; `grade_label_upper` is the one that goes through the translations.
std::string UiTheme::grade_label(int64_t grade_idx) {
  if (grade_idx >= 9) return "Maître";
  return TIER_FR(tier_of(grade_idx)) + " " + ROMANS()[static_cast<size_t>(((grade_idx % 3) + 3) % 3)];
}

// Only the tier name is translated. The numeral is appended afterwards, and left out from grade 9
// on, where there are no steps to tell apart.
std::string UiTheme::grade_label_upper(const I18n& i18n, int64_t grade_idx) {
  const std::string name = i18n.t(TIER_FR_UPPER(tier_of(grade_idx)));
  return grade_idx >= 9 ? name : name + " " + roman(grade_idx);
}

Color UiTheme::grade_color(int64_t grade_idx) { return TIER_COLOR(tier_of(grade_idx)); }

// The rank is held within 0 to 2, so rank 5 on the other side gives "e2". The result has the form
// `crest` expects for its `shade`, where it completes a picture name.
std::string UiTheme::shade_suffix(int64_t rank, bool friendly) {
  return std::string(friendly ? "a" : "e") + std::to_string(std::clamp<int64_t>(rank, 0, 2));
}

std::string UiTheme::mode_ranked(const std::string& mode) {
  if (mode == "1v1") return "Solo";
  if (mode == "2v2") return "Duo";
  if (mode == "3v3") return "Trio";
  return mode;
}

// --- builders ----------------------------------------------------------------------------------

std::unique_ptr<Label> UiTheme::label(const std::string& text, int size, const std::string& font_name, Color color,
                                      float outline) {
  auto l = std::make_unique<Label>("Label", text);
  l->set_font(font(font_name));
  l->set_font_size(size);
  l->set_color(color);
  l->set_outline_size(outline);
  l->set_outline_color(OUTLINE);
  return shows_only(std::move(l));
}

std::unique_ptr<TextureRect> UiTheme::sprite(const std::string& name, Vec2 pos, Vec2 size) {
  // The node takes the picture's name.
  auto t = std::make_unique<TextureRect>(name, tex(name));
  t->set_stretch(Stretch::KeepAspectCentered);
  t->set_ignore_texture_size(true);
  t->set_rect({pos, size});
  return shows_only(std::move(t));
}

std::unique_ptr<NinePatchRect> UiTheme::plate(bool small) {
  const std::string name = small ? "hg_plate_small" : "hg_plate";
  auto p = std::make_unique<NinePatchRect>(name, tex(name));
  if (auto t = p->texture()) {
    // The margins are a share of the width here, not of the height as in `picture_style`: a small
    // plate drawn 304 wide gets 80 pixels, twice the 40 of one 152 wide.
    const float m = std::round(t->width() * (small ? 40.0f / 152.0f : 52.0f / 182.0f));
    p->set_patch_margins(m, m, m, m);
  }
  return shows_only(std::move(p));
}

std::unique_ptr<Button> UiTheme::plate_button(const std::string& text, int font_size, bool red) {
  // Each picture comes with its own margin ratio, so the two choices must change together.
  return art_button(text, font_size, red ? "hg_btn_red" : "btn_blue_gold", red ? 24.0f / 88.0f : 28.0f / 110.0f);
}

std::unique_ptr<Button> UiTheme::art_button(const std::string& text, int font_size, const std::string& name,
                                            float ratio) {
  auto b = std::make_unique<Button>("PlateButton", text);
  b->set_font(font("lilita_one"));
  b->set_font_size(font_size);
  b->set_outline(4, OUTLINE);
  for (ButtonLook look : {ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Pressed, ButtonLook::Disabled})
    b->set_font_color(look, kWhite);
  StyleBox s = picture_style(*this, name, ratio);
  // Set before the copies below are made, so the text keeps its place from one look to the next.
  s.content_margin = {18, 8, 18, 10};
  b->set_style(ButtonLook::Normal, s);
  // Focus shares the normal style, so a focused button gets no mark of its own.
  b->set_style(ButtonLook::Focus, s);
  StyleBox h = s;
  // Factors above 1 lighten the picture; the pressed and disabled looks use factors below 1 on the
  // same art.
  h.modulate = {1.15f, 1.15f, 1.15f, 1};
  b->set_style(ButtonLook::Hover, h);
  StyleBox p = s;
  p.modulate = {0.85f, 0.85f, 0.85f, 1};
  b->set_style(ButtonLook::Pressed, p);
  StyleBox d = s;
  d.modulate = {0.55f, 0.55f, 0.58f, 1};
  b->set_style(ButtonLook::Disabled, d);
  b->set_custom_minimum_size({0, 56});
  return clicks(*this, std::move(b));
}

std::unique_ptr<Button> UiTheme::button(const std::string& text, int size, Color bg) {
  auto b = std::make_unique<Button>("Button", text);
  b->set_font(font("lilita_one"));
  b->set_font_size(size);
  b->set_outline(4, OUTLINE);
  b->set_flat_color_styles(bg);
  // Copies the normal style as the flat colours have just set it, so this has to come after them.
  b->set_style(ButtonLook::Focus, b->style(ButtonLook::Normal));
  return clicks(*this, std::move(b));
}

std::unique_ptr<TextureButton> UiTheme::tex_button(const std::string& texture_name, float height) {
  auto b = std::make_unique<TextureButton>(texture_name, tex(texture_name));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::KeepAspectCentered);
  const auto t = tex(texture_name);
  // The width follows the picture's proportions: a 200 by 100 picture at height 60 gives 120. A
  // missing picture or one without height gives a square, which also avoids a division by zero.
  const float w = t && t->height() > 0 ? height * t->width() / t->height() : height;
  b->set_custom_minimum_size({w, height});
  b->set_size({w, height});
  return clicks(*this, std::move(b));
}

std::unique_ptr<TextureButton> UiTheme::icon_button(const std::string& icon, float side, bool red) {
  auto b = std::make_unique<TextureButton>("IconButton", tex(red ? "hg_btn_red" : "hg_btn_blue"));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::Scale);
  b->set_custom_minimum_size({side, side});
  b->set_size({side, side});
  // The icon is inset by 22% on every side: a button of 100 holds an icon of 56.
  const float in = side * 0.22f;
  picture_in(*this, b.get(), icon, {{in, in}, {side - 2 * in, side - 2 * in}}, Stretch::KeepAspectCentered, "icon");
  return clicks(*this, std::move(b));
}

std::unique_ptr<TextureButton> UiTheme::close_button(float side) {
  auto b = std::make_unique<TextureButton>("CloseButton", tex("hg_btn_red_empty"));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::Scale);
  b->set_custom_minimum_size({side, side});
  b->set_size({side, side});
  const float in = side * 0.24f;
  picture_in(*this, b.get(), "hg_close_white", {{in, in}, {side - 2 * in, side - 2 * in}}, Stretch::KeepAspectCentered,
             "cross");
  return clicks(*this, std::move(b));
}

// The returned control is a box around the real input, so a caller that wants the typed text has
// to reach the child named "Edit".
std::unique_ptr<Control> UiTheme::field(const std::string& placeholder, float width, float height) {
  auto box = std::make_unique<Control>("Field");
  box->set_custom_minimum_size({width, height});
  box->set_size({width, height});
  picture_in(*this, box.get(), "hg_search", {{0, 0}, {width, height}}, Stretch::Scale, "bg");
  auto* edit = box->make_child<LineEdit>("Edit");
  edit->set_placeholder(placeholder);
  edit->set_font(font("lilita_one"));
  edit->set_font_size(18);
  edit->set_colors(kWhite, {1, 1, 1, 0.55f});
  // The frame comes from the picture behind, so the input is given empty styles.
  edit->set_style(StyleBox{}, StyleBox{});
  // The text starts beyond the left part of the picture. At 300 by 56 that is 42 pixels in,
  // leaving 300 - 42 - 14 = 244 for the input; a width below three quarters of the height plus 14
  // would make it negative.
  const float left = height * 0.75f;
  edit->set_rect({{left, 6}, {width - left - 14, height - 12}});
  // Unlike the display-only controls, this box does not ignore the mouse, since it holds an input
  // to click on.
  box->set_mouse_filter(MouseFilter::Pass);
  return box;
}

std::unique_ptr<Control> UiTheme::pill(const std::string& text, Vec2 pos, float diameter, int font_size) {
  auto box = std::make_unique<Control>("Pill");
  // `diameter` is the height; the width keeps the 95 to 115 proportion, about 28 for a diameter of
  // 34.
  const Vec2 size{diameter * 95.0f / 115.0f, diameter};
  box->set_rect({pos, size});
  box->set_custom_minimum_size(size);
  picture_in(*this, box.get(), "badge_blue", {{0, 0}, size}, Stretch::Scale, "bg");
  // The text box stops 12% above the bottom, which lifts the centred text by 6% of the height.
  text_in(*this, box.get(), "Value", text, "luckiest_guy", font_size, 3, {{0, 0}, {size.x, size.y - diameter * 0.12f}});
  return shows_only(std::move(box));
}

// Stacks background, tier frame and numeral, in that order. `shade` must complete an existing
// "ig_crest_bg_" picture name, as `shade_suffix` does in form.
std::unique_ptr<Control> UiTheme::crest(int64_t grade_idx, const std::string& shade, float height) {
  auto box = std::make_unique<Control>("Crest");
  const Vec2 size{height * 112.0f / 129.0f, height};
  box->set_custom_minimum_size(size);
  box->set_size(size);
  // The inset is even on opposite sides (17% left and right, 14% top and bottom), so the
  // background sits centred within the frame.
  picture_in(*this, box.get(), "ig_crest_bg_" + shade,
             {{size.x * 0.17f, size.y * 0.14f}, {size.x * 0.66f, size.y * 0.72f}}, Stretch::Scale, "bg");
  picture_in(*this, box.get(), "ig_crest_" + tier_of(grade_idx), {{0, 0}, size}, Stretch::Scale, "frame");
  text_in(*this, box.get(), "Rank", roman(grade_idx), "lilita_one", static_cast<int>(height * 0.38f), 3,
          {{0, 0}, {size.x, size.y - height * 0.14f}});
  return shows_only(std::move(box));
}

std::unique_ptr<Control> UiTheme::framed_avatar(std::shared_ptr<Texture> head_picture, int64_t level, float side) {
  auto box = std::make_unique<Control>("FramedAvatar");
  box->set_custom_minimum_size({side, side});
  box->set_size({side, side});
  const float in = side * 0.08f;
  const Rect2 inner{{in, in}, {side - 2 * in, side - 2 * in}};
  picture_in(*this, box.get(), "avatar_bg", inner, Stretch::Scale, "bg");
  auto* head = box->make_child<TextureRect>("head", std::move(head_picture));
  // The head covers the whole square whatever its proportions, and clipping cuts off what sticks
  // out.
  head->set_stretch(Stretch::KeepAspectCovered);
  head->set_ignore_texture_size(true);
  head->set_clip_contents(true);
  head->set_mouse_filter(MouseFilter::Ignore);
  head->set_rect(inner);
  picture_in(*this, box.get(), "avatar_frame", {{0, 0}, {side, side}}, Stretch::Scale, "frame");
  if (level > 0) {
    const float s = side * 0.42f;
    auto* shield = box->make_child<Control>("level");
    shield->set_mouse_filter(MouseFilter::Ignore);
    // The shield overhangs the lower right corner on purpose of its numbers: for a side of 100 it
    // measures 42 and runs from 62 to 104 across and from about 74 to 116 down. Layouts need that
    // extra room.
    shield->set_rect({{side * 0.62f, side - 0.62f * s}, {s, s}});
    picture_in(*this, shield, "avatar_lvl", {{0, 0}, {s, s}}, Stretch::Scale, "shield");
    text_in(*this, shield, "Level", std::to_string(level), "luckiest_guy", static_cast<int>(0.44f * s), 3,
            {{0, 0}, {s, s - 0.12f * s}});
  }
  return shows_only(std::move(box));
}

std::unique_ptr<TextureButton> UiTheme::skin_tab(const std::string& icon_name, float side) {
  auto b = std::make_unique<TextureButton>("SkinTab", tex("hg_cell_icon_bg"));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::Scale);
  b->set_custom_minimum_size({side, side});
  b->set_size({side, side});
  // This inset is a fixed 14 pixels, so the side must be larger than 28.
  picture_in(*this, b.get(), icon_name, {{14, 14}, {side - 28, side - 28}}, Stretch::KeepAspectCentered, "icon");
  // The arrow lies below the button's own rectangle, from `side` + 2 down, so a row of tabs needs
  // space beneath it: about 25 pixels for a side of 94.
  auto* arrow = picture_in(*this, b.get(), "hg_arrow_sel", {{side * 0.3f, side + 2}, {side * 0.4f, side * 0.24f}},
                           Stretch::KeepAspectCentered, "arrow");
  // Tabs start unselected; `skin_tab_state` shows the arrow.
  arrow->set_visible(false);
  return clicks(*this, std::move(b));
}

// Finds the parts by the node names "icon" and "arrow" that `skin_tab` gave them. Renaming them
// there would make this do nothing, without an error. The caller passes the icon for the new
// state, since it may differ between on and off.
void UiTheme::skin_tab_state(Node* button, const std::string& icon_name, bool on) {
  if (!button) return;
  if (auto* icon = button->find<TextureRect>("icon", false)) icon->set_texture(tex(icon_name));
  if (auto* arrow = button->find_child("arrow", false)) arrow->set_visible(on);
}

std::unique_ptr<Button> UiTheme::pill_tab(const std::string& text, int font_size) {
  auto b = std::make_unique<Button>("PillTab", text);
  b->set_font(font("lilita_one"));
  b->set_font_size(font_size);
  b->set_outline(5, OUTLINE);
  for (ButtonLook look : {ButtonLook::Normal, ButtonLook::Hover, ButtonLook::Pressed, ButtonLook::Disabled,
                          ButtonLook::Focus})
    b->set_font_color(look, kWhite);
  b->set_custom_minimum_size({118, 50});
  // Gives the tab its resting style through the same path as later changes, so the two cannot
  // drift apart.
  pill_tab_state(b.get(), false);
  return clicks(*this, std::move(b));
}

void UiTheme::pill_tab_state(Button* button, bool on) {
  if (!button) return;
  if (!on) {
    StyleBox none;
    // The same content margins as in the selected state, so the text does not shift when the tab
    // is switched.
    none.content_margin = {16, 6, 16, 8};
    button->set_style_all(none);
    return;
  }
  StyleBox s = StyleBox::nine_patch(tex("hg_tab_pill"), {0, 0, 0, 0});
  s.content_margin = {16, 6, 16, 8};
  // Has to precede the hover style, which it would otherwise overwrite.
  button->set_style_all(s);
  StyleBox h = s;
  h.modulate = {1.12f, 1.12f, 1.12f, 1};
  button->set_style(ButtonLook::Hover, h);
}

std::unique_ptr<NinePatchRect> UiTheme::modal_band() {
  auto p = std::make_unique<NinePatchRect>("ModalBand", tex("hg_modal_band"));
  if (auto t = p->texture()) {
    // Half the height goes to each end, so a band 90 high keeps 45 pixels unstretched on the left
    // and on the right, and only the middle grows with the width.
    const float m = std::round(t->height() / 2.0f);
    p->set_patch_margins(m, 0, m, 0);
  }
  return shows_only(std::move(p));
}

std::unique_ptr<TextureRect> UiTheme::group_dot() {
  auto t = std::make_unique<TextureRect>("GroupDot", tex("hg_group_dot"));
  t->set_stretch(Stretch::KeepAspectCentered);
  t->set_custom_minimum_size({18, 22});
  t->set_size_flags_v(kSizeShrinkCenter);  // centred vertically in its row
  t->set_self_modulate({0.62f, 0.5f, 0.4f, 1});
  return shows_only(std::move(t));
}

void UiTheme::clear_grid(Node* grid) {
  if (!grid) return;
  // `queue_free` only marks a child for removal, so the count and the indices hold during the
  // loop. The marked children are still in the grid afterwards.
  for (size_t i = 0; i < grid->child_count(); ++i) grid->child(i)->queue_free();
}

void UiTheme::pad_skin_grid(GridContainer* grid, Vec2 cell) {
  if (!grid) return;
  size_t live = 0;
  for (size_t i = 0; i < grid->child_count(); ++i)
    if (!grid->child(i)->is_queued_for_free()) ++live;
  // Enough cells for PARCHMENT_ROWS full rows: with 4 columns that is 12, so 10 live cells get 2
  // more. A grid that already has 14 gets none, and its last row is left incomplete. A column
  // count below 1 is taken as 1.
  const size_t want = static_cast<size_t>(std::max(1, grid->columns()) * PARCHMENT_ROWS);
  while (live < want) {
    auto* c = grid->make_child<TextureRect>("cell", tex("hg_cell"));
    c->set_stretch(Stretch::Scale);
    c->set_ignore_texture_size(true);
    c->set_custom_minimum_size(cell);
    c->set_mouse_filter(MouseFilter::Ignore);
    ++live;
  }
}

std::unique_ptr<Panel> UiTheme::ig_preview_panel() {
  auto p = std::make_unique<Panel>("PreviewPanel");
  StyleBox s = StyleBox::flat({0.09f, 0.22f, 0.55f, 1}, 16);
  s.set_border_all(3);
  s.border_color = Color::from_hex("#1049ce");
  s.shadow_size = 8;
  s.shadow_color = Color::from_hex("#001a56");
  p->set_style(s);
  return shows_only(std::move(p));
}

// Returned by value, so a caller can adjust its copy without affecting other panels.
StyleBox UiTheme::panel_style(Color bg, float radius) {
  StyleBox s = StyleBox::flat(bg, radius);
  s.border = {3, 3, 3, 5};
  s.border_color = {0.22f, 0.12f, 0.05f, 1};
  s.set_content_margin_all(12);
  return s;
}

}  // namespace vh::client
