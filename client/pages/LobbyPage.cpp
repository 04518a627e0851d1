/*
 * Draws the lobby where a match is set up: ally and foe seats, two choice lists, a mode and a
 * ready button. Outside a room the page is painted from local choices; in a room it is painted
 * from the last state given to `show_party`. Requests leave through `action`, so a room change
 * asked for here shows only once a new state comes in. `build` must run before `show_party` and
 * the calls that drive the chat or the window, since they use children made there; the refresh and
 * layout methods simply return until then.
 */
#include "client/pages/LobbyPage.h"

#include <algorithm>

#include "client/pages/HeroPage.h"
#include "client/pages/PrivateLobbyWindow.h"
#include "client/pages/RoomChat.h"
#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/match/SpriteBank.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/Clipboard.h"
#include "platform/ColorRect.h"
#include "platform/HBoxContainer.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

constexpr Color GOLD_NAME{1.0f, 0.85f, 0.2f, 1};
// Multiplied over the art and caption of a control that is shown but not usable now; GOLD_NAME
// marks the player's own seat in a room.
constexpr Color GREYED{0.55f, 0.55f, 0.58f, 1};

// The texture's own size is ignored, so the rect or the anchors alone fix the size, and a null
// texture can be filled in later. The mouse filter matters because these pictures lie over or
// inside buttons (a dropdown head is fully covered by its art) and would otherwise take the press.
TextureRect* picture(Control* parent, const std::string& name, std::shared_ptr<Texture> t, const Rect2& r,
                     Stretch stretch = Stretch::KeepAspectCentered) {
  auto p = std::make_unique<TextureRect>(name, std::move(t));
  p->set_ignore_texture_size(true);
  p->set_stretch(stretch);
  p->set_mouse_filter(MouseFilter::Ignore);
  p->set_rect(r);
  return parent->add(std::move(p));
}

TextureButton* picture_button(UiTheme& theme, Control* parent, const std::string& name, const std::string& pic, const Rect2& r) {
  auto b = theme.tex_button(pic, r.size.y);
  b->set_name(name);
  b->set_rect(r);
  return parent->add(std::move(b));
}

// Starts empty; callers set the text, and an empty rect is replaced later by anchors or by
// `layout_changed`. Clipping keeps a long pseudo inside its seat.
Label* text(UiTheme& theme, Control* parent, const std::string& name, int size, const Rect2& r, const std::string& font = "lilita_one") {
  Label* l = parent->add(theme.label("", size, font));
  l->set_name(name);
  l->set_rect(r);
  l->set_align(HAlign::Center, VAlign::Center);
  l->set_overrun(Overrun::Clip);
  return l;
}

/// Deep equality of two states, nested dictionaries and lists compared to
/// `depth` levels (deeper ones count as different).
bool same_state(const Value& a, const Value& b, int depth) {
  if (a.type() != b.type()) return false;
  // Scalars are compared before the depth test, so they still count as equal at depth 0; only a
  // nested list or dictionary is refused there.
  if (!a.is_structured()) return a == b;
  if (depth <= 0 || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!same_state(a[i], b[i], depth - 1)) return false;
    return true;
  }
  // Walking the keys of `a` alone is enough: the sizes are equal and keys are unique, so a key
  // present only in `b` implies one of `a` that `find` misses. {"x":1} against {"y":1} fails this
  // way.
  for (auto it = a.begin(); it != a.end(); ++it) {
    const auto other = b.find(it.key());
    if (other == b.end() || !same_state(it.value(), *other, depth - 1)) return false;
  }
  return true;
}

/// The mode's first character as a number, at least 1.
int seats_of(const std::string& mode) {
  // "2v2" gives 2; an empty mode, a letter first or "0v0" gives 1, so a side keeps at least one
  // seat. The loop in `set_lobby_party` caps the upper end at SEATS.
  if (mode.empty() || mode[0] < '0' || mode[0] > '9') return 1;
  return std::max(1, mode[0] - '0');
}

// The result points into `options`, so that vector must outlive it; null means the key is not
// offered.
const LobbyPage::Option* option_of(const std::vector<LobbyPage::Option>& options, const std::string& key) {
  for (const LobbyPage::Option& o : options)
    if (key == o.key) return &o;
  return nullptr;
}

}  // namespace

// The keys are what `allies_` holds and what READY_RULES matches; the captions are only for
// display. A key changed here must change there too.
const std::vector<LobbyPage::Option>& LobbyPage::ALLY_OPTIONS() {
  static const std::vector<Option> options{{"friend", "AMIS"}, {"random", "ALÉATOIRE"}};
  return options;
}

const std::vector<LobbyPage::Option>& LobbyPage::FOE_OPTIONS() {
  static const std::vector<Option> options{{"friend", "VS AMI"}, {"random", "VS ALÉATOIRE"}, {"ia", "VS IA"}};
  return options;
}

// The foe keys a room accepts. "random" is left out of the list while in a room, see
// `refresh_dropdowns`.
const std::vector<std::string>& LobbyPage::FOE_IN_ROOM() {
  static const std::vector<std::string> keys{"friend", "ia"};
  return keys;
}

