/*
 * Builds the shop page once in build, then redraws its shelves from the last catalogue whenever
 * show_shop or layout_changed asks. The catalogue is kept in last_shop_, place chooses between the
 * compact and the regular layout, and render makes new cards to suit. What a card emits is passed
 * on unchanged through the page's own action signal. Each frame tick_countdown compares the clock
 * with one deadline shared by all packs, and when it passes asks once for a new catalogue. Calls
 * that come before build has set header_ do nothing or are guarded.
 */
#include "client/pages/ShopPage.h"

#include <algorithm>
#include <cmath>

#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/FlowContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// Left and right of the sections: the rail, the gap after it and the
/// margin at the right edge (the compact zoom's "viewport minus 252").
constexpr float SECTION_LEFT = ShopPage::RAIL_W + 24;
constexpr float SECTION_RIGHT = 8;
// The section's text ends at 140, which leaves 10 above the shelf.
constexpr float SHELF_TOP_WITH_TITLE = 150;

// A missing or mistyped list becomes null, over which the callers' loops do nothing. The result
// refers into the catalogue, so last_shop_ must not be replaced while it is in use.
const Value& list_of(const Value& shop, const char* key) {
  const Value& v = member(shop, key);
  return v.is_array() ? v : null_value();
}

}  // namespace

// This is the order on the rail, which differs from that of the sections and shelves. A key other
// than "hero" must match a section's key, or its button opens nothing.
const std::vector<ShopPage::Tab>& ShopPage::SHOP_TABS() {
  static const std::vector<Tab> tabs{
      {"workshop", "icon_menu_skins", "ATELIER"},
      {"packs", "hg_chest", "COFFRES"},
      {"gems", "hg_rail_gems", "GEMMES"},
      {"hero", "hg_rail_hero", "HÉROS"},
  };
  return tabs;
}

// Hours do not roll over into days: 90000 s gives 25 h 00 min. From 3600 s up the seconds are
// dropped, so 3725 s reads 01h02min, while 3599 s reads 59min59s.
std::string ShopPage::_countdown_text(const I18n& i18n, int64_t s) {
  if (s <= 0) return i18n.t("terminé");
  if (s >= 3600) return format_text(i18n.t("%02dh%02dmin"), {s / 3600, (s % 3600) / 60});
  return format_text(i18n.t("%02dmin%02ds"), {s / 60, s % 60});
}

// Finds the zoom at which per_row cards, each with one gap, fill the width. If the gap were 20,
// one pack card of 682 in a width of 1024 would get 1004 / 682, about 1.47. The lower bound means
// cards are never shrunk, even where they do not fit.
float ShopPage::compact_zoom(float width, float card_width, int per_row) {
  const float factor = (width - PACK_GAP * static_cast<float>(per_row)) / (card_width * static_cast<float>(per_row));
  return std::clamp(factor, 1.0f, 1.6f);
}

