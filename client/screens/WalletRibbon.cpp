/*
 * Builds one banner per entry of the home page's currency list and keeps the amount labels by
 * currency key, so balances can be written without knowing the order of the banners. The
 * constructor sets no position: the owner has to call `place` once, and again whenever the layout
 * changes.
 */
#include "client/screens/WalletRibbon.h"

#include "client/pages/HomePage.h"
#include "client/kit/UiTheme.h"

namespace vh::client {

using namespace vh::ui;

WalletRibbon::WalletRibbon(const ClientContext& ctx, float x_offset, float top, bool from_left)
    : HBoxContainer("Wallet"), x_offset_(x_offset), top_(top), from_left_(from_left) {
  set_spacing(10);
  set_mouse_filter(MouseFilter::Ignore);
  for (const HomePage::Currency& c : HomePage::CURRENCY_ICONS()) {
    auto* banner = make_child<Control>(std::string("Banner_") + c.key);
    banner->set_custom_minimum_size(BANNER);
    banner->set_mouse_filter(MouseFilter::Ignore);
    auto* strip = banner->make_child<TextureRect>("Strip", ctx.theme->tex("money_banner"));
    strip->set_ignore_texture_size(true);
    strip->set_stretch(Stretch::Scale);
    strip->set_anchors_preset(Preset::FullRect);
    // The strip starts 16 in, so its left end lies under the icon, and is 62 - 14 = 48 high.
    strip->set_offsets(16, 7, 0, -7);
    auto* icon = banner->make_child<TextureRect>("Icon", ctx.theme->tex(c.art));
    icon->set_ignore_texture_size(true);
    icon->set_stretch(Stretch::KeepAspectCentered);
    icon->set_anchors(0, 0, 0, 1);
    // Full height and as wide as the banner is high: a 62 by 62 square.
    icon->set_offsets(0, 0, BANNER.y, 0);
    auto* amount = banner->add(ctx.theme->label("0", 25, "lilita_one"));
    amount->set_auto_translate(false);
    amount->set_anchors_preset(Preset::FullRect);
    // The number is centred between 62 and 220 - 8 = 212, clear of the icon.
    amount->set_offsets(BANNER.y, 0, -8, -2);
    amount->set_align(HAlign::Center, VAlign::Center);
    amounts_[c.key] = amount;
  }
}

void WalletRibbon::set_wallet(const Value& balances) {
  // A currency missing from `balances` drops to 0 and does not keep its old amount, so callers
  // pass the full set.
  for (auto& [key, label] : amounts_) label->set_text(std::to_string(read_whole(balances, key, 0)));
}

std::string WalletRibbon::amount(const std::string& key) const {
  auto it = amounts_.find(key);
  return it == amounts_.end() ? "" : it->second->text();
}

void WalletRibbon::place(bool compact) {
  // Three banners and two gaps: 3 * 220 + 2 * 10 = 680. The 10 must match `set_spacing` in the
  // constructor.
  const float w = 3 * BANNER.x + 2 * 10;
  if (compact) {
    set_anchors_preset(Preset::TopLeft);
    set_alignment(BoxAlign::Begin);
    set_offsets(24, 112, 24 + w, 112 + BANNER.y);
  } else if (from_left_) {
    set_anchors_preset(Preset::TopLeft);
    set_alignment(BoxAlign::Begin);
    set_offsets(x_offset_, top_, x_offset_ + w, top_ + BANNER.y);
  } else {
    set_anchors_preset(Preset::TopRight);
    set_alignment(BoxAlign::End);
    // Offsets count from the right edge, hence negative: an `x_offset_` of 40 spans -720 to -40.
    set_offsets(-x_offset_ - w, top_, -x_offset_, top_ + BANNER.y);
  }
}

}  // namespace vh::client
