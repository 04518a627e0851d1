/*
 * Setters and apply_state() only store what they are given and ask for a redraw; draw() later
 * paints those fields in a fixed order, from the ground up to the overhead capsule. apply_state()
 * also matches child sprites to the records, so the map must be set before it, or no sprite can be
 * placed. Sprites, kings and group life bars take their positions from place(), while garrisoned()
 * decides which units stay out of sight inside a team's node. The hit tests work on the same view
 * coordinates, and the send-all test reads the rectangle left by the last draw pass.
 */
#include "client/match/MapView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "client/kit/UiTheme.h"
#include "client/match/SpriteBank.h"
#include "platform/DrawList.h"
#include "client/match/MapArt.h"
#include "sim/SimTypes.h"

namespace vh::client {

using namespace vh::ui;

// Indexed by player_rank(), capped at 2 in player_color(), so a fourth player of a team shares the
// third shade.
const Color MapView::ALLY_SHADES[3] = {
    {36 / 255.f, 2 / 255.f, 255 / 255.f, 1}, {72 / 255.f, 145 / 255.f, 255 / 255.f, 1},
    {123 / 255.f, 229 / 255.f, 255 / 255.f, 1}};
const Color MapView::ENEMY_SHADES[3] = {
    {211 / 255.f, 0, 0, 1}, {255 / 255.f, 82 / 255.f, 115 / 255.f, 1}, {255 / 255.f, 158 / 255.f, 176 / 255.f, 1}};

namespace {

// draw_node() and draw() build picture names from the type in a building's record, while
// map_art_names() builds them from this list. A type missing here would be asked for when drawing
// without ever being listed.
constexpr const char* BUILDING_TYPES[] = {"market", "forge", "armory", "altar", "rampart", "tower"};
// The order is also the left-to-right order of the counts in the overhead capsule. A type outside
// this list still adds to the capsule's total but gets no picture or number of its own.
constexpr const char* MINI_TYPES[] = {"fighter", "shooter", "rider", "ram"};
const Color OUTLINE{0, 0, 0, 0.85f};

// Turns map coordinates into view coordinates. The stretch is {1, 1}, so the numbers stay the
// same, but each map position that is drawn or hit-tested has to pass through here for pictures
// and clicks to keep agreeing if it changes.
Vec2 v(Vec2f p) { return Vec2{p.x, p.y} * MapView::VIEW_STRETCH; }

/// A picture's drawn size from its width (or its height) and its aspect.
Vec2 sized_by_width(const Texture& t, float w) { return {w, t.width() > 0 ? w * t.height() / t.width() : 0}; }
// A picture 100 wide and 200 high drawn at height 260 becomes 130 wide. A picture without height
// gets width 0 instead of a division by zero.
Vec2 sized_by_height(const Texture& t, float h) { return {t.height() > 0 ? h * t.width() / t.height() : 0, h}; }

float length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

}  // namespace

MapView::MapView(ClientContext& ctx) : Node2D("MapView"), ctx_(ctx) {
  markers_layer_ = make_child<Node2D>("SiteMarkers");
  // The callback reads dim_ and markers_ when it paints, not when it is set, so a change shows
  // only after this layer has been asked to redraw as well.
  markers_layer_->set_draw_callback([this](DrawList& d) {
    if (!dim_) return;
    const auto plus = ctx_.theme->tex("icon_plus");
    for (const BuildSiteMarker& m : markers_) {
      d.draw_disc(m.pos, 120, {1, 1, 1, 0.25f});
      if (plus) d.draw_texture_rect(plus, {m.pos - Vec2{80, 80}, {160, 160}});
    }
  });
}

// --- map art --------------------------------------------------------------------------------------

std::vector<std::string> MapView::map_art_names(const std::string& map_id) {
  std::vector<std::string> names{map_id + "_bg", "map_overlay", "castle_blue", "castle_red", "camp_blue", "camp_red"};
  for (const char* b : BUILDING_TYPES) names.push_back(std::string("building_") + b);
  for (const char* n : {"tower_ruin", "lair_back", "lair_front", "dragon"}) names.push_back(n);
  return names;
}

std::vector<std::string> MapView::interface_art_names() {
  std::vector<std::string> names{"icon_plus", "icon_king", "ig_overhead_base", "ig_overhead_sendall"};
  for (const char* t : MINI_TYPES) names.push_back(std::string("unit_mini_") + t);
  // These are the two families passed to draw_life_bar(). Each gives one empty frame and six
  // fills, three ranks for each side, so the loop adds 14 names.
  for (const char* family : {"small", "camp"}) {
    names.push_back(std::string("ig_bar_") + family + "_empty");
    for (bool friendly : {true, false})
      for (int rank = 0; rank < 3; ++rank)
        names.push_back(std::string("ig_bar_") + family + "_" + UiTheme::shade_suffix(rank, friendly));
  }
  // Only the friendly shades are listed, because draw_crest() returns before drawing anything for
  // a hostile owner.
  for (int rank = 0; rank < 3; ++rank) names.push_back("ig_crest_bg_" + UiTheme::shade_suffix(rank, true));
  for (const std::string& tier : UiTheme::TIERS()) names.push_back("ig_crest_" + tier);
  return names;
}

// --- fields ------------------------------------------------------------------------------------------

void MapView::select(const std::string& node_id) {
  // The id is stored unchecked. draw() and draw_overhead() test it with has_node() before use, so
  // an empty or unknown id simply shows no ring and no capsule.
  selected_ = node_id;
  queue_redraw();
}

void MapView::set_build_overlay(bool dim, std::vector<BuildSiteMarker> markers) {
  dim_ = dim;
  markers_ = std::move(markers);
  queue_redraw();
  // The veil belongs to this node's own pass and the markers to the child's, so both need the
  // request.
  markers_layer_->queue_redraw();
}

void MapView::set_targets(std::vector<std::string> ids) {
  targets_ = std::move(ids);
  // Restarting the clock makes the new rings begin at their middle radius, since the sine in
  // draw() is 0 there.
  pulse_ = 0;
  queue_redraw();
}

// --- positions and ownership ------------------------------------------------------------------------

Vec2 MapView::view_size() const { return map_ ? v(map_->world_size) : Vec2{0, 0}; }

// An unknown node gives {0, 0}, which looks just like a real position in the corner of the map.
// Callers for which that matters check has_node() first.
Vec2 MapView::display_pos(const std::string& node_id) const {
  const MapNode* n = map_ ? map_->node(node_id) : nullptr;
  return n ? v(n->pos) : Vec2{0, 0};
}

// Finds where a unit stands and returns false, leaving out untouched, when neither its road nor
// its node is on the map. A known road wins over the node; an unknown road id falls through to the
// node.
bool MapView::place(const ViewPlace& at, int64_t owner, Vec2& out) const {
  if (!map_) return false;
  if (!at.edge.empty() && map_->has_edge(at.edge)) {
    out = v(map_->edge_point(at.edge, at.from, at.progress));
    return true;
  }
  const MapNode* n = map_->node(at.node);
  if (!n) return false;
  const float drop = n->type == "castle" ? 330 : 230;
  // Slots are 150 apart and centred under the node. With two players, owners 0 and 1 stand at -75
  // and +75; with three, at -150, 0 and +150. Counting at least two keeps the spacing sensible
  // while the player list is still empty.
  const float count = float(std::max<size_t>(state_.players.size(), 2));
  out = v(n->pos) + Vec2{150.f * float(owner) - 75.f * (count - 1), drop};
  return true;
}

// place() leaves p alone when it fails, so an entry that cannot be placed is reported at {0, 0}.
Vec2 MapView::entry_pos(const ViewPlace& at, int64_t owner) const {
  Vec2 p{0, 0};
  place(at, owner, p);
  return p;
}

// The progress returned by road_build_pos() is measured from the road's end a, the same end draw()
// uses for standing buildings, so a marker and the later building use the same direction along the
// road.
Vec2 MapView::edge_build_pos(const std::string& edge_id, const std::string& building_id) const {
  const MapEdge* e = map_ ? map_->edge(edge_id) : nullptr;
  if (!e) return {0, 0};
  return v(map_->edge_point(edge_id, e->a, map_->road_build_pos(edge_id, building_id)));
}

// The viewer counts as friendly even before any player records arrive. For others the id serves as
// an index into state_.players, so the list has to be in id order from 0; an id outside it counts
// as hostile.
bool MapView::_is_friendly(int64_t owner) const {
  if (owner == NEUTRAL) return false;
  if (owner == my_id_) return true;
  return owner >= 0 && size_t(owner) < state_.players.size() && state_.players[size_t(owner)].team == my_team_;
}

// Searches by id and returns -1 for an owner without a record; inside_team_node() relies on that
// value.
int64_t MapView::team_of(int64_t owner) const {
  for (const ViewPlayer& p : state_.players)
    if (p.id == owner) return p.team;
  return -1;
}

// The rank is the number of teammates with a smaller id. With players 0 and 2 on one team and 1
// and 3 on the other, player 3 has rank 1 and takes the second shade of its side.
int64_t MapView::player_rank(int64_t owner) const {
  const int64_t team = team_of(owner);
  int64_t rank = 0;
  for (const ViewPlayer& p : state_.players)
    if (p.id < owner && p.team == team) ++rank;
  return rank;
}

Color MapView::player_color(int64_t owner) const {
  if (owner == NEUTRAL) return COLOR_NEUTRAL_UNIT;
  const size_t i = size_t(std::min<int64_t>(player_rank(owner), 2));
  return _is_friendly(owner) ? ALLY_SHADES[i] : ENEMY_SHADES[i];
}

// The tint is laid over the sprite's picture, so shades are lightened to keep the figure readable.
// The viewer's own units stay untinted, and hostile ones are lightened less than allied ones, so
// their colour stands out more.
Color MapView::owner_tint(int64_t owner) const {
  if (owner == NEUTRAL) return COLOR_NEUTRAL_UNIT;
  if (owner == my_id_) return kWhite;
  return player_color(owner).lightened(_is_friendly(owner) ? 0.65f : 0.45f);
}

std::string MapView::shade_of(int64_t owner) const {
  return UiTheme::shade_suffix(player_rank(owner), _is_friendly(owner));
}

// A node hidden by fog has no record here and counts as not belonging to the team, so a unit there
// is still shown.
bool MapView::inside_team_node(int64_t owner, const std::string& node_id) const {
  if (owner == NEUTRAL || !map_) return false;
  const ViewNode* n = state_.seen(map_->node_index(node_id));
  if (!n || n->owner == NEUTRAL) return false;
  const int64_t team = team_of(owner);
  // Without the -1 test, two owners that both lack a player record would pass for teammates.
  return team != -1 && team_of(n->owner) == team;
}

// Garrisoned units get neither a sprite nor a separate life bar. Groups are told from marching
// ones by their state, whereas travellers are judged by whether they have a road.
bool MapView::garrisoned(const ViewGroup& g) const {
  return g.state != int64_t(GroupState::ON_ROAD) && inside_team_node(g.owner, g.at.node);
}

bool MapView::garrisoned(const ViewTraveller& t) const { return t.at.edge.empty() && inside_team_node(t.player, t.at.node); }

// --- sprites -------------------------------------------------------------------------------------------

const MapView::Sprite* MapView::group_sprite(int64_t id) const {
  // The pointer leads into the map's own entry. Adding other sprites does not move it, but it dies
  // when apply_state() erases this group.
  auto it = groups_.find(id);
  return it == groups_.end() ? nullptr : &it->second;
}

const MapView::Sprite* MapView::hero_sprite(int64_t player) const {
  auto it = heroes_.find(player);
  return it == heroes_.end() ? nullptr : &it->second;
}

// Returns the entry for key, building its nodes on first use. The type matters only then: an
// existing sprite keeps the picture it was created with. The reference stays valid while other
// entries are added, as std::map does not move its elements.
MapView::Sprite& MapView::sprite_for(std::map<int64_t, Sprite>& table, int64_t key, const std::string& type) {
  auto it = table.find(key);
  if (it != table.end()) return it->second;
  Sprite s;
  // Dust first, so that the figure walks over its own trail.
  s.dust = make_child<Particles>("dust", dust_seed_++);
  s.dust->set_emitting(false);
  // With a lifetime of 0.7, this rate keeps about 8 particles alive at a time.
  s.dust->set_rate(8 / 0.7);
  s.dust->set_lifetime(0.7);
  s.dust->set_spread(14);
  s.dust->set_velocity({0, -37}, 18);
  s.dust->set_size(7, 13);
  s.dust->set_color({0.72f, 0.65f, 0.5f, 0.5f});
  s.root = make_child<Node2D>("sprite");
  s.root->set_scale({SPRITE_SCALE, SPRITE_SCALE});
  s.picture = s.root->make_child<AnimatedSprite>("picture");
  const auto frames = ctx_.sprites->walk_frames(type);
  const auto [frame_h, foot] = ctx_.sprites->ground_of(type);
  s.foot = float(foot);
  // Without frames for this type the sprite still exists, so its label and dust work even though
  // no figure is seen.
  if (frames) frames->apply("walk", *s.picture);
  s.picture->set_centered(true);
  // The picture is centred on its position, so this shift puts its foot line on the sprite's
  // origin. With a frame 200 high and the foot at 180, the centre goes to -80, the top to -180 and
  // the foot to 0.
  s.picture->set_position({0, float(frame_h / 2 - foot)});
  s.picture->play();
  return table.emplace(key, s).first->second;
}

// Set s.label and s.label_color before calling this. The draw callback copies them, so a later
// change to the fields shows only after the next call.
void MapView::place_sprite(Sprite& s, const ViewPlace& at, Vec2 pos) {
  s.root->set_position(pos);
  // The count label, above the picture in the sprite's own coordinates.
  s.root->set_draw_callback([label = s.label, color = s.label_color, foot = s.foot, theme = ctx_.theme](DrawList& d) {
    const auto font = theme->font("plz");
    if (!label.empty() && font) d.draw_text(font, 72, {-40, -(foot + 100)}, label, color, 12, kBlack);
  });
  // The dust is not a child of the root and does not follow it, so its origin is moved separately.
  s.dust->set_origin(pos);
  const bool walking = map_ && !at.edge.empty() && map_->has_edge(at.edge);
  if (walking) {
    const Vec2f d = map_->edge_direction(at.edge, at.from, at.progress);
    // On a nearly vertical stretch the sideways part is too small to tell a direction, so the
    // figure keeps the way it last faced.
    if (std::abs(d.x) > 0.05f) s.picture->set_flip(d.x < 0);
    // The animation starts over only when a walk begins or the picture has stopped. Restarting it
    // on each new state would keep throwing a walking figure back to its first frame.
    if (!s.walking || !s.picture->playing()) {
      s.picture->restart();
      s.picture->play();
    }
  } else {
    s.picture->stop();
    s.picture->restart();
  }
  s.walking = walking;
  s.dust->set_emitting(walking);
}

// Freeing is only queued, so both nodes are hidden at once. The caller must then erase the table
// entry, because its pointers are about to become stale.
void MapView::drop_sprite(Sprite& s) {
  s.root->queue_free();
  s.dust->queue_free();
  s.root->hide();
  s.dust->hide();
}

void MapView::apply_state(MapViewModel state, int64_t my_id, int64_t my_team) {
  state_ = std::move(state);
  // Node records are looked up by the map's node index, so the list is given exactly one entry per
  // map node.
  if (map_ && state_.nodes.size() != map_->nodes().size()) state_.nodes.resize(map_->nodes().size());
  // The viewer has to be known before the loops below, since tints, label colours and garrison
  // checks depend on these values or on the records just stored.
  my_id_ = my_id;
  my_team_ = my_team;
  std::set<int64_t> shown_groups, shown_heroes;
  for (const ViewGroup& g : state_.groups) {
    Vec2 pos;
    if (garrisoned(g) || !place(g.at, g.owner, pos)) continue;
    // The dominant type: the largest count, the first of a tie.
    std::string type;
    // Starting below zero lets a group whose counts are all 0 still receive a type.
    int64_t best = -1;
    for (const auto& [t, n] : g.units)
      if (n > best) best = n, type = t;
    Sprite& s = sprite_for(groups_, g.id, type);
    s.picture->set_tint(owner_tint(g.owner));
    s.label = std::to_string(g.total());
    s.label_color = player_color(g.owner);
    place_sprite(s, g.at, pos);
    shown_groups.insert(g.id);
  }
  for (const ViewTraveller& h : state_.heroes) {
    Vec2 pos;
    if (h.state == int64_t(HeroState::DEAD) || garrisoned(h) || !place(h.at, h.player, pos)) continue;
    // The key is the player, so each player has at most one hero sprite.
    Sprite& s = sprite_for(heroes_, h.player, h.archetype);
    s.picture->set_tint(owner_tint(h.player).lightened(0.3f));
    // sprite_for() gives a new sprite the plain unit scale, so the larger one is set after it: 1.6
    // * 1.4 = 2.24.
    s.root->set_scale({SPRITE_SCALE * 1.4f, SPRITE_SCALE * 1.4f});
    // Levels are stored from 0 but shown from 1, so level 0 reads "H1".
    s.label = "H" + std::to_string(h.level + 1);
    s.label_color = player_color(h.player);
    place_sprite(s, h.at, pos);
    shown_heroes.insert(h.player);
  }
  for (auto* table : {&groups_, &heroes_}) {
    const auto& shown = table == &groups_ ? shown_groups : shown_heroes;
    // Anything not placed in this call is removed, whether it died, went into a garrison or left
    // the records. erase() returns the next entry, so only the kept branch advances the iterator
    // itself.
    for (auto it = table->begin(); it != table->end();) {
      if (shown.count(it->first)) {
        ++it;
        continue;
      }
      drop_sprite(it->second);
      it = table->erase(it);
    }
  }
  // Nearer sprites (lower on the map) are painted over farther ones, all
  // above the dust.
  std::vector<Node2D*> roots;
  for (auto* table : {&groups_, &heroes_})
    for (auto& [key, sprite] : *table) roots.push_back(sprite.root);
  // Groups are collected before heroes and the sort is stable, so at equal height a hero is
  // painted over a group.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Node2D* a, const Node2D* b) { return a->position().y < b->position().y; });
  // Moving each root to the end in sorted order leaves them there in that order: heights 900, 300
  // and 600 end up as 300, 600, 900. The dust nodes are not moved and so stay beneath.
  for (Node2D* r : roots) move_child(r, int(child_count()) - 1);
  // This has to follow the loop, which would otherwise leave the figures above the markers.
  move_child(markers_layer_, int(child_count()) - 1);
  queue_redraw();
}

// --- flashes -------------------------------------------------------------------------------------------

void MapView::flash_strike(const std::string& node_id) {
  // For an unknown node display_pos() would place the flash in the map's corner, so it is dropped
  // instead.
  if (!map_ || !map_->has_node(node_id)) return;
  flashes_.push_back({"strike", display_pos(node_id), {}, kWhite, STRIKE_FLASH_SECONDS, STRIKE_FLASH_SECONDS});
  queue_redraw();
}

void MapView::flash_capture(const std::string& node_id, Color color) {
  if (!map_ || !map_->has_node(node_id)) return;
  flashes_.push_back({"capture", display_pos(node_id), {}, color, 0.9, 0.9});
  queue_redraw();
}

void MapView::flash_impact(Vec2 world_pos) {
  flashes_.push_back({"impact", world_pos, {}, kWhite, 0.3, 0.3});
  queue_redraw();
}

void MapView::flash_arrows(Vec2 from, Vec2 to) {
  flashes_.push_back({"arrow", from, to, kWhite, 0.5, 0.5});
  queue_redraw();
}

void MapView::on_frame(double dt) {
  if (!targets_.empty()) {
    pulse_ += dt;
    queue_redraw();
  }
  if (!flashes_.empty()) {
    // Expired flashes are removed before the redraw is requested, so the frame in which the last
    // one ends also wipes it from the screen. With no flashes and no targets, this method requests
    // nothing.
    for (Flash& f : flashes_) f.ttl -= dt;
    std::erase_if(flashes_, [](const Flash& f) { return f.ttl <= 0; });
    queue_redraw();
  }
}

// --- hit tests -----------------------------------------------------------------------------------------

std::string MapView::node_at(Vec2 pos, float min_radius) const {
  if (!map_) return "";
  std::string best;
  float best_d = 0;
  for (const MapNode& n : map_->nodes()) {
    const float d = length(v(n.pos) - pos);
    // min_radius can only widen the reach: with 300, a camp answers within 300 instead of 210
    // while a castle keeps its 380. Where circles overlap, the nearest centre wins, and the
    // earlier node on a tie.
    const float reach = std::max(n.type == "castle" ? CASTLE_RADIUS : NODE_RADIUS, min_radius);
    if (d <= reach && (best.empty() || d < best_d)) best = n.id, best_d = d;
  }
  return best;
}

// Returns the first marker within reach in list order, not the nearest. The reach of 160 goes
// beyond the drawn disc of 120, which makes a marker easier to hit.
std::string MapView::marker_at(Vec2 pos, float min_radius) const {
  for (const BuildSiteMarker& m : markers_)
    if (length(m.pos - pos) <= std::max(160.f, min_radius)) return m.id;
  return "";
}

bool MapView::overhead_send_at(Vec2 pos) const { return !send_rect_.empty() && send_rect_.contains(pos); }

// --- drawing helpers --------------------------------------------------------------------------------------

void MapView::draw_plain_bar(DrawList& d, Vec2 at, float width, double ratio) {
  ratio = std::clamp(ratio, 0.0, 1.0);
  d.draw_rect({at, {width, 34}}, {0, 0, 0, 0.7f});
  if (ratio <= 0) return;
  const Color fill = ratio > 0.35 ? Color{0.2f, 0.9f, 0.25f, 1} : Color{0.95f, 0.6f, 0.1f, 1};
  // The fill sits 4 units inside the frame on each side. A bar 220 wide at half life gets a fill
  // of (220 - 8) * 0.5 = 106.
  d.draw_rect({at + Vec2{4, 4}, {(width - 8) * float(ratio), 26}}, fill);
}

void MapView::draw_life_bar(DrawList& d, const std::string& family, int64_t owner, Vec2 at, float width,
                            double ratio) const {
  ratio = std::clamp(ratio, 0.0, 1.0);
  // Neutral owners have no shade, so they take the plain bar, as does any owner whose frame or
  // fill picture is missing.
  const auto empty = owner == NEUTRAL ? nullptr : ctx_.theme->tex("ig_bar_" + family + "_empty");
  const auto fill = owner == NEUTRAL ? nullptr : ctx_.theme->tex("ig_bar_" + family + "_" + shade_of(owner));
  if (!empty || !fill || empty->width() <= 0) {
    draw_plain_bar(d, at, width, ratio);
    return;
  }
  // Frame and fill share one scale, which keeps their proportions to each other. With a frame of
  // 440 pixels, a fill of 400 and a width of 220, the scale is 0.5 and the full fill is 200 wide.
  const float k = width / float(empty->width());
  const Vec2 box{width, empty->height() * k};
  d.draw_texture_rect(empty, {at, box});
  if (ratio <= 0) return;
  const Vec2 fs_{fill->width() * k, fill->height() * k};
  const Vec2 f_at = at + (box - fs_) * 0.5f;
  const float shown = float(ratio);
  // The source is cut by the same share as the target, so the bar is uncovered rather than
  // squeezed. In that example a ratio of 0.25 draws 100 source pixels over 50 units.
  d.draw_texture_rect(fill, {f_at, {fs_.x * shown, fs_.y}}, kWhite, false, false,
                      {{0, 0}, {fill->width() * shown, float(fill->height())}});
}

void MapView::draw_crest(DrawList& d, int64_t owner, const std::string& type, Vec2 center) const {
  if (!_is_friendly(owner) || owner < 0 || size_t(owner) >= state_.players.size()) return;
  // The grade comes from the player's record for this building type, so all of a player's
  // buildings of one type show the same crest.
  const int64_t grade = state_.players[size_t(owner)].building_grade(type);
  const float h = 130, w = 130.f * 112 / 129;
  const Vec2 at = center - Vec2{w / 2, h / 2};
  if (auto bg = ctx_.theme->tex("ig_crest_bg_" + UiTheme::shade_suffix(player_rank(owner), true)))
    d.draw_texture_rect(bg, {at + Vec2{0.17f * w, 0.14f * h}, {0.66f * w, 0.72f * h}});
  if (auto frame = ctx_.theme->tex("ig_crest_" + UiTheme::tier_of(grade))) d.draw_texture_rect(frame, {at, {w, h}});
  const auto font = ctx_.theme->font("lilita_one");
  if (!font) return;
  const std::string text = UiTheme::roman(grade);
  const float tw = font->width(text, 52), th = font->ascent(52);
  d.draw_text(font, 52, {center.x - tw / 2, center.y + 0.28f * th}, text, kWhite, 8, OUTLINE);
}

// Reads map_ without a check, so callers must have a map and a known node. The radii are those of
// node_at(), which ties the rings to the clickable area.
float MapView::ring_base(const std::string& node_id) const {
  return map_->node_type(node_id) == "castle" ? CASTLE_RADIUS : NODE_RADIUS;
}

// --- the draw pass ----------------------------------------------------------------------------------------

void MapView::draw_node(DrawList& d, int index) {
  const MapNode& n = map_->nodes()[size_t(index)];
  if (n.type == "lair") {
    draw_lair(d, index);
    return;
  }
  const ViewNode* seen = state_.seen(index);
  const int64_t owner = seen ? seen->owner : NEUTRAL;
  const bool castle = n.type == "castle";
  const ViewBuilding* building = nullptr;
  if (!castle)
    for (const ViewBuilding& b : state_.buildings)
      if (b.site == "camp" && b.node == n.id) {
        building = &b;
        break;
      }
  std::string art;
  Color tint = kWhite;
  if (castle) {
    // An unseen castle is always drawn in blue under the fog tint, so the picture gives away
    // nothing about its owner.
    art = seen && _is_friendly(owner) ? "castle_blue" : seen ? "castle_red" : "castle_blue";
    if (!seen) tint = COLOR_FOG_TINT;
  } else if (building) {
    // This comes before the fog test, so a camp building present in the records is drawn even
    // where its node has none.
    art = "building_" + building->type;
    if (!_is_friendly(building->owner)) tint = HOSTILE_BUILDING_TINT;
  } else if (!seen) {
    art = "camp_blue";
    tint = COLOR_FOG_TINT;
  } else if (owner == NEUTRAL) {
    art = "camp_blue";
    tint = COLOR_NEUTRAL_TINT;
  } else {
    art = _is_friendly(owner) ? "camp_blue" : "camp_red";
  }
  const Vec2 at = v(n.pos);
  const auto tex = ctx_.map_art->get(art);
  // Without a picture the width is kept and the height is 0, so life bars and crest still find a
  // place around the node.
  const Vec2 size = tex ? sized_by_width(*tex, castle ? CASTLE_ART_WIDTH : CAMP_ART_WIDTH)
                        : Vec2{castle ? CASTLE_ART_WIDTH : CAMP_ART_WIDTH, 0};
  if (tex) d.draw_texture_rect(tex, {at - size * 0.5f, size}, tint);
  const float W = size.x, H = size.y;
  if (castle && seen && owner != NEUTRAL) {
    auto it = standards.find(owner);
    if (it != standards.end() && it->second && it->second->height() > 0) {
      const Vec2 bs = sized_by_height(*it->second, 0.3f * H);
      const Vec2 foot = at + Vec2{0.4f * W, 0.18f * H};
      // The banner's bottom centre stands on foot, so banners of different widths are planted at
      // the same spot.
      d.draw_texture_rect(it->second, {foot - Vec2{bs.x / 2, bs.y}, bs});
    }
  }
  if (seen && seen->hp < seen->hp_max && seen->hp_max > 0)
    draw_life_bar(d, "camp", owner, at + Vec2{-W / 2, -H / 2 - 70}, W, seen->hp / seen->hp_max);
  if (building) {
    draw_crest(d, building->owner, building->type, at + Vec2{0, -H / 2 - 120});
    const double ratio = building->hp / std::max(building->hp_max, 1.0);
    if (ratio < 1) draw_life_bar(d, "small", building->owner, at + Vec2{-W / 2, H / 2 + 24}, W, ratio);
  }
}

void MapView::draw_lair(DrawList& d, int index) {
  const MapNode& n = map_->nodes()[size_t(index)];
  const bool seen = state_.seen(index) != nullptr;
  const Color tint = seen ? kWhite : COLOR_FOG_TINT;
  const bool dragon_shown = state_.dragon.present && state_.dragon.alive;
  // The lair's art is laid out around the resting dragon, which sits on
  // the lair node, so the art, the hit test and the strike flash agree.
  const Vec2 at = v(n.pos);
  // Moves the art so that its dragon point falls on the node: the corner lies at the node plus
  // (3248 - 4265, 4763 - 6311), that is (-1017, -1548).
  const Vec2 origin = at + (LAIR_ART_ORIGIN - LAIR_DRAGON_POS);
  const Rect2 world{{0, 0}, view_size()};
  auto layer = [&](const char* name, Vec2 size) {
    const auto tex = ctx_.map_art->get(name);
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    // Only the part of the picture that holds anything is drawn (the layers
    // are large and mostly clear), and of that only what lies in the world:
    // the picture is cut like its rectangle, never squeezed.
    auto it = filled_layers_.find(tex->id());
    if (it == filled_layers_.end()) it = filled_layers_.emplace(tex->id(), tex->image().opaque_bounds()).first;
    const PixelRect& f = it->second;
    if (f.empty()) return;
    const Vec2 k{size.x / tex->width(), size.y / tex->height()};  // world units per picture pixel
    const Rect2 dst{origin + Vec2{f.x * k.x, f.y * k.y}, {f.w * k.x, f.h * k.y}};
    const Rect2 shown = dst.intersection(world);
    if (shown.empty()) return;
    // The part cut off in world units is turned back into picture pixels. At 2 units per pixel, a
    // layer starting 100 units left of the world loses its first 50 pixel columns.
    const Rect2 src{Vec2{float(f.x), float(f.y)} + Vec2{(shown.pos.x - dst.pos.x) / k.x, (shown.pos.y - dst.pos.y) / k.y},
                    {shown.size.x / k.x, shown.size.y / k.y}};
    d.draw_texture_rect(tex, shown, tint, false, false, src);
  };
  layer("lair_back", LAIR_BACK_SIZE);
  Rect2 dragon_rect;
  if (dragon_shown)
    if (auto tex = ctx_.map_art->get("dragon")) {
      const Vec2 size = sized_by_width(*tex, DRAGON_ART_WIDTH);
      dragon_rect = {at - size * 0.5f, size};
      d.draw_texture_rect(tex, dragon_rect, tint);
    }
  layer("lair_front", LAIR_FRONT_SIZE);
  // The rectangle stays empty when the dragon's picture is missing, and then there is no bar
  // either. Drawing the bar after the front layer keeps that layer from covering it.
  if (dragon_shown && !dragon_rect.empty()) {
    const double ratio = state_.dragon.hp / std::max(state_.dragon.hp_max, 1.0);
    if (ratio < 1) draw_plain_bar(d, dragon_rect.pos - Vec2{0, 70}, dragon_rect.size.x, ratio);
  }
}

void MapView::draw_flash(DrawList& d, const Flash& f) const {
  // Runs from 0 for a new flash to 1 at its end: a strike of 1.2 seconds with 0.3 left is at 0.75.
  // Sizes and fading below all follow from it.
  const float t = f.max_ttl > 0 ? float(1 - f.ttl / f.max_ttl) : 1;
  if (f.kind == "strike") {
    d.draw_disc(f.pos, 180 + 280 * t, {1.0f, 0.45f, 0.1f, 0.5f * (1 - t)});
    if (auto tex = ctx_.map_art->get("dragon")) {
      const Vec2 size = sized_by_width(*tex, 620);
      const Vec2 c = f.pos + Vec2{340 * (t - 0.5f), -440};
      d.draw_texture_rect(tex, {c - size * 0.5f, size}, kWhite.with_alpha(1 - 0.7f * t));
    }
  } else if (f.kind == "capture") {
    const float a = 0.85f * (1 - t), r = 170 + 320 * t;
    d.draw_ring(f.pos, r, 26 * (1 - t) + 6, f.color.with_alpha(a));
    d.draw_disc(f.pos, r, f.color.with_alpha(0.35f * a));
  } else if (f.kind == "impact") {
    d.draw_disc(f.pos, 70 * (1 - 0.6f * t), {1.0f, 0.9f, 0.55f, 0.8f * (1 - t)});
    d.draw_disc(f.pos, 34 * (1 - 0.6f * t), {1, 1, 1, 0.9f * (1 - t)});
  } else if (f.kind == "arrow") {
    const Vec2 span = f.to - f.pos;
    const float len = length(span);
    if (len <= 0) return;  // no direction between equal points: nothing to draw
    const Vec2 dir = span / len, side{-dir.y, dir.x};
    for (int lane = 0; lane < 3; ++lane) {
      const Vec2 o = side * (60.f * float(lane - 1));
      // Each lane starts a little after the one before, and all land before the flash ends: the
      // first at t = 1 / 1.3, about 0.77, the last at 1.2 / 1.3, about 0.92.
      const float u = std::clamp(1.3f * t - 0.1f * float(lane), 0.f, 1.f);
      // The sideways offset shrinks to nothing as u reaches 1, so three parallel arrows meet at
      // the target. The sine lifts each by up to 140 halfway.
      const Vec2 tip = f.pos + span * u + o * (1 - u) - Vec2{0, 140 * std::sin(float(M_PI) * u)};
      d.draw_polyline({tip - dir * 90, tip}, {0.35f, 0.22f, 0.1f, 0.9f * (1 - t)}, 10);
      d.draw_disc(tip, 9, {0.9f, 0.9f, 0.9f, 0.9f * (1 - t)});
    }
  }
}

void MapView::draw_overhead(DrawList& d) {
  if (selected_.empty() || !map_->has_node(selected_) || map_->node_type(selected_) == "lair") return;
  std::vector<std::pair<std::string, int64_t>> totals;
  int64_t total = 0;
  for (const ViewGroup& g : state_.groups) {
    if (g.owner != my_id_ || g.at.node != selected_ || g.state == int64_t(GroupState::ON_ROAD)) continue;
    for (const auto& [type, n] : g.units) {
      auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& e) { return e.first == type; });
      if (it == totals.end()) totals.emplace_back(type, n);
      else it->second += n;
      total += n;
    }
  }
  // With none of the viewer's units standing here, the pass ends before the button, and send_rect_
  // stays empty as draw() left it.
  if (total <= 0) return;
  const bool castle = map_->node_type(selected_) == "castle";
  const Vec2 at = display_pos(selected_);
  const float h = 0.62f * (castle ? CASTLE_ART_WIDTH : CAMP_ART_WIDTH);
  // For a camp this puts the capsule's top 0.62 * 430 + 200 = 466.6 above the node's centre.
  const Vec2 top_left{at.x - OVERHEAD_WIDTH / 2, at.y - h - 200};
  const auto base = ctx_.theme->tex("ig_overhead_base");
  const Vec2 cap = base ? sized_by_width(*base, OVERHEAD_WIDTH) : Vec2{OVERHEAD_WIDTH, 0};
  const auto font = ctx_.theme->font("lilita_one");
  if (auto button = ctx_.theme->tex("ig_overhead_sendall")) {
    const Vec2 bs = sized_by_width(*button, 300);
    // The button reaches 26 units below the capsule's top edge. It is drawn before the base, which
    // therefore covers that overlap.
    const Rect2 r{top_left + Vec2{-40, 26 - bs.y}, bs};
    d.draw_texture_rect(button, r);
    // Always French: the button's label is part of the art.
    if (font) d.draw_text(font, 34, r.pos + Vec2{120, 0.62f * bs.y}, "Tout envoyer", {0.25f, 0.27f, 0.28f, 1});
    send_rect_ = r;
  }
  if (base) d.draw_texture_rect(base, {top_left, cap});
  const float m = top_left.y + cap.y / 2;
  float x = top_left.x + 60;
  for (const char* type : MINI_TYPES) {
    auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& e) { return e.first == type; });
    if (it == totals.end() || it->second <= 0) continue;
    if (auto mini = ctx_.theme->tex(std::string("unit_mini_") + type)) {
      const Vec2 ms = sized_by_height(*mini, 64);
      d.draw_texture_rect(mini, {{x, m - 34}, ms});
      x += ms.x + 10;
    }
    const std::string count = std::to_string(it->second);
    if (font) {
      d.draw_text(font, 44, {x, m + 16}, count, kWhite, 8, OUTLINE);
      x += font->width(count, 44) + 26;
    }
  }
  const ViewNode* n = state_.seen(map_->node_index(selected_));
  // The bar takes the middle 40 percent of the capsule: at a width of 760 it runs from 228 to 532.
  if (n && n->hp_max > 0)
    draw_life_bar(d, "camp", n->owner, top_left + Vec2{0.3f * cap.x, cap.y + 14}, 0.4f * cap.x,
                  n->hp / std::max(n->hp_max, 1.0));
}

