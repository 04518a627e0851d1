/*
 * Lays out the match HUD once, in the constructor, and then writes each snapshot into the existing
 * controls through update_state(). That call also keeps the snapshot and the player's ids, which
 * the camp panel and the info window read when they are opened later. Presses on the HUD and its
 * panels leave as a kind and an argument on one `action` signal; the match state is not changed
 * here. on_frame() moves the loss badges that update_state() creates, and fit_panels() rearranges
 * the bottom groups and panels for the visible width.
 */
#include "client/hud/MatchHud.h"

#include <algorithm>
#include <cmath>

#include "client/hud/BuildBar.h"
#include "client/hud/CampPanel.h"
#include "client/hud/HeroControls.h"
#include "client/services/I18n.h"
#include "client/hud/InfoWindow.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/SceneTree.h"
#include "platform/TextureButton.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

using hud::placed;

// Offsets are measured from the preset's anchor, so for the bottom presets a negative top lies
// above the screen's lower edge. The group ignores the mouse, which lets presses in the gaps
// between its children go through.
Control* anchored(Control* parent, const char* name, Preset p, float l, float t, float r, float b) {
  auto* c = parent->make_child<Control>(name);
  c->set_anchors_preset(p);
  c->set_offsets(l, t, r, b);
  c->set_mouse_filter(MouseFilter::Ignore);
  return c;
}

const Color WOOD{0.36f, 0.22f, 0.11f, 0.95f};
const Color STONE{0.42f, 0.42f, 0.45f, 0.95f};
const Color GOLD_TEXT{1.0f, 0.86f, 0.35f, 1};

// Stands in for a card's background picture when the theme lacks it. Types not named here share
// the last colour.
Color card_colour(const std::string& type) {
  if (type == "fighter") return {0.55f, 0.2f, 0.16f, 1};
  if (type == "shooter") return {0.2f, 0.42f, 0.22f, 1};
  if (type == "rider") return {0.22f, 0.3f, 0.55f, 1};
  return {0.45f, 0.34f, 0.2f, 1};
}

}  // namespace

// The blocks are built before the panels, which places the panels after them among the children.
// hero_ comes from build_left_block(), so that call has to run before the loop that connects the
// actions.
MatchHud::MatchHud(ClientContext& ctx) : Control("Hud"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  status_ = add(ctx_.theme->label("", 22, "lilita_one"));
  status_->set_name("Status");
  status_->set_anchors_preset(Preset::TopLeft);
  status_->set_offsets(24, 16, 900, 80);

  build_left_block();
  build_cards();
  build_castle_block();

  // The panels: the build bar above the cards, the camp panel and the info
  // window centred over everything else.
  build_ = make_child<BuildBar>(ctx_);
  camp_ = make_child<CampPanel>(ctx_);
  info_ = make_child<InfoWindow>(ctx_);
  // Actions of the children are emitted again unchanged, so a listener needs only the HUD's own
  // signal.
  for (Control* c : std::initializer_list<Control*>{hero_, build_, camp_, info_})
    c->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  // The camp panel's upgrade request is answered here by opening the info window; it does not go
  // out as an action. The site is empty because an upgrade applies to the type.
  camp_->open_building_upgrade = [this](const std::string& type) { show_building_window(type, "upgrade", ""); };
}

