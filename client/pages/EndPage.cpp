/*
 * Turns a finished match's player list into a page of two rolls and up to three podium cards. The
 * controls are made once by build, on the first show_podium; each show_podium then splits the
 * players, refills the rolls and hands over to layout_changed, which sizes the cards and repaints
 * them. winners_, side_ and my_id_ are the state the painting code reads, so they are set before
 * any row or card is made. Presses go through act, which drops them for a short while after the
 * page shows and otherwise emits them on the action signal. The crowns move on their own, driven
 * by on_frame.
 */
#include "client/pages/EndPage.h"

#include <algorithm>
#include <cmath>

#include "client/pages/HeroPage.h"
#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

// --- entries -----------------------------------------------------------------------------------

PodiumPlayer PodiumPlayer::from_value(const Value& e) {
  PodiumPlayer p;
  p.id = read_whole(e, "id", -1);
  p.team = read_whole(e, "team", -1);
  // An entry that does not say counts as alive, and so as a winner when no winning team is given.
  p.alive = read_bool(e, "alive", true);
  p.pseudo = read_text(e, "pseudo");
  p.hero = read_text(e, "hero");
  p.level = read_whole(e, "level", 0);
  const Value& king = member(e, "king");
  // A null king falls back on `skin`, and when both are null the field becomes an empty text, so
  // later code never meets a null here.
  p.king = !king.is_null() ? king : (member(e, "skin").is_null() ? Value("") : member(e, "skin"));
  const Value& standard = member(e, "standard");
  p.standard = standard.is_null() ? Value("") : standard;
  return p;
}

// A plain field by field copy: unlike from_value it applies no defaults and no fallback from one
// field to another.
PodiumPlayer PodiumPlayer::from_snapshot(const SnapshotPlayer& s) {
  PodiumPlayer p;
  p.id = s.id;
  p.team = s.team;
  p.alive = s.alive;
  p.pseudo = s.pseudo;
  p.hero = s.hero;
  p.level = s.level;
  p.king = s.king;
  p.standard = s.standard;
  return p;
}

// Entries that are not objects are skipped and the order of the rest is kept, which later decides
// who gets the cards. A list that is not an array gives no players.
std::vector<PodiumPlayer> PodiumPlayer::from_values(const Value& list) {
  std::vector<PodiumPlayer> out;
  if (!list.is_array()) return out;
  for (const Value& e : list)
    if (e.is_object()) out.push_back(from_value(e));
  return out;
}

// --- the crown motif -----------------------------------------------------------------------------

CrownMotif::CrownMotif() : Control("Motif") { set_mouse_filter(MouseFilter::Ignore); set_clip_contents(true); }

void CrownMotif::draw(DrawList& d) {
  // Density counts tiles across and down the box, so a zero or negative value has no cell size to
  // give.
  if (!tile_ || density_.x <= 0 || density_.y <= 0) return;
  const Vec2 box = size();
  const Vec2 cell{box.x / density_.x, box.y / density_.y};
  if (cell.x <= 0 || cell.y <= 0) return;
  // Each point shows the tile at (position x density + offset), wrapping:
  // the grid of tiles is shifted back by the offset's fraction.
  const float ox = offset_.x - std::floor(offset_.x), oy = offset_.y - std::floor(offset_.y);
  // White leaves the tile's own colours as they are; the veil only sets the opacity.
  const Color veil_color{1, 1, 1, veil};
  // Starting up to one cell before the edge covers the gap the shift opens. With a box 1200 wide,
  // density 6 and offset 0.25, cells are 200 wide and columns run from -50 to 1150: seven in all,
  // the overhang cut by the clipping set in the constructor.
  for (float y = -oy * cell.y; y < box.y; y += cell.y)
    for (float x = -ox * cell.x; x < box.x; x += cell.x) d.draw_texture_rect(tile_, {{x, y}, cell}, veil_color);
}

// --- the page ------------------------------------------------------------------------------------

