/*
 * Builds the hero page once, then repaints it from a small state: the viewed hero, the picked
 * hero, the shown slot, and the owned ids and prices of the last catalogue. Public setters change
 * that state and call refresh(), which refills the head, stats, art, slots, grid and action.
 * Clicks come back through view(), show_slot(), choose() and on_action(); the last two emit `pick`
 * for an owned hero and `buy` for another. layout_changed() moves the same parts between a wide
 * and a compact arrangement without making them again.
 */
#include "client/pages/HeroPage.h"

#include <cmath>

#include "client/cosmetics/CosmeticArt.h"
#include "client/services/I18n.h"
#include "client/match/SpriteBank.h"
#include "client/kit/UiTheme.h"
#include "core/ProgramPaths.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and infinity give 0, because
// casting them to an integer is undefined.
int64_t whole_part(const Value& obj, const char* key) {
  const double v = read_num(obj, key, 0.0);
  return std::isfinite(v) ? static_cast<int64_t>(std::trunc(v)) : 0;
}

/// A picture of the hero folder: assets/heroes/<id><suffix>.png; null when
/// the id is not a roster id or the file is missing.
std::shared_ptr<Texture> hero_picture(const ClientContext& ctx, const std::string& id, const std::string& suffix) {
  if (!ctx.heroes->has_hero(id)) return nullptr;
  return ctx.cosmetic_art->texture("heroes/" + id + suffix + ".png");
}

/// The wide layout's left column: it ends where the art's figure begins
/// (the cape reaches furthest left, low in the art's box).
constexpr float WIDE_COLUMN = 304;
/// A slot cell, and the smaller one of the compact layout's side strip.
constexpr Vec2 SLOT{86, 86}, COMPACT_SLOT{80, 80};

// The size is set twice on purpose: the minimum serves the buttons that sit in a row, the plain
// size serves the star, which is placed by hand inside a grid cell.
TextureButton* picture_button(UiTheme& theme, Control* parent, const std::string& picture, Vec2 size) {
  auto b = std::make_unique<TextureButton>(picture, theme.tex(picture));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::Scale);
  b->set_custom_minimum_size(size);
  b->set_size(size);
  return parent->add(std::move(b));
}

// The parent owns the picture and the returned pointer only borrows it. The texture may be null,
// as it is in build(), where the art and preview wait for fill_art(). The pointer passes through,
// so a face never takes the click meant for its cell.
TextureRect* picture(Control* parent, const std::string& name, std::shared_ptr<Texture> t, const Rect2& r) {
  auto p = std::make_unique<TextureRect>(name, std::move(t));
  p->set_ignore_texture_size(true);
  p->set_stretch(Stretch::KeepAspectCentered);
  p->set_mouse_filter(MouseFilter::Ignore);
  p->set_rect(r);
  return parent->add(std::move(p));
}

}  // namespace

// The order here is the order of the rows and of stat_values(). The third field is the key given
// to stat_value(), which composes "mana" and "dps" and reads any other key straight from the hero
// entry.
const std::vector<HeroPage::Stat>& HeroPage::STATS() {
  static const std::vector<Stat> stats{
      {"hg_stat_hp", "Point de vie", "hp"},          {"hg_stat_dmg", "Dégâts", "damage"},
      {"hg_stat_def", "Mana", "mana"},               {"hg_stat_range", "Portée", "attack_range"},
      {"hg_stat_speed", "Vitesse", "move_speed"},    {"hg_stat_dps", "Dégâts par sec", "dps"},
  };
  return stats;
}

// build() makes one cell per entry in this order, and fill_slots() pairs cell i with entry i, so
// the two must keep the same order and length.
const std::vector<HeroPage::Slot>& HeroPage::SLOTS() {
  static const std::vector<Slot> slots{
      {"actif", "hg_stat_dmg", "ACTIF"},
      {"passif", "hg_stat_def", "PASSIF"},
      {"maitrise", "hg_lvl_shield", "MAÎTRISE"},
  };
  return slots;
}

// --- the roster --------------------------------------------------------------------------------

std::shared_ptr<Texture> HeroPage::art_of(const ClientContext& ctx, const std::string& hero_id) {
  return hero_picture(ctx, hero_id, "");
}

