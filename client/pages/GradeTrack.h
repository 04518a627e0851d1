#pragma once
// The frieze of the four grade tiers under the profile: one tab per tier
// (bronze, silver, gold, master) with its name, and a rail under them filled
// from the left up to the middle of the tier the player has reached. Reached
// tiers wear their lit art and a dark ink of their own colour, the others a
// blue-tinted art and ink; an unplaced player has reached nothing and the
// rail stays empty. It only shows: the pointer goes through it.

#include <array>
#include <string>

#include "client/services/ClientContext.h"
#include "platform/Color.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/TextureRect.h"
#include "core/Value.h"

namespace vh::client {

class GradeTrack : public ui::Control {
 public:
  static constexpr float TAB_HEIGHT = 40;
  static constexpr float RAIL_HEIGHT = 26;
  static constexpr float GAP = 12;
  static constexpr float RAIL_TOP = TAB_HEIGHT + 4;
  static constexpr float MIN_HEIGHT = TAB_HEIGHT + RAIL_HEIGHT + 6;

  /// The name ink of a tier: its colour darkened by half when reached, that
  /// ink under the hard-light blend of the frieze's blue when not.
  static ui::Color ink(const std::string& tier, bool reached);
  /// The tab index a grade reaches: -1 for null, else its tier's place 0..3.
  static int reached_of(const Value& grade);

  explicit GradeTrack(const ClientContext& ctx);
  /// Makes the pieces and shows the unplaced state. Once, first.
  void build();
  /// null (unplaced) or a grade index; repaints and lays out again.
  void set_grade(const Value& grade);

  const std::string& reached_tier() const { return reached_; }
  ui::TextureRect* tab(int i) const { return tabs_[size_t(i)]; }
  ui::Label* name_label(int i) const { return names_[size_t(i)]; }
  ui::Control* fill_clip() const { return clip_; }
  ui::TextureRect* fill() const { return fill_; }
  /// Where the fill stops, in the track's units (0 when unplaced).
  float fill_stop() const;

 protected:
  void arrange() override;

 private:
  void lay_out();

  UiTheme& theme_;
  bool built_ = false;
  int reached_index_ = -1;
  std::string reached_;
  std::array<ui::TextureRect*, 4> tabs_{};
  std::array<ui::Label*, 4> names_{};
  ui::TextureRect* rail_ = nullptr;
  ui::Control* clip_ = nullptr;
  ui::TextureRect* fill_ = nullptr;
};

}  // namespace vh::client