// Builds the hero controls, the build hammer and the strip with clock, population, gold and
// income. The strip's texts are placeholders until update_state() writes them.
void MatchHud::build_left_block() {
  Control* left = anchored(this, "LeftBlock", Preset::BottomLeft, 12, LEFT_BLOCK_TOP, 540, -12);
  hero_ = left->add(std::make_unique<HeroControls>(ctx_));
  hero_->set_position({0, 0});
  auto* hammer_face = placed(left, hud::box(Color{0.42f, 0.3f, 0.16f, 1}, 14, 3), {{420, 96}, {96, 96}});
  auto* hammer_icon = placed(hammer_face, ctx_.theme->sprite(hud::HAMMER_ICON, {0, 0}, {96, 96}), {{8, 8}, {80, 80}});
  // A sprite whose picture is missing is still created, with a null texture. The same test selects
  // a drawn replacement throughout the HUD.
  if (!hammer_icon->texture()) placed(hammer_face, hud::text(*ctx_.theme, "BÂTIR", 20), {{0, 0}, {96, 96}});
  // Added last, over the face and its icon, so that the whole square takes the press.
  hammer_ = placed(hammer_face, hud::press_area("Mode construction"), {{0, 0}, {96, 96}});
  hammer_->pressed.connect([this] { action.emit("hammer", Value()); });

  auto* strip = placed(left, hud::box(WOOD, 10, 3), {{0, 204}, {516, 46}});
  // `out` points at the member that receives the label, which lets one loop fill clock_, pop_ and
  // gold_. The population label runs from 132 to 244, and the gold icon starts at 252.
  struct Item {
    const char* icon;
    Color colour;  // the plain dot shown when the icon's picture is missing
    ui::Label** out;
    float x, w;
  };
  // The population needs room for "400/400" before the gold icon.
  const Item items[] = {{hud::CLOCK_ICON, Color{0.9f, 0.9f, 0.95f, 1}, &clock_, 8, 96},
                        {hud::POP_ICON, Color{0.8f, 0.9f, 1.0f, 1}, &pop_, 110, 136},
                        {hud::GOLD_ICON, GOLD_TEXT, &gold_, 256, 110}};
  for (const Item& it : items) {
    auto* icon = placed(strip, ctx_.theme->sprite(it.icon, {0, 0}, {26, 26}), {{it.x - 4, 9}, {26, 26}});
    if (!icon->texture()) placed(strip, hud::box(it.colour, 9, 2), {{it.x, 13}, {18, 18}});
    *it.out = placed(strip, hud::text(*ctx_.theme, "0", 24), {{it.x + 22, 0}, {it.w - 24, 46}});
    (*it.out)->set_align(HAlign::Left, VAlign::Center);
  }
  income_ = placed(strip, hud::text(*ctx_.theme, "2/sec", 20, GOLD_TEXT), {{372, 0}, {140, 46}});
  income_->set_align(HAlign::Left, VAlign::Center);
}

