/*
 * Fits the generic catalogue editor to banners: the overrides supply the groups, the cloth colours
 * and the cell pictures from the banner model, and the large picture is redrawn from the current
 * configuration. build() creates the controls once, then runs the first fill, drawing and layout.
 * place_own() switches between two fixed arrangements and needs those controls to exist.
 */
#include "client/cosmetics/StandardEditor.h"

#include "client/cosmetics/StandardBanner.h"
#include "client/kit/UiTheme.h"
#include "client/cosmetics/SkinParts.h"

namespace vh::client {

using namespace vh::ui;

StandardEditor::StandardEditor(const ClientContext& ctx) : CatalogueEditor(ctx, "StandardEditor"), banners_(*ctx.banners) {}

void StandardEditor::build() {
  // An existing parchment means the editor is built, so a repeated call adds no second set of
  // controls.
  if (parchment()) return;
  build_base();
  title_row_ = skin_parts::title_row(theme_, this, "hg_skins_banner_on", "ÉTENDARD");
  blurb_ = skin_parts::blurb(
      theme_, this, "Blurb",
      "Tes couleurs. Ta bannière flotte sur ton château pendant la\npartie et t'accompagne au salon.");
  banner_ = skin_parts::picture(this, "Banner", nullptr, {{0, 0}, {10, 10}});
  set_title("Étendard");
  group_ = "flag";
  refill();
  draw_figure();
  layout_changed();
}

std::vector<PieceEditor::Group> StandardEditor::groups() const {
  std::vector<Group> out;
  for (const Value& g : banners_.groups()) out.push_back({read_text(g, "slot"), read_text(g, "label")});
  return out;
}


std::optional<Value> StandardEditor::colours(const std::string& group) const {
  if (group != "cloth") return std::nullopt;
  return banners_.colors();
}

std::shared_ptr<Texture> StandardEditor::colour_picture(const std::string&, const std::string& colour) const {
  return banners_.thumb("flag", read_text(config_, "flag"), colour);
}

std::shared_ptr<Texture> StandardEditor::piece_picture(const std::string& slot, const std::string& piece) const {
  // Flag cells appear in the cloth colour currently chosen; pieces of other slots are asked for
  // with an empty colour.
  return banners_.thumb(slot, piece, slot == "flag" ? read_text(config_, "cloth") : "");
}

void StandardEditor::draw_figure() {
  if (banner_) banner_->set_texture(banners_.texture(config_, BANNER_PX));
}

void StandardEditor::place_own(bool compact) {
  if (compact) {
    title_row_->set_rect({{110, 176}, {320, 80}});
    // At 0.8 the 320 by 80 row covers 256 by 64. The wide branch has to set the scale back to 1,
    // or the row would stay small after a change of layout.
    title_row_->set_scale({0.8f, 0.8f});
    banner_->set_rect({{110, 250}, {320, 720}});
  } else {
    title_row_->set_rect({{240, 100}, {640, 80}});
    title_row_->set_scale({1, 1});
    blurb_->set_rect({{240, 190}, {660, 96}});
    banner_->set_rect({{300, 300}, {520, 700}});
  }
  blurb_->set_visible(!compact);
}

}  // namespace vh::client
