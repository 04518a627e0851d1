/*
 * Builds a rail of four entries and the four sections that share the page, and switches which one
 * is visible. Pressing an entry goes through _select_skins_tab, which repaints the rail from tabs_
 * and shows the section of the same name. What the player does inside a section comes back as a
 * signal and leaves through action with a name and a value. build comes first: until then the show
 * and layout calls return without effect.
 */
#include "client/pages/SkinsPage.h"

#include "client/kit/UiTheme.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

using namespace vh::ui;

const std::vector<SkinsPage::Entry>& SkinsPage::RAIL() {
  static const std::vector<Entry> rail{
      {"etendard", "hg_skins_banner", "ÉTENDARD"},
      {"roi", "hg_skins_king", "ROI"},
      {"batiment", "hg_skins_bld", "BÂTIMENTS"},
      {"armee", "hg_skins_army", "UNITÉS"},
  };
  return rail;
}

SkinsPage::SkinsPage(const ClientContext& ctx) : Control("SkinsHub"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

void SkinsPage::build() {
  // rail_ doubles as the built mark, so a second call adds nothing.
  if (rail_) return;
  auto rail = std::make_unique<TextureRect>("Rail", ctx_.theme->tex("hg_skins_left_bg"));
  rail->set_ignore_texture_size(true);
  rail->set_stretch(Stretch::Scale);
  rail->set_mouse_filter(MouseFilter::Stop);
  rail_ = add(std::move(rail));
  auto* entries = rail_->make_child<VBoxContainer>("Entries");
  entries->set_anchors_preset(Preset::FullRect);
  entries->set_alignment(BoxAlign::Center);
  entries->set_spacing(10);
  entries->set_mouse_filter(MouseFilter::Ignore);
  entries_ = entries;
  for (const Entry& e : RAIL()) {
    Tab t;
    t.icon = e.icon;
    t.title = e.title;
    auto button = ctx_.theme->tex_button(t.icon + "_off", RAIL_BUTTON_HEIGHT);
    button->set_name(e.name);
    button->set_tooltip(e.title);
    button->set_size_flags_h(kSizeShrinkCenter);
    // The size the kit gave the picture at this height is kept, since the compact layout
    // overwrites the button's size and layout_changed must be able to restore it.
    t.size = button->size();
    button->set_custom_minimum_size(t.size);
    t.button = entries->add(std::move(button));
    auto caption = ctx_.theme->label("", 20, "lilita_one");
    caption->set_align(HAlign::Center, VAlign::Top);
    caption->set_custom_minimum_size({0, 26});
    t.caption = entries->add(std::move(caption));
    const std::string name = e.name;
    t.button->pressed.connect([this, name] { _select_skins_tab(name); });
    // Stored after button and caption are set, because the map holds a copy of t.
    tabs_[name] = t;
  }

  king_editor = make_child<KingEditor>(ctx_);
  king_editor->build();
  king_editor->changed.connect([this](const Value& c) { action.emit("king_save", c); });
  king_editor->buy.connect([this](const std::string& slot, const std::string& piece) {
    action.emit("king_buy", Value{{"slot", slot}, {"piece", piece}});
  });
  standard_editor = make_child<StandardEditor>(ctx_);
  standard_editor->build();
  standard_editor->changed.connect([this](const Value& c) { action.emit("standard_save", c); });
  standard_editor->buy.connect([this](const std::string& slot, const std::string& piece) {
    action.emit("standard_buy", Value{{"slot", slot}, {"piece", piece}});
  });
  unit_skins = make_child<UnitSkins>(ctx_);
  unit_skins->build();
  unit_skins->info.connect([this](const std::string& text) { action.emit("toast", Value(text)); });
  building_skins = make_child<BuildingSkins>(ctx_);
  building_skins->build();
  building_skins->info.connect([this](const std::string& text) { action.emit("toast", Value(text)); });

  // These two come last: the selection toggles sections that must exist, and layout_changed checks
  // only rail_ before it uses all four of them.
  _select_skins_tab("roi");
  layout_changed();
}

Control* SkinsPage::section(const std::string& name) const {
  if (name == "roi") return king_editor;
  if (name == "etendard") return standard_editor;
  if (name == "armee") return unit_skins;
  if (name == "batiment") return building_skins;
  return nullptr;
}

void SkinsPage::open_skins_section(const std::string& tab_name) {
  // The check keeps an unknown name from blanking the page, which _select_skins_tab would do with
  // it.
  if (tabs_.count(tab_name)) _select_skins_tab(tab_name);
}

void SkinsPage::_select_skins_tab(const std::string& tab_name, const std::string&) {
  selected_ = tab_name;
  for (auto& [name, t] : tabs_) {
    // The caption of an entry that is off is emptied, not hidden, so in the wide layout its 26
    // unit slot stays and the rail does not shift.
    const bool on = name == tab_name;
    t.button->set_texture(ButtonState::Normal, ctx_.theme->tex(t.icon + (on ? "_on" : "_off")));
    t.caption->set_text(on ? t.title : "");
  }
  for (const Entry& e : RAIL())
    if (Control* s = section(e.name)) s->set_visible(e.name == tab_name);
}

void SkinsPage::show_king(const Value& config, const Value& owned) {
  // Before build there is no editor, and the config is dropped, not kept for later.
  if (king_editor) king_editor->set_config(config, owned);
}

void SkinsPage::show_standard(const Value& config, const Value& owned) {
  if (standard_editor) standard_editor->set_config(config, owned);
}

void SkinsPage::layout_changed() {
  if (!rail_) return;
  const bool compact = UiScale::compact(tree() ? &tree()->window() : nullptr);
  if (compact) {
    rail_->set_rect({{0, 180}, {100, 560}});
  } else {
    rail_->set_rect({{0, 110}, {220, 920}});
  }
  for (auto& [name, t] : tabs_) {
    // Each button becomes a 66 unit square in the compact layout and the captions go away; the
    // wide layout puts back the size noted in build.
    const Vec2 s = compact ? Vec2{COMPACT_BUTTON, COMPACT_BUTTON} : t.size;
    t.button->set_custom_minimum_size(s);
    t.button->set_size(s);
    t.caption->set_visible(!compact);
  }
  king_editor->layout_changed();
  standard_editor->layout_changed();
  unit_skins->layout_changed();
  building_skins->layout_changed();
}

}  // namespace vh::client