// Makes one card for each type in hud::UNIT_ORDER() and stores it in cards_ under the type. The
// row is sized for four cards and three gaps, so another number of types needs a new width here to
// stay centred.
void MatchHud::build_cards() {
  const float gap = 12;
  const float w = 4 * CARD_SIZE.x + 3 * gap;
  cards_row_ = anchored(this, "UnitCards", Preset::CenterBottom, -w / 2, -CARD_SIZE.y - 12, w / 2, -12);
  float x = 0;
  for (const std::string& type : hud::UNIT_ORDER()) {
    // Filled as a local and copied into cards_ at the end of the loop. The callbacks therefore
    // capture the type and look the card up when pressed, never a reference to this local.
    UnitCard c;
    c.root = placed(cards_row_, std::make_unique<Control>("Card"), {{x, 0}, CARD_SIZE});
    c.root->set_mouse_filter(MouseFilter::Ignore);
    // The face: the type's background, the unit at its tier and the tier's frame.
    c.face = placed(c.root, std::make_unique<Control>("Face"), {{0, 0}, CARD_SIZE});
    // refresh_card() dims this face together with its children. The count, the grade button and
    // the cost hang on the root instead, so they stay bright and the grade button keeps working on
    // a dimmed card.
    c.face->set_mouse_filter(MouseFilter::Ignore);
    auto* bg = placed(c.face, ctx_.theme->sprite(CARD_BG_PREFIX + type, {0, 0}, CARD_SIZE), {{0, 0}, CARD_SIZE});
    bg->set_stretch(Stretch::Scale);
    if (!bg->texture()) placed(c.face, hud::box(card_colour(type), 12, 4), {{0, 0}, CARD_SIZE});
    c.picture = placed(c.face, std::make_unique<TextureRect>("Art"), {{8, 10}, {116, 124}});
    c.picture->set_stretch(Stretch::KeepAspectCentered);
    c.picture->set_ignore_texture_size(true);
    c.frame = placed(c.face, ctx_.theme->sprite(CARD_FRAME_PREFIX + c.tier, {0, 0}, CARD_SIZE), {{0, 0}, CARD_SIZE});
    c.frame->set_stretch(Stretch::Scale);
    // Needs both the picture and the frame, so it follows their creation.
    set_card_pictures(c, type);
    c.name = placed(c.face, hud::text(*ctx_.theme, hud::display_name(*ctx_.i18n, data_, type), 15),
                    {{0, 134}, {CARD_SIZE.x, 20}});
    c.create = placed(c.face, hud::press_area(""), {{0, 0}, CARD_SIZE});
    c.create->pressed.connect([this, type] { action.emit("create", type); });
    // A card dimmed for want of population room still takes a press: the
    // match server's refusal tells the player why (the gauge shows bravery).
    c.create->gui_input_signal.connect([this, type](const InputEvent& e, bool& used) {
      // Reads the card as it is at the time of the press. An enabled button is skipped because its
      // `pressed` signal already creates the unit, and a second action would double it. With room
      // left, the card is dimmed for bravery alone and the press does nothing. Only the press of
      // the left button counts, not its release.
      const UnitCard& card = cards_[type];
      if (!card.create->disabled() || card.room || e.type != InputType::MouseButton || e.button != kButtonLeft ||
          !e.pressed)
        return;
      used = true;
      action.emit("create", type);
    });
    auto* badge = placed(c.root, hud::box(Color{0.1f, 0.08f, 0.06f, 0.9f}, 12, 2), {{-6, -8}, {46, 28}});
    c.count = placed(badge, hud::text(*ctx_.theme, "00", 18), {{0, 0}, {46, 28}});
    c.grade = placed(c.root, ctx_.theme->button("1", 16, Color{0.16f, 0.3f, 0.75f, 1}), {{-4, CARD_SIZE.y - 30}, {34, 34}});
    // The text is a number and must not go through translation.
    c.grade->set_auto_translate(false);
    c.grade->set_tooltip("Stats et amélioration");
    c.grade->pressed.connect([this, type] { action.emit("unit_info", type); });
    auto* drop = placed(c.root, ctx_.theme->sprite(hud::DROP_ICON, {0, 0}, {20, 20}), {{CARD_SIZE.x - 65, CARD_SIZE.y - 25}, {20, 20}});
    if (!drop->texture()) placed(c.root, hud::box(Color{0.3f, 0.6f, 1.0f, 1}, 7, 1), {{CARD_SIZE.x - 62, CARD_SIZE.y - 22}, {14, 14}});
    c.cost = placed(c.root, hud::text(*ctx_.theme, "0", 18, Color{0.75f, 0.9f, 1.0f, 1}), {{CARD_SIZE.x - 46, CARD_SIZE.y - 30}, {44, 30}});
    cards_[type] = c;
    x += CARD_SIZE.x + gap;
  }
}

// Runs when the card is built and again whenever its tier changes. A tier without a frame picture
// keeps the frame already shown, while a missing unit picture falls back to the walk frame.
void MatchHud::set_card_pictures(UnitCard& c, const std::string& type) {
  // The unit at its tier; without that picture, its first walk frame.
  if (auto art = ctx_.theme->tex(CARD_ART_PREFIX + type + "_" + c.tier)) c.picture->set_texture(art);
  else hud::set_walk_picture(*ctx_.sprites, *c.picture, type);
  if (auto frame = ctx_.theme->tex(CARD_FRAME_PREFIX + c.tier)) c.frame->set_texture(frame);
}