std::string HeroPage::_money(int64_t amount) {
  const bool negative = amount < 0;
  // The magnitude as unsigned, so the lowest whole number has one too.
  uint64_t m = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::string digits = std::to_string(m);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A dot goes before a digit when the digits left, this one included, are a multiple of three.
    // For 15000 that happens at i = 2, with three left; i = 0 is excluded so that 150 does not
    // start with a dot.
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string HeroPage::stat_value(const Value& hero, const std::string& key) {
  if (key == "mana")
    return format_text("%d  +%d/s", {whole_part(hero, "mana_max"), whole_part(hero, "mana_regen_per_sec")});
  // Damage per second is rounded to one decimal: 10 damage every 3 seconds is 3.333, scaled to
  // 33.3, rounded to 33 and shown as 3.3. The negated test also catches NaN, so a missing, zero or
  // unusable period shows a dash instead of dividing.
  if (key == "dps") {
    const double period = read_num(hero, "attack_period", 0.0);
    if (!(period > 0)) return "—";
    const double dps = std::round(read_num(hero, "damage", 0.0) / period * 10.0) / 10.0;
    return format_text("%.1f", {dps});
  }
  return std::to_string(whole_part(hero, key.c_str()));
}

// Only "passif" and "maitrise" are tested by name; any other key gets the active skill's texts.
// The templates are translated before their numbers go in, since the catalogue knows the text with
// its placeholders and not the finished sentence.
std::pair<std::string, std::string> HeroPage::slot_texts(const Value& hero, const std::string& slot) const {
  if (slot == "passif") {
    const Value& p = object_at(hero, "passive");
    std::string text = ctx_.i18n->t(read_text(p, "text_fr"));
    if (!read_bool(p, "live", false)) text.append("\n").append(ctx_.i18n->t("(pas encore actif en partie)"));
    return {ctx_.i18n->t(read_text(p, "display_fr")), text};
  }
  if (slot == "maitrise") {
    const Value& f = roster().file();
    // Rounding matters here: a ratio of 1.15 minus 1 is slightly under 0.15 in floating point, and
    // a plain cast would show 14 instead of 15. A missing ratio gives a gain of 0.
    const int64_t gain = static_cast<int64_t>(std::llround((read_num(f, "level_stat_ratio", 1.0) - 1.0) * 100.0));
    const Value& thresholds = member(f, "xp_level_thresholds");
    // The top level shown is the number of thresholds, so a list that is missing or not an array
    // gives 0.
    const int64_t top = thresholds.is_array() ? static_cast<int64_t>(thresholds.size()) : 0;
    return {ctx_.i18n->t("Maîtrise"),
            format_text(
                // One literal, so the catalogue check finds the whole text.
                ctx_.i18n->t("Chaque niveau gagné en tuant des ennemis ajoute %d %% de points de vie et de dégâts, jusqu'au niveau %d. L'Autel de ton camp multiplie le tout."),
                        {gain, top})};
  }
  // The effect sentence is composed first and then goes into the last line as its "%s". Every
  // effect other than "shield" is described as a strike around the hero.
  const Value& s = object_at(hero, "skill");
  const std::string effect =
      read_text(s, "effect") == "shield"
          ? format_text(ctx_.i18n->t("Absorbe %d dégâts avant ses points de vie."), {whole_part(s, "shield")})
          : format_text(ctx_.i18n->t("Frappe jusqu'à %d ennemis autour de lui pour %d dégâts."),
                        {whole_part(s, "max_targets"), whole_part(s, "damage")});
  return {ctx_.i18n->t(read_text(s, "display_fr")),
          format_text(ctx_.i18n->t("%d mana, %d s de recharge. %s"),
                      {whole_part(s, "mana_cost"), whole_part(s, "cooldown"), effect})};
}

// --- the page ----------------------------------------------------------------------------------

HeroPage::HeroPage(ClientContext& ctx) : Control("HeroPage"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

HeroPage::~HeroPage() = default;

void HeroPage::notice(Notice n) {
  // The composed texts (stats, slots, notes) follow the language.
  if (n == Notice::LanguageChanged && built_) refresh();
}

// Makes every part once; a second call does nothing. The members keep bare pointers to nodes owned
// by their parents, so a part held here must be moved, not freed, when the layout changes. The
// texts stay empty until the refresh() at the end.
void HeroPage::build() {
  if (built_) return;
  built_ = true;
  // The large art, with the padlock over it.
  art_ = picture(this, "Art", nullptr, {{250, 210}, {450, 580}});
  // release() lets the member keep the pointer, and the next line hands the ownership to the art,
  // which then carries the padlock wherever the layout puts it.
  padlock_ = ctx_.theme->sprite("hg_padlock", {150, 190}, {150, 200}).release();
  art_->add(std::unique_ptr<TextureRect>(padlock_));

  // The left column: crest and title, intro, stats plate.
  auto* left = make_child<VBoxContainer>("Left");
  left_ = left;
  left->set_spacing(10);
  auto* title_row = left->make_child<HBoxContainer>("TitleRow");
  title_row_ = title_row;
  title_row->set_spacing(12);
  auto crest = ctx_.theme->sprite("hg_hero_icon", {0, 0}, {64, 64});
  crest->set_custom_minimum_size({64, 64});
  title_row->add(std::move(crest));
  title_row->add(ctx_.theme->label("HÉROS", 46, "lilita_one"));
  auto intro = ctx_.theme->label(
      "Chacun a son passif, son actif et sa maîtrise. Le premier est offert, les autres s'achètent en pièces d'or.",
      17);
  intro->set_autowrap(true);
  intro->set_custom_minimum_size({WIDE_COLUMN, 0});
  intro_ = left->add(std::move(intro));
  auto plate = ctx_.theme->plate(true);
  plate->set_name("StatsPlate");
  plate->set_custom_minimum_size({WIDE_COLUMN, 320});
  plate_ = left->add(std::move(plate));
  stats_ = plate_->make_child<VBoxContainer>("Stats");
  stats_->set_anchors_preset(Preset::FullRect);
  stats_->set_offsets(22, 22, -22, -22);
  stats_->set_spacing(4);
  stats_->set_mouse_filter(MouseFilter::Ignore);

  // Between the art and the parchment: the preview, "SKILLS", the slots.
  auto* skills = make_child<VBoxContainer>("Skills");
  skills_ = skills;
  skills->set_spacing(8);
  auto preview = UiTheme::ig_preview_panel();
  preview->set_custom_minimum_size({150, 150});
  preview->set_size_flags_h(kSizeShrinkCenter);
  preview_box_ = skills->add(std::move(preview));
  preview_ = picture(preview_box_, "Preview", nullptr, {{12, 12}, {126, 126}});
  auto skills_title = ctx_.theme->label("SKILLS", 30, "lilita_one");
  skills_title->set_align(HAlign::Center, VAlign::Center);
  skills_title_ = skills->add(std::move(skills_title));
  auto* slot_row = skills->make_child<HBoxContainer>("Slots");
  slot_row_ = slot_row;
  slot_row->set_spacing(10);
  slot_row->set_alignment(BoxAlign::Center);
  for (const Slot& s : SLOTS()) {
    TextureButton* cell = picture_button(*ctx_.theme, slot_row, "hg_cell_icon_bg", SLOT);
    cell->set_name(s.key);
    cell->set_tooltip(s.tooltip);
    // Centred, so that it stays in the middle of the smaller compact cell.
    auto glyph = ctx_.theme->sprite(s.glyph, {16, 16}, {54, 54});
    glyph->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    glyph->set_offsets(-27, -27, 27, 27);
    cell->add(std::move(glyph));
    // The handler captures its own copy of the key, which it passes on at each press.
    const std::string key = s.key;
    cell->pressed.connect([this, key] { show_slot(key); });
    slot_cells_.push_back(cell);
  }
  slot_name_ = skills->add(ctx_.theme->label("", 22, "lilita_one"));
  slot_name_->set_align(HAlign::Center, VAlign::Top);
  auto slot_text = ctx_.theme->label("", 17);
  slot_text->set_autowrap(true);
  slot_text->set_align(HAlign::Center, VAlign::Top);
  slot_text->set_custom_minimum_size({300, 0});
  slot_text_ = skills->add(std::move(slot_text));

  // The compact layout's two columns: beside the art, the preview over the
  // slot cells; under it, the stats plate over the slot's texts. Empty on a
  // wide screen.
  auto* side = make_child<VBoxContainer>("Side");
  side->set_spacing(8);
  side->set_alignment(BoxAlign::Center);
  side_ = side;
  auto* under = make_child<VBoxContainer>("Under");
  under->set_spacing(6);
  under_ = under;

  // The parchment: name, role, story, the grid, the price and the action.
  auto parchment = std::make_unique<TextureRect>("panel", ctx_.theme->tex("hg_parchment"));
  parchment->set_ignore_texture_size(true);
  parchment->set_stretch(Stretch::Scale);
  panel_ = add(std::move(parchment));
  auto* column = panel_->make_child<VBoxContainer>("Column");
  column->set_anchors_preset(Preset::FullRect);
  column->set_offsets(110, 70, -110, -60);
  column->set_spacing(8);
  name_ = column->add(ctx_.theme->label("", 38, "lilita_one"));
  name_->set_align(HAlign::Center, VAlign::Center);
  role_ = column->add(ctx_.theme->label("", 19, "lilita_one"));
  role_->set_align(HAlign::Center, VAlign::Center);
  auto blurb = ctx_.theme->label("", 17, "plz", UiTheme::TEXT_DARK, 0);
  blurb->set_autowrap(true);
  blurb->set_align(HAlign::Center, VAlign::Top);
  blurb_ = column->add(std::move(blurb));
  auto grid = std::make_unique<GridContainer>("Grid");
  grid->set_columns(COLUMNS);
  grid->set_separation(22, 18);
  grid->set_size_flags_h(kSizeShrinkCenter);
  grid_ = column->add(std::move(grid));
  auto* price_row = column->make_child<HBoxContainer>("PriceRow");
  price_row->set_alignment(BoxAlign::Center);
  price_row->set_spacing(8);
  price_row_ = price_row;
  price_ = price_row->add(ctx_.theme->label("", 30, "lilita_one", UiTheme::TEXT_DARK, 0));
  auto coin = ctx_.theme->sprite("hg_hero_coin", {0, 0}, {40, 40});
  coin->set_custom_minimum_size({40, 40});
  price_row->add(std::move(coin));
  auto action = ctx_.theme->plate_button("Choisir", 28);
  action->set_custom_minimum_size({320, 72});
  action->set_size_flags_h(kSizeShrinkCenter);
  action_ = column->add(std::move(action));
  action_->pressed.connect([this] { on_action(); });
  note_ = column->add(ctx_.theme->label("", 17, "plz", UiTheme::TEXT_DARK, 0));
  note_->set_align(HAlign::Center, VAlign::Center);

  // Until a catalogue says otherwise, the default hero is both picked and viewed. If the roster
  // does not hold it, the first roster id is viewed instead, or none when the roster is empty.
  picked_ = roster().default_hero();
  if (roster().has_hero(picked_)) {
    viewed_ = picked_;
  } else {
    const std::vector<std::string> ids = roster().ids();
    viewed_ = ids.empty() ? "" : ids.front();
  }
  refresh();
  // layout_changed() does nothing before the page is built, so the first arrangement has to be
  // made here.
  layout_changed();
}

namespace {

/// `child` as the `index`-th child of `parent`, wherever it was.
void put(Node* child, Node* parent, int index) {
  // Reparenting is skipped when the parent is already right, so the same call both moves a part in
  // from another column and merely reorders it. Callers go through the indices in rising order, so
  // the earlier places are settled when the next part comes.
  if (child->parent() != parent) child->reparent(parent);
  parent->move_child(child, index);
}

}  // namespace

// Safe to repeat and to switch back and forth, since each branch sets every anchor, size and
// parent that the other one changes. Without a tree there is no window to ask, and the wide layout
// is used.
void HeroPage::layout_changed() {
  if (!built_) return;
  const Window* w = tree() ? &tree()->window() : nullptr;
  const bool compact = w && UiScale::compact(w);
  if (!compact) {
    // Anchored to the right edge, the parchment keeps its width of 900 and moves with the window's
    // width.
    panel_->set_anchors(1, 0, 1, 0);
    panel_->set_offsets(-900, 0, 0, 1040);
    art_->set_anchors(0, 0.5f, 0, 0.5f);
    art_->set_offsets(250, -330, 700, 250);
    left_->set_anchors(0, 0, 0, 0);
    // Left of the art's figure, which stands in the middle of its box.
    left_->set_offsets(30, 112, 30 + WIDE_COLUMN, 900);
    skills_->set_anchors(0, 0.5f, 0, 0.5f);
    skills_->set_offsets(700, -300, 1010, 420);
    intro_->show();
    // Every part back in its column, in its order.
    put(plate_, left_, 2);
    plate_->set_custom_minimum_size({WIDE_COLUMN, 320});
    // The slot row never leaves this column, but it slips to the front when the preview and the
    // title move out, so it needs its index again too.
    put(preview_box_, skills_, 0);
    put(skills_title_, skills_, 1);
    put(slot_row_, skills_, 2);
    put(slot_name_, skills_, 3);
    put(slot_text_, skills_, 4);
    for (size_t i = 0; i < slot_cells_.size(); ++i) {
      slot_cells_[i]->set_custom_minimum_size(SLOT);
      put(slot_cells_[i], slot_row_, int(i));
    }
    preview_box_->set_custom_minimum_size({150, 150});
    preview_->set_rect({{12, 12}, {126, 126}});
  } else {
    // Under the page host's wallet band, which reaches past the parchment's
    // left edge on this canvas.
    panel_->set_anchors(0, 0, 0, 0);
    panel_->set_offsets(440, 180, 1070, 1050);
    art_->set_anchors(0, 0, 0, 0);
    art_->set_offsets(120, 230, 420, 650);
    // Under the page's back flag and wallet, over the art: the title only.
    left_->set_anchors(0, 0, 0, 0);
    left_->set_offsets(20, 178, 440, 242);
    intro_->hide();
    // Left of the art, in the strip its box leaves: the preview, "SKILLS"
    // and the slot cells one under the other.
    side_->set_anchors(0, 0, 0, 0);
    side_->set_offsets(4, 246, 118, 650);
    preview_box_->set_custom_minimum_size({96, 96});
    preview_->set_rect({{8, 8}, {80, 80}});
    put(preview_box_, side_, 0);
    put(skills_title_, side_, 1);
    // The preview and the title hold places 0 and 1, so the three cells take 2, 3 and 4.
    for (size_t i = 0; i < slot_cells_.size(); ++i) {
      slot_cells_[i]->set_custom_minimum_size(COMPACT_SLOT);
      put(slot_cells_[i], side_, int(i) + 2);
    }
    // Under the art: the stats plate, then the slot's name and text.
    under_->set_anchors(0, 0, 0, 0);
    under_->set_offsets(20, 656, 436, 1076);
    plate_->set_custom_minimum_size({416, 290});
    put(plate_, under_, 0);
    put(slot_name_, under_, 1);
    put(slot_text_, under_, 2);
  }
  // In the compact layout the skills column holds only the emptied slot row, and in the wide one
  // the two others hold nothing, so each is hidden in turn.
  skills_->set_visible(!compact);
  side_->set_visible(compact);
  under_->set_visible(compact);
}

// Each catalogue replaces the last one entirely. Entries that are not objects are skipped, and
// with a repeated id the later price wins. If the list is missing, both sets stay empty and owns()
// and price_of() fall back to the data file. A `selected` outside the roster leaves the current
// pick alone.
void HeroPage::show_heroes(const Value& catalog) {
  owned_.clear();
  prices_.clear();
  const Value& list = member(catalog, "heroes");
  if (list.is_array()) {
    for (const Value& e : list) {
      if (!e.is_object()) continue;
      const std::string id = read_text(e, "id");
      prices_[id] = read_whole(e, "price", 0);
      if (read_bool(e, "owned", false)) owned_.insert(id);
    }
  }
  const std::string selected = read_text(catalog, "selected");
  if (roster().has_hero(selected)) picked_ = selected;
  refresh();
}

// Moves the pick without emitting `pick` and without asking whether the hero is owned, unlike
// choose(). The viewed hero stays as it was.
void HeroPage::set_picked(const std::string& hero_id) {
  if (!roster().has_hero(hero_id)) return;
  picked_ = hero_id;
  refresh();
}

// Only looks at a hero: the pick does not change and no signal goes out.
void HeroPage::view(const std::string& hero_id) {
  if (!roster().has_hero(hero_id)) return;
  viewed_ = hero_id;
  refresh();
}

// The key is kept even before build(), whose refresh then shows it. Afterwards only the slots are
// refilled, as nothing else depends on it.
void HeroPage::show_slot(const std::string& slot) {
  slot_ = slot;
  if (built_) fill_slots();
}

// An empty owned set, before a catalogue or after one that marks no hero owned, falls back to the
// data file, where a price of 0 or none means owned. Once one id is in the set, only the set
// counts.
bool HeroPage::owns(const std::string& hero_id) const {
  if (owned_.empty()) return read_whole(roster().entry(hero_id), "price_gold", 0) == 0;
  return owned_.count(hero_id) > 0;
}

// A catalogue price wins over the file's even when it is 0; the file answers only for ids the
// catalogue did not list.
int64_t HeroPage::price_of(const std::string& hero_id) const {
  const auto it = prices_.find(hero_id);
  if (it != prices_.end()) return it->second;
  return read_whole(roster().entry(hero_id), "price_gold", 0);
}

// The roster order is taken once and kept. The viewed id is repaired before the built check, so
// the fill steps get either a roster id or an empty string when there is no hero at all.
void HeroPage::refresh() {
  if (order_.empty()) order_ = roster().ids();
  if (viewed_.empty() || !roster().has_hero(viewed_)) viewed_ = order_.empty() ? "" : order_.front();
  if (!built_) return;
  fill_head();
  fill_stats();
  fill_art();
  fill_slots();
  fill_grid();
  fill_action();
}

void HeroPage::fill_head() {
  const Value& h = roster().entry(viewed_);
  name_->set_text(read_text(h, "display_fr"));
  role_->set_text(read_text(h, "role_fr"));
  blurb_->set_text(read_text(h, "blurb_fr"));
}

void HeroPage::fill_stats() {
  // Going backwards keeps the indices valid whether or not a child leaves the list at once. The
  // label pointers are dropped with their rows, since they would point at retired nodes.
  for (size_t i = stats_->child_count(); i-- > 0;) stats_->child(i)->queue_free();
  stat_values_.clear();
  const Value& h = roster().entry(viewed_);
  for (const Stat& s : STATS()) {
    auto* row = stats_->make_child<HBoxContainer>(s.key);
    row->set_spacing(10);
    row->set_mouse_filter(MouseFilter::Ignore);
    auto icon = ctx_.theme->sprite(s.icon, {0, 0}, {36, 36});
    icon->set_custom_minimum_size({36, 36});
    row->add(std::move(icon));
    auto label = ctx_.theme->label(s.label, 15);
    label->set_size_flags_h(kSizeFill | kSizeExpand);
    label->set_align(HAlign::Left, VAlign::Center);
    row->add(std::move(label));
    auto value = ctx_.theme->label(viewed_.empty() ? "" : stat_value(h, s.key), 20, "lilita_one");
    value->set_align(HAlign::Right, VAlign::Center);
    stat_values_.push_back(row->add(std::move(value)));
  }
}

void HeroPage::fill_art() {
  const bool owned = !viewed_.empty() && owns(viewed_);
  art_->set_texture(hero_picture(ctx_, viewed_, owned ? "" : "_locked"));
  padlock_->set_visible(!viewed_.empty() && !owned);
  std::shared_ptr<Texture> sheet;
  Rect2 region;
  // The preview is the first frame of the hero's walk animation, cut out of its sheet by the
  // region. When the frames or the animation are missing, the sheet stays null and the preview is
  // emptied.
  if (!viewed_.empty()) {
    if (auto frames = ctx_.sprites->walk_frames(viewed_)) {
      if (const SpriteAnimation* walk = frames->animation("walk"); walk && !walk->frames.empty()) {
        sheet = walk->sheet;
        region = walk->frames.front();
      }
    }
  }
  preview_->set_texture(sheet);
  if (sheet) preview_->set_region(region);
}

void HeroPage::fill_slots() {
  // Only the shown slot's cell at full brightness (none for another key).
  for (size_t i = 0; i < slot_cells_.size(); ++i) slot_cells_[i]->set_modulate(SLOTS()[i].key == slot_ ? kWhite : DIMMED);
  // slot_texts() is asked even when no hero is viewed; the two lines below then blank its answer,
  // because the mastery text, for one, does not depend on a hero.
  const auto [title, text] = slot_texts(roster().entry(viewed_), slot_);
  slot_name_->set_text(viewed_.empty() ? "" : title);
  slot_text_->set_text(viewed_.empty() ? "" : text);
}

void HeroPage::fill_grid() {
  // The cells are queued for freeing because a click on one of them leads here through view() or
  // choose(), while its own `pressed` handler is still running.
  for (size_t i = grid_->child_count(); i-- > 0;) grid_->child(i)->queue_free();
  cells_.clear();
  stars_.clear();
  for (const std::string& id : order_) {
    const bool owned = owns(id);
    auto cell = std::make_unique<TextureButton>(id, ctx_.theme->tex(id == viewed_ ? "hg_cell_sel" : "hg_cell"));
    cell->set_ignore_texture_size(true);
    cell->set_stretch(Stretch::Scale);
    cell->set_custom_minimum_size(CELL);
    cell->set_tooltip(roster().display_name(id));
    TextureButton* c = grid_->add(std::move(cell));
    picture(c, "Face", hero_picture(ctx_, id, owned ? "_face" : "_face_locked"), {{14, 10}, {122, 122}});
    if (!owned) c->add(ctx_.theme->sprite("hg_padlock", {8, 8}, {34, 40}));
    TextureButton* star = picture_button(*ctx_.theme, c, "hg_fav", {30, 30});
    // With a 30 by 30 star in a 150 by 154 cell this gives (112, 116), a margin of 8 to the right
    // and bottom edges.
    star->set_position({CELL.x - 38, CELL.y - 38});
    star->set_tooltip("Emmener ce héros en partie");
    star->set_modulate(id == picked_ ? kWhite : Color{1, 1, 1, 0.25f});
    c->pressed.connect([this, id] { view(id); });
    // The star goes straight to choose(), so on a hero that is not owned it asks to buy, just as
    // the action button does.
    star->pressed.connect([this, id] { choose(id); });
    cells_.push_back(c);
    stars_.push_back(star);
  }
}

// Three states: not owned offers the purchase, owned and picked disables the button, owned but not
// picked offers the choice. The price row shows only for an unowned hero with a price above 0,
// though its text is always written.
void HeroPage::fill_action() {
  const bool owned = !viewed_.empty() && owns(viewed_);
  const int64_t price = viewed_.empty() ? 0 : price_of(viewed_);
  price_row_->set_visible(!viewed_.empty() && !owned && price > 0);
  price_->set_text(_money(price));
  if (!owned) {
    action_->set_text("Acheter Héro");
    action_->set_disabled(false);
    note_->set_text("");
  } else if (viewed_ == picked_) {
    action_->set_text("En jeu");
    action_->set_disabled(true);
    note_->set_text("C'est lui qui part avec ton armée.");
  } else {
    action_->set_text("Choisir");
    action_->set_disabled(false);
    note_->set_text("Déjà à toi.");
  }
}

void HeroPage::on_action() {
  // With an empty roster the button is still enabled, so the press is dropped here.
  if (viewed_.empty()) return;
  if (owns(viewed_)) {
    choose(viewed_);
  } else {
    buy.emit(viewed_);
  }
}

// Buying changes nothing on the page; the hero becomes owned when a later show_heroes() lists it
// so.
void HeroPage::choose(const std::string& hero_id) {
  if (!owns(hero_id)) {
    buy.emit(hero_id);
    return;
  }
  picked_ = hero_id;
  viewed_ = hero_id;
  // The state and the page are up to date before `pick` goes out, so a listener reads the new
  // pick. hero_id may refer to the string held by a star's handler, and this refresh retires that
  // star, so it has to live until the emit below is done.
  refresh();
  pick.emit(hero_id);
}

}  // namespace vh::client
