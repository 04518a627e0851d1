/*
 * Builds the home screen in one pass in the constructor, then changes it through setters that keep
 * raw pointers to the parts they rewrite. An account record enters at set_account, which spreads
 * it over the player card, the currency labels, the avatar and the stage; clear_account pushes
 * empty values down the same setters. Presses mostly leave as signals, while the play tabs and the
 * news button are handled here. Positions that depend on the window are computed in
 * layout_changed, which has to run again when the view changes. The constructor calls
 * clear_account and layout_changed last because they use parts built before them.
 */
#include "client/pages/HomePage.h"

#include "client/cosmetics/KingAvatar.h"
#include "client/kit/UiTheme.h"
#include "client/services/I18n.h"
#include "core/ProgramPaths.h"
#include "platform/ColorRect.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

constexpr float SIDEBAR_W = 136;
// 136 + 14 = 150 from the left edge. The compact currency row starts at the same x, so it lines up
// under the card.
constexpr float CARD_X = SIDEBAR_W + 14;
constexpr float CARD_Y = 14;
constexpr Vec2 BANNER{250, 70};
constexpr float ENTRY = 92;
constexpr float COLUMN_BUTTON = 84;

// Returns a detached picture that the caller hands to add(), keeping the raw pointer it gives
// back. The texture's own size is ignored so that anchors and rects decide the size, and the
// pointer is ignored so that a picture laid on a button does not take its presses.
std::unique_ptr<TextureRect> picture(UiTheme& theme, const std::string& name, const std::string& art, Stretch stretch) {
  auto t = std::make_unique<TextureRect>(name, theme.tex(art));
  t->set_ignore_texture_size(true);
  t->set_stretch(stretch);
  t->set_mouse_filter(MouseFilter::Ignore);
  return t;
}

}  // namespace

// The key ties a banner to its amount label, to its button and to the field of the same name in
// balances_of. A longer list also needs layout_changed adapted, because the row width there counts
// three banners by hand.
const std::vector<HomePage::Currency>& HomePage::CURRENCY_ICONS() {
  static const std::vector<Currency> icons{
      {"icon_money_gold", "gold"}, {"icon_money_trophy", "trophy"}, {"icon_money_gem", "gems"}};
  return icons;
}

// Gold has two possible places: the "balances" block wins if it has the key, even with 0, and
// otherwise the record's own "gold" is read. For example {gold: 50, balances: {gems: 3}} gives
// gold 50, gems 3, trophy 0.
Value HomePage::balances_of(const Value& user) {
  const Value& w = object_at(user, "balances");
  const int64_t gold = has_key(w, "gold") ? read_whole(w, "gold", 0) : read_whole(user, "gold", 0);
  return Value{{"gold", gold}, {"gems", read_whole(w, "gems", 0)}, {"trophy", read_whole(w, "trophy", 0)}};
}