namespace {

// The control's rectangle decides the drawn size, not the texture. Mouse input is ignored so that
// a picture laid over a row or a button does not take its presses. The parent owns the result; the
// returned pointer is for further set-up.
TextureRect* picture(Control* parent, const std::string& name, std::shared_ptr<Texture> t, Stretch stretch) {
  auto p = std::make_unique<TextureRect>(name, std::move(t));
  p->set_ignore_texture_size(true);
  p->set_stretch(stretch);
  p->set_mouse_filter(MouseFilter::Ignore);
  return parent->add(std::move(p));
}

// `name` serves both as the control's name and as the theme's texture key. The size is set twice:
// the minimum for buttons placed by a container, the plain size for those placed by hand.
TextureButton* flat_button(UiTheme& theme, Control* parent, const std::string& name, Vec2 size) {
  auto b = std::make_unique<TextureButton>(name, theme.tex(name));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::KeepAspectCentered);
  b->set_custom_minimum_size(size);
  b->set_size(size);
  return parent->add(std::move(b));
}

/// A figure of `height` whose foot's middle stands at `foot`; left out when
/// the picture is missing or has no height.
void figure(Control* card, const std::string& name, const std::shared_ptr<Texture>& t, Vec2 foot, float height) {
  if (!t || t->height() <= 0 || height <= 0) return;
  // The width follows the texture's proportions: a 100 x 400 picture at height 200 is 50 wide, and
  // with its foot at (100, 300) its corner lands at (75, 100).
  const float width = height * t->width() / t->height();
  TextureRect* f = picture(card, name, t, Stretch::Scale);
  f->set_rect({{foot.x - width / 2, foot.y - height}, {width, height}});
}

}  // namespace

// Any side other than "blue" is painted red; TEAM_DARK follows the same rule.
Color EndPage::TEAM_LIGHT(const std::string& side) {
  return side == "blue" ? Color{38 / 255.0f, 77 / 255.0f, 211 / 255.0f, 1} : Color{198 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1};
}

Color EndPage::TEAM_DARK(const std::string& side) {
  return side == "blue" ? Color{15 / 255.0f, 54 / 255.0f, 186 / 255.0f, 1} : Color{168 / 255.0f, 26 / 255.0f, 26 / 255.0f, 1};
}

// Starts hidden and empty; the controls wait for build, so the context's services are not used
// here.
EndPage::EndPage(ClientContext& ctx) : Control("EndPage"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  hide();
}

EndPage::~EndPage() = default;

void EndPage::notice(Notice n) {
  // The banner's words are a picture, so a change of language has to swap the texture. Before
  // build there is nothing to swap, and build picks the right one itself.
  if (n == Notice::LanguageChanged && built_) choose_lettering();
}

