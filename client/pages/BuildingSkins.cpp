/*
 * Lays out the left side of a skin section, with a title row, a grid of family cards and a text
 * plate, and drives its two tabs. build() must run first, because select_tab() and place_own() use
 * controls that it creates. Choosing a tab stores its id in tab_, which subject() hands to the
 * base class, then updates the texts and refills the section. place_own() switches the same
 * controls between a compact and a full arrangement.
 */
#include "client/pages/BuildingSkins.h"

#include <filesystem>

#include "client/cosmetics/CosmeticArt.h"
#include "client/kit/UiTheme.h"
#include "platform/HBoxContainer.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

namespace {
constexpr Vec2 CARD{210, 230};
// The step is the card size plus a gap of 20 in each direction.
constexpr Vec2 CARD_STEP{230, 250};
}  // namespace

// Built once, on the first call. The order sets each card's place in the grid and its index in
// family_pictures_; the id becomes the card's name.
const std::vector<BuildingSkins::Family>& BuildingSkins::FAMILIES() {
  static const std::vector<Family> families{
      {"camp", "CAMPS", "camp_blue"},           {"altar", "AUTEL", "building_altar"},
      {"walls", "MUR - TOURS", "building_rampart"}, {"market", "MARCHÉ", "building_market"},
      {"forge", "FORGE", "building_forge"},     {"armory", "CASERNE", "building_armory"},
  };
  return families;
}

std::shared_ptr<Texture> BuildingSkins::map_picture(const std::string& name) {
  // The order is a preference: when both a .png and a .jpg exist, the .png is used.
  for (const char* ext : {".png", ".jpg", ".webp"}) {
    const std::string rel = "map/" + name + ext;
    std::error_code ec;
    // With the error code overload, a file that cannot be examined counts as absent instead of
    // throwing. The disk test needs the full path, while the texture is requested by its path
    // relative to the assets folder.
    if (std::filesystem::is_regular_file(art_.assets_dir() + "/" + rel, ec)) return art_.texture(rel);
  }
  return nullptr;
}

BuildingSkins::BuildingSkins(const ClientContext& ctx)
    : SkinSection(ctx, "BuildingSkins", FAV_KEY, "all", "TOUT", {570, 900}, {500, 150}, 470), art_(*ctx.cosmetic_art) {}

