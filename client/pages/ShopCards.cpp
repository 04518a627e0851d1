/*
 * Each card reads its catalogue entry once, in its constructor, and turns it into child widgets at
 * fixed places; a changed entry needs a new card. The helpers at the top set up the base, texts,
 * pictures and price row that the cards share. Prices go from the entry through PriceList::of,
 * which picks and orders them, to price_row, which makes the buttons, and the card then connects
 * each button to its own action signal. After construction the page drives a pack's countdown text
 * and its ended state.
 */
#include "client/pages/ShopCards.h"

#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"
#include "platform/NinePatchRect.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

namespace {

constexpr Color NAME_OUTLINE{0.04f, 0.1f, 0.32f, 1};
constexpr Color GREY{0.55f, 0.55f, 0.6f, 1};

/// The card base: "hg_pack_base" as a nine-patch over the whole card.
void card_base(UiTheme& theme, Control* card, Vec2 size) {
  // The minimum size is what a container goes by, and the plain size holds where no container lays
  // the card out.
  card->set_custom_minimum_size(size);
  card->set_size(size);
  card->set_mouse_filter(MouseFilter::Pass);
  // A shelf row never stretches a card: it keeps its size at the top.
  card->set_size_flags(0, 0);
  auto* base = card->make_child<NinePatchRect>("Base", theme.tex("hg_pack_base"));
  base->set_patch_margins(40, 40, 40, 40);
  base->set_anchors_preset(Preset::FullRect);
  base->set_mouse_filter(MouseFilter::Ignore);
}

/// A label in a box of its parent; texts from the backend are not translated.
Label* text_in(UiTheme& theme, Control* parent, const std::string& text, int size, const Rect2& box, bool translate,
               const std::string& font = "lilita_one", Color color = kWhite, float outline = 4) {
  auto* l = parent->add(theme.label(text, size, font, color, outline));
  l->set_auto_translate(translate);
  l->set_align(HAlign::Center, VAlign::Center);
  l->set_rect(box);
  return l;
}

// The picture name also becomes the widget's name, so "Figure" in OutfitCard serves as both until
// its texture is replaced.
TextureRect* picture_in(UiTheme& theme, Control* parent, const std::string& name, const Rect2& box) {
  auto* p = parent->add(theme.sprite(name, box.pos, box.size));
  p->set_name(name);
  return p;
}

/// A row of price buttons centred in `box`, narrowed so that they fit.
std::vector<PriceButton*> price_row(UiTheme& theme, Control* parent, const PriceList& list, const Rect2& box) {
  std::vector<PriceButton*> out;
  if (list.prices.empty()) return out;
  const float gap = 10;
  const float n = static_cast<float>(list.prices.size());
  // Buttons keep their full width of 140 while they fit and otherwise share the box equally. In
  // the pack card's 326, two stay at 140, but three get (326 - 20) / 3 = 102 each. The height
  // follows in proportion: 82 * 102 / 140 is about 60.
  const float w = std::min(PriceButton::SIZE.x, (box.size.x - gap * (n - 1)) / n);
  const float h = PriceButton::SIZE.y * w / PriceButton::SIZE.x;
  // Centres the whole group: two full buttons and a gap take 290 of 326, so the first starts 18
  // inside the box.
  float x = box.pos.x + (box.size.x - (w * n + gap * (n - 1))) / 2;
  for (const auto& [currency, amount] : list.prices) {
    auto* b = parent->make_child<PriceButton>(theme, currency, amount);
    // The button is shrunk by scale and keeps its full SIZE as its rectangle, so the fixed boxes
    // of its label and amount row still fit. With the pivot at the top left corner, the scaled
    // button starts exactly at x.
    b->set_pivot({0, 0});
    b->set_scale({w / PriceButton::SIZE.x, h / PriceButton::SIZE.y});
    b->set_rect({{x, box.pos.y + (box.size.y - h) / 2}, PriceButton::SIZE});
    out.push_back(b);
    x += w + gap;
  }
  return out;
}

}  // namespace