// One row for each pair of an ally key and a foe key, 2 x 3 = 6, giving the outcome `_on_ready`
// acts on. A new option needs its rows here, since a pair without one leaves the outcome empty and
// the press does nothing.
const std::vector<LobbyPage::ReadyRule>& LobbyPage::READY_RULES() {
  static const std::vector<ReadyRule> rules{
      {"random", "random", "lobby_ready"},   {"friend", "random", "squads"},
      {"random", "ia", "play_training"},     {"friend", "ia", "party_ia"},
      {"random", "friend", "party_friend"},  {"friend", "friend", "party_friend"},
  };
  return rules;
}

// These must stay letter for letter the texts that the mode button and `_on_ready` translate into
// toasts, or `refusal` no longer recognises them.
const std::vector<std::string>& LobbyPage::REFUSALS() {
  static const std::vector<std::string> texts{"Seul l'hôte change le mode.", "Il manque des joueurs."};
  return texts;
}

// Compares with the translations in the current language, so a text made before a language change
// may not match. The "On attend : " toast, which carries names, is not in the list and gives
// false.
bool LobbyPage::refusal(const I18n& i18n, const std::string& text) {
  for (const std::string& r : REFUSALS())
    if (text == i18n.t(r)) return true;
  return false;
}

std::string LobbyPage::mode_title(const std::string& mode) {
  std::string out;
  // Each 'v' is widened and other characters are kept: "2v2" becomes "2 VS 2".
  for (char c : mode) out += c == 'v' ? std::string(" VS ") : std::string(1, c);
  return out;
}

// Makes no children: they wait for `build`, and until then the setters only store their values.
LobbyPage::LobbyPage(ClientContext& ctx) : Control("LobbyPage"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

LobbyPage::~LobbyPage() = default;

void LobbyPage::notice(Notice n) {
  // The composed seat lines follow the language too.
  if (n != Notice::LanguageChanged || !built_) return;
  // Outside a room `room()` is an empty object, which repaints the seats from the local choices.
  set_lobby_party(room());
  chat_->retranslate();
  refresh_ready();
}

// --- building ------------------------------------------------------------------------------------

void LobbyPage::build() {
  if (built_) return;
  // Set before the children exist because the three calls that end this method return at once
  // while it is false.
  built_ = true;
  auto* base = make_child<ColorRect>("Base", Color{0.1f, 0.14f, 0.3f, 1});
  base->set_anchors_preset(Preset::FullRect);
  base->set_mouse_filter(MouseFilter::Ignore);
  TextureRect* bg = picture(this, "Background", ctx_.theme->tex("hg_lobby_bg"), {}, Stretch::KeepAspectCovered);
  bg->set_anchors_preset(Preset::FullRect);
  TextureRect* split = picture(this, "Split", ctx_.theme->tex("hg_lobby_split"), {}, Stretch::Scale);
  split->set_anchors(0.5f, 0, 0.5f, 1);
  split->set_offsets(-40, 0, 40, 0);

  // The header band: flavour switch, mode title, CHANGER MODE; the code row.
  header_ = make_child<Control>("Header");
  header_->set_mouse_filter(MouseFilter::Ignore);
  header_->set_anchors(0, 0, 1, 0);
  header_->set_offsets(0, 0, 0, 250);
  TextureRect* band = picture(header_, "Band", ctx_.theme->tex("hg_lobby_header"), {}, Stretch::Scale);
  band->set_anchors(0.5f, 0, 0.5f, 0);
  band->set_offsets(-420, 0, 420, 120);
  auto sw = ctx_.theme->plate_button("RANKED", 24);
  sw->set_name("Switch");
  sw->set_tooltip("NORMAL : aucune conséquence sur la cote. RANKED : le classement.");
  switch_ = header_->add(std::move(sw));
  switch_->set_anchors(0.5f, 0, 0.5f, 0);
  // Anchored to the middle of the top edge, so the offsets are distances from the centre: -110 to
  // 110 is a plate 220 wide that stays centred at any width.
  switch_->set_offsets(-110, 18, 110, 74);
  switch_->pressed.connect([this] { _toggle_ranked(); });
  mode_title_ = text(*ctx_.theme, header_, "ModeTitle", 52, {}, "luckiest_guy");
  mode_title_->set_anchors(0.5f, 0, 0.5f, 0);
  mode_title_->set_offsets(-260, 80, 260, 150);
  auto change = ctx_.theme->plate_button("CHANGER MODE", 24);
  change->set_name("ChangeMode");
  change_mode_ = header_->add(std::move(change));
  change_mode_->set_anchors(0.5f, 0, 0.5f, 0);
  change_mode_->set_offsets(-140, 158, 140, 214);
  // Outside a room the mode changes at once. In a room only the host may ask for the next one, and
  // the title follows when the new state is shown; a guest gets the refusal toast instead.
  change_mode_->pressed.connect([this] {
    if (!in_room()) return _cycle_mode();
    if (read_bool(room(), "is_host", false)) {
      action.emit("party_mode", Value(next_mode(read_text(room(), "mode", "1v1"))));
    } else {
      action.emit("toast", Value(ctx_.i18n->t("Seul l'hôte change le mode.")));
    }
  });
  code_row_ = make_child<HBoxContainer>("CodeRow");
  // Hung on the right edge and aligned to its end, so a longer code grows to the left and QUITTER
  // stays in place.
  code_row_->set_anchors(1, 0, 1, 0);
  code_row_->set_offsets(-620, 24, -30, 84);
  static_cast<HBoxContainer*>(code_row_)->set_spacing(10);
  static_cast<HBoxContainer*>(code_row_)->set_alignment(BoxAlign::End);
  code_text_ = code_row_->add(ctx_.theme->label("CODE  —", 30, "lilita_one"));
  code_text_->set_name("Code");
  auto copy = ctx_.theme->tex_button("hg_copy", 48);
  copy->set_name("Copy");
  copy->set_tooltip("Copier le code du salon");
  TextureButton* copy_button = code_row_->add(std::move(copy));
  copy_button->pressed.connect([this] { copy_code(); });
  auto leave = ctx_.theme->plate_button("QUITTER", 22, true);
  leave->set_name("Leave");
  Button* leave_button = code_row_->add(std::move(leave));
  leave_button->pressed.connect([this] { action.emit("party_leave", Value()); });
  code_row_->hide();

  // The two sides and the centre.
  blue_title_ = text(*ctx_.theme, this, "AlliesTitle", 40, {});
  blue_title_->set_text("Alliés");
  red_title_ = text(*ctx_.theme, this, "FoesTitle", 40, {});
  red_title_->set_text("Ennemis");
  build_side("blue", blue_);
  build_side("red", red_);
  vs_ = picture(this, "Vs", ctx_.theme->tex("hg_vs"), {}, Stretch::KeepAspectCentered);
  // The ready button's art lies under the button, so that its caption
  // (JOUER VS IA, LANCER...) shows over the blank art.
  ready_art_ = picture(this, "ReadyArt", nullptr, {}, Stretch::Scale);
  auto ready = ctx_.theme->button("", 34, Color{0, 0, 0, 0});
  ready->set_name("Ready");
  ready_ = add(std::move(ready));
  ready_->pressed.connect([this] { _on_ready(); });
  // Added after the seats, as an open list reaches down over them: it starts 12 above the rows
  // (-76 + 60 + 4).
  build_dropdown("blue");
  build_dropdown("red");
  // The room chat, then the private-lobby window over everything.
  chat_ = make_child<RoomChat>(ctx_);
  // Relayed unchanged, as for the window below, so a listener on the page's own `action` also gets
  // what the chat and the window ask for.
  chat_->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  window_ = make_child<PrivateLobbyWindow>(ctx_);
  window_->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });

  // First painting, as if outside a room. It needs the seats, the code row, the title and the
  // ready button, hence its place after all of them.
  set_lobby_party(Value::object());
  refresh_dropdowns();
  layout_changed();
}