void BuildingSkins::build() {
  // Once the parchment exists a further call does nothing, so the cards and their pictures are not
  // added twice.
  if (parchment()) return;
  build_parchment({{"castle", "Château"}, {"buildings", "Bâtiments"}});
  auto* title = make_child<HBoxContainer>("TitleBar");
  title->set_spacing(16);
  title->set_mouse_filter(MouseFilter::Ignore);
  title_row_ = title;
  skin_parts::title_row(theme_, title, "hg_skins_bld_on", "BÂTIMENTS");
  auto* info = make_info_button(title, "À quoi servent les bâtiments",
                                "Tu construis ces six familles sur les camps que tu tiens : leur skin habille toutes tes parties.");
  info->set_size_flags_v(kSizeShrinkCenter);

  families_ = make_child<Control>("Families");
  families_->set_mouse_filter(MouseFilter::Ignore);
  // Three columns and two rows, less the gap after the last one: 230 * 3 - 20 = 670 wide and 250 *
  // 2 - 20 = 480 high.
  families_->set_size({CARD_STEP.x * 3 - 20, CARD_STEP.y * 2 - 20});
  const std::vector<Family>& fams = FAMILIES();
  for (size_t i = 0; i < fams.size(); ++i) {
    auto* card = families_->make_child<Control>(fams[i].id);
    card->set_mouse_filter(MouseFilter::Ignore);
    // Fills row by row. The forge, at index 4, lands in column 1 of row 1, at (230, 250).
    card->set_rect({{CARD_STEP.x * static_cast<float>(i % 3), CARD_STEP.y * static_cast<float>(i / 3)}, CARD});
    // The picture area is 190 by 154 and starts at y 6, so it ends at 160, just above the name
    // plate that starts at 230 - 64 = 166.
    family_pictures_.push_back(
        skin_parts::picture(card, "picture", map_picture(fams[i].picture), {{10, 6}, {CARD.x - 20, CARD.y - 76}}));
    auto plate = theme_.sprite("hg_bld_name_plate", {0, CARD.y - 64}, {CARD.x, 64});
    plate->set_stretch(Stretch::Scale);
    auto* name_plate = card->add(std::move(plate));
    auto name = theme_.label(fams[i].name, 24, "lilita_one");
    name->set_align(HAlign::Center, VAlign::Center);
    name->set_anchors_preset(Preset::FullRect);
    name_plate->add(std::move(name));
  }

  auto plate = theme_.plate();
  plate->set_name("BasePlate");
  base_plate_ = add(std::move(plate));
  auto* column = base_plate_->make_child<VBoxContainer>("Column");
  column->set_anchors_preset(Preset::FullRect);
  column->set_offsets(28, 20, -28, -20);
  column->set_spacing(6);
  column->set_mouse_filter(MouseFilter::Ignore);
  auto* head = column->make_child<HBoxContainer>("Head");
  head->set_spacing(12);
  head->set_mouse_filter(MouseFilter::Ignore);
  auto icon = theme_.sprite("hg_skin_base_icon", {0, 0}, {54, 54});
  icon->set_custom_minimum_size({54, 54});
  head->add(std::move(icon));
  auto heading = theme_.label("SKIN DE BASE", 28, "lilita_one");
  heading->set_size_flags_v(kSizeShrinkCenter);
  head->add(std::move(heading));
  auto text = theme_.label("", 19);
  text->set_autowrap(true);
  text->set_align(HAlign::Left, VAlign::Top);
  base_text_ = column->add(std::move(text));

  // Comes after the families and the base text are created, since select_tab() uses both without a
  // null test. It also gives the empty base text its first words.
  select_tab("buildings");
  layout_changed();
}

void BuildingSkins::select_tab(const std::string& tab_id) {
  // Stored before refill(), so that subject() already answers with the new tab. An id other than
  // "castle" is shown as the buildings tab.
  tab_ = tab_id;
  const bool castle = tab_id == "castle";
  mark_tabs(tab_id);
  set_title(castle ? "Château" : "Bâtiments");
  families_->set_visible(!castle);
  base_text_->set_text(castle ? "Le donjon d'où sortent tes unités et où vit ton roi. Sa chute finit la partie."
                              : "Les six familles que tu construis sur tes camps. Le skin de base est celui de tous.");
  refill();
}

// The same picture serves the castle and the buildings, so tab_ plays no part.
void BuildingSkins::paint_base(TextureRect* picture) const { picture->set_texture(theme_.tex("hg_skin_base_icon2")); }

// Each branch sets every position and scale again, so switching back and forth leaves nothing over
// from the other arrangement. The controls keep their layout size and are shrunk by scale: in
// compact form the 670 by 480 grid is drawn at about 308 by 221, and the 760 by 300 plate at 380
// by 150.
void BuildingSkins::place_own(bool compact) {
  if (compact) {
    title_row_->set_rect({{110, 176}, {380, 80}});
    title_row_->set_scale({0.8f, 0.8f});
    families_->set_position({110, 250});
    families_->set_scale({0.46f, 0.46f});
    base_plate_->set_rect({{110, 500}, {760, 300}});
    base_plate_->set_scale({0.5f, 0.5f});
  } else {
    title_row_->set_rect({{240, 100}, {660, 80}});
    title_row_->set_scale({1, 1});
    // At full scale the grid spans y 200 to 680, between the title row ending at 180 and the base
    // plate starting at 720. Changing CARD_STEP or adding a row means moving the plate too.
    families_->set_position({220, 200});
    families_->set_scale({1, 1});
    base_plate_->set_rect({{220, 720}, {680, 180}});
    base_plate_->set_scale({1, 1});
  }
}

}  // namespace vh::client