void EndPage::build() {
  if (built_) return;
  // Set before the work because layout_changed, called at the end of this method, returns at once
  // while the flag is false.
  built_ = true;
  // The right field and its crowns, the left column's shade.
  field_ = make_child<ColorRect>("Field", TEAM_LIGHT("blue"));
  motif_ = make_child<CrownMotif>();
  motif_->set_tile(ctx_.theme->tex("hg_crown_motif"));
  motif_->veil = MOTIF_ALPHA;
  column_ = make_child<ColorRect>("Column", kBlack);
  header_ = picture(this, "Header", ctx_.theme->tex("hg_end_header"), Stretch::Scale);
  header_->set_anchors(0, 0, 1, 0);
  header_->set_offsets(0, 0, 0, 96);

  // The left column: the two rolls and the home button at its foot.
  left_ = make_child<VBoxContainer>("Rolls");
  left_->set_spacing(6);
  // Adds to left_, so the column must exist first and the call order gives the order on screen.
  auto roll_header = [this](const std::string& picture_name, const std::string& text) {
    auto* head = left_->make_child<Control>(text);
    head->set_custom_minimum_size({0, 64});
    head->set_mouse_filter(MouseFilter::Ignore);
    TextureRect* art = picture(head, "Art", ctx_.theme->tex(picture_name), Stretch::KeepAspectCentered);
    art->set_anchors_preset(Preset::FullRect);
    Label* l = head->add(ctx_.theme->label(text, 30, "lilita_one"));
    l->set_anchors_preset(Preset::FullRect);
    l->set_align(HAlign::Center, VAlign::Center);
  };
  roll_header("hg_victory_gold", "Victoire");
  // Each roll has a container of its own, apart from its header, so show_podium can empty the rows
  // and leave the header in place.
  win_roll_ = left_->make_child<VBoxContainer>("win");
  win_roll_->set_spacing(6);
  roll_header("hg_defeat_wood", "Défaite");
  lose_roll_ = left_->make_child<VBoxContainer>("lose");
  lose_roll_->set_spacing(6);
  auto home = ctx_.theme->plate_button("RETOUR À L'ACCUEIL", 28);
  home->set_custom_minimum_size({380, 76});
  home_ = add(std::move(home));
  home_->set_name("Home");
  home_->pressed.connect([this] { act("home", Value()); });
  rule_ = picture(this, "Rule", ctx_.theme->tex("hg_sep_white"), Stretch::Scale);

  // The top corners: the back flag and the profile bubble.
  back_ = flat_button(*ctx_.theme, this, "hg_back", {96, 80});
  back_->set_tooltip("Retour à l'accueil");
  back_->pressed.connect([this] { act("home", Value()); });
  profile_ = flat_button(*ctx_.theme, this, "hg_lobby_chat_icon", {80, 80});
  profile_->set_tooltip("Mon profil et l'historique des parties");
  profile_->pressed.connect([this] { act("open_profile", Value()); });

  // The right field: the banner with its lettering, the result, the cards.
  banner_ = picture(this, "Banner", ctx_.theme->tex("hg_winners_banner"), Stretch::KeepAspectCentered);
  // A child of the banner, so it follows the banner's rectangle. It has no texture until
  // choose_lettering runs below.
  banner_text_ = picture(banner_, "Lettering", nullptr, Stretch::KeepAspectCentered);
  banner_text_->set_anchors_preset(Preset::FullRect);
  result_ = add(ctx_.theme->label("", 64, "luckiest_guy"));
  result_->set_name("Result");
  result_->set_align(HAlign::Center, VAlign::Center);
  card_row_ = make_child<Control>("Cards");
  card_row_->set_mouse_filter(MouseFilter::Ignore);
  // The three card slots are permanent; _paint_card replaces what is inside them and shows or
  // hides them.
  for (int i = 0; i < 3; ++i) {
    cards_[i] = card_row_->make_child<Control>("Card" + std::to_string(i));
    cards_[i]->set_mouse_filter(MouseFilter::Ignore);
    cards_[i]->hide();
  }
  choose_lettering();
  layout_changed();
}

void EndPage::choose_lettering() {
  // English has its own picture, and every other language gets the default one.
  if (banner_text_)
    banner_text_->set_texture(ctx_.theme->tex(ctx_.i18n->current() == "en" ? "hg_winners_text_en" : "hg_winners_text"));
}

// Compares with my_id_, so that must be set before titles are made. Ids count from 0 and are shown
// from 1: id 2 without a pseudo reads "Joueur 3".
std::string EndPage::_player_title(const PodiumPlayer& p) const {
  if (p.id == my_id_)
    return p.pseudo.empty() ? format_text(ctx_.i18n->t("VOUS (joueur %d)"), {p.id + 1})
                            : format_text(ctx_.i18n->t("%s (vous)"), {p.pseudo});
  return p.pseudo.empty() ? format_text(ctx_.i18n->t("Joueur %d"), {p.id + 1}) : p.pseudo;
}

// Empty when the roster does not hold the hero, so a raw id never reaches the screen.
std::string EndPage::_player_caption(const PodiumPlayer& p) const {
  return !p.hero.empty() && ctx_.heroes->has_hero(p.hero) ? ctx_.heroes->display_name(p.hero) : "";
}

// Shown at 10.0, the page refuses a press at 10.9 and takes one at 11.0. Outside a scene tree
// there is no clock, and presses are taken at once.
bool EndPage::takes_presses() const { return !tree() || tree()->now() - shown_at_ >= PRESS_DELAY_S; }