// Fills one side with SEATS seats, whatever the mode; `set_lobby_party` later hides those the mode
// does not use, so changing mode creates nothing.
void LobbyPage::build_side(const std::string& side, std::array<Seat, SEATS>& seats) {
  auto* row = make_child<HBoxContainer>(side == "blue" ? "AlliesRow" : "FoesRow");
  row->set_spacing(14);
  row->set_mouse_filter(MouseFilter::Ignore);
  (side == "blue" ? blue_row_ : red_row_) = row;
  const bool blue = side == "blue";
  for (int i = 0; i < SEATS; ++i) {
    Seat& s = seats[i];
    // Two nested controls: the row lays out `holder`, whose minimum size is the scaled seat, while
    // `root` carries the scale. The parts below can thus keep fixed coordinates within SEAT_SIZE
    // on both screen kinds.
    s.holder = row->make_child<Control>("Seat" + std::to_string(i));
    s.holder->set_mouse_filter(MouseFilter::Ignore);
    s.root = s.holder->make_child<Control>("SeatArt");
    s.root->set_mouse_filter(MouseFilter::Ignore);
    s.root->set_rect({{0, 0}, SEAT_SIZE});
    auto shade = std::make_unique<Panel>("Shade");
    shade->set_style(UiTheme::panel_style(blue ? Color{0.12f, 0.28f, 0.72f, 0.92f} : Color{0.7f, 0.14f, 0.12f, 0.92f}, 22));
    shade->set_mouse_filter(MouseFilter::Ignore);
    shade->set_rect({{0, 0}, SEAT_SIZE});
    s.shade = s.root->add(std::move(shade));
    s.art = picture(s.root, "Art", ctx_.theme->tex(blue ? "hg_banner_blue" : "hg_banner_red"), {{0, 0}, SEAT_SIZE},
                    Stretch::Scale);
    s.standard = picture(s.root, "Standard", nullptr, {{8, 250}, {120, 220}});
    s.hero = picture(s.root, "Hero", nullptr, {{120, 300}, {150, 170}});
    s.avatar = picture(s.root, "Avatar", nullptr, {{58, 34}, {160, 160}});
    s.crown = picture(s.root, "Crown", ctx_.theme->tex("hg_crown_motif"), {{103, 0}, {70, 48}});
    s.crown->hide();
    s.name = text(*ctx_.theme, s.root, "Name", 28, {{10, 196}, {256, 40}});
    s.sub = text(*ctx_.theme, s.root, "Sub", 18, {{10, 236}, {256, 30}}, "plz");
    s.badge = picture(s.root, "Badge", ctx_.theme->tex(blue ? "hg_subbanner_blue" : "hg_subbanner_red"),
                      {{28, 472}, {220, 56}}, Stretch::Scale);
    // The check and the "PAS PRÊT" text share the badge; `paint_member` shows exactly one of them.
    s.check = picture(s.badge, "Check", ctx_.theme->tex("hg_accept"), {{85, 3}, {50, 50}});
    s.waiting = text(*ctx_.theme, s.badge, "Waiting", 22, {{0, 0}, {220, 56}});
    s.waiting->set_text("PAS PRÊT");
    s.badge->hide();
    s.kick = picture_button(*ctx_.theme, s.root, "Kick", blue ? "hg_kick" : "hg_kick_white", {{218, 10}, {48, 48}});
    s.kick->hide();
    s.plus = picture_button(*ctx_.theme, s.root, "Plus", "hg_add_red", {{98, 60}, {80, 80}});
    s.plus->hide();
  }
}

