/*
 * Fills a scene tree with two layers: a world painted by a draw callback, then a page of titled
 * cards that puts the controls into varied states. Small local helpers paint the sample textures
 * pixel by pixel and create preconfigured nodes, handing back plain pointers so that the caller
 * can go on adjusting them. The build runs from the outside in: font and scale, world, page frame,
 * then one block per card, and a single layout pass at the end. The textures are held by shared
 * pointers, so several controls show the same image.
 */
#include "platform/gallery/Gallery.h"

#include <cmath>

#include "platform/Button.h"
#include "platform/CenterContainer.h"
#include "platform/CheckButton.h"
#include "platform/ColorRect.h"
#include "platform/FlowContainer.h"
#include "platform/GridContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/Layer.h"
#include "platform/LineEdit.h"
#include "platform/MarginContainer.h"
#include "platform/NinePatchRect.h"
#include "platform/OptionButton.h"
#include "platform/Node2D.h"
#include "platform/PanelContainer.h"
#include "platform/ProgressBar.h"
#include "platform/SceneTree.h"
#include "platform/ScrollContainer.h"
#include "platform/Slider.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/Theme.h"
#include "platform/TooltipView.h"
#include "platform/UiScale.h"
#include "platform/VBoxContainer.h"

namespace vh::ui {

namespace {

// Integer division groups pixels into squares of `cell` pixels, and the parity of column plus row
// picks the colour. With a cell of 8, pixel (0,0) sums to 0 and takes `b`, (8,0) sums to 1 and
// takes `a`, and (8,8) sums to 2 and takes `b` again. `cell` must not be zero.
std::shared_ptr<Texture> checker(int w, int h, int cell, Rgba a, Rgba b) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.set(x, y, ((x / cell) + (y / cell)) % 2 ? a : b);
  return Texture::from_image("checker", std::move(img));
}

// A two-frame sheet: a warm disc, then a cool one.
std::shared_ptr<Texture> sheet() {
  // The sheet starts transparent, so the pixels skipped outside the discs need no write of their
  // own.
  Image img(128, 64, {0, 0, 0, 0});
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Pixels run from 0 to 63, so the centre lies at 31.5, between two pixels, which keeps the
        // disc symmetric.
        float dx = x - 31.5f, dy = y - 31.5f;
        // Comparing squares avoids a root. On the middle rows, x = 3 gives 28.5 squared and is
        // skipped, while x = 4 gives 27.5 squared and is painted, so each disc keeps a transparent
        // rim inside its frame.
        if (dx * dx + dy * dy > 28 * 28) continue;
        // The shade falls from top to bottom, 190 at y = 32 for instance. It cannot exceed 240, so
        // it fits the byte.
        uint8_t shade = uint8_t(140 + 100 * (1 - y / 64.0f));
        img.set(f * 64 + x, y, f == 0 ? Rgba{shade, uint8_t(shade / 2), 40, 255} : Rgba{40, uint8_t(shade / 2), shade, 255});
      }
  return Texture::from_image("sheet", std::move(img));
}

// A frame for nine-patch looks: gold border 12 px, dark middle.
std::shared_ptr<Texture> frame() {
  Image img(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      // Distance to the nearest side, 0 on the outermost pixels: 0 to 3 is the dark rim, 4 to 11
      // the gold, and 12 upwards the middle.
      int edge = std::min(std::min(x, y), std::min(47 - x, 47 - y));
      img.set(x, y, edge < 4 ? Rgba{120, 80, 20, 255} : edge < 12 ? Rgba{230, 180, 60, 255} : Rgba{40, 30, 60, 230});
    }
  return Texture::from_image("frame", std::move(img));
}

// With no outline asked for, the label's own outline settings stay untouched. The label is
// returned so that a caller can chain further settings.
Label* label(Node* parent, const std::string& text, int size, Color c = kWhite, float outline = 0) {
  auto* l = parent->make_child<Label>("label", text);
  l->set_font_size(size);
  l->set_color(c);
  if (outline > 0) {
    l->set_outline_size(outline);
    l->set_outline_color({0, 0, 0, 0.85f});
  }
  return l;
}