std::string currency_small_icon(const std::string& currency) {
  if (currency == "gems") return "hg_gem_small";
  if (currency == "trophy") return "icon_money_trophy";
  return "hg_coin_small";
}

// --- the price button --------------------------------------------------------------------------

PriceButton::PriceButton(UiTheme& theme, std::string currency, int64_t amount)
    : TextureButton("Price_" + currency, theme.tex("hg_buy_btn")), currency_(std::move(currency)) {
  // The base class is initialised before the members, so it read the currency for its name before
  // the move. From here on only currency_ holds the value.
  set_ignore_texture_size(true);
  set_stretch(Stretch::Scale);
  set_custom_minimum_size(SIZE);
  set_size(SIZE);
  set_hand_cursor(true);
  text_in(theme, this, "ACHETER", 20, {{0, 6}, {SIZE.x, 30}}, true);
  auto* row = make_child<HBoxContainer>("Amount");
  row->set_spacing(6);
  row->set_alignment(BoxAlign::Center);
  row->set_mouse_filter(MouseFilter::Ignore);
  row->set_rect({{0, 38}, {SIZE.x, 36}});
  amount_ = row->add(theme.label(std::to_string(amount), 26, "lilita_one"));
  amount_->set_auto_translate(false);
  amount_->set_align(HAlign::Center, VAlign::Center);
  auto icon = theme.sprite(currency_small_icon(currency_), {0, 0}, {30, 30});
  icon->set_custom_minimum_size({30, 30});
  icon->set_size_flags_v(kSizeShrinkCenter);
  // The parent takes ownership of the icon; icon_ is a plain pointer to it.
  icon_ = row->add(std::move(icon));
}

// The order list decides both the sequence and what is let through: a currency missing from it is
// dropped. With order gold, trophy, gems and prices {gems: 0, gold: 500}, positive_only gives gold
// 500 alone; without it, gems 0 follows.
PriceList PriceList::of(const Value& prices, const std::vector<std::string>& order, bool positive_only) {
  PriceList list;
  for (const std::string& currency : order) {
    // Tells a currency that is not offered from one offered at 0, which read_whole with its
    // default of 0 could not do.
    if (!has_key(prices, currency)) continue;
    const int64_t amount = read_whole(prices, currency, 0);
    if (positive_only && amount <= 0) continue;
    list.prices.emplace_back(currency, amount);
  }
  return list;
}

// --- packs -------------------------------------------------------------------------------------

const std::vector<std::string>& PackCard::CURRENCIES() {
  // Gems first, then gold; a pack sold for trophies shows that price too.
  static const std::vector<std::string> order{"gems", "gold", "trophy"};
  return order;
}

std::string PackCard::PACK_ART(const std::string& art) {
  if (art == "coin") return "icon_money_gold";
  if (art == "gem") return "icon_money_gem";
  return "hg_chest";
}