// Builds the closed head and an empty list; the pills come from `refresh_dropdowns`.
void LobbyPage::build_dropdown(const std::string& side) {
  Dropdown d;
  auto head = ctx_.theme->button("", 26, Color{0, 0, 0, 0});
  head->set_name("Head");
  d.head = add(std::move(head));
  TextureRect* art = picture(d.head, "Art", ctx_.theme->tex(side == "blue" ? "hg_tab_blue" : "hg_tab_red"), {},
                             Stretch::Scale);
  art->set_anchors_preset(Preset::FullRect);
  d.caption = text(*ctx_.theme, d.head, "Caption", 26, {});
  d.caption->set_anchors_preset(Preset::FullRect);
  d.caption->set_offsets(12, 0, -44, 0);
  d.arrow = picture(d.head, "Arrow", ctx_.theme->tex("hg_triangle"), {}, Stretch::KeepAspectCentered);
  d.arrow->set_anchors(1, 0.5f, 1, 0.5f);
  d.arrow->set_offsets(-40, -12, -12, 12);
  d.list = add(std::make_unique<VBoxContainer>("List"));
  d.list->set_spacing(4);
  d.list->hide();
  // Captures the side and not `d`, which is a local copied into the map just below.
  d.head->pressed.connect([this, side] { toggle_list(side); });
  _dropdowns[side] = d;
}

// --- layout --------------------------------------------------------------------------------------

void LobbyPage::layout_changed() {
  if (!built_) return;
  // The page may be laid out while it is outside a tree, so there may be no window to read from.
  const Window* w = tree() ? &tree()->window() : nullptr;
  const Vec2 view = UiScale::viewport(w);
  const bool compact = UiScale::compact(w);
  const float scale = compact ? SEAT_SCALE_COMPACT : SEAT_SCALE;
  const Vec2 seat = SEAT_SIZE * scale;
  const float edge = compact ? 16.0f : 40.0f;
  const float rows_top = compact ? 400.0f : 330.0f;
  const float spacing = 14;
  // The width of a full side, SEATS seats and the gaps between them, even when the mode shows
  // fewer: titles and dropdown heads are centred on this width.
  const float side_w = SEATS * seat.x + (SEATS - 1) * spacing;
  for (auto* seats : {&blue_, &red_})
    for (Seat& s : *seats) {
      s.holder->set_custom_minimum_size(seat);
      s.root->set_scale({scale, scale});
    }
  // The space above the seats is stacked by hand: the title takes rows_top - 130 to -80, the
  // dropdown head -76 to -16. Moving one means moving the other.
  blue_title_->set_rect({{edge, rows_top - 130}, {side_w, 50}});
  red_title_->set_rect({{view.x - edge - side_w, rows_top - 130}, {side_w, 50}});
  blue_row_->set_rect({{edge, rows_top}, {side_w, seat.y}});
  red_row_->set_rect({{view.x - edge - side_w, rows_top}, {side_w, seat.y}});
  const Vec2 head{compact ? 240.0f : 300.0f, 60};
  const float drop_y = rows_top - 76;
  Dropdown& blue = _dropdowns["blue"];
  Dropdown& red = _dropdowns["red"];
  // Centred over its side; the red one mirrors it from the right edge. The heads go first because
  // the lists below copy their x.
  blue.head->set_rect({{edge + (side_w - head.x) / 2, drop_y}, head});
  red.head->set_rect({{view.x - edge - side_w + (side_w - head.x) / 2, drop_y}, head});
  // Height 0 leaves the list's height to its pills.
  blue.list->set_rect({{blue.head->position().x, drop_y + head.y + 4}, {head.x, 0}});
  red.list->set_rect({{red.head->position().x, drop_y + head.y + 4}, {head.x, 0}});
  // Between the sides; on a compact screen the rows leave no room there, so
  // it stands between the side titles.
  if (compact) {
    vs_->set_rect({{view.x / 2 - 60, rows_top - 150}, {120, 120}});
  } else {
    vs_->set_rect({{view.x / 2 - 90, rows_top + seat.y / 2 - 110}, {180, 180}});
  }
  const Vec2 ready{compact ? 300.0f : 380.0f, compact ? 100.0f : 120.0f};
  // Centred and measured up from the bottom: on a wide 1920 x 1080 view, x = (1920 - 380) / 2 =
  // 770 and y = 1080 - 120 - 60 = 900.
  ready_->set_rect({{(view.x - ready.x) / 2, view.y - ready.y - (compact ? 40.0f : 60.0f)}, ready});
  // The chat is handed the foes' area, from the top of the title down to the bottom of the seats.
  chat_->layout_changed({{view.x - edge - side_w, rows_top - 130}, {side_w, seat.y + 130}}, view, compact);
  window_->layout_changed();
  // The art is a sibling of the button and not its child, so it has to be given the same rect
  // after each move.
  ready_art_->set_rect(ready_->rect());
}