// A titled card of the gallery.
VBoxContainer* card(Node* flow, const std::string& title, float width) {
  // The result is the inner column, not this panel, so what a caller adds stacks under the title
  // and inside the content margin.
  auto* panel = flow->make_child<PanelContainer>(title);
  StyleBox s = StyleBox::flat({0.12f, 0.14f, 0.22f, 0.94f}, 14);
  s.border = {2, 2, 2, 5};
  s.border_color = {0.05f, 0.06f, 0.1f, 1};
  s.shadow_size = 6;
  s.shadow_color = {0, 0, 0, 0.35f};
  s.set_content_margin_all(14);
  panel->set_style(s);
  // A minimum, not a fixed size: the zero height leaves the content to decide how tall the card
  // is.
  panel->set_custom_minimum_size({width, 0});
  auto* col = panel->make_child<VBoxContainer>("col");
  col->set_spacing(8);
  label(col, title, 22, {1, 0.85f, 0.4f}, 3);
  return col;
}

Button* text_button(Node* parent, const std::string& text, Color bg) {
  auto* b = parent->make_child<Button>("button", text);
  b->set_flat_color_styles(bg);
  b->set_font_size(20);
  b->set_outline(4, {0, 0, 0, 0.85f});
  return b;
}

void build_world(SceneTree& tree) {
  auto* world = tree.root().make_child<Layer>("world");
  world->set_view({0, 0}, 1);
  auto* ground = world->make_child<Node2D>("ground");
  auto font = Theme::default_font();
  // The font is captured by value because the callback can run after this function has returned;
  // the copy also keeps the font alive.
  ground->set_draw_callback([font](DrawList& d) {
    d.draw_rect({{0, 0}, {4000, 4000}}, {0.18f, 0.3f, 0.16f, 1});
    std::vector<Vec2> road;
    // 25 points, from x = 80 to x = 2240, waving within 160 units either side of y = 700.
    for (int i = 0; i <= 24; ++i) road.push_back({80.0f + i * 90.0f, 700 + 160 * std::sin(i * 0.55f)});
    // The same path is drawn twice: the narrower, lighter stroke on top leaves a darker verge of
    // 10 units on each side.
    d.draw_polyline(road, {0.35f, 0.25f, 0.15f, 0.65f}, 64);
    d.draw_polyline(road, {0.75f, 0.62f, 0.4f, 0.28f}, 44);
    d.draw_polyline({{300, 200}, {700, 260}, {420, 420}, {900, 380}}, {0.9f, 0.9f, 1, 0.45f}, 30);
    for (int k = 0; k < 5; ++k) {
      Vec2 c{260.0f + k * 380.0f, 940};
      d.draw_disc(c, 60, {0.2f + 0.15f * k, 0.4f, 0.9f - 0.15f * k, 1});
      d.draw_ring(c, 60, 8, kBlack);
      // Angles are in radians. The arc grows by 1.2 per disc, so the fifth sweeps 6.0, just short
      // of a full turn, and its ends do not meet.
      d.draw_arc(c, 78, -1.57f, -1.57f + 1.2f * (k + 1), {1, 0.8f, 0.2f, 1}, 10);
      // The fixed offset suits one digit at size 40. Without a default font the number is left out
      // and the shapes are still drawn.
      if (font) d.draw_text(font, 40, {c.x - 12, c.y + 14}, std::to_string(k + 1), kWhite, 6, {0, 0, 0, 0.85f});
    }
    d.draw_polygon({{1600, 150}, {1850, 220}, {1780, 420}, {1560, 380}}, {0.6f, 0.2f, 0.2f, 0.8f});
  });
}

}  // namespace

// `compact` changes just the margin here; the card width is the caller's choice. Cards belong in
// the innermost node, which is why that one is returned.
Node* Gallery::card_flow(Node* layer, bool compact) {
  auto* page = layer->make_child<MarginContainer>("page");
  page->set_anchors_preset(Preset::FullRect);
  page->set_margin_all(compact ? 12 : 24);
  page->set_mouse_filter(MouseFilter::Ignore);
  auto* scroll = page->make_child<ScrollContainer>("scroll");
  scroll->set_mouse_filter(MouseFilter::Pass);
  auto* flow = scroll->make_child<FlowContainer>("cards");
  flow->set_separation(18, 18);
  flow->set_mouse_filter(MouseFilter::Ignore);
  return flow;
}

