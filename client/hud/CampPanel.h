#pragma once
// The centred panel about the selected map node: my troops standing there,
// split into what stays ("DISPONIBLE") and what is staged to leave
// ("A ENVOYER"), my hero and king when they stand there, the building of
// the node with its repair, upgrade and info buttons, the build button, and
// the buttons that stage everything, send the staged troops or empty the
// staging. The root controller fills it from a camp record after every
// snapshot while it shows.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/kit/LifeBar.h"
#include "client/match/MatchSnapshot.h"
#include "client/services/ClientContext.h"
#include "core/Value.h"
#include "platform/Button.h"
#include "client/hud/HudParts.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "sim/SimData.h"

namespace vh::client {

class CampPanel : public ui::Control {
 public:
  static constexpr ui::Vec2 SIZE{1160, 625};
  static constexpr float ABOVE_CENTRE = 40.0f;
  /// The header's info button and the king's presence picture.
  static constexpr const char* INFO_ICON = "icon_info";
  static constexpr const char* KING_PICTURE = "ig_army_king";
  static constexpr ui::Color SEND_OFF{0.55f, 0.55f, 0.55f, 1};

  explicit CampPanel(ClientContext& ctx);
  /// Fills and shows the panel from a camp record; the staged counts stay
  /// only when it names the node already shown.
  void show_camp_panel(const Value& info, const MatchSnapshot& s, int64_t my_id, int64_t my_team,
                       const SimData* data);
  void hide_camp_panel();
  /// The node shown while the panel is visible, else "".
  std::string camp_panel_node() const { return visible() ? node_ : ""; }
  /// The staged counts above zero, {} when nothing is staged.
  Value camp_selection() const;
  void _adjust_selection(const std::string& unit, int64_t delta);
  void _select_all_units();
  void _clear_selection();
  /// Opens the building window in upgrade mode for a building type.
  std::function<void(const std::string&)> open_building_upgrade;
  /// Scales the panel about its centre to fit the visible width, never up.
  void fit(float visible_width, float canvas_height = 1080, hud::Band band = {});

  // --- the parts, for the checks and the screenshots ---------------------------------------
  struct Cell {
    ui::Control* root = nullptr;
    ui::Label* count = nullptr;
    ui::Button* step = nullptr;
    ui::Button* tap = nullptr;
  };
  const Cell& available_cell(const std::string& type) const { return available_.at(type); }
  const Cell& staged_cell(const std::string& type) const { return staged_.at(type); }
  ui::Button* send_button() const { return send_; }
  ui::Button* select_all_button() const { return select_all_; }
  ui::Button* clear_button() const { return clear_; }
  ui::Button* build_button() const { return build_; }
  ui::Button* repair_button() const { return repair_; }
  ui::Button* upgrade_button() const { return upgrade_; }
  ui::Control* hero_slot() const { return hero_slot_; }
  ui::Control* king_slot() const { return king_slot_; }
  std::string title() const { return title_->text(); }
  std::string note() const { return note_ ? note_->text() : ""; }
  bool life_visible() const { return life_->visible(); }
  const std::string& node_picture() const { return picture_name_; }

 private:
  ClientContext& ctx_;
  Cell make_cell(ui::Control* parent, ui::Vec2 at, const std::string& type, bool staged);
  void refresh_selection();
  void open_upgrade();

  std::string node_;
  std::map<std::string, int64_t> available_counts_, selection_;
  std::vector<SnapshotBuilding> buildings_;  ///< of the last fill: the upgrade button's lookup
  std::string repair_type_;
  int64_t my_id_ = -1;

  ui::Control* body_ = nullptr;
  ui::Label* title_ = nullptr;
  ui::Control* building_icon_ = nullptr;
  ui::TextureRect* building_icon_art_ = nullptr;
  ui::Label* building_icon_text_ = nullptr;  // the type's initial while its icon is missing
  ui::Control* grade_pill_ = nullptr;
  ui::Label* grade_text_ = nullptr;
  ui::Button* upgrade_ = nullptr;
  ui::BaseButton* info_ = nullptr;
  LifeBar* life_ = nullptr;
  ui::Label* life_text_ = nullptr;
  std::map<std::string, Cell> available_, staged_;
  ui::Control* hero_slot_ = nullptr;
  ui::TextureRect* hero_picture_ = nullptr;
  ui::Control* king_slot_ = nullptr;
  ui::TextureRect* node_picture_ = nullptr;
  std::string picture_name_;
  ui::VBoxContainer* building_box_ = nullptr;
  ui::Button* repair_ = nullptr;
  ui::Label* note_ = nullptr;
  ui::Button* build_ = nullptr;
  ui::Button* select_all_ = nullptr;
  ui::Button* send_ = nullptr;
  ui::Button* clear_ = nullptr;
};

}  // namespace vh::client