// --- choices -------------------------------------------------------------------------------------

bool LobbyPage::in_room() const { return read_text(party_, "status") == "lobby"; }

// The room's part of the state, or a shared empty object when there is none, so callers can read
// fields without a check. The reference points into `party_` and does not outlive the next
// `show_party`.
const Value& LobbyPage::room() const {
  static const Value empty = Value::object();
  if (!in_room()) return empty;
  const Value& lobby = member(party_, "lobby");
  return lobby.is_object() ? lobby : empty;
}

void LobbyPage::set_ranked(bool ranked) {
  ranked_ = ranked;
  refresh_ready();
}

void LobbyPage::set_hero_choice(const std::string& hero_id) {
  hero_ = hero_id;
  // In a room the seats show what the room state says, so the new hero is only stored until that
  // state brings it. The same holds in `set_my_king`.
  if (!in_room()) set_lobby_party(Value::object());
}

void LobbyPage::set_my_king(const Value& king, const Value& standard) {
  // The two nulls differ: a null king resets to an empty one, a null standard keeps the one
  // already set.
  king_ = king.is_null() ? Value("") : king;
  if (!standard.is_null()) standard_ = standard;
  if (!in_room()) set_lobby_party(Value::object());
}

// The mode after this one, going round: the last gives the first, and so does a mode that is not
// in the list.
std::string LobbyPage::next_mode(const std::string& mode) const {
  const std::vector<std::string>& modes = UiTheme::MODES();
  const auto it = std::find(modes.begin(), modes.end(), mode);
  if (it == modes.end()) return modes.front();
  return std::next(it) == modes.end() ? modes.front() : *std::next(it);
}

void LobbyPage::_cycle_mode() {
  mode_ = next_mode(mode_);
  set_lobby_party(Value::object());
}

void LobbyPage::_toggle_ranked() {
  // A room's match is not ranked, so `ranked_` stays as it was and applies again after leaving.
  if (in_room()) {
    action.emit("toast", Value(ctx_.i18n->t("Une partie entre amis n'est jamais classée.")));
    return;
  }
  // The switch, a kit button, has played the click.
  set_ranked(!ranked_);
}

void LobbyPage::toggle_list(const std::string& side) {
  Dropdown& d = _dropdowns[side];
  if (d.head->disabled()) return;
  // Read before anything is hidden, so a second press closes the list. The other side's list
  // closes either way, which keeps at most one open.
  const bool open = !d.list->visible();
  d.list->set_visible(open);
  Dropdown& other = _dropdowns[side == "blue" ? "red" : "blue"];
  other.list->hide();
}

void LobbyPage::_pick_side(const std::string& side, const std::string& key) {
  // The pill, a kit button, has played the click.
  if (side == "blue") {
    allies_ = key;
  } else if (in_room()) {
    // The foe kind belongs to the room: it is requested, `foes_` is left alone, and the caption
    // changes with the next state.
    action.emit("party_opponent", Value(key));
    return;
  } else {
    foes_ = key;
  }
  refresh_dropdowns();
  refresh_ready();
  // The plain seats also depend on the choices ("ALLIÉ" or "AMI", "IA" or "ADVERSAIRE").
  if (!in_room()) set_lobby_party(Value::object());
}

