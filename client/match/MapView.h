#pragma once
// The map view: one match map drawn in the world layer from the last
// records it was given (client/match/MapViewModel.h) over the current map. It
// paints the ground and the map's background, the roads with their fog,
// castles, camps and the lair in their owners' colours, buildings and
// ruins, kings, flashes, life bars and crests, and the overlays of the
// match controls (build mode, selection and target rings, the overhead
// capsule with its send-all button); walking sprites of groups and heroes
// are its children, drawn above all that. It repaints only on request.
// It also answers the hit tests that turn a click into a node, a build
// site or the send-all button. It holds no rules of its own.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/match/MapViewModel.h"
#include "client/services/ClientContext.h"
#include "platform/AnimatedSprite.h"
#include "platform/Color.h"
#include "platform/Node2D.h"
#include "platform/Particles.h"
#include "platform/Rect2.h"
#include "platform/Texture.h"
#include "sim/SimMap.h"

namespace vh::client {

/// One build site offered in build mode: a camp's node id or a road's id,
/// and where its marker stands (view coordinates).
struct BuildSiteMarker {
  std::string id;
  ui::Vec2 pos;
};

class MapView : public ui::Node2D {
 public:
  // World drawing.
  static constexpr ui::Color COLOR_GRASS{0.435f, 0.62f, 0.29f, 1};
  static constexpr ui::Color COLOR_ROAD{0.95f, 0.91f, 0.78f, 0.28f};
  static constexpr ui::Color COLOR_ROAD_EDGE{0.42f, 0.37f, 0.28f, 0.3f};
  static constexpr ui::Color COLOR_ROAD_FOG{0.36f, 0.39f, 0.35f, 0.65f};
  static constexpr ui::Color COLOR_FOG_TINT{0.42f, 0.42f, 0.5f, 1};
  static constexpr ui::Color COLOR_NEUTRAL_TINT{0.78f, 0.74f, 0.66f, 1};
  static constexpr ui::Color HOSTILE_BUILDING_TINT{1.0f, 0.62f, 0.6f, 1};
  static constexpr ui::Color BUILD_VEIL{0, 0, 0.08f, 0.45f};
  static constexpr float NODE_RADIUS = 210, CASTLE_RADIUS = 380;
  static constexpr float CAMP_ART_WIDTH = 430, CASTLE_ART_WIDTH = 1600;
  static constexpr ui::Vec2 LAIR_ART_ORIGIN{3248, 4763}, LAIR_BACK_SIZE{3497, 3707}, LAIR_FRONT_SIZE{3409, 3734};
  static constexpr ui::Vec2 LAIR_DRAGON_POS{4265, 6311};
  static constexpr float DRAGON_ART_WIDTH = 820, RUIN_ART_WIDTH = 150, BUILDING_ART_HEIGHT = 260;
  static constexpr float OVERHEAD_WIDTH = 760;
  // Units, effects and hit-testing.
  static constexpr ui::Vec2 VIEW_STRETCH{1.0f, 1.0f};
  static constexpr ui::Color COLOR_NEUTRAL_UNIT{0.75f, 0.75f, 0.75f, 1};
  static constexpr float SPRITE_SCALE = 1.6f;
  static constexpr double STRIKE_FLASH_SECONDS = 1.2;
  static const ui::Color ALLY_SHADES[3];
  static const ui::Color ENEMY_SHADES[3];

  /// Draws with the context's pictures and sprite bank.
  explicit MapView(ClientContext& ctx);

  // --- fields set by the match controller --------------------------------------------------
  /// The map drawn (not owned); nothing is drawn without one. Requests nothing.
  void set_map(const SimMap* map) { map_ = map; }
  const SimMap* map() const { return map_; }
  /// The accent colour of each player's king outfit; transparent for none.
  std::map<int64_t, ui::Color> skin_accents;
  /// Each player's banner picture at its natural height.
  std::map<int64_t, std::shared_ptr<ui::Texture>> standards;

  /// Stores the records and the viewer, brings the sprites in line, redraws.
  void apply_state(MapViewModel state, int64_t my_id, int64_t my_team);
  const MapViewModel& state() const { return state_; }
  int64_t my_id() const { return my_id_; }
  int64_t my_team() const { return my_team_; }

  void select(const std::string& node_id);
  const std::string& selected_node() const { return selected_; }
  void set_build_overlay(bool dim, std::vector<BuildSiteMarker> markers);
  bool dim() const { return dim_; }
  const std::vector<BuildSiteMarker>& site_markers() const { return markers_; }
  /// The child that draws the site markers of build mode, last of all, so
  /// that no unit standing on a site hides its "+".
  ui::Node2D* site_markers_layer() const { return markers_layer_; }
  void set_targets(std::vector<std::string> ids);
  const std::vector<std::string>& target_nodes() const { return targets_; }
  double target_clock() const { return pulse_; }