ShopPage::ShopPage(ClientContext& ctx) : Control("shop"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

// Gives 0 while the page is outside a scene tree. A deadline is only comparable with later
// readings if both were taken inside the tree, so show_shop should be called there.
double ShopPage::now_ms() const { return tree() ? tree()->now() * 1000.0 : 0.0; }

void ShopPage::build() {
  // header_ doubles as the mark that the page is built, so a second call adds nothing.
  if (header_) return;
  // 1. Background, header band and title (the host adds the wallet ribbon
  // and the back flag over them).
  auto* bg = make_child<TextureRect>("Background", ctx_.theme->tex("hg_shop_bg"));
  bg->set_ignore_texture_size(true);
  bg->set_stretch(Stretch::KeepAspectCovered);
  bg->set_anchors_preset(Preset::FullRect);
  bg->set_mouse_filter(MouseFilter::Stop);
  auto* header = make_child<TextureRect>("Header", ctx_.theme->tex("hg_shop_header"));
  header->set_ignore_texture_size(true);
  header->set_stretch(Stretch::Scale);
  header->set_mouse_filter(MouseFilter::Ignore);
  header->set_anchors(0, 0, 1, 0);
  header->set_offsets(0, 0, 0, HEADER_H);
  header_ = header;
  auto* title = header->add(ctx_.theme->label("BOUTIQUE", 50, "lilita_one"));
  title->set_anchors_preset(Preset::FullRect);
  title->set_offsets(0, 0, 0, -8);
  title->set_align(HAlign::Center, VAlign::Center);

  // 2. The rail: one entry a tab, separators between them.
  auto* rail = make_child<TextureRect>("Rail", ctx_.theme->tex("hg_skins_left_bg"));
  rail->set_ignore_texture_size(true);
  rail->set_stretch(Stretch::Scale);
  rail->set_mouse_filter(MouseFilter::Stop);
  rail_ = rail;
  auto* entries = rail->make_child<VBoxContainer>("Entries");
  entries->set_anchors_preset(Preset::FullRect);
  entries->set_alignment(BoxAlign::Center);
  entries->set_spacing(8);
  entries->set_mouse_filter(MouseFilter::Ignore);

  // 3. The sections to the right of the rail.
  struct Text {
    const char* key;
    const char* title;
    const char* text;
  };
  // The position in this table is also the index into shelves_: render puts packs in 0, outfits in
  // 1 and gem bundles in 2. Reordering the entries here means changing those numbers too.
  static const Text texts[] = {
      {"packs", "", ""},
      {"workshop", "TENUES ROYALES",
       "Des rois tout faits, à l'or ou aux trophées. Une fois acheté, il se remonte pièce par pièce dans la page "
       "Skins."},
      {"gems", "DIAMANTS",
       "La vente de diamants n'est pas encore ouverte. En attendant, ils se trouvent dans les coffres."},
  };
  for (size_t i = 0; i < std::size(texts); ++i) {
    const Text& t = texts[i];
    auto* box = make_child<Control>(std::string("Section_") + t.key);
    box->set_mouse_filter(MouseFilter::Ignore);
    // The packs section has no title, so its shelf starts at the very top.
    float shelf_top = 0;
    if (*t.title) {
      auto* title_l = box->add(ctx_.theme->label(t.title, 40, "lilita_one"));
      title_l->set_anchors(0, 0, 1, 0);
      title_l->set_offsets(0, 0, 0, 52);
      auto* text_l = box->add(ctx_.theme->label(t.text, 20, "plz", kWhite, 3));
      text_l->set_anchors(0, 0, 1, 0);
      text_l->set_offsets(0, 58, -16, 140);
      text_l->set_autowrap(true);
      text_l->set_align(HAlign::Left, VAlign::Top);
      shelf_top = SHELF_TOP_WITH_TITLE;
    }
    auto* scroll = box->make_child<ScrollContainer>("Shelf");
    scroll->set_anchors_preset(Preset::FullRect);
    scroll->set_offsets(0, shelf_top, 0, 0);
    scroll->set_mouse_filter(MouseFilter::Pass);
    shelves_[i].scroll = scroll;
    // The button and icon stay blank until the rail loop below fills them in, which is why the
    // sections have to be made first.
    sections_.push_back({t.key, box, nullptr, ""});
  }
  for (size_t i = 0; i < SHOP_TABS().size(); ++i) {
    const Tab& tab = SHOP_TABS()[i];
    if (i > 0) {
      auto sep = ctx_.theme->sprite("menu_separator", {0, 0}, {112, 12});
      sep->set_custom_minimum_size({112, 12});
      sep->set_size_flags_h(kSizeShrinkCenter);
      entries->add(std::move(sep));
    }
    auto* entry = entries->make_child<VBoxContainer>(std::string("Tab_") + tab.key);
    entry->set_spacing(2);
    entry->set_mouse_filter(MouseFilter::Ignore);
    auto* button = entry->make_child<TextureButton>(tab.key, ctx_.theme->tex(tab.icon));
    button->set_ignore_texture_size(true);
    button->set_stretch(Stretch::KeepAspectCentered);
    button->set_custom_minimum_size({96, 96});
    button->set_size_flags_h(kSizeShrinkCenter);
    button->set_hand_cursor(true);
    auto* caption = entry->add(ctx_.theme->label(tab.title, 24, "lilita_one"));
    caption->set_align(HAlign::Center, VAlign::Center);
    const std::string key = tab.key;
    // "hero" has no section: its button asks the host for another page instead. It stays dimmed,
    // since open_section only recolours the buttons of sections.
    if (key == "hero") {
      button->set_self_modulate(RAIL_OFF);
      hero_button_ = button;
      button->pressed.connect([this] { page_wanted.emit("hero"); });
      continue;
    }
    for (Section& s : sections_)
      if (s.key == key) {
        s.button = button;
        s.icon = tab.icon;
      }
    button->pressed.connect([this, key] { open_section(key); });
  }

  // 4. The note over the whole page.
  note_ = add(ctx_.theme->label("Chargement de la boutique…", 34, "lilita_one"));
  // The note is added last, over the rest, and shows the loading text until render decides whether
  // it is still needed.
  note_->set_anchors_preset(Preset::FullRect);
  note_->set_offsets(SECTION_LEFT, HEADER_H, -SECTION_RIGHT, 0);
  note_->set_align(HAlign::Center, VAlign::Center);
  note_->set_autowrap(true);

  // 5. The first section, then the layout.
  open_section("packs");
  // show_shop does nothing before build, so there are no cards to draw yet and this mainly puts
  // the rail and sections in place.
  layout_changed();
}

TextureButton* ShopPage::rail_button(const std::string& key) const {
  for (const Section& s : sections_)
    if (s.key == key) return s.button;
  return key == "hero" ? hero_button_ : nullptr;
}

Control* ShopPage::section_control(const std::string& key) const {
  for (const Section& s : sections_)
    if (s.key == key) return s.box;
  return nullptr;
}

void ShopPage::open_section(const std::string& key) {
  // An unknown key leaves the current section open rather than hiding all of them.
  if (!section_control(key)) return;
  section_ = key;
  for (Section& s : sections_) {
    s.box->set_visible(s.key == key);
    if (s.button) s.button->set_self_modulate(s.key == key ? kWhite : RAIL_OFF);
  }
}

// Must run before render, because it sets compact_, which new_content, add_card and render all go
// by.
void ShopPage::place() {
  const Window* w = tree() ? &tree()->window() : nullptr;
  compact_ = UiScale::compact(w);
  const float top = HEADER_H + 16 + (compact_ ? HEADER_DROP : 0);
  rail_->set_anchors(0, 0, 0, 1);
  rail_->set_offsets(0, top, RAIL_W, -16);
  for (Section& s : sections_) {
    s.box->set_anchors(0, 0, 1, 1);
    s.box->set_offsets(SECTION_LEFT, top, -SECTION_RIGHT, -16);
  }
  // A regular shelf is one long row and scrolls sideways; a compact one wraps its cards and
  // scrolls down.
  for (Shelf& shelf : shelves_) shelf.scroll->set_scroll_modes(!compact_, compact_);
}

// The cards are rebuilt, not just moved, since their container and zoom depend on the layout and
// the window's width. An empty catalogue has none to rebuild.
void ShopPage::layout_changed() {
  if (!header_) return;
  place();
  if (!last_shop_.empty()) render();
}

void ShopPage::shop_note(const std::string& text) {
  if (note_) note_->set_text(ctx_.i18n->t(text));
}

void ShopPage::show_shop(const Value& shop) {
  if (!header_) return;
  // Anything but an object counts as an empty catalogue, so the old cards go and the note comes
  // back.
  last_shop_ = shop.is_object() ? shop : Value::object();
  const int64_t expires_in = read_whole(last_shop_, "expires_in", 0);
  // Stored as a point in time, not as time left, so that a redraw after a layout change does not
  // restart the countdown.
  deadline_ms_ = now_ms() + static_cast<double>(expires_in) * 1000.0;
  // Armed only when time is left on arrival. A catalogue that comes already expired therefore does
  // not trigger another request, which could otherwise repeat with every answer.
  countdown_live_ = expires_in > 0;
  place();
  render();
}

Control* ShopPage::new_content(Shelf& shelf, float gap) {
  if (shelf.content) {
    // Freed after the handler that may be running; hidden at once.
    shelf.content->hide();
    shelf.content->queue_free();
    shelf.content = nullptr;
  }
  std::unique_ptr<Container> c;
  if (compact_) {
    auto flow = std::make_unique<FlowContainer>("Cards");
    flow->set_separation(gap, gap);
    c = std::move(flow);
  } else {
    auto row = std::make_unique<HBoxContainer>("Cards");
    row->set_spacing(gap);
    c = std::move(row);
  }
  c->set_mouse_filter(MouseFilter::Ignore);
  shelf.content = shelf.scroll->add(std::move(c));
  // Each redraw starts from the beginning of the shelf, also after a mere layout change.
  shelf.scroll->set_scroll({0, 0});
  return shelf.content;
}

template <class Card>
Card* ShopPage::add_card(Shelf& shelf, const Value& entry, float card_width, int per_row) {
  // The plain pointer is taken before ownership moves into the shelf. In the compact layout the
  // card goes in through a zoom wrapper, but the caller still gets the card itself.
  auto card = std::make_unique<Card>(ctx_, entry);
  Card* raw = card.get();
  raw->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
  if (compact_) {
    const Window* w = tree() ? &tree()->window() : nullptr;
    const float width = UiScale::viewport(w).x - SECTION_LEFT - SECTION_RIGHT;
    shelf.content->add(UiScale::zoom(std::move(card), compact_zoom(width, card_width, per_row)));
  } else {
    shelf.content->add(std::move(card));
  }
  return raw;
}

void ShopPage::render() {
  // These lists hold plain pointers to cards that new_content is about to hide and queue for
  // deletion, so they are emptied before anything else.
  packs_.clear();
  outfits_.clear();
  bundles_.clear();
  const Value& packs = list_of(last_shop_, "packs");
  // Only packs count: with outfits but no packs, the note still shows.
  note_->set_visible(packs.empty());

  // Packs: zoomed one a row (compact), else in columns of two.
  Control* pack_row = new_content(shelves_[0], PACK_GAP);
  if (compact_) {
    for (const Value& p : packs) packs_.push_back(add_card<PackCard>(shelves_[0], p, PackCard::SIZE.x, 1));
  } else {
    // Every even index opens a new column, so five packs give columns of 2, 2 and 1. The cards go
    // into a column and not straight into the shelf, so they are made and connected here instead
    // of through add_card.
    VBoxContainer* column = nullptr;
    for (size_t i = 0; i < packs.size(); ++i) {
      if (i % 2 == 0) {
        column = pack_row->make_child<VBoxContainer>("Column");
        column->set_spacing(COLUMN_GAP);
        column->set_mouse_filter(MouseFilter::Ignore);
      }
      auto card = std::make_unique<PackCard>(ctx_, packs[i]);
      card->action.connect([this](const std::string& kind, const Value& arg) { action.emit(kind, arg); });
      packs_.push_back(column->add(std::move(card)));
    }
  }
  // Outfits, drawn only with the king catalogue.
  new_content(shelves_[1], OUTFIT_GAP);
  // If the catalogue is not ready, the shelf stays empty until a later show_shop or layout_changed
  // draws it again.
  if (ctx_.kings->ready())
    for (const Value& o : list_of(last_shop_, "outfits"))
      outfits_.push_back(add_card<OutfitCard>(shelves_[1], o, OutfitCard::SIZE.x, 2));
  new_content(shelves_[2], BUNDLE_GAP);
  for (const Value& b : list_of(last_shop_, "gem_bundles"))
    bundles_.push_back(add_card<BundleCard>(shelves_[2], b, BundleCard::SIZE.x, 2));
  // No card shows an empty timer.
  tick_countdown();
}

std::string ShopPage::countdown_now() const {
  if (packs_.empty()) return "";
  const double left = std::max(0.0, (deadline_ms_ - now_ms()) / 1000.0);
  return _countdown_text(*ctx_.i18n, static_cast<int64_t>(std::ceil(left)));
}

void ShopPage::tick_countdown() {
  if (packs_.empty()) return;
  const double left = std::max(0.0, (deadline_ms_ - now_ms()) / 1000.0);
  // Rounded up, so 0.2 s left still reads as 1 and 0 is reached only at the deadline itself.
  // Rounding down would take the price buttons away up to a second early.
  const int64_t seconds = static_cast<int64_t>(std::ceil(left));
  const std::string text = _countdown_text(*ctx_.i18n, seconds);
  for (PackCard* card : packs_) {
    // This runs every frame, so the label is touched only when its text really changes.
    if (card->countdown()->text() != text) card->countdown()->set_text(text);
    // An ended rotation's packs are no longer offered.
    if (seconds == 0 && !card->ended()) card->set_ended(true);
  }
  // Placed after the loop over packs_, because a handler of the signal may call show_shop and
  // replace those cards. The flag is cleared before the emit for the same reason: show_shop may
  // set it again for the new catalogue.
  if (seconds == 0 && countdown_live_) {
    // Once per catalogue, and only while the player sees the shop.
    countdown_live_ = false;
    // If the page is hidden at this moment the request is dropped, not postponed, as the flag is
    // already cleared.
    if (is_visible_in_tree()) action.emit("open_shop", Value(section_));
  }
}

// The frame time is ignored: the time left comes from the clock, so slow or skipped frames add no
// drift.
void ShopPage::on_frame(double) {
  if (visible()) tick_countdown();
}

}  // namespace vh::client
