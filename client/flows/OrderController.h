#pragma once
// The orders given in a match and their feedback. Presses of the HUD arm an
// order (send troops, move the hero or the king, call the dragon) that the
// next click on a map node resolves, or send a command at once (create,
// cast, build, repair, upgrade). Marches over several roads go out one road
// at a time (MarchPlanner). Each command's answer is reported (a refusal as
// a red toast with the rules engine's text), and match events and the
// differences between snapshots become sounds, toasts, flashes and a shake.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/match/MarchPlanner.h"
#include "client/flows/ShellHandlers.h"
#include "core/SplitMix64.h"
#include "platform/NodeRef.h"
#include "platform/Vec2.h"

namespace vh::client {

class ClientRoot;
class MapView;
class MatchViewController;

class OrderController final : public OrderControl {
 public:
  static constexpr double SHAKE_SECONDS = 0.7;
  static constexpr double SHAKE_STRENGTH = 16.0;
  static constexpr double OFFSCREEN_MARGIN = 300.0;
  static constexpr double OFFSCREEN_DB = -14.0;
  static constexpr double ON_ROAD_NEW_PROGRESS = 120.0;
  static constexpr double HP_RATIO_DROP = 0.0005;
  static constexpr double NODE_HP_DROP = 0.5;
  static constexpr float IMPACT_RISE = 140.0f;
  /// Skill id -> the sound of its cast.
  static const std::map<std::string, std::string>& CAST_SOUNDS();

  explicit OrderController(ClientRoot& root);

  /// The map view that shows flashes, target rings and the selection; none
  /// is fine (no effects drawn).
  void set_map_view(MapView* view);
  /// Replaces the connector as the way commands leave and answers come
  /// back (checks).
  std::function<int64_t(const std::string&, const Value&)> send_command;
  std::function<Value(int64_t)> result_of;

  // --- OrderControl --------------------------------------------------------------------
  ArmedOrder armed() const override { return act_; }
  void create(const std::string& unit) override;
  void send(const Value& arg) override;
  void send_all() override;
  void hero() override;
  void cast() override;
  void king() override;
  void dragon() override;
  void build_confirm(const std::string& building, const std::string& site) override;
  void repair(const std::string& building, const std::string& site) override;
  void upgrade_unit(const std::string& unit) override;
  void upgrade_building(const std::string& building) override;
  void handle_event(const Value& event) override;
  void report_results() override;
  void shake(double dt) override;
  void cancel_all() override;
  void reset_match_state() override;
  void react_to_snapshot(const MatchSnapshot& snapshot) override;
  void snapshot_applied() override;
  bool node_clicked(const std::string& node_id) override;
  void send_all_from(const std::string& node_id) override { _send_all_from(node_id); }

  // --- the parts, for the root and the checks ---------------------------------------------
  void _arm(int act, const Value& arg, const std::string& hint, std::vector<std::string> targets = {});
  void _send_all_from(const std::string& node_id);
  void _do_send(const std::string& target);
  void _do_send_traveller(const std::string& target, const std::string& command, const std::string& origin,
                          const std::string& context);
  int64_t _send_cmd(const std::string& name, const Value& args, const std::string& context);
  MarchPlanner& planner() { return planner_; }
  const std::map<int64_t, std::string>& pending() const { return pending_; }
  double shake_left() const { return shake_left_; }

 private:
  int64_t now_ms() const;
  const MatchSnapshot& records() const;
  std::string hero_node() const;
  std::string king_node() const;
  std::vector<std::string> all_nodes_but(const std::string& node) const;
  bool on_my_team(int64_t player) const;
  bool hostile(int64_t a, int64_t b, const MatchSnapshot& s) const;
  /// Where an event happens in view coordinates; false when nowhere.
  bool event_place(const Value& event, ui::Vec2& out) const;
  void sound_at(const std::string& name, const std::string& family, const ui::Vec2* place) const;
  /// One effect on the context's audio (silent without one).
  void sfx(const std::string& name, const std::string& family = {}, double db = 0.0) const;
  void volley_towards(int64_t victim_owner, const std::string& node, ui::Vec2 to, const MatchSnapshot& s);
  void fold_panels();
  MatchViewController* view_control() const;
  /// The map view set by hand, else the match view control's.
  MapView* map_view() const;
  ui::Vec2 to_screen(ui::Vec2 view_pos) const;
  float view_scale() const;

  ClientRoot& root_;
  ArmedOrder act_ = ArmedOrder::NONE;
  Value act_arg_ = "";
  ui::NodeRef<MapView> view_;
  MarchPlanner planner_;
  std::map<int64_t, std::string> pending_;
  struct SeenGroup {
    bool on_road = false;
    double hp = 1.0, progress = 0.0;
    std::string edge;
  };
  std::map<int64_t, SeenGroup> prev_groups_;
  std::map<std::string, double> prev_nodes_;
  double shake_left_ = 0.0;
  ui::Vec2 shake_offset_{0, 0};
  /// The march, battle and shake draws.
  SplitMix64 rng_{0x5eed};
};

}  // namespace vh::client
