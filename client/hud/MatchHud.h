#pragma once
// The match screen's interface layer above the map view. Built once with the
// screen host: the left block (king, hero and dragon controls, the hammer
// button and the status strip with the clock, population, gold and income),
// the four unit cards along the bottom, the castle block (bravery gauge,
// castle button and life bar, army grid, send-all button), the status line
// and the tutorial banner, and beside them the camp panel, the build bar and
// the info window. Every press leaves as one action on `action`; each new
// snapshot comes through `update_state`, which only rewrites texts,
// pictures, tints, fills and enabled states.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/hud/HudParts.h"
#include "client/kit/LifeBar.h"
#include "client/match/MatchSnapshot.h"
#include "client/services/ClientContext.h"
#include "core/Value.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/Signal.h"
#include "platform/NodeRef.h"
#include "platform/ProgressBar.h"
#include "platform/TextureRect.h"
#include "sim/SimData.h"

namespace vh::client {

class BuildBar;
class CampPanel;
class HeroControls;
class InfoWindow;

class MatchHud : public ui::Control {
 public:
  static constexpr ui::Color CARD_DIM{0.45f, 0.45f, 0.5f, 1};
  static constexpr ui::Color HAMMER_ON{0.6f, 1.0f, 0.6f, 1};
  static constexpr double BADGE_RISE_S = 0.9;
  static constexpr double BADGE_FADE_DELAY_S = 0.25;
  static constexpr double BADGE_LIFE_S = 1.15;
  static constexpr float BADGE_RISE_PX = 30.0f;
  static constexpr ui::Vec2 CARD_SIZE{132, 176};
  /// A card's pictures: the type's background, the unit at its tier
  /// (prefix + type + "_" + tier) and the tier's frame.
  static constexpr const char* CARD_BG_PREFIX = "card_bg_";
  static constexpr const char* CARD_ART_PREFIX = "card_art_";
  static constexpr const char* CARD_FRAME_PREFIX = "card_frame_";
  /// The loss badge floating over a card.
  static constexpr const char* LOSS_BADGE = "icon_minus_one";
  /// The army grid's pictures: prefix + unit type, "hero" or "king".
  static constexpr const char* ARMY_PREFIX = "ig_army_";

  explicit MatchHud(ClientContext& ctx);
  /// The rules data (not owned); before the first update.
  void set_data(const SimData* p_data) { data_ = p_data; }
  const SimData* data() const { return data_; }

  // --- status line ---------------------------------------------------------------------------
  void set_status(const std::string& text);
  std::string status() const { return status_->text(); }

  // --- snapshots ------------------------------------------------------------------------------
  void update_state(const MatchSnapshot& s, int64_t my_id, int64_t my_team);
  const MatchSnapshot& state() const { return state_; }
  int64_t my_id() const { return my_id_; }
  int64_t my_team() const { return my_team_; }
  /// My entry of the stored snapshot; null when there is none.
  const SnapshotPlayer* me_entry() const { return state_.player(my_id_); }
  int64_t batch_of(const std::string& unit) const { return hud::batch_of(data_, unit); }
  static hud::UnitCounts garrison_of(const MatchSnapshot& s, int64_t my_id, const std::string& node) {
    return hud::garrison_of(s, my_id, node);
  }
  /// Gold per second: the base income and my markets at my market grade.
  double gold_income() const;