void EndPage::act(const std::string& kind, const Value& arg) {
  // A press meant for the match (the skill button lay where "RETOUR À
  // L'ACCUEIL" is now) must not dismiss the result before it is seen.
  if (takes_presses()) action.emit(kind, arg);
}

void EndPage::show_podium(bool won, int64_t my_id, const std::vector<PodiumPlayer>& players, int64_t winner_team) {
  if (!built_) build();
  // Stamped on each call, so showing the page again starts the delay anew.
  shown_at_ = tree() ? tree()->now() : 0.0;
  my_id_ = my_id;
  result_->set_text(won ? "VICTOIRE !" : "DÉFAITE…");
  result_->set_color(won ? Color{1.0f, 0.85f, 0.2f, 1} : kWhite);
  choose_lettering();
  // The side follows the local result, not a team number: a win is blue and a defeat red, for the
  // field, the column and the cards alike.
  side_ = won ? "blue" : "red";
  field_->set_color(TEAM_LIGHT(side_));
  const Color dark = TEAM_DARK(side_);
  column_->set_color({dark.r * 0.55f, dark.g * 0.55f, dark.b * 0.55f, 1});
  // Walks backwards because detaching a child shifts the indexes of those after it.
  for (VBoxContainer* roll : {win_roll_, lose_roll_})
    for (size_t i = roll->child_count(); i-- > 0;) roll->child(i)->detach();
  winners_.clear();
  std::vector<PodiumPlayer> losers;
  for (const PodiumPlayer& p : players) {
    // With winner_team 1, a living player of team 0 or of unknown team -1 goes to the losers. With
    // -1, `alive` alone decides.
    const bool winner = winner_team >= 0 ? p.team == winner_team : p.alive;
    (winner ? winners_ : losers).push_back(p);
  }
  for (const PodiumPlayer& p : winners_) _roll_row(win_roll_, p, true);
  for (const PodiumPlayer& p : losers) _roll_row(lose_roll_, p, false);
  for (int i = 0; i < 3; ++i) _paint_card(i);
  // Needs the finished rows, since it looks for the button strip in each of them.
  fit_rows();
  layout_changed();
  show();
}

std::vector<Control*> EndPage::rows(const std::string& roll) const {
  std::vector<Control*> out;
  // Any name other than "win" gives the losing roll. Before build both pointers are null and the
  // list is empty.
  VBoxContainer* list = roll == "win" ? win_roll_ : lose_roll_;
  if (!list) return out;
  for (size_t i = 0; i < list->child_count(); ++i)
    if (auto* c = dynamic_cast<Control*>(list->child(i))) out.push_back(c);
  return out;
}

