/*
 * Fills a scene tree with one of two display pages: the widget kit's controls, or the kings and
 * banners. Each build call sets the default font and the UI scale, adds its own Layer with a
 * backdrop, and gets from Gallery the flow node that takes the cards. card() gives each section a
 * titled column, which row(), holder(), captioned() and picture_cell() help to fill. Nothing is
 * kept between calls: the tree owns the nodes, and the pointers here serve only while building. No
 * signal is connected, so the buttons are there to be looked at.
 */
#include "client/cosmetics/KitGallery.h"

#include <algorithm>

#include "client/services/Emotes.h"
#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/KingSkins.h"
#include "client/cosmetics/StandardBanner.h"
#include "client/kit/LifeBar.h"
#include "client/kit/UiTheme.h"
#include "platform/ColorRect.h"
#include "platform/GridContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/Layer.h"
#include "platform/PanelContainer.h"
#include "platform/SceneTree.h"
#include "platform/Theme.h"
#include "platform/UiScale.h"
#include "platform/VBoxContainer.h"
#include "platform/gallery/Gallery.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// A wooden card with a title band.
VBoxContainer* card(UiTheme& theme, Node* flow, const std::string& title, float width) {
  // Only the width is imposed; the minimum height of 0 lets the content decide how tall the card
  // becomes.
  auto* panel = flow->make_child<PanelContainer>(title);
  panel->set_style(UiTheme::panel_style());
  panel->set_custom_minimum_size({width, 0});
  auto* col = panel->make_child<VBoxContainer>("col");
  col->set_spacing(10);
  auto* head = col->make_child<Control>("head");
  head->set_custom_minimum_size({0, 52});
  // The band goes in before the title because siblings draw in the order they are added; swapped,
  // the band would cover the text.
  auto band = theme.modal_band();
  band->set_anchors_preset(Preset::FullRect);
  head->add(std::move(band));
  auto title_label = theme.label(title, 24, "lilita_one");
  title_label->set_anchors_preset(Preset::FullRect);
  title_label->set_align(HAlign::Center, VAlign::Center);
  head->add(std::move(title_label));
  // Callers get the inner column rather than the panel, so whatever they add lands below the title
  // band.
  return col;
}

// The row belongs to `parent`; the returned pointer is only for adding children to it.
HBoxContainer* row(Node* parent, float spacing = 10) {
  auto* r = parent->make_child<HBoxContainer>("row");
  r->set_spacing(spacing);
  return r;
}

/// A fixed-size holder for a control placed by position.
Control* holder(Node* parent, Vec2 size) {
  // A plain Control does not arrange its children, so they keep the rectangles they were given. It
  // does not grow around them either, which is why the caller must pass a size that covers them
  // all.
  auto* h = parent->make_child<Control>("holder");
  h->set_custom_minimum_size(size);
  h->set_mouse_filter(MouseFilter::Ignore);
  return h;
}

}  // namespace