HomePage::HomePage(ClientContext& ctx, WebAuth* web)
    : Control("HomePage"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  // 1. The background and the stage.
  if (auto bg = ctx_.theme->tex("home_bg")) {
    auto* art = add(picture(*ctx_.theme, "Background", "home_bg", Stretch::KeepAspectCovered));
    art->set_texture(bg);
    art->set_anchors_preset(Preset::FullRect);
  } else {
    // Without the background picture a plain colour fills the page instead.
    auto* plain = make_child<ColorRect>("Background", Color{0.2f, 0.27f, 0.38f, 1});
    plain->set_anchors_preset(Preset::FullRect);
  }
  scene_ = make_child<HomeScene>(ctx_);
  // The scene ignores set_player and layout_changed until it is built, so this has to come before
  // the two calls that end the constructor.
  scene_->build();
  // 2-3. The sidebar with the social badge.
  build_sidebar();
  // 4. The player card under a flat button that opens the profile.
  auto* holder = make_child<Control>("CardHolder");
  holder->set_mouse_filter(MouseFilter::Ignore);
  holder->set_position({CARD_X, CARD_Y});
  holder->set_size(PlayerCard::CARD_SIZE);
  holder->set_custom_minimum_size(PlayerCard::CARD_SIZE);
  card_ = holder->make_child<PlayerCard>(ctx_);
  card_->build();
  // Covers the whole card, so a press anywhere on it opens the profile; the holder underneath lets
  // the pointer through.
  card_button_ = flat_button(holder, "Profil");
  card_button_->pressed.connect([this] { action.emit("open_profile", Value()); });
  // 5. The currency row.
  build_currency_row();
  // 6. The right column: the gear, then the news button.
  right_column_ = make_child<VBoxContainer>("RightColumn");
  right_column_->set_spacing(12);
  auto gear = ctx_.theme->tex_button("icon_options", COLUMN_BUTTON);
  gear->set_tooltip("Compte et paramètres");
  // The tooltip is set before this line because the move leaves the local pointer empty; from here
  // on the column owns the button.
  gear_ = right_column_->add(std::move(gear));
  gear_->pressed.connect([this] { action.emit("open_account", Value()); });
  auto news = ctx_.theme->tex_button("icon_news", COLUMN_BUTTON);
  news->set_tooltip("Nouveautés");
  news_button_ = right_column_->add(std::move(news));
  news_button_->pressed.connect([this] { show_news(); });
  // 7. The hero button.
  hero_button_ = make_child<TextureButton>("HeroButton", ctx_.theme->tex("btn_blue_gold"));
  hero_button_->set_ignore_texture_size(true);
  hero_button_->set_stretch(Stretch::Scale);
  // layout_changed reads this size back to place the button, so this is the one place that sets
  // its width and height.
  hero_button_->set_size({340, 88});
  auto* hero_label = hero_button_->add(ctx_.theme->label("Sélection Héros", 28, "lilita_one"));
  hero_label->set_anchors_preset(Preset::FullRect);
  // Raising the bottom edge by 6 lifts the centred text 3 units above the button's middle.
  hero_label->set_offsets(0, 0, 0, -6);
  hero_label->set_align(HAlign::Center, VAlign::Center);
  hero_button_->pressed.connect([this] { open_page.emit("hero"); });
  // 8. The play block, 9. the account dialog, 10. the layout.
  build_play_block();
  account_ = make_child<AccountDialog>(ctx_, web);
  // Passes the dialog's actions on unchanged, so a listener needs to connect only to the page's
  // own signal.
  account_->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  // Gives the card, stage, banners and badge their signed-out look before any account arrives.
  clear_account();
  layout_changed();
}

// A button without a texture, stretched over its parent to catch presses while the art below stays
// visible. The parent owns it; the returned pointer is for connecting.
TextureButton* HomePage::flat_button(Control* over, const std::string& tooltip) {
  auto* b = over->make_child<TextureButton>("Press");
  b->set_anchors_preset(Preset::FullRect);
  b->set_tooltip(tooltip);
  return b;
}

void HomePage::build_sidebar() {
  auto* strip = add(picture(*ctx_.theme, "Sidebar", "home_sidebar", Stretch::Scale));
  strip->set_anchors(0, 0, 0, 1);
  strip->set_offsets(0, 0, SIDEBAR_W, 0);
  auto* column = strip->make_child<VBoxContainer>("Entries");
  column->set_anchors(0, 0, 1, 0);
  column->set_offsets(0, 24, 0, 24);
  column->set_spacing(8);
  // Adds one entry and records it under its page name for sidebar_entry. Capturing by reference is
  // fine because the helper is not kept after this function; the press handlers outlive it and
  // therefore capture this.
  auto entry = [&](const std::string& page, const char* art) {
    auto b = ctx_.theme->tex_button(art, ENTRY);
    b->set_size_flags_h(kSizeShrinkCenter);
    auto* raw = column->add(std::move(b));
    entries_[page] = raw;
    return raw;
  };
  auto separator = [&] {
    auto* s = column->add(picture(*ctx_.theme, "Separator", "menu_separator", Stretch::KeepAspectCentered));
    s->set_custom_minimum_size({SIDEBAR_W - 24, 12});
    s->set_size_flags_h(kSizeShrinkCenter);
    s->set_modulate(Color{1, 1, 1, 0.55f});
  };
  entry("skins", "icon_menu_skins")->pressed.connect([this] { open_page.emit("skins"); });
  separator();
  // The home crest says where the player is; its press changes nothing.
  auto* crest = entry("home", "icon_home_crest");
  auto* arrow = crest->add(picture(*ctx_.theme, "Arrow", "icon_menu_arrow", Stretch::KeepAspectCentered));
  // Placed in the crest's own units. A 92 wide crest centred in the 136 strip leaves 22 on each
  // side, so the arrow starts at 92 + 22 - 10 = 104 and its 20 units straddle the strip's right
  // edge, half inside and half outside.
  arrow->set_rect({{ENTRY + (SIDEBAR_W - ENTRY) / 2 - 10, ENTRY / 2 - 14}, {20, 28}});
  auto* home_label = column->add(ctx_.theme->label("ACCUEIL", 20, "lilita_one"));
  home_label->set_align(HAlign::Center, VAlign::Center);
  separator();
  auto* social = entry("social", "icon_menu_social");
  social->pressed.connect([this] { open_page.emit("social"); });
  badge_ = social->add(picture(*ctx_.theme, "Badge", "hg_notif", Stretch::Scale));
  // Covers x from 62 to 98 and y from -4 to 32, so the badge hangs over the top right corner of
  // the 92 wide entry. As a child of the button it moves along with it.
  badge_->set_rect({{ENTRY - 30, -4}, {36, 36}});
  badge_label_ = badge_->add(ctx_.theme->label("", 18, "luckiest_guy", kWhite, 3));
  // The text is a count, so it must not be looked up as a translation key.
  badge_label_->set_auto_translate(false);
  badge_label_->set_anchors_preset(Preset::FullRect);
  badge_label_->set_align(HAlign::Center, VAlign::Center);
  badge_->hide();
  separator();
  entry("shop", "icon_menu_shop")->pressed.connect([this] { open_page.emit("shop"); });
}

