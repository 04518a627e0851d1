#pragma once
// The info window: one centred window that shows either a unit type's
// stats at my grade with the gain and price of the next grade, or a building
// type's current and next grade (to build it on a site, or to upgrade it).
// Its content is rebuilt at each opening and does not follow later
// snapshots; its buttons hide it before they emit their action.

#include <map>
#include <string>

#include "client/match/MatchSnapshot.h"
#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "client/hud/HudParts.h"
#include "platform/Control.h"
#include "sim/SimData.h"

namespace vh::client {

class InfoWindow : public ui::Control {
 public:
  static constexpr ui::Vec2 UNIT_SIZE{1150, 300};
  static constexpr ui::Vec2 BUILDING_SIZE{820, 330};
  static constexpr float ABOVE_CENTRE = 60.0f;
  /// The windows' frame (a nine-patch with these margins) and the arrow
  /// between the current and the next grade.
  static constexpr const char* FRAME = "window_info";
  static constexpr float FRAME_MARGIN = 64.0f;
  static constexpr const char* COMPARE_ARROW = "ig_arrow_compare";

  explicit InfoWindow(ClientContext& ctx);
  void show_unit_window(const std::string& unit, const MatchSnapshot& s, int64_t my_id, int64_t my_team,
                        const SimData* data);
  /// `mode` "build" (with the site) or "upgrade".
  void show_building_window(const std::string& type, const std::string& mode, const std::string& site,
                            const MatchSnapshot& s, int64_t my_id, const SimData* data);
  void hide_window() { hide(); }
  void fit(float visible_width, float canvas_height = 1080, hud::Band band = {});
  /// The effect line of a building grade: name and value; empty name for none.
  static std::pair<std::string, std::string> building_effect(const I18n& i18n, const SimData* data,
                                                             const std::string& type, int64_t grade);

  // --- what the window shows, for the checks ------------------------------------------------
  const std::string& kind() const { return kind_; }
  /// Row label -> value text, and -> gain text (units); "cur"/"next" grade lines (buildings).
  const std::map<std::string, std::string>& values() const { return values_; }
  const std::map<std::string, std::string>& deltas() const { return deltas_; }
  const std::string& footer() const { return footer_; }
  const std::string& price() const { return price_; }
  ui::Button* confirm_button() const { return confirm_; }

 private:
  ClientContext& ctx_;
  ui::Control* open_window(ui::Vec2 size);
  ui::Control* content_ = nullptr;
  ui::Vec2 size_{0, 0};
  std::string kind_;
  std::map<std::string, std::string> values_, deltas_;
  std::string footer_, price_;
  ui::Button* confirm_ = nullptr;
};

}  // namespace vh::client