std::string Gallery::default_font_path() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// The compact choice is made once, so margins and card widths do not follow a later window resize.
// Nothing is cleared first: a second call on the same tree would add both layers again.
void Gallery::build(SceneTree& tree, std::shared_ptr<Font> font) {
  // Must come before `build_world`, which reads the default font for its callback.
  Theme::set_default_font(font);
  UiScale::apply(&tree.window());
  bool compact = UiScale::compact(&tree.window());
  build_world(tree);

  auto* ui = tree.root().make_child<Layer>("ui");
  Node* flow = card_flow(ui, compact);
  const float w = compact ? 500 : 440;

  auto checker_tex = checker(64, 48, 8, {230, 230, 240, 255}, {90, 100, 130, 255});
  auto sheet_tex = sheet();
  auto frame_tex = frame();

  // Text.
  {
    auto* c = card(flow, "Texte", w);
    // Accents, a ligature, quotes, a dash and an ellipsis share this line, so a font that lacks
    // one of these glyphs shows it here.
    label(c, "Une étape à la forêt — « déjà » … œuvre · 3 × 4", 18);
    label(c, "CONTOUR ÉPAIS", 30, {1, 0.95f, 0.7f}, 6);
    auto* centred = label(c, "Centré", 18, {0.7f, 1, 0.7f});
    centred->set_align(HAlign::Center, VAlign::Center);
    auto* right = label(c, "À droite", 18, {0.7f, 0.85f, 1});
    right->set_align(HAlign::Right, VAlign::Top);
    auto* wrapped = label(c, "Ce texte se replie sur plusieurs lignes quand la carte est trop étroite pour lui.", 16);
    wrapped->set_autowrap(true);
    auto* cut = label(c, "Un texte bien trop long pour sa boîte, coupé par des points de suspension", 16);
    cut->set_overrun(Overrun::Ellipsis);
  }
  // Buttons.
  {
    auto* c = card(flow, "Boutons", w);
    auto* row = c->make_child<HBoxContainer>("row");
    row->set_spacing(10);
    auto* play = text_button(row, "JOUER", {0.16f, 0.3f, 0.75f});
    // The one button in this row flagged to expand, so it takes the width the other two leave.
    play->set_size_flags_h(kSizeFill | kSizeExpand);
    play->set_tooltip("Lancer une partie");
    text_button(row, "Annuler", {0.7f, 0.2f, 0.18f});
    auto* off = text_button(row, "Fermé", {0.16f, 0.3f, 0.75f});
    off->set_disabled(true);
    auto* flat = c->make_child<Button>("flat", "Bouton plat");
    flat->set_flat(true);
    flat->set_font_size(18);
    auto* pics = c->make_child<HBoxContainer>("pics");
    pics->set_spacing(10);
    auto* tb = pics->make_child<TextureButton>("tex_button", frame_tex);
    tb->set_ignore_texture_size(true);
    tb->set_custom_minimum_size({64, 64});
    // No region is set, so this button shows both frames. The 128 by 64 sheet kept at its aspect
    // in 120 by 64 comes out at 120 by 60.
    auto* tb2 = pics->make_child<TextureButton>("sheet_button", sheet_tex);
    tb2->set_stretch(Stretch::KeepAspectCentered);
    tb2->set_ignore_texture_size(true);
    tb2->set_custom_minimum_size({120, 64});
    auto* check = c->make_child<CheckButton>("check", "Musique");
    check->set_on_no_signal(true);
    c->make_child<CheckButton>("check2", "Effets sonores");
  }
  // Inputs.
  {
    auto* c = card(flow, "Saisie", w);
    auto* name = c->make_child<LineEdit>("Edit");
    name->set_placeholder("Pseudo");
    auto* filled = c->make_child<LineEdit>("filled");
    filled->set_text("Zoé « la brave »");
    auto* pass = c->make_child<LineEdit>("password");
    pass->set_text("motdepasse");
    pass->set_secret(true);
    auto* slider = c->make_child<Slider>("volume");
    slider->set_value_no_signal(0.65);
    auto* opt = c->make_child<OptionButton>("language");
    opt->add_item("Français");
    opt->add_item("English");
    opt->set_font_size(18);
    auto* bar = c->make_child<ProgressBar>("progress");
    bar->set_value(42);
    bar->set_custom_minimum_size({0, 22});
  }
  // Pictures.
  {
    auto* c = card(flow, "Images", w);
    auto* grid = c->make_child<GridContainer>("modes");
    grid->set_columns(4);
    grid->set_separation(8, 8);
    // Eight entries fill two rows of four. The last one is replaced inside the loop, so its value
    // here has no lasting effect.
    const Stretch modes[] = {Stretch::Scale, Stretch::Tile, Stretch::KeepCentered, Stretch::KeepAspectCentered,
                             Stretch::KeepAspectCovered, Stretch::Keep, Stretch::KeepAspect, Stretch::Scale};
    int i = 0;
    for (Stretch m : modes) {
      auto* bg = grid->make_child<ColorRect>("cell", Color{0.05f, 0.05f, 0.08f, 1});
      // The cell's shape differs slightly from the 64 by 48 checker, which tells the modes apart:
      // kept at its aspect, the picture fits at 90 by 67.5 and covers at about 93 by 70.
      bg->set_custom_minimum_size({90, 70});
      bg->set_mouse_filter(MouseFilter::Pass);
      auto* pic = bg->make_child<TextureRect>("pic", i == 7 ? sheet_tex : checker_tex);
      pic->set_anchors_preset(Preset::FullRect);
      pic->set_ignore_texture_size(true);
      pic->set_stretch(m);
      // This index is tied to the array above: adding or removing a mode means moving it, here and
      // where the texture is picked.
      if (i == 7) {
        pic->set_region({{64, 0}, {64, 64}});  // second frame
        pic->set_flip(true, false);
        pic->set_stretch(Stretch::KeepAspectCentered);
      }
      ++i;
    }
    auto* np = c->make_child<NinePatchRect>("nine_patch", frame_tex);
    // 14 takes in the 12 pixel border plus 2 of the middle, leaving a 20 pixel centre to stretch.
    np->set_patch_margins(14, 14, 14, 14);
    np->set_custom_minimum_size({0, 60});
    auto* tinted = c->make_child<HBoxContainer>("tints");
    // Factors above 1 brighten the disc and factors below 1 dim it; white is the reference.
    for (Color m : {kWhite, Color{1.15f, 1.15f, 1.15f, 1}, Color{0.55f, 0.55f, 0.58f, 1}, Color{1.6f, 1.35f, 0.7f, 1}}) {
      auto* p = tinted->make_child<TextureRect>("tint", sheet_tex);
      p->set_region({{0, 0}, {64, 64}});
      p->set_modulate(m);
    }
  }
  // Containers and boxes.
  {
    auto* c = card(flow, "Boîtes", w);
    auto* styles = c->make_child<HBoxContainer>("styles");
    styles->set_spacing(12);
    const float radii[] = {0, 8, 20};
    for (float r : radii) {
      auto* p = styles->make_child<PanelContainer>("style");
      StyleBox s = StyleBox::flat({0.42f, 0.26f, 0.13f, 1}, r);
      s.border = {3, 3, 3, 5};
      s.border_color = {0.22f, 0.12f, 0.05f, 1};
      s.set_content_margin_all(12);
      // Exact comparison works because `r` is copied from the literal 20, which a float holds
      // exactly.
      if (r == 20) {
        s.shadow_size = 8;
        s.shadow_color = Color::from_hex("#001a56");
      }
      p->set_style(s);
      p->set_size_flags_h(kSizeFill | kSizeExpand);
      label(p, "r=" + std::to_string(int(r)), 16);
    }
    auto* inner = c->make_child<ScrollContainer>("list");
    // Eight rows of at least 30 need 240 units, more than the 110 given here, so the list has
    // something to scroll.
    inner->set_custom_minimum_size({0, 110});
    auto* rows = inner->make_child<VBoxContainer>("rows");
    for (int k = 1; k <= 8; ++k) {
      auto* row = rows->make_child<ColorRect>("row", k % 2 ? Color{1, 1, 1, 0.08f} : Color{1, 1, 1, 0.03f});
      row->set_custom_minimum_size({0, 30});
      label(row, "Ligne " + std::to_string(k), 16)->set_offsets(8, 4, 0, 0);
    }
    auto* centre = c->make_child<CenterContainer>("centre");
    // At this height the dot, 22 tall, has 14 units free above and below.
    centre->set_custom_minimum_size({0, 50});
    auto* dot = centre->make_child<ColorRect>("dot", Color{0.62f, 0.5f, 0.4f, 1});
    dot->set_custom_minimum_size({18, 22});
  }
  // Added after the cards, so it comes last among the layer's children; the layer takes ownership.
  ui->add(std::make_unique<TooltipView>());
  // Runs once all nodes exist, since sizes depend on the children.
  tree.layout();
}

}  // namespace vh::ui