// Builds one banner for each currency and files its parts twice: the label in amounts_ for
// set_wallet, the banner in banners_ for the resizing in layout_changed.
void HomePage::build_currency_row() {
  currency_row_ = make_child<HBoxContainer>("Currencies");
  currency_row_->set_spacing(12);
  for (const Currency& c : CURRENCY_ICONS()) {
    auto* banner = currency_row_->make_child<Control>(std::string("Banner_") + c.key);
    banner->set_mouse_filter(MouseFilter::Ignore);
    banner->set_custom_minimum_size(BANNER);
    auto* strip = banner->add(picture(*ctx_.theme, "Strip", "money_banner", Stretch::Scale));
    strip->set_anchors_preset(Preset::FullRect);
    // The strip starts 18 in from the left, so the icon overlaps its end instead of sitting inside
    // it.
    strip->set_offsets(18, 8, 0, -8);
    auto* icon = banner->add(picture(*ctx_.theme, "Icon", c.art, Stretch::KeepAspectCentered));
    icon->set_anchors(0, 0, 0, 1);
    // The icon's column is as wide as a full-size banner is high, 70, and the amount begins where
    // it ends. These offsets stay the same when the compact layout shrinks the banner.
    icon->set_offsets(0, 0, BANNER.y, 0);
    auto* amount = banner->add(ctx_.theme->label("0", 28, "lilita_one"));
    amount->set_auto_translate(false);
    amount->set_anchors_preset(Preset::FullRect);
    amount->set_offsets(BANNER.y, 0, -10, -2);
    amount->set_align(HAlign::Center, VAlign::Center);
    amounts_[c.key] = amount;
    banners_.push_back(banner);
    // A std::string makes the comparisons below compare text; comparing the const char* with a
    // literal would compare addresses.
    const std::string key = c.key;
    // Gold gets no button, so banner_button("gold") returns null and callers must allow for it.
    if (key == "trophy") {
      banner_buttons_[key] = flat_button(banner, "Classement");
      banner_buttons_[key]->pressed.connect([this] { action.emit("open_ladder", Value("1v1")); });
    } else if (key == "gems") {
      banner_buttons_[key] = flat_button(banner, "Diamants");
      banner_buttons_[key]->pressed.connect([this] { action.emit("open_shop", Value("gems")); });
    }
  }
}

// The word is drawn into the picture, so another language needs another picture. Any language but
// "en" gets the base one.
std::string HomePage::play_words_art() const {
  return ctx_.i18n->current() == "en" ? "btn_play_text_en" : "btn_play_text";
}

void HomePage::notice(Notice n) {
  // The pointer check covers a notice that comes before the play block exists. Other kinds of
  // notice change nothing here.
  if (n == Notice::LanguageChanged && play_words_) play_words_->set_texture(ctx_.theme->tex(play_words_art()));
}