PackCard::PackCard(const ClientContext& ctx, const Value& pack) : Control("PackCard"), id_(read_text(pack, "id")) {
  UiTheme& theme = *ctx.theme;
  const I18n& i18n = *ctx.i18n;
  card_base(theme, this, SIZE);
  const std::string name = read_text(pack, "name");
  const int64_t limit = read_whole(pack, "limit", 1);
  // With neither key sent, this is 0 >= 1 and the pack can be bought. A limit of 0 counts as sold
  // out from the start.
  sold_out_ = read_whole(pack, "bought", 0) >= limit;

  // The picture, greyed once sold out, with the countdown under it.
  picture_ = picture_in(theme, this, PACK_ART(read_text(pack, "art", "chest")), {{36, 34}, {270, 220}});
  if (sold_out_) picture_->set_self_modulate(GREY);
  text_in(theme, this, "expire dans", 18, {{36, 262}, {270, 26}}, true, "plz", Color{0.85f, 0.9f, 1, 1}, 3);
  // Left blank here; ShopPage writes the shared time into it at the end of its render.
  countdown_ = text_in(theme, this, "", 30, {{36, 290}, {270, 44}}, false);

  // The banner with the name and the lines.
  auto* flag = picture_in(theme, this, "hg_pack_flag", {{330, 18}, {326, 206}});
  flag->set_stretch(Stretch::Scale);
  name_ = text_in(theme, this, name, 28, {{350, 36}, {286, 72}}, false);
  name_->set_outline_color(NAME_OUTLINE);
  name_->set_outline_size(5);
  name_->set_autowrap(true);
  std::vector<std::string> lines;
  const Value& lines_v = member(pack, "lines");
  if (lines_v.is_array())
    for (const Value& l : lines_v)
      if (l.is_string()) lines.push_back(l.get<std::string>());
  // Lines land at y 112, 140 and 168; the next would be at 196 and ends the loop.
  float y = 112;
  for (const std::string& line : lines) {
    if (y > 190) break;  // the banner holds three lines; the info toast has them all
    Label* l = text_in(theme, this, line, 18, {{350, y}, {286, 26}}, false, "plz", kWhite, 3);
    l->set_overrun(Overrun::Ellipsis);
    lines_.push_back(l);
    y += 28;
  }

  // The price row, or the sold-out text.
  const Rect2 row{{330, 246}, {326, 104}};
  if (sold_out_) {
    sold_label_ = text_in(theme, this, "DÉJÀ PRIS", 30, row, true, "lilita_one", Color{0.8f, 0.82f, 0.88f, 1});
  } else {
    // A price of 0 keeps its button here, unlike on the outfit card.
    buttons_ = price_row(theme, this, PriceList::of(object_at(pack, "prices"), CURRENCIES(), false), row);
    for (PriceButton* b : buttons_) {
      const std::string currency = b->currency();
      b->pressed.connect([this, currency] { action.emit("buy_pack", Value::array({id_, currency})); });
    }
  }

  // The NEW badge with the purchase limit.
  if (read_bool(pack, "new", false)) {
    // The badge hangs over the card's corner: it starts 18 above the top and ends at 682 - 112 +
    // 124 = 694, 12 past the right edge. The two texts are its children, so their boxes count from
    // the badge's own corner.
    badge_ = picture_in(theme, this, "hg_x1_new", {{SIZE.x - 112, -18}, {124, 124}});
    badge_count_ = text_in(theme, badge_, format_text("x%d", {limit}), 26, {{0, 22}, {124, 36}}, false);
    text_in(theme, badge_, "NEW", 26, {{0, 56}, {124, 36}}, false, "lilita_one", Color{1, 0.95f, 0.6f, 1});
  }

  // What the pack holds, as a toast.
  info_ = make_child<TextureButton>("Info", theme.tex("btn_info_round"));
  info_->set_ignore_texture_size(true);
  info_->set_stretch(Stretch::KeepAspectCentered);
  info_->set_rect({{12, 12}, {52, 52}});
  info_->set_tooltip("Ce qu'il y a dedans");
  info_->set_hand_cursor(true);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) joined += (i ? ", " : "") + lines[i];
  // The name and the joined lines are copied because they are locals of this constructor. The I18n
  // is held by reference, so the context's object must outlive the card.
  info_->pressed.connect([this, &i18n, name, joined] {
    action.emit("toast", Value(format_text(i18n.t("%s : %s"), {name, joined})));
  });
}

// Only the buttons' visibility changes; they stay in buttons_, and passing false brings them back.
// A sold-out card has no buttons, so just the flag is set.
void PackCard::set_ended(bool ended) {
  ended_ = ended;
  for (PriceButton* b : buttons_) b->set_visible(!ended);
}

// --- outfits -----------------------------------------------------------------------------------

const std::vector<std::string>& OutfitCard::CURRENCIES() {
  static const std::vector<std::string> order{"gold", "trophy", "gems"};
  return order;
}