// Builds the bravery gauge and, under it, the body with the castle button, its life bar, the army
// grid and the send button.
void MatchHud::build_castle_block() {
  Control* block = anchored(this, "CastleBlock", Preset::BottomRight, -452, CASTLE_BLOCK_TOP, -12, -12);
  // The carved stone gauge: the word, the bravery groove and fill ending in
  // the vial with the number, and the MAX label above the vial.
  auto* gauge = placed(block, ctx_.theme->sprite("ig_stone_gauge", {0, 0}, {440, 64}), {{0, 0}, {440, 64}});
  gauge->set_stretch(Stretch::Scale);
  if (!gauge->texture()) placed(gauge, hud::box(STONE, 14, 3), {{0, 0}, {440, 64}});
  placed(gauge, hud::text(*ctx_.theme, "CHATEAU", 18, Color{0.95f, 0.95f, 0.9f, 1}), {{10, 0}, {110, 64}})
      ->set_auto_translate(true);
  bravery_ = placed(gauge, std::make_unique<ProgressBar>("Bravery"), {{124, 21}, {232, 22}});
  // The two pictures are used only as a pair; if either is missing, both parts of the bar are
  // drawn flat.
  const auto groove = ctx_.theme->tex("bravery_bar_empty"), fill = ctx_.theme->tex("bravery_bar_full");
  if (groove && fill)
    bravery_->set_styles(StyleBox::nine_patch(groove, {11, 11, 11, 11}), StyleBox::nine_patch(fill, {11, 11, 11, 11}));
  else
    bravery_->set_styles(StyleBox::flat(Color{0.1f, 0.1f, 0.14f, 1}, 8), StyleBox::flat(Color{0.3f, 0.6f, 1.0f, 1}, 8));
  // A provisional range, replaced by the bravery cap from the game data at each update.
  bravery_->set_range(0, 100);
  auto* vial = placed(gauge, ctx_.theme->sprite("bravery_vial", {0, 0}, {64, 64}), {{356, -4}, {64, 64}});
  if (!vial->texture()) placed(vial, hud::box(Color{0.15f, 0.3f, 0.6f, 1}, 24, 3), {{6, 10}, {52, 52}});
  vial_ = placed(vial, hud::text(*ctx_.theme, "0", 20), {{0, 14}, {64, 50}});
  auto* max_label = placed(gauge, ctx_.theme->sprite("label_max", {0, 0}, {62, 24}), {{362, -18}, {62, 24}});
  max_label->set_stretch(Stretch::Scale);
  if (!max_label->texture()) placed(max_label, hud::box(Color{0.85f, 0.2f, 0.15f, 1}, 6, 2), {{0, 0}, {62, 24}});
  // The fallback box and the word are children of this sprite, so showing or hiding it carries
  // them along, with or without its picture.
  max_badge_ = max_label;
  placed(max_badge_, hud::text(*ctx_.theme, "MAX", 15), {{0, 0}, {62, 24}});
  max_badge_->hide();

  auto* body = placed(block, hud::box(WOOD, 14, 3), {{0, 70}, {440, 168}});
  // The castle button: its three pictures (a plain face with the word
  // when they are missing).
  auto castle = std::make_unique<TextureButton>("Castle", ctx_.theme->tex("btn_castle"));
  castle->set_texture(ButtonState::Hover, ctx_.theme->tex("btn_castle_hover"));
  castle->set_texture(ButtonState::Pressed, ctx_.theme->tex("btn_castle_pressed"));
  castle->set_stretch(Stretch::KeepAspectCentered);
  castle->set_ignore_texture_size(true);
  castle->set_tooltip("Recentrer sur votre château");
  castle->set_hand_cursor(true);
  // Must be read before the button is moved into the body, since `castle` is null after that.
  const bool castle_art = castle->texture(ButtonState::Normal) != nullptr;
  castle_btn_ = placed(body, std::move(castle), {{10, 34}, {86, 86}});
  if (!castle_art) {
    auto* face = placed(castle_btn_, hud::box(Color{0.3f, 0.45f, 0.75f, 1}, 10, 3), {{0, 0}, {86, 86}});
    // The drawn face covers the button, so it has to ignore the mouse for presses to arrive.
    face->set_mouse_filter(MouseFilter::Ignore);
    placed(face, hud::text(*ctx_.theme, "CHATEAU", 13), {{0, 0}, {86, 86}})->set_auto_translate(true);
  }
  castle_btn_->pressed.connect([this] { action.emit("castle", Value()); });
  castle_life_ = placed(body, std::make_unique<LifeBar>(*ctx_.theme, "castle", "a0"), {{10, 8}, {300, 20}});

  // The army grid: two rows of five cells.
  const char* rows[2][5] = {{"shooter", "#shooter", "rider", "#rider", "hero"},
                            {"fighter", "#fighter", "ram", "#ram", "king"}};
  for (int r = 0; r < 2; ++r) {
    for (int col = 0; col < 5; ++col) {
      const std::string cell = rows[r][col];
      // Cells are 46 apart across and 62 down: "#rider", at row 0 and column 3, starts at 238, 36.
      const Rect2 at{{100 + col * 46.0f, 36 + r * 62.0f}, {44, 56}};
      if (cell[0] == '#') {
        auto* l = placed(body, hud::text(*ctx_.theme, "0", 22), at);
        // Dropping the # turns "#ram" into "ram", the key that update_state() looks up.
        army_counts_[cell.substr(1)] = l;
        continue;
      }
      auto* pic = placed(body, std::make_unique<TextureRect>("Army"), at);
      pic->set_stretch(Stretch::KeepAspectCentered);
      pic->set_ignore_texture_size(true);
      // The order is the army picture, then the king's icon or a walk picture. The hero borrows
      // the walk picture of "melee".
      if (auto art = ctx_.theme->tex(ARMY_PREFIX + cell)) pic->set_texture(art);
      else if (cell == "king") pic->set_texture(ctx_.theme->tex(hud::KING_ICON));
      else hud::set_walk_picture(*ctx_.sprites, *pic, cell == "hero" ? "melee" : cell);
      pic->set_modulate(Color{1, 1, 1, hud::DIM_ALPHA});
      army_pictures_[cell] = pic;
    }
  }
  send_all_ = placed(body, ctx_.theme->button("Tout\nenvoyer", 16,
                                           Color{0.2f, 0.5f, 0.25f, 1}),
                     {{332, 36}, {104, 118}});
  send_all_->set_tooltip("Envoyer toute la garnison du château");
  send_all_->pressed.connect([this] { action.emit("send_all", Value()); });
  // Stays off until an update finds units in the castle.
  send_all_->set_disabled(true);
  send_all_->set_modulate(hud::GREY_TINT);
}

