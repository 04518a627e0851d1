/*
 * Builds the whole window in its constructor: backdrop, centred plate, scrolling grid and closing
 * button, with nothing refreshed afterwards. An entry's type picks its picture, caption_of gives
 * its text, and the finished tile goes into the grid while pointers to its picture and caption
 * stay in tiles_. The static helpers turn catalogue keys into French words, and caption_of passes
 * those words through I18n, so the French text doubles as the translation key.
 */
#include "client/pages/ChestWindow.h"

#include <map>

#include "client/services/I18n.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "core/TextFormat.h"
#include "platform/ColorRect.h"
#include "platform/ScrollContainer.h"

namespace vh::client {

using namespace vh::ui;

std::string ChestWindow::PIECE_SLOT_FR(const std::string& slot) {
  // Every slot of the king and banner catalogues.
  static const std::map<std::string, std::string> names{
      {"face", "Visage"},     {"ears", "Oreilles"},  {"neck", "Cou"},        {"eyes", "Yeux"},
      {"eyebrow", "Sourcils"}, {"nose", "Nez"},       {"mouth", "Bouche"},    {"beard", "Barbe"},
      {"hair", "Coupe"},      {"hair_back", "Coupe"}, {"crown", "Couronne"},  {"body", "Tenue"},
      {"marks", "Marque"},    {"accessory", "Accessoire"}, {"flag", "Drapeau"}, {"pole", "Hampe"},
      {"emblem", "Emblème"},
  };
  auto it = names.find(slot);
  return it == names.end() ? "Pièce" : it->second;
}

// An empty result is a signal as well: caption_of then drops the rarity and its separator.
std::string ChestWindow::RARITY_FR(const std::string& rarity) {
  if (rarity == "common") return "Commune";
  if (rarity == "rare") return "Rare";
  if (rarity == "epic") return "Épique";
  if (rarity == "legendary") return "Légendaire";
  return "";
}

std::string ChestWindow::caption_of(const I18n& i18n, const Value& c) {
  const std::string type = read_text(c, "type");
  if (type == "piece") {
    const std::string slot = i18n.t(PIECE_SLOT_FR(read_text(c, "slot")));
    const std::string rarity = RARITY_FR(read_text(c, "rarity"));
    // A rarity without a name leaves the slot alone, not a dangling dot.
    return rarity.empty() ? slot : format_text(i18n.t("%s · %s"), {slot, i18n.t(rarity)});
  }
  // Whatever is not a piece is captioned by its amount alone, such as "+250"; the picture tells
  // gold from gems. A missing amount reads as "+0".
  return format_text("+%d", {read_whole(c, "amount", 0)});
}

ChestWindow::ChestWindow(ClientContext& ctx, std::string pack_id, const Value& contents)
    : Control("ChestWindow"), pack_id_(std::move(pack_id)) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Stop);
  // The backdrop takes every press and does nothing with it.
  auto* dim = make_child<ColorRect>("Backdrop", Color{0, 0, 0, 0.6f});
  dim->set_anchors_preset(Preset::FullRect);
  dim->set_mouse_filter(MouseFilter::Stop);

  panel_ = add(ctx.theme->plate());
  panel_->set_name("Panel");
  panel_->set_mouse_filter(MouseFilter::Stop);
  panel_->set_anchors_preset(Preset::Center);
  panel_->set_offsets(-PANEL.x / 2, -PANEL.y / 2, PANEL.x / 2, PANEL.y / 2);

  auto* chest = panel_->add(ctx.theme->sprite("hg_chest", {0, 0}, {150, 128}));
  chest->set_anchors(0.5f, 0, 0.5f, 0);
  // The chest straddles the panel's top edge, 64 above and 64 below, which is why the title starts
  // at 62.
  chest->set_offsets(-75, -64, 75, 64);
  auto* title = panel_->add(ctx.theme->label("COFFRE OUVERT", 40, "lilita_one"));
  title->set_anchors(0, 0, 1, 0);
  title->set_offsets(0, 62, 0, 112);
  title->set_align(HAlign::Center, VAlign::Center);

  // The tiles, three a row, scrolling when a pack holds many.
  auto* scroll = panel_->make_child<ScrollContainer>("Contents");
  scroll->set_anchors(0.5f, 0, 0.5f, 1);
  // Three tiles of 226 and two gaps of 14 make 706, centred in the 860 panel. The gap here must
  // match set_separation below, or the grid no longer fits the scroll's width.
  const float grid_w = COLUMNS * TILE.x + (COLUMNS - 1) * 14;
  scroll->set_offsets(-grid_w / 2, 124, grid_w / 2, -104);
  scroll->set_scroll_modes(false, true);
  auto* grid = scroll->make_child<GridContainer>("Grid");
  grid->set_columns(COLUMNS);
  grid->set_separation(14, 14);
  grid->set_mouse_filter(MouseFilter::Ignore);
  // Contents that are not an array leave the grid empty; the window still opens with its title and
  // button.
  if (contents.is_array())
    for (const Value& c : contents) {
      auto tile = ctx.theme->plate(true);
      tile->set_name("Tile");
      tile->set_custom_minimum_size(TILE);
      Tile t;
      const std::string type = read_text(c, "type");
      std::shared_ptr<Texture> art;
      if (type == "piece") {
        const std::string slot = read_text(c, "slot"), piece = read_text(c, "piece");
        // An entry without a family counts as a king piece; "standard" alone goes to the banner
        // pictures.
        art = read_text(c, "family", "king") == "standard" ? ctx.banners->thumb(slot, piece)
                                                           : ctx.kings->thumb(slot, piece);
      } else {
        // Any type other than "piece" and "gems" gets the gold icon, a missing type included.
        art = ctx.theme->tex(type == "gems" ? "icon_money_gem" : "icon_money_gold");
      }
      auto pic = std::make_unique<TextureRect>("Picture", art);
      pic->set_ignore_texture_size(true);
      pic->set_stretch(Stretch::KeepAspectCentered);
      pic->set_mouse_filter(MouseFilter::Ignore);
      pic->set_rect({{10, 17}, {88, 88}});
      // The tile owns the picture, and the record keeps a plain pointer for tiles().
      t.picture = tile->add(std::move(pic));
      auto caption = ctx.theme->label(caption_of(*ctx.i18n, c), 19, "lilita_one");
      // caption_of has already translated the text, so the label must not look it up a second
      // time.
      caption->set_auto_translate(false);
      caption->set_autowrap(true);
      caption->set_align(HAlign::Center, VAlign::Center);
      // The picture ends at 98, so the text takes 100 to 218 of the 226 wide tile.
      caption->set_rect({{100, 6}, {TILE.x - 108, TILE.y - 12}});
      t.caption = tile->add(std::move(caption));
      grid->add(std::move(tile));
      tiles_.push_back(t);
    }

  auto close = ctx.theme->plate_button("SUPERBE", 30);
  close->set_anchors(0.5f, 1, 0.5f, 1);
  close->set_offsets(-130, -92, 130, -24);
  close_ = panel_->add(std::move(close));
  // The handler runs inside a signal of a button this window owns, so the window is queued for
  // freeing rather than deleted on the spot.
  close_->pressed.connect([this] { queue_free(); });
}

}  // namespace vh::client