// Rebuilds both lists from the current state. It must run after each change of `allies_`, `foes_`
// or `party_`, as the captions and pills are not updated anywhere else.
void LobbyPage::refresh_dropdowns() {
  if (!built_) return;
  const bool room_now = in_room();
  const bool host = read_bool(room(), "is_host", false);
  for (const std::string side : {"blue", "red"}) {
    Dropdown& d = _dropdowns[side];
    const bool blue = side == "blue";
    std::vector<Option> offered;
    for (const Option& o : blue ? ALLY_OPTIONS() : FOE_OPTIONS()) {
      if (!blue && room_now &&
          std::find(FOE_IN_ROOM().begin(), FOE_IN_ROOM().end(), o.key) == FOE_IN_ROOM().end())
        continue;
      offered.push_back(o);
    }
    // In a room the allies are "friend" by nature and the foes are the room's opponent; the local
    // choices count only outside.
    const std::string current =
        blue ? (room_now ? "friend" : allies_) : (room_now ? read_text(room(), "opponent", "friend") : foes_);
    const Option* shown = option_of(offered, current);
    // A current key that is not offered shows the first caption. `shown` points into `offered`,
    // which lives until the end of this turn of the loop.
    d.caption->set_text(shown ? shown->caption : offered.front().caption);
    // The ally choice is locked in a room; the foe choice is locked there for guests only.
    const bool usable = blue ? !room_now : (!room_now || host);
    d.head->set_disabled(!usable);
    d.head->set_modulate(usable ? kWhite : GREYED);
    // Deferred freeing is needed: a pill's own press leads here through `_pick_side`, and freeing
    // the pill at once would destroy the slot still running, with the `s` and `key` it passed by
    // reference.
    for (size_t i = d.list->child_count(); i-- > 0;) d.list->child(i)->queue_free();
    if (!usable) {
      // Closes a list that was open when the choice became locked, for instance on joining a room
      // as a guest.
      d.list->hide();
      continue;
    }
    bool first = true;
    for (const Option& o : offered) {
      // The current choice is already on the head, so the list holds the others. With "friend"
      // chosen outside a room, the foe list is "VS ALÉATOIRE", one separator, "VS IA".
      if (current == o.key) continue;
      if (!first) {
        TextureRect* sep = picture(d.list, "Separator", ctx_.theme->tex(blue ? "hg_sep_blue" : "hg_sep_red"), {});
        sep->set_custom_minimum_size({0, 4});
      }
      first = false;
      auto pill = ctx_.theme->button(o.caption, 24,
                                  blue ? Color{0.2f, 0.4f, 0.9f, 1} : Color{0.85f, 0.25f, 0.2f, 1});
      pill->set_name(o.key);
      pill->set_custom_minimum_size({0, 54});
      Button* b = d.list->add(std::move(pill));
      const std::string key = o.key, s = side;
      b->pressed.connect([this, s, key] {
        _dropdowns[s].list->hide();
        _pick_side(s, key);
      });
    }
  }
}

// The captions a list offers now, top to bottom. Separators are no buttons and are passed over;
// pills waiting to be freed are skipped, or a list just rebuilt would show old and new ones
// together.
std::vector<std::string> LobbyPage::list_captions(const std::string& side) const {
  std::vector<std::string> out;
  const auto it = _dropdowns.find(side);
  if (it == _dropdowns.end()) return out;
  for (size_t i = 0; i < it->second.list->child_count(); ++i) {
    Node* n = it->second.list->child(i);
    if (n->is_queued_for_free()) continue;
    if (auto* b = dynamic_cast<Button*>(n)) out.push_back(b->text());
  }
  return out;
}

// --- the ready button ----------------------------------------------------------------------------

const Value* LobbyPage::my_member() const {
  // Points into `party_`, so use it before the next `show_party`; null outside a room or when no
  // member is marked "me".
  const Value& members = member(room(), "members");
  if (!members.is_array()) return nullptr;
  for (const Value& m : members)
    if (read_bool(m, "me", false)) return &m;
  return nullptr;
}

void LobbyPage::_on_ready() {
  if (in_room()) {
    const Value& r = room();
    if (read_bool(r, "is_host", false)) {
      // The host starts the match only when the room says it is ready. Otherwise the toast names
      // who is awaited: ["A", "B"] gives "On attend : A, B", and with no names it says players are
      // missing.
      if (read_bool(r, "ready", false)) {
        action.emit("party_start", Value());
        return;
      }
      std::string names;
      const Value& waiting = member(r, "waiting");
      if (waiting.is_array())
        for (const Value& p : waiting)
          if (p.is_string()) names += (names.empty() ? "" : ", ") + p.get<std::string>();
      action.emit("toast", Value(names.empty() ? ctx_.i18n->t("Il manque des joueurs.") : ctx_.i18n->t("On attend : ") + names));
      return;
    }
    const Value* me = my_member();
    // A guest's press asks for the opposite of the current flag; a guest not found among the
    // members counts as not ready and so asks for true.
    action.emit("party_ready", Value(!(me && read_bool(*me, "ready", false))));
    return;
  }
  std::string outcome;
  // No early exit is needed, since a pair appears once in the table.
  for (const ReadyRule& r : READY_RULES())
    if (allies_ == r.allies && foes_ == r.foes) outcome = r.outcome;
  if (outcome == "lobby_ready") {
    action.emit("lobby_ready", Value{{"mode", mode_}, {"ranked", ranked_}});
  } else if (outcome == "squads") {
    // An ally team against random foes is not queued from here: the player is told why and sent to
    // the social page.
    action.emit("toast", Value(ctx_.i18n->t("Une équipe (DUO ou TRIO) entre en file ensemble.")));
    action.emit("lobby_page", Value("social"));
  } else if (outcome == "play_training") {
    action.emit("play_training", Value(mode_));
  } else if (outcome == "party_ia") {
    action.emit("party_create", Value{{"mode", mode_}, {"opponent", "ia"}});
  } else if (outcome == "party_friend") {
    action.emit("party_create", Value{{"mode", mode_}, {"opponent", "friend"}});
  }
}