// Needs the context's king catalogue, which ShopPage checks is ready before it makes one. The card
// ends up in one of three states: owned, free or priced.
OutfitCard::OutfitCard(const ClientContext& ctx, const Value& outfit)
    : Control("OutfitCard"), id_(read_text(outfit, "id")) {
  UiTheme& theme = *ctx.theme;
  KingAvatar& kings = *ctx.kings;
  card_base(theme, this, SIZE);
  // The full figure of the ready-made king (the default king for an id that
  // names none).
  figure_ = picture_in(theme, this, "Figure", {{35, 22}, {260, 260}});
  figure_->set_texture(kings.body_texture(kings.preset(id_), 300));
  // An outfit sent without a name shows its id.
  name_ = text_in(theme, this, read_text(outfit, "name", id_), 26, {{16, 290}, {SIZE.x - 32, 40}}, false);
  name_->set_overrun(Overrun::Ellipsis);

  const Rect2 state_box{{16, 336}, {SIZE.x - 32, 36}};
  const Rect2 action_box{{16, 376}, {SIZE.x - 32, 80}};
  if (read_bool(outfit, "owned", false)) {
    const bool worn = read_bool(outfit, "equipped", false);
    state_ = text_in(theme, this, worn ? "ÉQUIPÉ" : "POSSÉDÉ", 26, state_box, true, "lilita_one", UiTheme::GREEN);
    if (!worn) {
      auto equip = theme.plate_button("ÉQUIPER", 24);
      equip->set_rect({{action_box.pos.x + 40, action_box.pos.y + 8}, {action_box.size.x - 80, 64}});
      equip_ = add(std::move(equip));
      equip_->pressed.connect([this] { action.emit("equip_skin", Value(id_)); });
    }
    // An owned outfit stops here, so its buttons_ stays empty and it offers no purchase.
    return;
  }
  // Not owned: a button for every currency it is priced in. One that costs
  // nothing says so and is still taken with a button, so that it can be had.
  const Value& prices = object_at(outfit, "prices");
  // Zero prices are dropped first, so {gold: 0, trophy: 50} is not free: it offers the trophy
  // button alone. If nothing is left, the second pass finds a currency for the single button at 0:
  // {trophy: 0} gives trophy, and no prices at all gives gold.
  PriceList list = PriceList::of(prices, CURRENCIES(), true);
  if (list.prices.empty()) {
    state_ = text_in(theme, this, "GRATUIT", 26, state_box, true, "lilita_one", UiTheme::GREEN);
    const PriceList any = PriceList::of(prices, CURRENCIES(), false);
    list.prices.emplace_back(any.prices.empty() ? "gold" : any.prices.front().first, 0);
  }
  buttons_ = price_row(theme, this, list, action_box);
  for (PriceButton* b : buttons_) {
    // Copied for the lambda, while the id is read from the card when the button is pressed.
    const std::string currency = b->currency();
    b->pressed.connect([this, currency] { action.emit("buy_skin", Value::array({id_, currency})); });
  }
}

// --- gem bundles -------------------------------------------------------------------------------

BundleCard::BundleCard(const ClientContext& ctx, const Value& bundle) : Control("BundleCard") {
  // No button is made and nothing here emits action, although ShopPage connects that signal as it
  // does for the other cards.
  UiTheme& theme = *ctx.theme;
  card_base(theme, this, SIZE);
  picture_in(theme, this, "hg_rail_gems", {{70, 30}, {180, 180}});
  amount_ = text_in(theme, this, format_text(ctx.i18n->t("%d diamants"), {read_whole(bundle, "gems", 0)}), 32,
                    {{16, 220}, {SIZE.x - 32, 44}}, false);
  name_ = text_in(theme, this, read_text(bundle, "name"), 20, {{16, 266}, {SIZE.x - 32, 32}}, false, "plz", kWhite, 3);
  name_->set_overrun(Overrun::Ellipsis);
  padlock_ = picture_in(theme, this, "hg_padlock", {{SIZE.x / 2 - 32, 306}, {64, 80}});
}

}  // namespace vh::client