// Builds one row from its back picture up: avatar, two lines of text and, for other players with a
// pseudo, a press handler and three buttons. The names "Who", "Status" and "Actions" matter,
// because fit_rows finds the children by them.
Control* EndPage::_roll_row(VBoxContainer* roll, const PodiumPlayer& p, bool winners) {
  auto* row = roll->make_child<Control>("Row");
  row->set_custom_minimum_size({0, ROW_HEIGHT});
  TextureRect* back = picture(row, "Back", ctx_.theme->tex(winners ? "hg_team_blue" : "hg_team_red"), Stretch::Scale);
  back->set_anchors_preset(Preset::FullRect);
  // The avatar: background, head, frame, and the level shield.
  auto* avatar = row->make_child<Control>("Avatar");
  avatar->set_mouse_filter(MouseFilter::Ignore);
  avatar->set_anchors(0, 0.5f, 0, 0.5f);
  // The 84 square is centred on the row's middle line, leaving 6 above and below in a row of 96.
  avatar->set_offsets(10, -ROW_AVATAR / 2, 10 + ROW_AVATAR, ROW_AVATAR / 2);
  TextureRect* bg = picture(avatar, "Bg", ctx_.theme->tex("avatar_bg"), Stretch::Scale);
  bg->set_rect({{6, 6}, {ROW_AVATAR - 12, ROW_AVATAR - 12}});
  TextureRect* head = picture(avatar, "Head", ctx_.kings->head_of(p.king), Stretch::KeepAspectCentered);
  head->set_rect({{8, 8}, {ROW_AVATAR - 16, ROW_AVATAR - 16}});
  TextureRect* frame = picture(avatar, "Frame", ctx_.theme->tex(p.id == my_id_ ? "avatar_frame_gold" : "avatar_frame"),
                               Stretch::Scale);
  frame->set_rect({{0, 0}, {ROW_AVATAR, ROW_AVATAR}});
  if (p.level > 0) {
    TextureRect* shield = picture(avatar, "Level", ctx_.theme->tex("avatar_lvl"), Stretch::KeepAspectCentered);
    // Runs from 54 to 90, so the shield pokes 6 past the corner of the frame.
    shield->set_rect({{ROW_AVATAR - 30, ROW_AVATAR - 30}, {36, 36}});
    Label* n = shield->add(ctx_.theme->label(std::to_string(p.level), 17, "luckiest_guy"));
    n->set_anchors_preset(Preset::FullRect);
    n->set_align(HAlign::Center, VAlign::Center);
  }
  Label* who = row->add(ctx_.theme->label(_player_title(p), 22, "lilita_one"));
  who->set_name("Who");
  who->set_anchors(0, 0, 1, 0.5f);
  // Text starts at 108, past the avatar and a gap of 14. The name sits at the bottom of the upper
  // half and the status at the top of the lower half, so the two lines meet in the middle.
  who->set_offsets(10 + ROW_AVATAR + 14, 6, -24, 0);
  who->set_align(HAlign::Left, VAlign::Bottom);
  who->set_overrun(Overrun::Ellipsis);
  Label* status = row->add(ctx_.theme->label(_player_caption(p), 15, "plz", Color{1, 1, 1, 0.62f}, 0));
  status->set_name("Status");
  status->set_anchors(0, 0.5f, 1, 1);
  status->set_offsets(10 + ROW_AVATAR + 14, 2, -24, -6);
  status->set_align(HAlign::Left, VAlign::Top);
  status->set_overrun(Overrun::Clip);
  // Actions name their target by pseudo, so a player without one offers none, and neither does the
  // local player's own row.
  const bool actionable = !p.pseudo.empty() && p.id != my_id_;
  if (!actionable) {
    row->set_mouse_filter(MouseFilter::Ignore);
    return row;
  }
  // The handlers keep a copy because they outlive `p`, which for a loser sits in a list local to
  // show_podium.
  const std::string pseudo = p.pseudo;
  row->set_mouse_filter(MouseFilter::Stop);
  row->gui_input_signal.connect([this, pseudo](const InputEvent& ev, bool& used) {
    if (ev.is_press(kButtonLeft)) {
      act("open_player", Value(pseudo));
      used = true;
    }
  });
  auto* strip = row->make_child<HBoxContainer>("Actions");
  strip->set_spacing(8);
  strip->set_anchors(1, 0.5f, 1, 0.5f);
  // Three buttons of 40, two gaps of 8 and a margin of 14 put the left edge at -150. Another
  // button would change this sum and the -160 in fit_rows.
  strip->set_offsets(-3 * 40 - 2 * 8 - 14, -20, -14, 20);
  struct RowButton {
    const char* glyph;
    const char* tooltip;
    const char* kind;
  };
  static const RowButton BUTTONS[] = {{"hg_add_friend", "Ajouter en ami", "friend_request"},
                                      {"hg_block", "Bloquer", "block"},
                                      {"hg_see_profile", "Voir le profil", "open_player"}};
  for (const RowButton& rb : BUTTONS) {
    TextureButton* b = flat_button(*ctx_.theme, strip, winners ? "hg_btn_blue" : "hg_btn_red", {40, 40});
    // The texture name given by flat_button is the same for all three, so each button is renamed
    // after its action.
    b->set_name(rb.kind);
    // Replaces flat_button's aspect-keeping mode so that the plate fills the whole 40 square.
    b->set_stretch(Stretch::Scale);
    b->set_tooltip(rb.tooltip);
    TextureRect* glyph = picture(b, "Glyph", ctx_.theme->tex(rb.glyph), Stretch::KeepAspectCentered);
    glyph->set_rect({{8, 8}, {24, 24}});
    const std::string kind = rb.kind;
    b->pressed.connect([this, kind, pseudo] { act(kind, Value(pseudo)); });
  }
  return row;
}

