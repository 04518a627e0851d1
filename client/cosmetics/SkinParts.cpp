/*
 * Builds the controls that the cosmetics editors have in common, from single pictures and plates
 * to the parchment with its groups, grid and note. Each builder hands its control to the given
 * parent, which owns it, and returns plain pointers for later updates. For a Parchment, build()
 * must come first because the other operations, apart from grid_size(), use the pointers it sets.
 * place() then gives the parts their rectangles, and fill_groups() fits its labels to the width
 * the groups box has at that moment. Presses are passed on through callbacks or signals, so no
 * selection is stored here.
 */
#include "client/cosmetics/SkinParts.h"

#include "client/services/I18n.h"
#include "client/kit/UiTheme.h"
#include "platform/VBoxContainer.h"

namespace vh::client::skin_parts {

using namespace vh::ui;

namespace {
constexpr float ROW_SPACING = 12;
// Used only for measuring; it has to agree with the width of the theme's group dot, or the fitting
// in fill_groups() will be off.
constexpr float DOT_WIDTH = 18;
}  // namespace

// The texture may be null, as in preview(), which leaves a picture to be filled later. Since the
// pointer is ignored, a picture laid over a button does not swallow its presses.
TextureRect* picture(Control* parent, const std::string& name, std::shared_ptr<Texture> t, const Rect2& r) {
  auto* p = parent->make_child<TextureRect>(name, std::move(t));
  p->set_ignore_texture_size(true);
  p->set_stretch(Stretch::KeepAspectCentered);
  p->set_mouse_filter(MouseFilter::Ignore);
  p->set_rect(r);
  return p;
}

Control* title_row(UiTheme& theme, Control* parent, const std::string& crest, const std::string& title) {
  auto* row = parent->make_child<HBoxContainer>("TitleRow");
  row->set_spacing(14);
  row->set_mouse_filter(MouseFilter::Ignore);
  auto icon = theme.sprite(crest, {0, 0}, {76, 76});
  // The box lays out by minimum size, so the icon's size is repeated; shrinking to the centre
  // keeps it from being stretched when the title is taller.
  icon->set_custom_minimum_size({76, 76});
  icon->set_size_flags_v(kSizeShrinkCenter);
  row->add(std::move(icon));
  auto label = theme.label(title, 52, "lilita_one");
  label->set_size_flags_v(kSizeShrinkCenter);
  row->add(std::move(label));
  return row;
}

// Returns the value labels in the order of `rows`, so the caller fills the label at index i for
// row i. They start out empty.
std::vector<Label*> stat_plate(UiTheme& theme, Control* plate, const std::vector<StatRow>& rows) {
  auto* column = plate->make_child<VBoxContainer>("Stats");
  column->set_anchors_preset(Preset::FullRect);
  column->set_offsets(24, 20, -24, -20);
  column->set_spacing(2);
  column->set_mouse_filter(MouseFilter::Ignore);
  std::vector<Label*> values;
  for (const StatRow& r : rows) {
    auto* line = column->make_child<HBoxContainer>(r.icon);
    line->set_spacing(10);
    // Expanding vertically, the lines share out the plate's height whatever their number.
    line->set_size_flags_v(kSizeFill | kSizeExpand);
    line->set_mouse_filter(MouseFilter::Ignore);
    auto icon = theme.sprite(r.icon, {0, 0}, {34, 34});
    icon->set_custom_minimum_size({34, 34});
    icon->set_size_flags_v(kSizeShrinkCenter);
    line->add(std::move(icon));
    auto caption = theme.label(r.caption, 17);
    // The expanding caption takes the spare width and so pushes the value to the right edge.
    caption->set_size_flags_h(kSizeFill | kSizeExpand);
    caption->set_align(HAlign::Left, VAlign::Center);
    line->add(std::move(caption));
    auto value = theme.label("", 22, "lilita_one");
    // The caller writes finished values here, which must not be looked up as translation keys.
    value->set_auto_translate(false);
    value->set_align(HAlign::Right, VAlign::Center);
    values.push_back(line->add(std::move(value)));
  }
  return values;
}

// `values` is overwritten, not appended to. Its pointers live as long as the returned plate.
Control* stats_plate(UiTheme& theme, Control* parent, const std::vector<StatRow>& rows,
                     std::vector<Label*>& values) {
  auto plate = theme.plate(true);
  plate->set_name("StatsPlate");
  Control* p = parent->add(std::move(plate));
  values = stat_plate(theme, p, rows);
  return p;
}

Control* blurb(UiTheme& theme, Control* parent, const std::string& name, const std::string& text) {
  auto plate = theme.plate(true);
  plate->set_name(name);
  auto label = theme.label(text, 17);
  label->set_autowrap(true);
  label->set_align(HAlign::Center, VAlign::Center);
  label->set_anchors_preset(Preset::FullRect);
  // The insets give autowrap its line width: the plate's width less 44.
  label->set_offsets(22, 12, -22, -12);
  plate->add(std::move(label));
  return parent->add(std::move(plate));
}

Preview preview(UiTheme& theme, Control* parent, float inset_x, float inset_y) {
  auto panel = UiTheme::ig_preview_panel();
  panel->set_name("Preview");
  panel->set_mouse_filter(MouseFilter::Ignore);
  Preview out;
  out.box = parent->add(std::move(panel));
  // The ground is added before the figure so that the figure draws on top of it.
  auto* ground = out.box->make_child<TextureRect>("Ground", theme.tex("hg_preview_map"));
  ground->set_ignore_texture_size(true);
  ground->set_stretch(Stretch::KeepAspectCovered);
  ground->set_anchors_preset(Preset::FullRect);
  ground->set_offsets(6, 6, -6, -6);
  ground->set_mouse_filter(MouseFilter::Ignore);
  // The 10 by 10 rectangle is provisional: the anchors and offsets that follow tie the picture to
  // the box, `inset_x` in from the left and right and `inset_y` from the top and bottom.
  out.picture = picture(out.box, "Standing", nullptr, {{0, 0}, {10, 10}});
  out.picture->set_anchors_preset(Preset::FullRect);
  out.picture->set_offsets(inset_x, inset_y, -inset_x, -inset_y);
  return out;
}

// Rebuilds the row from scratch, so pointers from an earlier call must be replaced by the returned
// ones. The labels come back in the order of `groups`, even when they are spread over two lines.
std::vector<Label*> fill_groups(UiTheme& theme, const I18n& i18n, VBoxContainer* box,
                                const std::vector<std::pair<std::string, std::string>>& groups, const std::string& current,
                                const std::function<void(const std::string&)>& pick) {
  for (size_t i = 0; i < box->child_count(); ++i) box->child(i)->queue_free();
  // The largest size up to 24 at which the labels (as shown, translated)
  // and their dots fit one line; below 18, two lines at 17.
  const auto font = theme.font("lilita_one");
  // Zero until the box has been laid out. The tests on `room` then skip the fitting, giving one
  // line at size 24 until a later call knows the width.
  const float room = box->size().x;
  auto width_at = [&](int size, size_t from, size_t to) {
    // Each gap holds a dot with spacing on both sides, 18 + 2 * 12 = 42, so three labels need 84
    // beyond their text.
    float w = (to - from - 1) * (DOT_WIDTH + 2 * ROW_SPACING);
    // Measures the translated text because that is what will be displayed; without a font only the
    // gaps count.
    for (size_t i = from; i < to; ++i) w += font ? font->width(i18n.t(groups[i].second), size) : 0;
    return w;
  };
  int size = 24;
  while (size > 18 && room > 0 && width_at(size, 0, groups.size()) > room) --size;
  size_t split = groups.size();
  // Still too wide at 18: break the line, provided there are at least two labels to separate.
  if (room > 0 && width_at(size, 0, groups.size()) > room && groups.size() > 1) {
    size = 17;
    // The first line grows while one more label keeps it within half the total width, and the
    // second keeps at least one. Four labels of 100 total 526, so half is 263: two labels take 242
    // and fit, three take 384 and do not, so the split is 2 and 2.
    split = 1;
    while (split + 1 < groups.size() && width_at(size, 0, split + 1) <= width_at(size, 0, groups.size()) / 2) ++split;
  }
  std::vector<Label*> labels;
  HBoxContainer* row = nullptr;
  for (size_t i = 0; i < groups.size(); ++i) {
    // Dots go only between labels of the same line, so a label that opens a line gets none.
    if (i == 0 || i == split) {
      row = box->make_child<HBoxContainer>("Row");
      row->set_spacing(ROW_SPACING);
      row->set_alignment(BoxAlign::Center);
      row->set_mouse_filter(MouseFilter::Ignore);
    } else {
      row->add(theme.group_dot());
    }
    const std::string id = groups[i].first;
    auto label = theme.label(groups[i].second, size, "lilita_one", id == current ? GROUP_ON : GROUP_OFF, 0);
    label->set_name(id);
    label->set_size_flags_v(kSizeShrinkCenter);
    // The row ignores the pointer, so each label has to take it for itself.
    label->set_mouse_filter(MouseFilter::Stop);
    label->set_hand_cursor(true);
    // `pick` and `id` are copied because the handler outlives this call. Only a left press is
    // marked as used; other events are left untouched.
    label->gui_input_signal.connect([pick, id](const InputEvent& ev, bool& used) {
      if (!ev.is_press(kButtonLeft)) return;
      used = true;
      pick(id);
    });
    labels.push_back(row->add(std::move(label)));
  }
  return labels;
}

void Parchment::build(UiTheme& theme, Control* parent) {
  auto s = std::make_unique<TextureRect>("panel", theme.tex("hg_parchment"));
  s->set_ignore_texture_size(true);
  s->set_stretch(Stretch::Scale);
  // The sheet stops the pointer, so a press on bare parchment does not reach what lies behind it.
  s->set_mouse_filter(MouseFilter::Stop);
  sheet = parent->add(std::move(s));
  auto t = theme.label("", 40, "lilita_one");
  t->set_align(HAlign::Center, VAlign::Center);
  title = sheet->add(std::move(t));
  tabs = sheet->make_child<Control>("Tabs");
  tabs->set_mouse_filter(MouseFilter::Ignore);
  groups = sheet->make_child<VBoxContainer>("Groups");
  groups->set_alignment(BoxAlign::Center);
  groups->set_mouse_filter(MouseFilter::Ignore);
  scroll = sheet->make_child<ScrollContainer>("GridScroll");
  // Scrolls vertically only; the columns are chosen to fit the width.
  scroll->set_scroll_modes(false, true);
  scroll->set_clip_contents(true);
  // With Pass on both the scroll box and the grid, events over the grid can still travel up to the
  // scroll box.
  scroll->set_mouse_filter(MouseFilter::Pass);
  grid = scroll->make_child<GridContainer>("Grid");
  grid->set_separation(16, 14);
  grid->set_mouse_filter(MouseFilter::Pass);
  auto n = theme.label("", 22, "plz", UiTheme::TEXT_DARK, 0);
  n->set_autowrap(true);
  n->set_align(HAlign::Left, VAlign::Top);
  // Added after the scroll box, and so drawn over it; it stays hidden until show_note().
  note = sheet->add(std::move(n));
  note->hide();
}

// The compact sheet sits at a fixed place: 630 by 900 at (440, 150) spans to (1070, 1050). The
// wide one hangs from the top right corner, so it follows the window's right edge. The result is
// true only when the column count changed, which tells the caller to refill the grid.
bool Parchment::place(bool compact_layout, Vec2 wide, Vec2 compact, Vec2 at, float note_width, int columns) {
  const Vec2 p = compact_layout ? compact : wide;
  if (compact_layout) {
    sheet->set_anchors(0, 0, 0, 0);
    sheet->set_offsets(at.x, at.y, at.x + p.x, at.y + p.y);
  } else {
    sheet->set_anchors(1, 0, 1, 0);
    sheet->set_offsets(-p.x, 0, 0, p.y);
  }
  // The inner parts are placed as fractions of the sheet, so they keep to the same areas of the
  // stretched parchment picture at either size.
  const float left = p.x * UiTheme::PARCHMENT_LEFT;
  const float width = p.x * (UiTheme::PARCHMENT_RIGHT - UiTheme::PARCHMENT_LEFT);
  title->set_rect({{left, p.y * 0.05f}, {width, 64}});
  tabs->set_rect({{left, p.y * 0.13f}, {width, p.y * 0.14f}});
  groups->set_rect({{left, p.y * UiTheme::PARCHMENT_TABS}, {width, 48}});
  const float top = p.y * UiTheme::PARCHMENT_GRID;
  // The box ends at nine tenths of the height: for a sheet 900 high, its bottom is at 810 wherever
  // the grid starts.
  scroll->set_rect({{left, top}, {width, p.y * 0.9f - top}});
  note->set_rect({{left, top}, {note_width, 80}});
  note->set_custom_minimum_size({note_width, 0});
  if (grid->columns() == columns) return false;
  grid->set_columns(columns);
  return true;
}

// Children queued for freeing are still in the list for a while, so they are left out; otherwise a
// count just after a refill would include the old cells. Gives 0 before build().
size_t Parchment::grid_size() const {
  size_t n = 0;
  if (grid)
    for (size_t i = 0; i < grid->child_count(); ++i)
      if (!grid->child(i)->is_queued_for_free()) ++n;
  return n;
}

void Parchment::clear() {
  UiTheme::clear_grid(grid);
  note->set_text("");
  note->hide();
  // Without this, a short group opened after a long one could start at the old scroll position.
  scroll->set_scroll({0, 0});
}

// The note starts at the same corner as the grid, so call clear() first to keep the two from
// overlapping.
void Parchment::show_note(const std::string& text) {
  note->set_text(text);
  note->show();
}

TextureButton* star(UiTheme& theme, Control* cell, Vec2 cell_size, bool on) {
  auto s = std::make_unique<TextureButton>("star", theme.tex("hg_fav"));
  s->set_ignore_texture_size(true);
  s->set_stretch(Stretch::KeepAspectCentered);
  // Sits 4 in from the cell's right and bottom edges. As a button of its own inside the cell, it
  // reports its presses separately; the caller connects them.
  s->set_rect({{cell_size.x - STAR_SIDE - 4, cell_size.y - STAR_SIDE - 4}, {STAR_SIDE, STAR_SIDE}});
  // Both states use the same texture; only the opacity tells a favourite from the rest.
  s->set_modulate({1, 1, 1, on ? 1.0f : STAR_DIM});
  return cell->add(std::move(s));
}

}  // namespace vh::client::skin_parts