void MatchHud::set_status(const std::string& text) { status_->set_text(text); }

// Adds to the base income what the player's markets bring per second. With a base of 2 and two
// markets giving 10 gold every 5 seconds, the result is 2 + 2 + 2 = 6. Without a player entry or
// data only the base is returned.
double MatchHud::gold_income() const {
  double income = hud::game_num(data_, "base_gold_income_per_sec", 0);
  const SnapshotPlayer* me = me_entry();
  if (!me || !data_) return income;
  const double period = read_num(data_->building_def("market"), "income_period", 5);
  // A market without a positive period pays nothing per second here.
  if (period <= 0) return income;
  // Read once, as all the player's markets share the grade of their type.
  const double per_cycle = read_num(data_->building_grade("market", me->building_grade("market")), "gold_per_cycle", 0);
  for (const SnapshotBuilding& b : state_.buildings)
    if (b.type == "market" && b.owner == my_id_) income += per_cycle / period;
  return income;
}

// Writes one snapshot into the whole HUD. The snapshot and ids are stored before anything else
// because gold_income() and the panels read the members, not these arguments.
void MatchHud::update_state(const MatchSnapshot& s, int64_t my_id, int64_t my_team) {
  state_ = s;
  my_id_ = my_id;
  my_team_ = my_team;
  const SnapshotPlayer* me = me_entry();
  // Without an own entry the controls keep what they last showed, but the new snapshot is already
  // stored.
  if (!me || !me->own) return;
  // Status strip.
  const int64_t rate = std::max<int64_t>(1, static_cast<int64_t>(hud::game_num(data_, "tick_rate", 20)));
  const int64_t seconds = s.tick / rate;
  clock_->set_text(format_text("%d:%02d", {seconds / 60, seconds % 60}));
  const auto pop_max = static_cast<int64_t>(hud::game_num(data_, "pop_max", 0));
  pop_->set_text(format_text("%d/%d", {me->pop, pop_max}));
  gold_->set_text(std::to_string(static_cast<int64_t>(std::floor(me->gold))));
  income_->set_text(hud::fmt(gold_income()) + "/sec");
  // Bravery.
  const double cap = hud::game_num(data_, "bravery_cap", 100);
  bravery_->set_range(0, cap);
  bravery_->set_value(me->bravery);
  // Rounded down, so with a cap of 100 a bravery of 99.6 shows 99 and the MAX label stays hidden
  // until the cap is really reached.
  vial_->set_text(std::to_string(static_cast<int64_t>(std::floor(me->bravery))));
  max_badge_->set_visible(me->bravery >= cap);
  // Castle garrison, army grid and cards.
  const hud::UnitCounts before = garrison_;
  const bool compare = garrison_known_ && !before.empty();
  garrison_ = hud::garrison_of(s, my_id, me->castle);
  garrison_known_ = true;
  int64_t total = 0;
  for (const std::string& type : hud::UNIT_ORDER()) {
    const int64_t n = hud::count_in(garrison_, type);
    total += n;
    army_counts_[type]->set_text(std::to_string(n));
    army_pictures_[type]->set_modulate(Color{1, 1, 1, n > 0 ? 1.0f : hud::DIM_ALPHA});
    // Going from 12 to 9 gives 3 lost and a badge of -3. Only the castle's count matters, so units
    // sent out are shown like units killed. A rise gives a negative number and no badge.
    const int64_t lost = hud::count_in(before, type) - n;
    if (compare && lost > 0) float_delta(type, -lost);
    // Reads the counts from garrison_, which therefore has to be the new one by now.
    refresh_card(type, *me);
  }
  // The total covers the unit types only; a hero or king alone in the castle does not enable the
  // button.
  send_all_->set_disabled(total == 0);
  send_all_->set_modulate(total == 0 ? hud::GREY_TINT : kWhite);
  const std::string shade = UiTheme::shade_suffix(hud::my_rank(s, my_id, my_team), true);
  // If the castle is not in the snapshot, the bar keeps its last state. The lower limit of 1 on
  // hp_max avoids dividing by zero.
  if (const SnapshotNode* castle = s.node(me->castle)) {
    castle_life_->set_shade(shade);
    castle_life_->set_ratio(castle->hp / std::max(castle->hp_max, 1.0));
  }
  // Lit only while the player's hero is at the castle's node; the king follows the same rule.
  army_pictures_["hero"]->set_modulate(
      Color{1, 1, 1, hud::entry_at(MatchSnapshot::entry_of(s.heroes, my_id), me->castle) ? 1.0f : hud::DIM_ALPHA});
  army_pictures_["king"]->set_modulate(
      Color{1, 1, 1, hud::entry_at(MatchSnapshot::entry_of(s.kings, my_id), me->castle) ? 1.0f : hud::DIM_ALPHA});
  hero_->refresh(s, *me, data_, shade);
  // Skipped while the bar is closed, since set_build_mode() hands it the stored snapshot when it
  // opens.
  if (build_mode()) build_->refresh(s, *me, data_);
}