// One picture draws both tabs and the start area, and buttons without textures are laid over its
// regions. Their anchors are fractions of the block, so they have to match the drawing if the art
// changes.
void HomePage::build_play_block() {
  play_block_ = make_child<Control>("PlayBlock");
  play_block_->set_mouse_filter(MouseFilter::Ignore);
  play_picture_ = play_block_->add(picture(*ctx_.theme, "Art", "btn_play_ranked", Stretch::Scale));
  play_picture_->set_anchors_preset(Preset::FullRect);
  start_ = play_block_->make_child<TextureButton>("Start");
  // The tabs take the top 0.362 of the block, about 85 of its 236 units, and the start area takes
  // the rest.
  start_->set_anchors(0, PLAY_TABS_BOTTOM, 1, 1);
  start_->pressed.connect([this] { open_page.emit("lobby"); });
  play_words_ = start_->add(picture(*ctx_.theme, "PlayText", play_words_art(), Stretch::KeepAspectCentered));
  play_words_->set_anchors_preset(Preset::FullRect);
  play_words_->set_offsets(46, 4, -46, -14);
  normal_tab_ = play_block_->make_child<TextureButton>("NormalTab");
  normal_tab_->set_anchors(0.02f, 0, 0.47f, PLAY_TABS_BOTTOM);
  normal_tab_->pressed.connect([this] { set_ranked(false); });
  ranked_tab_ = play_block_->make_child<TextureButton>("RankedTab");
  // Between the tabs, from 0.47 to 0.51 of the width, about 22 units belong to neither button.
  ranked_tab_->set_anchors(0.51f, 0, 0.977f, PLAY_TABS_BOTTOM);
  ranked_tab_->pressed.connect([this] { set_ranked(true); });
  normal_label_ = play_block_->add(ctx_.theme->label("NORMAL", 26, "lilita_one"));
  normal_label_->set_anchors(0.02f, 0, 0.45f, PLAY_TABS_BOTTOM);
  normal_label_->set_align(HAlign::Center, VAlign::Center);
  auto info = ctx_.theme->tex_button("btn_info_round", 30);
  info->set_tooltip("Comment jouer");
  info_ = play_block_->add(std::move(info));
  info_->set_anchors_preset(Preset::TopRight);
  // A 30 by 30 square around the block's top right corner, sticking out 10 units to the right and
  // above.
  info_->set_offsets(-20, -10, 10, 20);
  info_->pressed.connect([this] { how_to_play.emit(); });
  // Comes last because it writes to the picture and the label created above.
  set_ranked(true);
}

// Stores the mode and redraws the block without emitting anything. The start press sends just
// "lobby", so a listener that needs the mode has to ask ranked().
void HomePage::set_ranked(bool ranked) {
  const bool changed = ranked != ranked_ || play_art_.empty();
  ranked_ = ranked;
  play_art_ = ranked ? "btn_play_ranked" : "btn_play_full";
  play_picture_->set_texture(ctx_.theme->tex(play_art_));
  if (ranked) {
    // With ranked chosen, NORMAL is the inactive tab: dark blue with a thin outline. When it is
    // active it turns white with a wider pale outline.
    normal_label_->set_color(Color{0.16f, 0.24f, 0.62f, 1});
    normal_label_->set_outline_color(Color{0.1f, 0.16f, 0.48f, 1});
    normal_label_->set_outline_size(4);
  } else {
    normal_label_->set_color(kWhite);
    normal_label_->set_outline_color(Color{0.75f, 0.93f, 1.0f, 1});
    normal_label_->set_outline_size(8);
  }
  (void)changed;
}

TextureButton* HomePage::sidebar_entry(const std::string& page) const {
  // Uses find because operator[] would insert a null entry for an unknown page, and is not
  // available in a const method.
  auto it = entries_.find(page);
  return it == entries_.end() ? nullptr : it->second;
}

TextureButton* HomePage::banner_button(const std::string& key) const {
  auto it = banner_buttons_.find(key);
  return it == banner_buttons_.end() ? nullptr : it->second;
}

std::string HomePage::banner_amount(const std::string& key) const {
  auto it = amounts_.find(key);
  // Reads the label itself, so the result is what the screen shows; an unknown key gives an empty
  // string.
  return it == amounts_.end() ? "" : it->second->text();
}

void HomePage::set_wallet(const Value& balances) {
  // Walks the labels, not the given balances: a missing key shows 0 and an extra one is ignored.
  // Pass the complete set, since {gold: 5} alone would reset gems and trophy to 0.
  for (auto& [key, label] : amounts_) label->set_text(std::to_string(read_whole(balances, key, 0)));
}

// A value that is not an object, or is empty, counts as signed out and takes the clear_account
// path. The notification badge is left as it is for an account with data.
void HomePage::set_account(const Value& user) {
  if (!card_) return;
  if (!user.is_object() || user.empty()) {
    clear_account();
    return;
  }
  card_->set_player(user);
  set_wallet(balances_of(user));
  Value king = member(user, "king");
  // The king's look comes from "king", then "equipped_skin", then the empty default. The same
  // value dresses the card's avatar and the stage, so the two agree.
  if (king.is_null()) king = member(user, "equipped_skin");
  if (king.is_null()) king = Value("");
  card_->set_avatar(ctx_.kings->head_of(king));
  const Value& standard = member(user, "standard");
  scene_->set_player(king, standard.is_null() ? Value("") : standard, read_text(user, "hero"));
}

