#pragma once
// The glue between the client root, the screen host and the map view: the
// map view lives in a world layer under the screen host, is fed each
// snapshot once (read into the view's records), centred on the player's
// castle once per match, kept on the map when the window changes size, and
// turns the input the interface did not use into camera moves, selections
// and build-site picks. Leaving a match (or changing map) drops the whole
// view and builds a fresh one, so nothing of one match reaches the next.

#include <string>
#include <vector>

#include "client/match/MapCamera.h"
#include "client/match/MapView.h"
#include "client/flows/ShellHandlers.h"
#include "client/hud/MatchHud.h"
#include "platform/InputEvent.h"
#include "platform/Layer.h"
#include "platform/NodeRef.h"

namespace vh::client {

class ClientRoot;
class MatchHud;

class MatchViewController final : public MatchViewControl {
 public:
  static constexpr const char* BUILD_HINT = "Choisissez un bâtiment, puis cliquez un site marqué d'un +";
  static constexpr const char* DEFAULT_BUILD = "market";

  explicit MatchViewController(ClientRoot& root);
  ~MatchViewController() override;

  // --- the root's calls ---------------------------------------------------------------
  void apply_snapshot(const MatchSnapshot& snapshot) override;
  void clear_view() override;
  void fit_view() override;
  void resized(bool canvas_changed) override;
  void castle() override;
  void hammer() override;
  void build_pick(const std::string& building) override;
  void unit_info(const std::string& unit) override;
  void close_panel() override;

  // --- operations of the match view ------------------------------------------------------
  /// Centres the view on a node at the node scale (held like the wheel);
  /// an empty id or one the map lacks does nothing.
  void center_on(const std::string& node_id);
  /// The same for a point of the view.
  void center_on_point(ui::Vec2 view_pos);
  /// Selects a node; the camp panel then shows it when it has contents.
  void _select_node(const std::string& node_id);
  void _toggle_build_mode(bool on);
  /// What the camp panel of a node shows: {"node_id", "name", "hp",
  /// "hp_max", "units", "group_total", "building", "is_castle", "owned"};
  /// an empty dictionary when the node gets no panel (neither mine nor
  /// holding any of my units).
  Value _camp_info(const std::string& node_id) const;
  /// The sites offered for a building type in build mode, in map order.
  std::vector<BuildSiteMarker> _build_sites(const std::string& building) const;
  void _zoom(float factor, ui::Vec2 pivot);
  /// One input event the interface did not use.
  void handle_input(const ui::InputEvent& e);
  /// A click at a position in view coordinates.
  void map_click(ui::Vec2 view_pos);

  // --- state read by the checks and the screenshot tool -----------------------------------
  MapView* view() const { return view_.get(); }
  ui::Layer* world() const { return world_.get(); }
  MapCamera& camera() { return camera_; }
  bool centered_once() const { return _centered_once; }
  /// Build mode and the open camp panel as the screen host shows them:
  /// it decides what is open, this control follows.
  bool build_mode() const;
  const std::string& build_type() const { return build_type_; }
  /// The last site picked in build mode (its building window opens there).
  const std::string& picked_site() const { return picked_site_; }
  /// The node whose camp panel is open (empty: none) and what it shows,
  /// rebuilt at every snapshot; the screen host's camp panel reads them.
  std::string camp_node() const;
  const Value& camp_panel() const { return camp_panel_; }
  /// Pushes the camera to the world layer.
  void apply_camera();

 private:
  /// Builds the world layer and the map view once the root is in a tree.
  bool ensure_view();
  void disconnect_input();
  void new_view();
  void sync_camera_size();
  std::string my_castle() const;
  void refresh_build_overlay();
  /// The map's veil, markers and hint follow the screen host's build mode.
  void follow_build_mode();
  void hide_camp_panel();
  MatchHud* hud() const;

  ClientRoot& root_;
  ui::NodeRef<ui::Layer> world_;
  ui::NodeRef<MapView> view_;
  MapCamera camera_;
  int input_connection_ = 0;
  ui::NodeRef<MatchHud> followed_hud_;  // whose build mode this control follows
  bool _centered_once = false;
  bool build_mode_ = false;
  std::string build_type_;
  std::string picked_site_;
  std::string camp_node_;
  Value camp_panel_ = Value::object();
};

}  // namespace vh::client