// Updates one card from the player's entry and the garrison already stored. It decides both
// whether the card is dimmed and whether a press on the dimmed card still counts.
void MatchHud::refresh_card(const std::string& type, const SnapshotPlayer& me) {
  UnitCard& c = cards_[type];
  const int64_t g = me.unit_grade(type);
  const std::string tier = UiTheme::tier_of(g);
  // The pictures are looked up again only when the tier changes, not at every snapshot.
  if (tier != c.tier) {
    c.tier = tier;
    set_card_pictures(c, type);
  }
  // Grades count from 0 inside and from 1 on the card.
  c.grade->set_text(std::to_string(g + 1));
  c.name->set_text(hud::display_name(*ctx_.i18n, data_, type));
  char count[24];
  // Pads to two digits: 7 becomes 07, while 123 stays whole. The buffer holds the longest 64-bit
  // number with its sign.
  std::snprintf(count, sizeof count, "%02lld", static_cast<long long>(hud::count_in(garrison_, type)));
  c.count->set_text(count);
  const int64_t batch = batch_of(type);
  // The price of a whole batch: 2 bravery each for a batch of 5 makes 10. Without data it is 0.
  const int64_t cost = (data_ ? data_->bravery_cost(type) : 0) * batch;
  c.cost->set_text(std::to_string(cost));
  const auto pop_max = static_cast<int64_t>(hud::game_num(data_, "pop_max", 0));
  // The same number is counted as population. With a maximum of 400 and a cost of 10, a population
  // of 390 just fits and 392 does not.
  c.room = me.pop + cost <= pop_max;
  const bool affordable = me.bravery >= static_cast<double>(cost) && c.room;
  c.face->set_modulate(affordable ? kWhite : CARD_DIM);
  c.create->set_disabled(!affordable);
  // Written once, at the first refresh that finds it empty, with the name and batch size of that
  // moment.
  if (c.create->tooltip().empty())
    c.create->set_tooltip(format_text(ctx_.i18n->t("Créer %s ×%d : la garnison du château les reçoit"),
                                      {hud::display_name(*ctx_.i18n, data_, type), batch}));
}

