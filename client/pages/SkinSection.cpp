/*
 * Drives a parchment of skins for one subject at a time, with the base skin as the grid's real
 * cell and a star that toggles a stored favourite. A derived class names the subject, paints the
 * cell and reacts to the tabs through the virtual methods. build_parchment has to run first, since
 * refill and layout_changed do nothing without the sheet. From then on a change of group or star
 * goes through refill or fill_grid, which rebuild the controls from group_ and favourites_.
 */
#include "client/pages/SkinSection.h"

#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "client/kit/UiTheme.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

// The theme, settings and translations are kept as references and fav_key as a bare pointer, so
// they must outlive the section. group_ starts from the member all_group_, because the parameter
// has been moved from by then.
SkinSection::SkinSection(const ClientContext& ctx, std::string name, const char* fav_key, std::string all_group,
                         std::string all_label, Vec2 compact, Vec2 at, float compact_note_width)
    : Control(std::move(name)),
      theme_(*ctx.theme),
      settings_(*ctx.settings),
      i18n_(*ctx.i18n),
      fav_key_(fav_key),
      all_group_(std::move(all_group)),
      all_label_(std::move(all_label)),
      compact_size_(compact),
      compact_at_(at),
      compact_note_width_(compact_note_width),
      group_(all_group_) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

void SkinSection::build_parchment(const std::vector<Tab>& tabs) {
  // A missing or non-object setting starts as an empty object, so toggle_favourite can index it by
  // subject.
  const Value stored = settings_.value(fav_key_);
  favourites_ = stored.is_object() ? stored : Value::object();
  tabs_ = tabs;
  sheet_.build(theme_, this);
  sheet_.grid->set_columns(COLUMNS);
  for (size_t i = 0; i < tabs_.size(); ++i) {
    auto button = theme_.skin_tab("hg_tab_" + tabs_[i].id + "_off", 100);
    button->set_name(tabs_[i].id);
    button->set_tooltip(tabs_[i].tooltip);
    button->set_position({118.0f * static_cast<float>(i), 0});
    TextureButton* b = sheet_.tabs->add(std::move(button));
    const std::string id = tabs_[i].id;
    b->pressed.connect([this, id] { tab_pressed(id); });
    tab_buttons_.push_back(b);
  }
}

void SkinSection::mark_tabs(const std::string& selected) {
  for (size_t i = 0; i < tab_buttons_.size(); ++i) {
    const bool on = tabs_[i].id == selected;
    theme_.skin_tab_state(tab_buttons_[i], "hg_tab_" + tabs_[i].id + (on ? "" : "_off"), on);
  }
}

void SkinSection::set_title(const std::string& text) { sheet_.title->set_text(text); }

TextureButton* SkinSection::make_info_button(Control* parent, const std::string& tooltip, const std::string& text) {
  auto b = theme_.tex_button("btn_info_round", 44);
  b->set_name("Info");
  b->set_tooltip(tooltip);
  info_button_ = parent->add(std::move(b));
  // Translated at the press, not when the button is built.
  info_button_->pressed.connect([this, text] { info.emit(i18n_.t(text)); });
  return info_button_;
}

bool SkinSection::is_favourite(const std::string& id) const { return read_bool(favourites_, id.c_str(), false); }

void SkinSection::select_group(const std::string& group) {
  group_ = group;
  refill();
}

void SkinSection::refill() {
  if (!sheet_.sheet) return;
  fill_groups();
  fill_grid();
}

void SkinSection::fill_groups() {
  group_labels_ = skin_parts::fill_groups(theme_, i18n_, sheet_.groups,
                                          {{all_group_, all_label_}, {FAV_GROUP, "FAVORIS"}}, group_,
                                          [this](const std::string& g) { select_group(g); });
}

void SkinSection::fill_grid() {
  sheet_.clear();
  // Reset before the early return below, so the accessors give null when the favourites group has
  // nothing to show.
  base_cell_ = nullptr;
  base_star_ = nullptr;
  const std::string id = subject();
  const bool favourite = is_favourite(id);
  if (group_ == FAV_GROUP && !favourite) {
    sheet_.show_note(NO_FAVOURITE);
    return;
  }
  auto cell = std::make_unique<TextureButton>("base", theme_.tex("hg_cell_sel"));
  cell->set_ignore_texture_size(true);
  cell->set_stretch(Stretch::Scale);
  cell->set_custom_minimum_size(CELL);
  cell->set_size(CELL);
  base_cell_ = sheet_.grid->add(std::move(cell));
  // With CELL at 110 by 102 the picture is 82 by 70 from (14, 10) and ends at y 80; the caption
  // starts at y 74 and so covers its last 6 units.
  paint_base(skin_parts::picture(base_cell_, "picture", nullptr, {{14, 10}, {CELL.x - 28, CELL.y - 32}}));
  auto caption = theme_.label("BASE", 16, "lilita_one", UiTheme::TEXT_DARK, 0);
  caption->set_align(HAlign::Center, VAlign::Center);
  caption->set_rect({{4, CELL.y - 28}, {CELL.x - 40, 24}});
  base_cell_->add(std::move(caption));
  base_star_ = skin_parts::star(theme_, base_cell_, CELL, favourite);
  base_star_->pressed.connect([this] { toggle_favourite(); });
  theme_.pad_skin_grid(sheet_.grid, CELL);
}

void SkinSection::toggle_favourite() {
  const std::string id = subject();
  // Unmarking inside the favourites group makes fill_grid show the note in place of the cell.
  favourites_[id] = !is_favourite(id);
  settings_.set_value(fav_key_, favourites_);
  fill_grid();
}

void SkinSection::layout_changed() {
  if (!sheet_.sheet) return;
  compact_ = UiScale::compact(tree() ? &tree()->window() : nullptr);
  // The result of place() decides whether the grid is filled again; the groups row is rebuilt
  // either way.
  if (sheet_.place(compact_, WIDE_PARCHMENT, compact_size_, compact_at_, compact_ ? compact_note_width_ : 760.0f,
                   compact_ ? COMPACT_COLUMNS : COLUMNS))
    fill_grid();
  fill_groups();
  place_own(compact_);
}

}  // namespace vh::client