  // --- the panels beside the HUD ----------------------------------------------------------------
  CampPanel* camp_panel() const { return camp_; }
  BuildBar* build_bar() const { return build_; }
  InfoWindow* info_window() const { return info_; }
  HeroControls* hero_controls() const { return hero_; }
  /// Fills and shows the camp panel from a `CampInfo`.
  void show_camp_panel(const Value& info);
  void hide_camp_panel();
  void set_build_mode(bool on);
  bool build_mode() const;
  /// Build mode went on or off, whoever switched it (the hammer's router,
  /// the in-match options, the screen leaving the match).
  ui::Signal<bool> build_mode_changed;
  /// The building type last picked in the build bar; "" before any pick.
  const std::string& selected_building() const;
  void hide_window();
  void show_unit_window(const std::string& unit);
  void show_building_window(const std::string& building, const std::string& mode, const std::string& site);
  /// Lays the HUD out for the visible width (the compact canvas raises the
  /// unit cards) and fits the centred panels between its controls.
  void fit_panels(float visible_width);
  /// The panel the centred panels stay below while it shows (the tutorial
  /// banner).
  void set_top_panel(ui::Control* panel) { top_panel_ = panel ? panel->ref<ui::Control>() : ui::NodeRef<ui::Control>(); }
  /// Where the centred panels may lie (canvas units from the top).
  hud::Band panel_band(bool clear_of_build_bar) const;
  float canvas_height() const;
  static constexpr float TOP_CONTROLS_BOTTOM = 96;   // the status line and the gear end here
  static constexpr float LEFT_BLOCK_TOP = -262;      // from the bottom edge
  static constexpr float CASTLE_BLOCK_TOP = -250;
  static constexpr float BUILD_BAR_FROM_BOTTOM = 200;
  static constexpr float COMPACT_CARDS_LIFT = 262;   // the cards over the blocks
  static constexpr float PANEL_GAP = 8;
  /// The width the HUD covers (the visible part of the canvas).
  float visible_width() const;

  // --- the parts, for the checks ------------------------------------------------------------------
  struct UnitCard {
    ui::Control* root = nullptr;
    ui::Control* face = nullptr;
    ui::TextureRect* picture = nullptr;
    ui::TextureRect* frame = nullptr;
    ui::Button* create = nullptr;
    ui::Button* grade = nullptr;
    ui::Label* count = nullptr;
    ui::Label* cost = nullptr;
    ui::Label* name = nullptr;
    std::string tier = "bronze";
    bool room = true;  ///< the population has room for the card's batch
  };
  const UnitCard& card(const std::string& type) const { return cards_.at(type); }
  std::string clock_text() const { return clock_->text(); }
  std::string pop_text() const { return pop_->text(); }
  std::string gold_text() const { return gold_->text(); }
  std::string income_text() const { return income_->text(); }
  std::string bravery_text() const { return vial_->text(); }
  bool max_badge_visible() const { return max_badge_->visible(); }
  std::string army_count(const std::string& type) const { return army_counts_.at(type)->text(); }
  float army_alpha(const std::string& picture) const { return army_pictures_.at(picture)->modulate().a; }
  ui::Button* send_all_button() const { return send_all_; }
  ui::Button* hammer_button() const { return hammer_; }
  ui::BaseButton* castle_button() const { return castle_btn_; }
  const LifeBar* castle_life() const { return castle_life_; }
  /// The loss badges floating now, as their texts.
  std::vector<std::string> loss_badges() const;

 protected:
  void on_frame(double dt) override;

 private:
  ClientContext& ctx_;
  void build_left_block();
  void build_cards();
  void build_castle_block();
  void refresh_card(const std::string& type, const SnapshotPlayer& me);
  void set_card_pictures(UnitCard& c, const std::string& type);
  void float_delta(const std::string& type, int64_t delta);

  const SimData* data_ = nullptr;
  MatchSnapshot state_;
  int64_t my_id_ = -1;
  int64_t my_team_ = -1;
  hud::UnitCounts garrison_;
  bool garrison_known_ = false;

  ui::Label* status_ = nullptr;
  ui::Label* clock_ = nullptr;
  ui::Label* pop_ = nullptr;
  ui::Label* gold_ = nullptr;
  ui::Label* income_ = nullptr;
  ui::Button* hammer_ = nullptr;
  HeroControls* hero_ = nullptr;
  std::map<std::string, UnitCard> cards_;
  ui::Control* cards_row_ = nullptr;
  ui::ProgressBar* bravery_ = nullptr;
  ui::Label* vial_ = nullptr;
  ui::Control* max_badge_ = nullptr;
  ui::BaseButton* castle_btn_ = nullptr;
  LifeBar* castle_life_ = nullptr;
  std::map<std::string, ui::Label*> army_counts_;
  std::map<std::string, ui::Control*> army_pictures_;
  ui::Button* send_all_ = nullptr;
  CampPanel* camp_ = nullptr;
  BuildBar* build_ = nullptr;
  InfoWindow* info_ = nullptr;
  struct Badge {
    ui::Control* badge;
    ui::Label* label;
    float y0;
    double age;
  };
  std::vector<Badge> badges_;
  ui::NodeRef<ui::Control> top_panel_;
};

}  // namespace vh::client
