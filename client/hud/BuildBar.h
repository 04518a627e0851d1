#pragma once
// The build bar of build mode: the six building types with their price and
// how many of each I own (against the limit per player when there is one).
// A pick marks the sites of that type on the map (through the router); the
// first entry into build mode picks the market.

#include <map>
#include <string>
#include <vector>

#include "client/match/MatchSnapshot.h"
#include "client/services/ClientContext.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/Panel.h"
#include "sim/SimData.h"

namespace vh::client {

class BuildBar : public ui::Control {
 public:
  static constexpr ui::Color BLOCKED{0.45f, 0.45f, 0.5f, 1};
  static constexpr ui::Color PICKED{1.0f, 1.0f, 0.6f, 1};
  static const std::vector<std::string>& BUILDING_ORDER();
  /// What each building type does, for the tooltips and the building window.
  static const std::string& DESC(const std::string& type);

  explicit BuildBar(ClientContext& ctx);
  /// Shows or hides the bar; `me` null when my entry is missing.
  void set_build_mode(bool on, const SnapshotPlayer* me, const MatchSnapshot& s, const SimData* data);
  bool build_mode() const { return visible(); }
  const std::string& selected_building() const { return picked_; }
  /// Picks a type: redraws and emits ("build_pick", type).
  void _select_build(const std::string& type);
  /// Prices, counts and tints from my entry.
  void refresh(const MatchSnapshot& s, const SnapshotPlayer& me, const SimData* data);

  struct Column {
    ui::Panel* root = nullptr;
    ui::Button* icon = nullptr;
    ui::Control* art = nullptr;
    ui::Label* name = nullptr;
    ui::Label* price = nullptr;
    ui::Label* count = nullptr;
    bool blocked = false;
  };
  const Column& column(const std::string& type) const { return columns_.at(type); }

 private:
  ClientContext& ctx_;
  std::map<std::string, Column> columns_;
  std::string picked_;
  MatchSnapshot state_;
  int64_t my_id_ = -1;
  const SimData* data_ = nullptr;
};

}  // namespace vh::client