  /// Every map picture the view asks for on that map, required or not.
  static std::vector<std::string> map_art_names(const std::string& map_id);
  /// Every interface picture the view asks for by a composed name.
  static std::vector<std::string> interface_art_names();

  // --- positions and ownership -------------------------------------------------------------
  ui::Vec2 view_size() const;
  ui::Vec2 display_pos(const std::string& node_id) const;
  /// Where an entry stands: on its road, or in its owner's slot below its node.
  ui::Vec2 entry_pos(const ViewPlace& at, int64_t owner) const;
  ui::Vec2 edge_build_pos(const std::string& edge_id, const std::string& building_id) const;
  ui::Color player_color(int64_t owner) const;
  bool _is_friendly(int64_t owner) const;
  int64_t team_of(int64_t owner) const;
  int64_t player_rank(int64_t owner) const;

  // --- flashes -----------------------------------------------------------------------------
  struct Flash {
    std::string kind;  // "strike", "capture", "impact", "arrow"
    ui::Vec2 pos, to;
    ui::Color color;
    double ttl = 0, max_ttl = 0;
  };
  void flash_strike(const std::string& node_id);
  void flash_capture(const std::string& node_id, ui::Color color);
  void flash_impact(ui::Vec2 world_pos);
  void flash_arrows(ui::Vec2 from, ui::Vec2 to);
  const std::vector<Flash>& flashes() const { return flashes_; }

  // --- hit tests (view coordinates) ----------------------------------------------------------
  std::string node_at(ui::Vec2 pos, float min_radius = 0) const;
  std::string marker_at(ui::Vec2 pos, float min_radius = 0) const;
  bool overhead_send_at(ui::Vec2 pos) const;
  /// Where the last pass drew the send-all button; empty when it did not.
  const ui::Rect2& send_rect() const { return send_rect_; }

  // --- sprites -------------------------------------------------------------------------------
  struct Sprite {
    ui::Node2D* root = nullptr;  // at the entry's position, scaled; draws the count label
    ui::AnimatedSprite* picture = nullptr;
    ui::Particles* dust = nullptr;  // a sibling, so its particles stay where they fell
    std::string label;
    ui::Color label_color;
    float foot = 0;
    bool walking = false;
  };
  size_t sprite_count() const { return groups_.size() + heroes_.size(); }
  const Sprite* group_sprite(int64_t group_id) const;
  const Sprite* hero_sprite(int64_t player) const;

 protected:
  void on_frame(double dt) override;
  void draw(ui::DrawList& d) override;

 private:
  ClientContext& ctx_;
  bool inside_team_node(int64_t owner, const std::string& node_id) const;
  bool garrisoned(const ViewGroup& g) const;
  bool garrisoned(const ViewTraveller& t) const;
  ui::Color owner_tint(int64_t owner) const;
  std::string shade_of(int64_t owner) const;
  bool place(const ViewPlace& at, int64_t owner, ui::Vec2& out) const;
  Sprite& sprite_for(std::map<int64_t, Sprite>& table, int64_t key, const std::string& type);
  void place_sprite(Sprite& s, const ViewPlace& at, ui::Vec2 pos);
  void drop_sprite(Sprite& s);

  void draw_life_bar(ui::DrawList& d, const std::string& family, int64_t owner, ui::Vec2 top_left, float width,
                     double ratio) const;
  static void draw_plain_bar(ui::DrawList& d, ui::Vec2 top_left, float width, double ratio);
  void draw_crest(ui::DrawList& d, int64_t owner, const std::string& type, ui::Vec2 center) const;
  void draw_node(ui::DrawList& d, int index);
  void draw_lair(ui::DrawList& d, int index);
  void draw_flash(ui::DrawList& d, const Flash& f) const;
  void draw_overhead(ui::DrawList& d);
  float ring_base(const std::string& node_id) const;

  const SimMap* map_ = nullptr;
  MapViewModel state_;
  int64_t my_id_ = -1, my_team_ = -1;
  std::string selected_;
  bool dim_ = false;
  std::vector<BuildSiteMarker> markers_;
  ui::Node2D* markers_layer_ = nullptr;
  std::vector<std::string> targets_;
  double pulse_ = 0;
  ui::Rect2 send_rect_;
  std::vector<Flash> flashes_;
  std::map<int64_t, Sprite> groups_;  // by group id
  /// The part of each large lair layer that holds anything, by texture id
  /// (found once per picture; the layers are mostly clear).
  std::map<uint64_t, ui::PixelRect> filled_layers_;
  std::map<int64_t, Sprite> heroes_;  // by owning player
  uint32_t dust_seed_ = 1;
};

}  // namespace vh::client