void LobbyPage::refresh_ready() {
  if (!built_) return;
  std::string caption;
  std::shared_ptr<Texture> art;
  bool dim = false;
  if (in_room()) {
    art = ctx_.theme->tex("hg_ready_empty");
    if (read_bool(room(), "is_host", false)) {
      caption = "LANCER";
      // Only dimmed, not disabled: the host can still press and learn from the toast who is
      // missing.
      dim = !read_bool(room(), "ready", false);
    } else {
      const Value* me = my_member();
      caption = me && read_bool(*me, "ready", false) ? "PRÊT !" : "JE SUIS PRÊT";
    }
    switch_->set_text("AMICAL");
  } else {
    if (allies_ == "random" && foes_ == "random") {
      // This art is chosen by language and the caption stays empty, so a language change must come
      // through here again. The other cases write a caption over the blank art.
      art = ctx_.theme->tex(ctx_.i18n->current() == "en" ? "hg_ready_btn_en" : "hg_ready_btn");
    } else {
      art = ctx_.theme->tex("hg_ready_empty");
      // With both sides random handled above, "random" foes here means a team of friends.
      caption = foes_ == "ia" ? "JOUER VS IA" : foes_ == "random" ? "METTRE L'ÉQUIPE EN FILE" : "CRÉER UN SALON";
    }
    switch_->set_text(ranked_ ? "RANKED" : "NORMAL");
  }
  ready_art_->set_texture(art);
  ready_art_->set_modulate(dim ? GREYED : kWhite);
  ready_->set_text(caption);
  ready_->set_modulate(dim ? GREYED : kWhite);
}

// --- seats ---------------------------------------------------------------------------------------

void LobbyPage::clear_seat(Seat& s) {
  s.crown->hide();
  s.badge->hide();
  s.kick->hide();
  s.plus->hide();
  s.avatar->set_texture(nullptr);
  s.hero->set_texture(nullptr);
  s.standard->set_texture(nullptr);
  s.name->set_color(kWhite);
}

void LobbyPage::set_portrait(Seat& s, const std::string& hero) {
  // An unknown hero id is drawn as the default hero.
  const std::string id = ctx_.heroes->has_hero(hero) ? hero : ctx_.heroes->default_hero();
  s.hero->set_texture(nullptr);
  // Shows the first frame of the walk as a still picture. The texture was cleared beforehand, so a
  // hero without frames leaves a blank and not the previous hero. `frames` must stay in scope
  // while `walk` is used, as `walk` comes from it.
  if (auto frames = ctx_.sprites->walk_frames(id)) {
    if (const SpriteAnimation* walk = frames->animation("walk"); walk && !walk->frames.empty()) {
      s.hero->set_texture(walk->sheet);
      s.hero->set_region(walk->frames.front());
    }
  }
}

// A seat outside a room: the player is seat 0 on the blue side, and the others are placeholders
// worded after the two choices and faded to 0.55.
void LobbyPage::paint_plain(const std::string& side, int i, Seat& s) {
  clear_seat(s);
  s.holder->set_modulate(i == 0 ? kWhite : Color{1, 1, 1, 0.55f});
  if (side == "blue") {
    if (i == 0) {
      s.name->set_text("MOI");
      s.sub->set_text(ctx_.i18n->t("Héros : ") + (hero_.empty() ? "" : ctx_.i18n->t(ctx_.heroes->display_name(hero_))));
      s.avatar->set_texture(ctx_.kings->head_of(king_));
      set_portrait(s, hero_);
      s.standard->set_texture(ctx_.banners->texture_of(standard_, 300));
    } else {
      s.name->set_text(allies_ == "random" ? "ALLIÉ" : "AMI");
      // Random allies against the AI is the training pair in READY_RULES, where bots fill the
      // seats; other pairs are still looking for players.
      s.sub->set_text(foes_ == "ia" && allies_ == "random" ? "bot" : "en recherche");
    }
    return;
  }
  s.name->set_text(foes_ == "ia" ? "IA" : "ADVERSAIRE");
  if (i == 0) {
    const int n = seats_of(mode_);
    // The count follows the mode: "2v2" gives "2 adversaires", "1v1" gives "1 adversaire" without
    // the s.
    s.sub->set_text(foes_ == "ia" ? std::string("entraînement")
                                  : format_text(ctx_.i18n->t("%d adversaire%s"), {n, n > 1 ? "s" : ""}));
  } else {
    s.sub->set_text(foes_ == "ia" ? "bot" : "en recherche");
  }
}

void LobbyPage::paint_member(Seat& s, const Value& m, bool host_view) {
  clear_seat(s);
  s.holder->set_modulate(kWhite);
  const std::string pseudo = read_text(m, "pseudo", "?");
  const bool me = read_bool(m, "me", false);
  s.name->set_text(pseudo);
  s.name->set_color(me ? GOLD_NAME : kWhite);
  const std::string hero = read_text(m, "hero", ctx_.heroes->default_hero());
  s.sub->set_text(ctx_.i18n->t("Héros : ") + ctx_.i18n->t(ctx_.heroes->display_name(hero)));
  Value king = member(m, "king");
  // The king is taken from "king", then from "skin", then as an empty value.
  if (king.is_null()) king = member(m, "skin").is_null() ? Value("") : member(m, "skin");
  s.avatar->set_texture(ctx_.kings->head_of(king));
  set_portrait(s, hero);
  const Value& standard = member(m, "standard");
  s.standard->set_texture(ctx_.banners->texture_of(standard.is_null() ? Value("") : standard, 300));
  s.crown->set_visible(read_bool(m, "host", false));
  s.badge->show();
  const bool ready = read_bool(m, "ready", false);
  s.check->set_visible(ready);
  s.waiting->set_visible(!ready);
  // A host can remove the others but not themself. The slot keeps its own copy of the pseudo, as
  // the member it was read from is gone once a new state replaces it.
  if (host_view && !me) {
    s.kick->show();
    s.kick->pressed.connect("seat", [this, pseudo] { action.emit("party_kick", Value(pseudo)); });
  }
}

