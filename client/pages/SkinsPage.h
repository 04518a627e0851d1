#pragma once
// The skins hub, the page "skins" of the page host: a rail on the left
// chooses one of four sections that fill the page (the banner editor, the
// king editor, the building skins and the unit skins), built once and shown
// one at a time. It turns the sections' signals into actions on its own
// `action` signal, which the page host passes on: the editors' changes
// become "king_save" and "standard_save", their locked pieces "king_buy"
// and "standard_buy", the sections' help texts "toast".

#include <map>
#include <string>
#include <vector>

#include "client/pages/BuildingSkins.h"
#include "client/services/ClientContext.h"
#include "client/cosmetics/KingEditor.h"
#include "client/cosmetics/StandardEditor.h"
#include "client/pages/UnitSkins.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"

namespace vh::client {

class SkinsPage : public ui::Control {
 public:
  static constexpr float RAIL_BUTTON_HEIGHT = 88;
  static constexpr float COMPACT_BUTTON = 66;
  /// One rail entry, top to bottom.
  struct Entry {
    const char* name;
    const char* icon;
    const char* title;
  };
  static const std::vector<Entry>& RAIL();
  /// What the hub keeps of each rail entry.
  struct Tab {
    ui::TextureButton* button = nullptr;
    ui::Label* caption = nullptr;
    std::string icon;
    std::string title;
    ui::Vec2 size;
  };

  /// The sections read the rules data of the context's data folder.
  explicit SkinsPage(const ClientContext& ctx);
  /// Builds the rail and the four sections, selects "roi" and lays out. Once.
  void build();
  void layout_changed();
  /// Selects a rail entry by name; any other name is ignored.
  void open_skins_section(const std::string& tab_name);
  /// Selects an entry (the title is not used: each entry shows its own).
  /// A name outside the rail turns every entry off and hides every section.
  void _select_skins_tab(const std::string& tab_name, const std::string& tab_title = "");
  /// The king editor's set_config; `owned` null keeps the owned pieces.
  void show_king(const Value& config, const Value& owned = Value());
  void show_standard(const Value& config, const Value& owned = Value());

  const std::string& selected() const { return selected_; }
  const std::map<std::string, Tab>& _skins_tabs() const { return tabs_; }
  ui::Control* rail() const { return rail_; }

  KingEditor* king_editor = nullptr;
  StandardEditor* standard_editor = nullptr;
  UnitSkins* unit_skins = nullptr;
  BuildingSkins* building_skins = nullptr;

 private:
  ui::Control* section(const std::string& name) const;

  const ClientContext& ctx_;
  std::string selected_;
  std::map<std::string, Tab> tabs_;
  ui::TextureRect* rail_ = nullptr;
  ui::Control* entries_ = nullptr;
};

}  // namespace vh::client