void HomePage::clear_account() {
  if (!card_) return;
  card_->set_player(Value::object());
  card_->set_avatar(ctx_.kings->head_of(Value("")));
  scene_->set_player(Value::object(), Value(""), "");
  set_wallet(Value::object());
  // An empty object has no "total", so this hides the badge.
  set_notifications(Value::object());
}

void HomePage::set_notifications(const Value& counts) {
  if (!badge_) return;
  const int64_t total = read_whole(counts, "total", 0);
  badge_->set_visible(total > 0);
  // At 0 or below, the label keeps its old text under the hidden badge, so badge_text() means
  // something only while badge_visible() is true.
  if (total > 0) badge_label_->set_text(total > 9 ? "9+" : std::to_string(total));
}

void HomePage::show_news() {
  // Built on the first press and reused after that; until then news_dialog() returns null.
  if (!news_) news_ = make_child<NewsDialog>(ctx_);
  news_->open();
}

// Recomputes positions from constants and the window, so it can be called repeatedly without
// drift. During construction the page has no tree yet and the window is null, which makes that
// first layout provisional.
void HomePage::layout_changed() {
  const Window* window = tree() ? &tree()->window() : nullptr;
  compact_ = UiScale::compact(window);
  const float banner_scale = compact_ ? 0.86f : 1.0f;
  for (Control* b : banners_) b->set_custom_minimum_size({BANNER.x * banner_scale, BANNER.y * banner_scale});
  // Three banners and two gaps: 3 * 250 + 24 = 774 wide, or 3 * 215 + 24 = 669 at the compact
  // scale. The 12 must match the spacing set in build_currency_row.
  const float row_w = 3 * BANNER.x * banner_scale + 2 * 12;
  const float row_h = BANNER.y * banner_scale;
  if (compact_) {
    currency_row_->set_anchors_preset(Preset::TopLeft);
    currency_row_->set_alignment(BoxAlign::Begin);
    currency_row_->set_offsets(CARD_X, CARD_Y + PlayerCard::CARD_SIZE.y + 12, CARD_X + row_w,
                               CARD_Y + PlayerCard::CARD_SIZE.y + 12 + row_h);
  } else {
    currency_row_->set_anchors_preset(Preset::TopRight);
    currency_row_->set_alignment(BoxAlign::End);
    // Anchored to the right edge, so offsets run leftwards: from -798 to -24 for the full 774.
    currency_row_->set_offsets(-24 - row_w, 22, -24, 22 + row_h);
  }
  // In the wide layout the column starts 20 under the currency row, at 22 + 70 + 20 = 112. The
  // compact row sits on the left, so a fixed top is used there.
  const float column_top = compact_ ? 250.0f : 22.0f + BANNER.y + 20.0f;
  const float column_w = gear_->size().x;
  right_column_->set_anchors_preset(Preset::TopRight);
  // Two buttons of 84 and the column's spacing of 12 make a height of 180.
  right_column_->set_offsets(-28 - column_w, column_top, -28, column_top + 2 * COLUMN_BUTTON + 12);
  // Both branches write offsets exactly this size apart, so the button keeps its size from one
  // call to the next.
  const Vec2 hero = hero_button_->size();
  if (compact_) {
    play_block_->set_anchors_preset(Preset::CenterBottom);
    play_block_->set_offsets(-PLAY_BLOCK.x / 2, -24 - PLAY_BLOCK.y, PLAY_BLOCK.x / 2, -24);
    hero_button_->set_anchors_preset(Preset::CenterBottom);
    // Stacks the hero button over the play block with a gap of 14: the block spans -260 to -24
    // from the bottom, the button -362 to -274.
    const float bottom = -24 - PLAY_BLOCK.y - 14;
    hero_button_->set_offsets(-hero.x / 2, bottom - hero.y, hero.x / 2, bottom);
  } else {
    play_block_->set_anchors_preset(Preset::BottomRight);
    play_block_->set_offsets(-30 - PLAY_BLOCK.x, -24 - PLAY_BLOCK.y, -30, -24);
    hero_button_->set_anchors_preset(Preset::CenterBottom);
    hero_button_->set_offsets(-hero.x / 2, -36 - hero.y, hero.x / 2, -36);
  }
  // The stage reads the window itself and fits into the space these parts leave, so it needs the
  // same trigger.
  scene_->layout_changed();
}

}  // namespace vh::client