void MapView::draw(DrawList& d) {
  // Cleared before the map check, so a button from an earlier pass cannot be hit once it is no
  // longer drawn.
  send_rect_ = {};
  if (!map_) return;
  const Rect2 world{{0, 0}, view_size()};
  // 1-2. Ground and background.
  d.draw_rect(world, COLOR_GRASS);
  if (auto bg = ctx_.map_art->get(map_->id + "_bg")) d.draw_texture_rect(bg, world);
  // 3. Roads: in vision when either end is seen.
  for (const MapEdge& e : map_->edges()) {
    std::vector<Vec2> pts;
    pts.reserve(e.waypoints.size());
    for (const Vec2f& p : e.waypoints) pts.push_back(v(p));
    if (state_.seen(e.a_idx) || state_.seen(e.b_idx)) {
      // The wider line goes first and shows as a border of 10 on each side of the road. pts is
      // copied here because the next line still needs it.
      d.draw_polyline(pts, COLOR_ROAD_EDGE, 64);
      d.draw_polyline(std::move(pts), COLOR_ROAD, 44);
    } else {
      d.draw_polyline(std::move(pts), COLOR_ROAD_FOG, 48);
    }
  }
  // 4. Overlay.
  if (auto overlay = ctx_.map_art->get("map_overlay")) d.draw_texture_rect(overlay, world);
  // Ground, roads and vignette change only with the camera and the vision:
  // the renderer may keep their pixels from one frame to the next.
  d.mark_backdrop();
  // 5. Road buildings; their roads lose their ruins.
  std::vector<bool> built(map_->edges().size(), false);
  for (const ViewBuilding& b : state_.buildings) {
    if (b.site == "camp") continue;
    const int ei = map_->edge_index(b.edge);
    if (ei < 0) continue;
    // Marked before the picture is looked up, so a road with a building loses its ruins even when
    // that picture is missing.
    built[size_t(ei)] = true;
    const MapEdge& e = map_->edges()[size_t(ei)];
    const Vec2 at = v(map_->edge_point(e.id, e.a, b.pos));
    const auto tex = ctx_.map_art->get("building_" + b.type);
    if (!tex) continue;
    const Vec2 size = sized_by_height(*tex, BUILDING_ART_HEIGHT);
    const Rect2 r{at - size * 0.5f, size};
    d.draw_texture_rect(tex, r, _is_friendly(b.owner) ? kWhite : HOSTILE_BUILDING_TINT);
    draw_crest(d, b.owner, b.type, {at.x, r.pos.y - 90});
    const double ratio = b.hp / std::max(b.hp_max, 1.0);
    if (ratio < 1) draw_life_bar(d, "small", b.owner, {r.pos.x, r.pos.y - 50}, size.x, ratio);
  }
  // 6. Tower ruins on the roads without a building.
  if (auto ruin = ctx_.map_art->get("tower_ruin")) {
    const Vec2 size = sized_by_width(*ruin, RUIN_ART_WIDTH);
    for (size_t i = 0; i < map_->edges().size(); ++i) {
      if (built[i]) continue;
      const MapEdge& e = map_->edges()[i];
      for (float slot : e.tower_slots) {
        const Vec2 at = v(map_->edge_point(e.id, e.a, slot));
        d.draw_texture_rect(ruin, {at - size * 0.5f, size});
      }
    }
  }
  // 7. Nodes.
  for (size_t i = 0; i < map_->nodes().size(); ++i) draw_node(d, int(i));
  // 8. Kings on the move or away from their team's nodes.
  for (const ViewTraveller& k : state_.kings) {
    Vec2 pos;
    // Kings have no sprite of their own. They are painted in this pass, beneath the walking
    // figures, and only while alive and outside their team's nodes.
    if (!k.alive || garrisoned(k) || !place(k.at, k.player, pos)) continue;
    const Vec2 c = pos - Vec2{0, 420};
    d.draw_disc(c, 95, player_color(k.player));
    d.draw_ring(c, 95, 8, kBlack);
    auto accent = skin_accents.find(k.player);
    if (accent != skin_accents.end() && accent->second.a > 0) d.draw_ring(c, 108, 10, accent->second);
    if (auto icon = ctx_.theme->tex("icon_king")) d.draw_texture_rect(icon, {c - Vec2{72, 72}, {144, 144}});
    const double ratio = k.hp / std::max(k.hp_max, 1.0);
    if (ratio < 1) draw_life_bar(d, "small", k.player, c + Vec2{-100, -160}, 200, ratio);
  }
  // 9. Flashes, oldest first.
  for (const Flash& f : flashes_) draw_flash(d, f);
  // 10. Group life bars.
  for (const ViewGroup& g : state_.groups) {
    Vec2 pos;
    if (g.hp_ratio >= 1 || garrisoned(g) || !place(g.at, g.owner, pos)) continue;
    draw_life_bar(d, "small", g.owner, pos + Vec2{-110, -330}, 220, g.hp_ratio);
  }
  // 11. Build mode: the veil (the site markers come above the units, in
  // their own child).
  if (dim_) d.draw_rect(world, BUILD_VEIL);
  // 12. Selection ring.
  if (!selected_.empty() && map_->has_node(selected_))
    d.draw_ring(display_pos(selected_), ring_base(selected_) + 24, 10, kWhite);
  // 13. Target rings, pulsing.
  for (const std::string& id : targets_) {
    if (!map_->has_node(id)) continue;
    // A camp's ring swings between 248 and 292, a castle's between 418 and 462, with one full beat
    // about every 1.26 seconds.
    const float r = ring_base(id) + 60 + 22 * std::sin(5 * float(pulse_));
    d.draw_disc(display_pos(id), r, {0.35f, 1.0f, 0.45f, 0.1f});
    d.draw_ring(display_pos(id), r, 16, {0.35f, 1.0f, 0.45f, 0.95f});
  }
  // 14. The overhead capsule of the selected node.
  draw_overhead(d);
}

}  // namespace vh::client