// The context must already hold its theme, i18n, kings and emotes, all of which are dereferenced
// here. The font and the scale are set ahead of the first control, and the compact flag is read
// once so that the flow and the card width agree. A second call on the same tree adds another
// layer beside the first.
void KitGallery::build(SceneTree& tree, ClientContext& ctx) {
  Theme::set_default_font(ctx.theme->font("plz"));
  UiScale::apply(&tree.window());
  const bool compact = UiScale::compact(&tree.window());
  auto* ui = tree.root().make_child<Layer>("kit");
  auto* bg = ui->make_child<ColorRect>("bg");
  bg->set_color({0.1f, 0.14f, 0.3f, 1});
  bg->set_anchors_preset(Preset::FullRect);
  Node* flow = Gallery::card_flow(ui, compact);
  // Sizes further down derive from this width: the search field is w - 30 and the long bars are w
  // - 40, so 480 in the compact layout and 410 otherwise.
  const float w = compact ? 520 : 450;

  {  // Texts in the three fonts.
    auto* c = card(*ctx.theme, flow, "Textes", w);
    c->add(ctx.theme->label("Bienvenue, seigneur ! « Prêt » …", 22));
    c->add(ctx.theme->label("VICTOIRE", 40, "luckiest_guy", UiTheme::TIER_COLOR("gold"), 6));
    c->add(ctx.theme->label("Grade : " + UiTheme::grade_label(4) + " · " + UiTheme::grade_label_upper(*ctx.i18n, 9),
                            22, "lilita_one", UiTheme::GREEN));
    c->add(ctx.theme->label("Défaite — " + UiTheme::mode_ranked("3v3"), 22, "lilita_one", UiTheme::RED));
  }
  {  // Buttons.
    auto* c = card(*ctx.theme, flow, "Boutons", w);
    auto* r1 = row(c);
    auto play = ctx.theme->plate_button("JOUER", 28);
    // With fill and expand, this button takes the width that the quit button leaves in the row.
    play->set_size_flags_h(kSizeFill | kSizeExpand);
    r1->add(std::move(play));
    r1->add(ctx.theme->plate_button("QUITTER", 28, true));
    auto* r2 = row(c);
    r2->add(ctx.theme->button("Entraînement", 20));
    r2->add(ctx.theme->button("Vendre", 20, {0.7f, 0.2f, 0.18f, 1}));
    auto off = ctx.theme->plate_button("FERMÉ", 24);
    off->set_disabled(true);
    r2->add(std::move(off));
    auto* r3 = row(c);
    r3->add(ctx.theme->icon_button("hg_emote_gg", 72));
    r3->add(ctx.theme->icon_button("hg_emote_angry", 72, true));
    r3->add(ctx.theme->close_button());
    r3->add(ctx.theme->tex_button("btn_blue_gold", 64));
    c->add(ctx.theme->field("Rechercher un ami…", w - 30));
  }
  {  // Grades: crests of every tier, in ally and enemy shades.
    auto* c = card(*ctx.theme, flow, "Grades", w);
    for (bool friendly : {true, false}) {
      auto* r = row(c, 6);
      // Seven crests of 56 with six gaps of 6 make 428, which stays under the narrower card width
      // of 450. For the grades listed, g % 3 gives only 0 or 2 (8 gives 2, 9 gives 0), so shade 1
      // does not appear here.
      for (int g : {0, 2, 3, 5, 6, 8, 9}) r->add(ctx.theme->crest(g, UiTheme::shade_suffix(g % 3, friendly), 56));
    }
  }
  {  // Players: framed avatars with levels, counters.
    auto* c = card(*ctx.theme, flow, "Joueurs", w);
    auto* r = row(c, 14);
    // The three avatars share a null king value and differ in level; the last is also larger, to
    // show the frame at a second size.
    r->add(ctx.kings->framed_avatar(*ctx.theme, Value(), 0, 96));
    r->add(ctx.kings->framed_avatar(*ctx.theme, Value(), 7, 96));
    r->add(ctx.kings->framed_avatar(*ctx.theme, Value(), 42, 120));
    auto* counters = holder(r, {120, 96});
    counters->add(ctx.theme->pill("3", {0, 10}, 46, 22));
    counters->add(ctx.theme->pill("12", {50, 10}, 46, 22));
    counters->add(ctx.theme->pill("9+", {25, 58}, 34));
  }
  {  // Tabs.
    auto* c = card(*ctx.theme, flow, "Onglets", w);
    auto* r = row(c, 8);
    for (const std::string& m : UiTheme::MODES()) {
      auto tab = ctx.theme->pill_tab(UiTheme::mode_ranked(m));
      // The state is set while `tab` still owns the control; after the move below it, the pointer
      // is null. Only the "2v2" tab is lit.
      ctx.theme->pill_tab_state(tab.get(), m == "2v2");
      r->add(std::move(tab));
    }
    auto* tabs = row(c, 12);
    tabs->set_custom_minimum_size({0, 130});
    int i = 0;
    for (const char* icon : {"hg_emote_hello", "hg_emote_cool", "hg_emote_wow"}) {
      auto tab = ctx.theme->skin_tab(icon);
      // The post-increment compares the old index, so the first tab alone is shown as selected.
      ctx.theme->skin_tab_state(tab.get(), icon, i++ == 0);
      tabs->add(std::move(tab));
    }
    auto* dots = row(c, 8);
    for (int k = 0; k < 5; ++k) dots->add(ctx.theme->group_dot());
  }
  {  // Skin grid: a few cells, padded to three rows.
    auto* c = card(*ctx.theme, flow, "Grille", w);
    auto* grid = c->make_child<GridContainer>("grid");
    grid->set_columns(4);
    grid->set_separation(8, 8);
    int n = 0;
    for (const Value& e : ctx.emotes->all()) {
      // The test uses the count before the increment, so five cells are added and the sixth entry
      // ends the loop. With four columns that fills one row and starts a second; a shorter list
      // simply ends sooner.
      if (n++ == 5) break;
      auto cell = ctx.theme->sprite("hg_emote_" + read_text(e, "id"), {0, 0}, {80, 80});
      // The grid sizes its cells from minimum sizes, so the size given to the sprite has to be
      // repeated here.
      cell->set_custom_minimum_size({80, 80});
      grid->add(std::move(cell));
    }
    ctx.theme->pad_skin_grid(grid, {80, 80});
  }
  {  // Plates, panels and life bars.
    auto* c = card(*ctx.theme, flow, "Plaques et barres", w);
    auto* r = row(c, 12);
    // The big plate covers x 0 to 150 and the small one 160 to 230. Both end at y 150, so they
    // share a base line and exactly fill the holder.
    auto* plates = holder(r, {230, 150});
    auto big = ctx.theme->plate();
    big->set_rect({{0, 0}, {150, 150}});
    plates->add(std::move(big));
    auto small = ctx.theme->plate(true);
    small->set_rect({{160, 40}, {70, 110}});
    plates->add(std::move(small));
    auto preview = UiTheme::ig_preview_panel();
    preview->set_custom_minimum_size({170, 150});
    r->add(std::move(preview));
    struct Bar {
      const char* family;
      const char* shade;
      double ratio;
      Vec2 size;
    };
    // The ratios run from 0.15 to a full 1.0, so nearly empty and full bars can be compared across
    // the families.
    for (const Bar b : {Bar{"castle", "a0", 0.8, {w - 40, 30}}, Bar{"castle", "e0", 0.35, {w - 40, 30}},
                        Bar{"camp", "a1", 0.6, {300, 24}}, Bar{"camp", "e2", 0.15, {300, 24}},
                        Bar{"small", "a2", 1.0, {160, 18}}, Bar{"small", "e1", 0.5, {160, 18}}}) {
      auto* bar = c->make_child<LifeBar>(*ctx.theme, b.family, b.shade);
      bar->set_ratio(b.ratio);
      bar->set_custom_minimum_size(b.size);
      // Without fill or expand flags a bar keeps its minimum width; otherwise the column would
      // stretch the short ones to its own width.
      bar->set_size_flags_h(0);
    }
  }
}