// Puts a badge above the card for on_frame() to move and remove. It hangs on the HUD itself, so
// the positions of the row and the card within it are added up. At 44 above the card and 42 high,
// it starts 2 clear of the card's top.
void MatchHud::float_delta(const std::string& type, int64_t delta) {
  const UnitCard& c = cards_[type];
  const Vec2 at = cards_row_->position() + c.root->position();
  // The badge's picture with the signed count on it.
  auto* badge = placed(this, ctx_.theme->sprite(LOSS_BADGE, {0, 0}, {72, 42}), {{at.x + 30, at.y - 44}, {72, 42}});
  badge->set_stretch(Stretch::Scale);
  badge->set_mouse_filter(MouseFilter::Ignore);
  auto* l = placed(badge, hud::text(*ctx_.theme, std::to_string(delta), 24, badge->texture() ? kWhite : UiTheme::RED), {{0, 0}, {72, 40}});
  // Keeps the starting height, from which each frame works out the position, and an age of 0.
  badges_.push_back({badge, l, at.y - 44, 0.0});
}

// The texts of the badges still on screen, oldest first.
std::vector<std::string> MatchHud::loss_badges() const {
  std::vector<std::string> out;
  for (const Badge& b : badges_) out.push_back(b.label->text());
  return out;
}

// Ages each badge by the frame time, lifts it, fades it and drops it at the end of its life.
// Positions come from the age and the starting height, so the path does not depend on the frame
// rate.
void MatchHud::on_frame(double dt) {
  for (auto it = badges_.begin(); it != badges_.end();) {
    it->age += dt;
    if (it->age >= BADGE_LIFE_S) {
      // The control is released before its entry goes, because the entry holds the pointer.
      // erase() returns the next badge, so the loop must not advance again.
      it->badge->queue_free();
      it = badges_.erase(it);
      continue;
    }
    // Reaches 1 after BADGE_RISE_S and stays there. The fade takes equally long but starts only
    // after its delay.
    const double rise = std::min(1.0, it->age / BADGE_RISE_S);
    const double fade = std::clamp((it->age - BADGE_FADE_DELAY_S) / BADGE_RISE_S, 0.0, 1.0);
    it->badge->set_position({it->badge->position().x, it->y0 - BADGE_RISE_PX * static_cast<float>(rise)});
    it->badge->set_modulate(Color{1, 1, 1, static_cast<float>(1.0 - fade)});
    ++it;
  }
}

// --- the panels --------------------------------------------------------------------------------

float MatchHud::visible_width() const {
  if (size().x > 0) return size().x;
  return tree() ? tree()->viewport_size().x : 1920.0f;
}

float MatchHud::canvas_height() const {
  if (size().y > 0) return size().y;
  return tree() ? tree()->viewport_size().y : 1080.0f;
}