void EndPage::fit_rows() {
  for (VBoxContainer* roll : {win_roll_, lose_roll_}) {
    for (size_t i = 0; i < roll->child_count(); ++i) {
      auto* row = dynamic_cast<Control*>(roll->child(i));
      if (!row) continue;
      bool strip = false;
      // A separate pass, because the strip is added after the labels and would be found too late
      // in a single one.
      for (size_t k = 0; k < row->child_count(); ++k) strip = strip || row->child(k)->name() == "Actions";
      for (size_t k = 0; k < row->child_count(); ++k) {
        auto* c = dynamic_cast<Control*>(row->child(k));
        // A gap before the buttons: a long name ends with an ellipsis there.
        if (c && (c->name() == "Who" || c->name() == "Status")) c->set_offset(kRight, strip ? -160.0f : -24.0f);
      }
    }
  }
}

void EndPage::_paint_card(int i) {
  Control* card = cards_[i];
  // The card is rebuilt from nothing each time, which makes repeated calls from show_podium and
  // layout_changed harmless.
  for (size_t k = card->child_count(); k-- > 0;) card->child(k)->detach();
  // With two winners, card 2 is emptied and hidden. Winners past the third appear in the roll
  // alone.
  if (static_cast<size_t>(i) >= winners_.size()) {
    card->hide();
    return;
  }
  card->show();
  const PodiumPlayer& p = winners_[i];
  // The size comes from the minimum set by layout_changed; a card not laid out yet uses 300 x 600,
  // the same 1 to 2 shape.
  float w = card->custom_minimum_size().x, h = card->custom_minimum_size().y;
  if (w <= 0 || h <= 0) w = 300, h = 600;
  const float plate = 0.1f * h;
  // The ground is the top edge of the name plate, so hero and king stand on it. At h = 600 the
  // plate is 60 high and the ground is at 522.
  const float ground = h - plate - 0.03f * h;
  TextureRect* back = picture(card, "Back", ctx_.theme->tex(side_ == "blue" ? "hg_podium_blue" : "hg_podium_red"),
                              Stretch::Scale);
  back->set_rect({{0, 0}, {w, h}});
  figure(card, "Banner", ctx_.banners->texture_of(p.standard, 0), {0.5f * w, 0.66f * h}, 0.62f * h);
  // A hero id from the match picks art only when the roster holds it.
  const std::string hero = p.hero.empty() ? DEFAULT_HERO : p.hero;
  std::shared_ptr<Texture> hero_art = HeroPage::art_of(ctx_, hero);
  figure(card, "Hero", hero_art, {0.38f * w, ground}, 0.44f * h);
  // The king may come as a config, a text or an id; config_of turns it into the config that
  // body_texture draws.
  figure(card, "King", ctx_.kings->body_texture(ctx_.kings->config_of(p.king)), {0.74f * w, ground}, 0.3f * h);
  TextureRect* name_plate = picture(card, "Plate", ctx_.theme->tex("hg_player_name_bg"), Stretch::Scale);
  name_plate->set_rect({{0.06f * w, h - 0.03f * h - plate}, {w - 0.12f * w, plate}});
  // The lettering scales with the plate: a plate of 60 gives size 25, and small cards stop at 13
  // to stay readable.
  const int size = static_cast<int>(std::max(13.0f, 0.42f * plate));
  Label* title = name_plate->add(ctx_.theme->label(_player_title(p), size, "lilita_one"));
  title->set_name("Title");
  title->set_anchors_preset(Preset::FullRect);
  title->set_offsets(10, 0, -10, 0);
  title->set_align(HAlign::Center, VAlign::Center);
  title->set_overrun(Overrun::Clip);
}

float EndPage::motif_ratio() const {
  auto t = ctx_.theme->tex("hg_crown_motif");
  // Without a usable texture the tile counts as square, which keeps the division by this ratio in
  // layout_changed valid.
  return t && t->height() > 0 ? float(t->width()) / float(t->height()) : 1.0f;
}