// --- cosmetics page ----------------------------------------------------------------------------

namespace {

/// A picture of fixed size, the texture kept in proportion and centred.
void picture_cell(Node* parent, std::shared_ptr<Texture> tex, Vec2 size) {
  // The texture's own size is ignored, so the cell measures `size` whatever the resolution of the
  // picture.
  auto* t = parent->make_child<TextureRect>("picture", std::move(tex));
  t->set_stretch(Stretch::KeepAspectCentered);
  t->set_ignore_texture_size(true);
  t->set_custom_minimum_size(size);
  t->set_mouse_filter(MouseFilter::Ignore);
}

/// A column: a picture over a caption.
VBoxContainer* captioned(UiTheme& theme, Node* parent, std::shared_ptr<Texture> tex, Vec2 size,
                         const std::string& caption) {
  auto* col = parent->make_child<VBoxContainer>("cell");
  col->set_spacing(4);
  picture_cell(col, std::move(tex), size);
  auto name = theme.label(caption, 18, "lilita_one");
  name->set_align(HAlign::Center, VAlign::Center);
  // The caption is at least as wide as the picture, which keeps a short name centred under it.
  name->set_custom_minimum_size({size.x, 0});
  col->add(std::move(name));
  return col;
}

}  // namespace

// Needs the theme, skins, kings and banners of the context. The setup matches build(), but the
// layer has its own name and the cards are wider because they hold rows of figures.
void KitGallery::build_cosmetics(SceneTree& tree, ClientContext& ctx) {
  Theme::set_default_font(ctx.theme->font("plz"));
  UiScale::apply(&tree.window());
  const bool compact = UiScale::compact(&tree.window());
  auto* ui = tree.root().make_child<Layer>("cosmetics");
  auto* bg = ui->make_child<ColorRect>("bg");
  bg->set_color({0.1f, 0.14f, 0.3f, 1});
  bg->set_anchors_preset(Preset::FullRect);
  Node* flow = Gallery::card_flow(ui, compact);
  const std::vector<std::string> kings = ctx.skins->ids();

  {  // The ready-made kings, full figure.
    auto* c = card(*ctx.theme, flow, "Rois", compact ? 1020 : 1240);
    auto* r = row(c, 12);
    for (const std::string& id : kings)
      captioned(*ctx.theme, r, ctx.kings->body_texture(ctx.kings->config_of(Value(id)), 300), {190, 300},
                ctx.skins->display_name(id));
  }
  {  // Avatars: the framed heads of the widget kit, then heads bare and crowned.
    auto* c = card(*ctx.theme, flow, "Avatars", compact ? 1020 : 560);
    auto* framed = row(c, 10);
    int level = 1;
    // The level only varies the badge: the first king shows 7, the second 14, the third 21.
    for (const std::string& id : kings) framed->add(ctx.kings->framed_avatar(*ctx.theme, Value(id), level++ * 7, 80));
    auto* heads = row(c, 10);
    for (const std::string& id : {std::string("king_noble"), std::string("king_dread")}) {
      const Value config = ctx.kings->config_of(Value(id));
      // Each king gives two neighbouring heads of the same height, one drawn from the resolved
      // config and one asked for directly by id.
      picture_cell(heads, ctx.kings->head_texture(config, 150, true), {120, 150});
      picture_cell(heads, ctx.kings->head_of(Value(id), 150), {120, 150});
    }
  }
  {  // Banners: every flag shape and every cloth, with the poles and emblems in turn; the last one plain.
    const Value flags = ctx.banners->pieces("flag"), cloths = ctx.banners->colors(),
                poles = ctx.banners->pieces("pole"), emblems = ctx.banners->pieces("emblem");
    auto* c = card(*ctx.theme, flow, "Bannières", compact ? 1020 : 1200);
    auto* r = row(c, 12);
    // The longer of the two lists sets the number of banners, so each flag and each cloth appears
    // at least once. Poles and emblems do not raise it. When both lists are empty no banner is
    // drawn.
    const size_t n = std::max(flags.size(), cloths.size());
    // Wraps round the shorter lists: with 3 flags and 5 cloths, the flags go 0, 1, 2, 0, 1. The
    // empty test comes first because a modulo by zero is undefined.
    auto nth = [](const Value& list, size_t i) { return list.empty() ? Value() : list[i % list.size()]; };
    for (size_t i = 0; i < n; ++i) {
      Value config = Value::object();
      config["flag"] = read_text(nth(flags, i), "id");
      config["cloth"] = read_text(nth(cloths, i), "id");
      config["pole"] = read_text(nth(poles, i), "id");
      // i + 1 == n picks the last banner, so a single banner would have no emblem.
      config["emblem"] = i + 1 == n ? std::string() : read_text(nth(emblems, i), "id");
      captioned(*ctx.theme, r, ctx.banners->texture_of(Value(ctx.banners->pack(config)), 300), {180, 300},
                read_text(nth(cloths, i), "label"));
    }
  }
}

}  // namespace vh::client