// Gives the vertical space a panel may use, as a top and a bottom measured from the canvas top.
hud::Band MatchHud::panel_band(bool clear_of_build_bar) const {
  const float h = canvas_height();
  // Below the status line and the gear, and below the tutorial banner
  // while it shows; above the bottom blocks and the unit cards (and the
  // build bar, for the info window of build mode).
  float top = TOP_CONTROLS_BOTTOM;
  // The panel is null-checked each time and counts only while visible, so the band grows back once
  // it is hidden.
  if (const Control* b = top_panel_.get(); b && b->visible()) top = std::max(top, b->offset(kBottom) + PANEL_GAP);
  // These tops are offsets from the lower edge, so adding the height turns them into positions:
  // -250 on a canvas of 1080 is 830. The smallest belongs to the highest group, which sets the
  // limit.
  float bottom = std::min({h + LEFT_BLOCK_TOP, h + CASTLE_BLOCK_TOP, h + cards_row_->offset(kTop)}) - PANEL_GAP;
  if (clear_of_build_bar && build_mode()) bottom = std::min(bottom, h + build_->offset(kTop) - PANEL_GAP);
  return {top, bottom};
}

void MatchHud::show_camp_panel(const Value& info) {
  // Filled before it is fitted, in the same order as the info window, whose size is known only
  // after opening.
  camp_->show_camp_panel(info, state_, my_id_, my_team_, data_);
  camp_->fit(visible_width(), canvas_height(), panel_band(false));
}
void MatchHud::hide_camp_panel() { camp_->hide_camp_panel(); }

void MatchHud::set_build_mode(bool on) {
  // Read before the bar changes, so that the signal goes out only on a real change and not when
  // the same mode is set again.
  const bool was = build_mode();
  hammer_->set_modulate(on ? HAMMER_ON : kWhite);
  const SnapshotPlayer* me = me_entry();
  // The bar gets the player's entry only if it is the own one, otherwise null. Leaving build mode
  // also closes the info window, whatever it shows.
  build_->set_build_mode(on, me && me->own ? me : nullptr, state_, data_);
  if (!on) info_->hide_window();
  // Emitted last, when the bar and the window have already been switched.
  if (was != on) build_mode_changed.emit(on);
}

bool MatchHud::build_mode() const { return build_->build_mode(); }
const std::string& MatchHud::selected_building() const { return build_->selected_building(); }
void MatchHud::hide_window() { info_->hide_window(); }

void MatchHud::show_unit_window(const std::string& unit) {
  info_->show_unit_window(unit, state_, my_id_, my_team_, data_);
  // Replaces the fit made while opening, which knows nothing of the HUD's groups. Here the build
  // bar is kept clear as well.
  info_->fit(visible_width(), canvas_height(), panel_band(true));
}

void MatchHud::show_building_window(const std::string& building, const std::string& mode, const std::string& site) {
  info_->show_building_window(building, mode, site, state_, my_id_, data_);
  info_->fit(visible_width(), canvas_height(), panel_band(true));
}

// Call it when the visible width changes. The parameter hides the method of the same name, so the
// panels are fitted to the width passed in.
void MatchHud::fit_panels(float visible_width) {
  // On the compact canvas the three bottom groups do not fit side by side:
  // the unit cards go up, above the left and castle blocks, and the build
  // bar with them.
  const float lift = visible_width < ui::UiScale::COMPACT_BELOW ? COMPACT_CARDS_LIFT : 0;
  // Both edges move by the same lift, which keeps the row's height. The offsets are set from
  // constants, not added to, so repeated calls do not pile up.
  cards_row_->set_offset(kTop, -CARD_SIZE.y - 12 - lift);
  cards_row_->set_offset(kBottom, -12 - lift);
  // The height must be taken before either edge is moved, as the new top is worked out from it.
  const float bar_h = build_->offset(kBottom) - build_->offset(kTop);
  build_->set_offset(kBottom, -BUILD_BAR_FROM_BOTTOM - lift);
  build_->set_offset(kTop, -BUILD_BAR_FROM_BOTTOM - lift - bar_h);
  // The panels come last because panel_band() reads the offsets of the cards and the build bar
  // that were just set.
  camp_->fit(visible_width, canvas_height(), panel_band(false));
  info_->fit(visible_width, canvas_height(), panel_band(true));
}

}  // namespace vh::client
