#pragma once
// Small building blocks shared by the in-match panels: a child placed at a
// rectangle, a flat panel box, a
// silent see-through press area laid over a picture, a unit's picture (the
// first walk frame of its sprite sheet), the HUD's number text and the
// counting of my garrison at a node.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/match/MatchSnapshot.h"
#include "client/match/SpriteBank.h"
#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "platform/TextureRect.h"
#include "sim/SimData.h"

namespace vh::client {
class I18n;
class UiTheme;
}

namespace vh::client::hud {

using UnitCounts = std::vector<std::pair<std::string, int64_t>>;

/// The unit types in card, column and refresh order.
const std::vector<std::string>& UNIT_ORDER();
/// The interface pictures the HUD and its panels show (besides the map art
/// of the map view): the build-mode hammer, the king's crown, the dragon,
/// the status strip's clock, population and gold, and the bravery drop.
inline constexpr const char* HAMMER_ICON = "icon_hammer";
inline constexpr const char* KING_ICON = "icon_king";
inline constexpr const char* DRAGON_ICON = "icon_dragon";
inline constexpr const char* CLOCK_ICON = "icon_clock";
inline constexpr const char* POP_ICON = "icon_pop";
inline constexpr const char* GOLD_ICON = "icon_gold";
inline constexpr const char* DROP_ICON = "icon_drop";
/// The camp panel's header icon of a building type is this prefix + type.
inline constexpr const char* BUILDING_ICON_PREFIX = "building_icon_";
/// The fixed pictures in one list, for the check that the build made each.
inline const std::vector<std::string>& ART_NAMES() {
  static const std::vector<std::string> names = {HAMMER_ICON, KING_ICON,  DRAGON_ICON, CLOCK_ICON,
                                                 POP_ICON,    GOLD_ICON, DROP_ICON};
  return names;
}
constexpr int64_t CREATE_BATCH = 5;
constexpr float DIM_ALPHA = 0.35f;
constexpr ui::Color GREY_TINT{0.6f, 0.6f, 0.6f, 1};

/// Adds `c` to `parent` at the rectangle `r` (parent units).
template <class T>
T* placed(ui::Control* parent, std::unique_ptr<T> c, ui::Rect2 r) {
  T* out = parent->add(std::move(c));
  out->set_rect(r);
  return out;
}

/// The free height between the HUD's top controls and its bottom blocks
/// (canvas units from the top), where the centred panels go.
struct Band {
  float top = 0, bottom = 0;
  bool empty() const { return bottom <= top; }
};
/// Places a centred panel of `design` size: scaled to the visible width
/// less 24 and, when a band is given, to the band's height, never up;
/// `above_centre` over the canvas centre when it fits there, else moved
/// into the band.
void fit_panel(ui::Control& panel, ui::Vec2 design, float above_centre, float visible_width, float canvas_height,
               Band band);

/// A flat rounded box with a dark border.
std::unique_ptr<ui::Panel> box(ui::Color bg, float radius = 10, float border = 2);
/// A press area without a look or a click sound, covering its parent.
std::unique_ptr<ui::Button> press_area(const std::string& tooltip);
/// The first walk frame of a unit, hero or neutral type; false when the
/// sprite bank has none (the picture is left as it was).
bool set_walk_picture(SpriteBank& sprites, ui::TextureRect& picture, const std::string& type);
/// The gold coin before a price, drawn a little larger than the square spot
/// `r` it is centred on (a plain gold dot filling `r` when the picture is
/// missing).
void price_coin(UiTheme& theme, ui::Control* parent, ui::Rect2 r);
/// A text label in the HUD's font, centred in its rectangle.
std::unique_ptr<ui::Label> text(UiTheme& theme, const std::string& s, int size, ui::Color color = ui::kWhite);

/// Whole numbers without decimals (within 0.005), else one decimal.
std::string fmt(double x);
/// My groups standing at the node (not on a road), summed by type in
/// `UNIT_ORDER` order then any other type; empty for an empty node id.
UnitCounts garrison_of(const MatchSnapshot& s, int64_t my_id, const std::string& node_id);
int64_t count_in(const UnitCounts& counts, const std::string& type);
/// The batch of one press of a unit card: cap / cost clamped to 1..5.
int64_t batch_of(const SimData* data, const std::string& unit);
/// A number of the game settings, with its default.
double game_num(const SimData* data, const char* key, double def);
/// The unit's, else the building's display name in the player's language,
/// else the id.
std::string display_name(const I18n& i18n, const SimData* data, const std::string& id);
/// True for an entry standing (alive) at the node.
bool entry_at(const SnapshotTraveller& entry, const std::string& node_id);
/// My rank among my team's players (smaller ids first).
int64_t my_rank(const MatchSnapshot& s, int64_t my_id, int64_t my_team);

}  // namespace vh::client::hud