void EndPage::layout_changed() {
  if (!built_) return;
  // Outside a tree there is no window, and UiScale is asked with a null one.
  const Window* win = tree() ? &tree()->window() : nullptr;
  const Vec2 view = UiScale::viewport(win);
  const bool compact = UiScale::compact(win);
  split_ = compact ? WINNERS_LEFT_COMPACT : WINNERS_LEFT;
  column_->set_rect({{0, 0}, {split_, view.y}});
  field_->set_rect({{split_, 0}, {view.x - split_, view.y}});
  motif_->set_rect({{split_, 0}, {view.x - split_, view.y}});
  const float r = motif_ratio();
  // Tiles are about 180 wide and 180 / r high, so the picture keeps its proportions. A field 1280
  // wide gives about 7.1 across; the floor of 1 keeps a tiny field from a density draw would
  // refuse.
  motif_->set_density({std::max(1.0f, (view.x - split_) / MOTIF_TILE), std::max(1.0f, view.y / (MOTIF_TILE / r))});
  rule_->set_rect({{split_ - 3, 0}, {6, view.y}});
  back_->set_rect({{12, 8}, {96, 80}});
  profile_->set_rect({{view.x - 92, 8}, {80, 80}});
  // Starts below the 96 high header and stops 110 above the foot, clear of the home button whose
  // top is at 96 from it.
  left_->set_rect({{16, 104}, {split_ - 32, view.y - 104 - 110}});
  home_->set_rect({{(split_ - 380) / 2, view.y - 96}, {380, 76}});
  // The banner and the result above the cards.
  const float field_w = view.x - split_;
  banner_->set_rect({{split_ + (field_w - 560) / 2, 14}, {560, 120}});
  result_->set_rect({{split_, 130}, {field_w, 90}});
  // The cards: at most three, centred in their band.
  const float margin = 20, gap = compact ? 12.0f : 16.0f;
  const float room = view.x - split_ - 2 * margin;
  // Width is shared as if three cards showed, so one or two winners get cards of the same size. In
  // a 1920 x 1080 view that is not compact, room is 1240 and the share of about 402 is capped at
  // 400.
  const float card_w = std::min((room - 2 * gap) / 3, CARD_MAX_WIDTH);
  const float band_top = 230, band_h = view.y - 20 - band_top;
  // A card 400 wide wants 800 of height; a lower band cuts the height and leaves the width, so the
  // card gets squatter.
  const float card_h = std::min(card_w / CARD_ASPECT, band_h);
  card_row_->set_rect({{split_ + margin, band_top + (band_h - card_h) / 2}, {room, card_h}});
  int shown = 0;
  for (int i = 0; i < 3; ++i) shown += static_cast<size_t>(i) < winners_.size() ? 1 : 0;
  const float total = shown * card_w + std::max(0, shown - 1) * gap;
  // Only the shown cards are centred: two of 400 with a gap of 16 take 816 of 1240, so they start
  // at 212 and 628.
  float x = (room - total) / 2;
  for (int i = 0; i < 3; ++i) {
    cards_[i]->set_custom_minimum_size({card_w, card_h});
    cards_[i]->set_rect({{x, 0}, {card_w, card_h}});
    if (static_cast<size_t>(i) < winners_.size()) x += card_w + gap;
    // Figures, plate and lettering are computed from the card's size, so the repaint has to follow
    // the new minimum size.
    _paint_card(i);
  }
}

void EndPage::on_frame(double) {
  if (!visible() || !motif_ || !tree()) return;
  // The offset comes from the clock rather than from summed frame times, so uneven frames do not
  // alter the drift.
  const double t = tree()->now() * MOTIF_SPEED;
  // A shift by a whole tile looks the same, so keeping the fraction loses nothing and holds the
  // floats small. At 20 seconds t is 1.2 and the offset is (0.2, 0.72).
  motif_->set_offset({static_cast<float>(std::fmod(t, 1.0)), static_cast<float>(std::fmod(0.6 * t, 1.0))});
}

}  // namespace vh::client