void LobbyPage::paint_empty(const std::string&, Seat& s, bool host_view, bool bot) {
  clear_seat(s);
  s.holder->set_modulate({1, 1, 1, 0.62f});
  s.name->set_text(bot ? "IA" : "");
  s.sub->set_text(bot ? "BOT" : "EN ATTENTE");
  // Only a host gets the plus, and not on a bot's seat, where nobody can be invited.
  if (host_view && !bot) {
    s.plus->show();
    s.plus->pressed.connect("seat", [this] { open_party(); });
  }
}

// Paints the whole page for a room, or from the local choices when `lobby` is empty or no object.
// The sides are lists of pointers into `lobby`, so it must stay unchanged until the seats are
// painted.
void LobbyPage::set_lobby_party(const Value& lobby) {
  if (!built_) return;
  const bool room_now = lobby.is_object() && !lobby.empty();
  const std::string mode = room_now ? read_text(lobby, "mode", mode_) : mode_;
  const int per_side = seats_of(mode);
  const Value& members = member(lobby, "members");
  int64_t my_team = 0;
  if (room_now && members.is_array())
    for (const Value& m : members)
      if (read_bool(m, "me", false)) my_team = read_whole(m, "team", 0);
  std::vector<const Value*> blue, red;
  if (room_now && members.is_array())
    for (const Value& m : members) (read_whole(m, "team", 0) == my_team ? blue : red).push_back(&m);
  const bool host = room_now && read_bool(lobby, "is_host", false);
  const bool bots = room_now && read_text(lobby, "opponent", "friend") == "ia";
  for (const std::string side : {"blue", "red"}) {
    std::array<Seat, SEATS>& seats = side == "blue" ? blue_ : red_;
    const std::vector<const Value*>& list = side == "blue" ? blue : red;
    for (int i = 0; i < SEATS; ++i) {
      Seat& s = seats[i];
      const bool shown = i < per_side;
      s.holder->set_visible(shown);
      // A hidden seat is not repainted; it gets fresh content when a mode with more seats shows it
      // again.
      if (!shown) continue;
      if (!room_now) {
        paint_plain(side, i, s);
      } else if (static_cast<size_t>(i) < list.size()) {
        paint_member(s, *list[i], host);
      } else {
        paint_empty(side, s, host, side == "red" && bots);
      }
    }
  }
  code_row_->set_visible(room_now);
  code_text_->set_text(room_now ? ctx_.i18n->t("CODE  ") + read_text(lobby, "code") : ctx_.i18n->t("CODE  —"));
  mode_title_->set_text(mode_title(mode));
  refresh_ready();
}

// Takes a new state, anything but an object counting as no room, and returns true only on the step
// into a room, when the window is closed. Later states of the same room return false, so a window
// reopened there stays open.
bool LobbyPage::show_party(const Value& state) {
  const Value applied = state.is_object() ? state : Value::object();
  // An unchanged poll redraws nothing: the fields keep their text and focus.
  if (window_->has_view() && same_state(applied, party_, 8)) return false;
  // Read before `party_` is replaced, or entering a room could not be told from staying in one.
  // The calls after the assignment read `room()`, so they must follow it.
  const std::string before = read_text(party_, "status");
  party_ = applied;
  window_->show_state(party_, mode_, foes_);
  refresh_dropdowns();
  set_lobby_party(room());
  chat_->apply_room(in_room(), read_whole(room(), "unread", 0));
  if (in_room() && before != "lobby") {
    window_->close();
    return true;
  }
  return false;
}

void LobbyPage::open_party() {
  window_->open();
  // Asks for a fresh state, as the window opens with the last one it was given.
  action.emit("party_poll", Value());
}

void LobbyPage::close_party() { window_->close(); }

// Can be asked before `build`, when there is no window yet; `chat_open` guards itself in the same
// way.
bool LobbyPage::party_open() const { return window_ && window_->is_open(); }

bool LobbyPage::party_active() const { return party_open() || in_room(); }

// Outside a room a request to open closes the chat instead.
void LobbyPage::toggle_chat(bool open) { chat_->set_open(open && in_room()); }

bool LobbyPage::chat_open() const { return chat_ && chat_->is_open(); }

void LobbyPage::show_lobby_thread(const Value& data) { chat_->show_thread(data); }

void LobbyPage::copy_code() {
  const std::string code = read_text(room(), "code");
  // Outside a room, or before the code is known, the press does nothing and shows no toast.
  if (code.empty()) return;
  if (tree()) tree()->clipboard().set_text(code);
  action.emit("toast", Value(ctx_.i18n->t("Code copié : ") + code));
}

}  // namespace vh::client
