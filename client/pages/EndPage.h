#pragma once
// The end-of-match page, shown over the match screen once a match is over:
// the victory or defeat headline, two rolls on the left ("Victoire" for the
// winners, "Défaite" for everyone else) and on the right a podium of up to
// three cards, each a standing player's whole tableau (banner, hero, king
// and name plate), over a field of drifting crowns. From a roll row the
// player opens another player's profile, asks to be friends or blocks him;
// two controls lead back home and one opens the player's own profile.
//
// The page talks to no server: each intent leaves as an action on `action`
// ("home", "open_profile", "open_player", "friend_request", "block").

#include "client/services/ClientContext.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/match/MatchSnapshot.h"
#include "platform/Button.h"
#include "platform/ColorRect.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

/// One player as the end page reads him.
struct PodiumPlayer {
  int64_t id = -1;
  int64_t team = -1;  ///< -1 when the entry does not say
  bool alive = true;
  std::string pseudo;
  std::string hero;
  int64_t level = 0;
  Value king = "";      ///< a king config, a packed king text or a ready-made king's id
  Value standard = "";  ///< a banner config or a packed banner text

  /// An entry given as a dictionary; missing keys take their defaults
  /// (`king` falls back on `skin`).
  static PodiumPlayer from_value(const Value& entry);
  static PodiumPlayer from_snapshot(const SnapshotPlayer& p);
  static std::vector<PodiumPlayer> from_values(const Value& list);
};

/// The crowns that drift over the right field: one tile picture repeated,
/// shifted by `offset` (in tiles, wrapping) and drawn at `veil` opacity.
class CrownMotif : public ui::Control {
 public:
  CrownMotif();
  void set_tile(std::shared_ptr<ui::Texture> t) { tile_ = std::move(t); }
  void set_density(ui::Vec2 d) { density_ = d; }
  void set_offset(ui::Vec2 o) {
    offset_ = o;
    queue_redraw();
  }
  ui::Vec2 density() const { return density_; }
  ui::Vec2 offset() const { return offset_; }
  float veil = 0.13f;

 protected:
  void draw(ui::DrawList& d) override;

 private:
  std::shared_ptr<ui::Texture> tile_;
  ui::Vec2 density_{6, 8};
  ui::Vec2 offset_{0, 0};
};

class EndPage : public ui::Control {
 public:
  static constexpr float WINNERS_LEFT = 640;
  static constexpr float WINNERS_LEFT_COMPACT = 400;
  static constexpr float CARD_ASPECT = 0.5f;
  static constexpr float CARD_MAX_WIDTH = 400;
  static constexpr float ROW_HEIGHT = 96;
  static constexpr float ROW_AVATAR = 84;
  static constexpr float MOTIF_TILE = 180;
  static constexpr double MOTIF_SPEED = 0.06;
  /// The page takes presses this long after it shows.
  static constexpr double PRESS_DELAY_S = 1.0;
  /// False during the first moment after the page showed.
  bool takes_presses() const;
  static constexpr float MOTIF_ALPHA = 0.13f;
  static ui::Color TEAM_LIGHT(const std::string& side);
  static ui::Color TEAM_DARK(const std::string& side);
  /// The home stage's hero when an entry names none.
  static constexpr const char* DEFAULT_HERO = "melee";

  explicit EndPage(ClientContext& ctx);
  ~EndPage() override;
  void notice(ui::Notice n) override;
  void build();
  /// Fills the page and shows it. With a winning team (`winner_team` >= 0)
  /// its players are the winners and everyone else the losers, so a player
  /// who left the match never stands among the winners; without one the
  /// split follows each entry's `alive`.
  void show_podium(bool won, int64_t my_id, const std::vector<PodiumPlayer>& players, int64_t winner_team = -1);
  void hide_podium() { hide(); }
  void layout_changed();

  // --- read by the checks and the screen host --------------------------------------------
  std::string title() const { return result_->text(); }
  ui::Label* result_label() const { return result_; }
  ui::Button* home_button() const { return home_; }
  ui::TextureButton* back_flag() const { return back_; }
  ui::TextureButton* profile_button() const { return profile_; }
  /// The rows of the roll "win" or "lose", in order.
  std::vector<ui::Control*> rows(const std::string& roll) const;
  /// Card i (0 to 2) and whether it shows.
  ui::Control* card(int i) const { return cards_[i]; }
  const std::vector<PodiumPlayer>& winners() const { return winners_; }
  const std::string& side() const { return side_; }
  int64_t my_id() const { return my_id_; }
  ui::Color field_color() const { return field_->color(); }
  ui::Color column_color() const { return column_->color(); }
  CrownMotif* motif() const { return motif_; }
  ui::TextureRect* banner_text() const { return banner_text_; }
  /// Left column width for the current window.
  float split() const { return split_; }
  /// "%s (vous)" / "VOUS (joueur %d)" / the pseudo / "Joueur %d".
  std::string _player_title(const PodiumPlayer& p) const;
  std::string _player_caption(const PodiumPlayer& p) const;

 protected:
  void on_frame(double dt) override;
  /// Emits a press's action, once the page takes presses.
  void act(const std::string& kind, const Value& arg);
  double shown_at_ = -1e9;

 private:
  ClientContext& ctx_;
  ui::Control* _roll_row(ui::VBoxContainer* roll, const PodiumPlayer& p, bool winners);
  void _paint_card(int i);
  void fit_rows();
  void choose_lettering();
  float motif_ratio() const;

  bool built_ = false;
  int64_t my_id_ = -1;
  std::string side_ = "blue";
  std::vector<PodiumPlayer> winners_;
  float split_ = WINNERS_LEFT;

  ui::ColorRect* field_ = nullptr;
  CrownMotif* motif_ = nullptr;
  ui::ColorRect* column_ = nullptr;
  ui::TextureRect* header_ = nullptr;
  ui::TextureButton* back_ = nullptr;
  ui::TextureButton* profile_ = nullptr;
  ui::VBoxContainer* left_ = nullptr;
  ui::VBoxContainer* win_roll_ = nullptr;
  ui::VBoxContainer* lose_roll_ = nullptr;
  ui::TextureRect* rule_ = nullptr;
  ui::TextureRect* banner_ = nullptr;
  ui::TextureRect* banner_text_ = nullptr;
  ui::Label* result_ = nullptr;
  ui::Control* card_row_ = nullptr;
  std::array<ui::Control*, 3> cards_{};
  ui::Button* home_ = nullptr;
};

}  // namespace vh::client
