#pragma once
// The widget kit: one look for every screen of the client. It finds
// interface pictures and fonts (each looked up once and kept), holds the
// vocabulary of tiers, grades and play modes with their colours and French
// names and the layout fractions of the parchment pages, and builds the
// recurring controls with the same art, fonts and click sound. Every button
// it builds plays the interface click before the caller's own handling;
// controls that only show something let mouse events through.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/BaseButton.h"
#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/Control.h"
#include "platform/Font.h"
#include "platform/GridContainer.h"
#include "platform/Label.h"
#include "platform/NinePatchRect.h"
#include "platform/Panel.h"
#include "platform/StyleBox.h"
#include "platform/Texture.h"
#include "platform/TextureBank.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

/// The widget kit of one pictures' folder. Its tables are static; its
/// lookups and builders keep what they found in the instance, which the
/// client's services own for the run and hand on through the context.
class UiTheme {
 public:
  /// The kit of the pictures and fonts under `assets_dir` (the packaged
  /// folder when empty); nothing is read before it is asked for.
  explicit UiTheme(std::string assets_dir = {});
  UiTheme(const UiTheme&) = delete;
  UiTheme& operator=(const UiTheme&) = delete;

  static const std::vector<std::string>& TIERS();
  static const std::vector<std::string>& ROMANS();
  static const std::vector<std::string>& MODES();
  static std::string TIER_FR(const std::string& tier);
  static std::string TIER_FR_UPPER(const std::string& tier);
  static ui::Color TIER_COLOR(const std::string& tier);
  static constexpr ui::Color TEXT_DARK{0.24f, 0.15f, 0.08f, 1};
  static constexpr ui::Color GREEN{0.45f, 0.85f, 0.3f, 1};
  static constexpr ui::Color RED{0.95f, 0.4f, 0.35f, 1};
  static constexpr float PARCHMENT_WOOD = 0.3044f;
  static constexpr float PARCHMENT_TABS = 0.294f;
  static constexpr float PARCHMENT_GRID = 0.368f;
  static constexpr float PARCHMENT_LEFT = 0.155f;
  static constexpr float PARCHMENT_RIGHT = 0.885f;
  static constexpr int PARCHMENT_ROWS = 3;

  // --- lookups --------------------------------------------------------------
  /// The picture assets/ui/<name>.png (then .jpg, .webp); null when none.
  /// The answer, found or not, is kept as long as the kit.
  std::shared_ptr<ui::Texture> tex(const std::string& name);
  /// assets/fonts/<name>.ttf, kept; every font but "lilita_one" falls back
  /// on "lilita_one" for the characters it lacks.
  std::shared_ptr<ui::Font> font(const std::string& name);
  static std::string tier_of(int64_t grade_idx);
  static std::string roman(int64_t grade_idx);
  static std::string grade_label(int64_t grade_idx);
  static std::string grade_label_upper(const I18n& i18n, int64_t grade_idx);
  static ui::Color grade_color(int64_t grade_idx);
  static std::string shade_suffix(int64_t rank, bool friendly);
  static std::string mode_ranked(const std::string& mode);

  /// The assets folder in use.
  const std::string& assets_dir() const { return assets_dir_; }
  /// Every picture name asked of `tex` so far, in the order first asked.
  const std::vector<std::string>& asked_pictures() const { return asked_; }
  /// Played by every button of the kit when pressed: the interface click of
  /// the audio the client set here (silent while unset).
  std::function<void()>& click_sound() { return click_; }

  // --- builders ---------------------------------------------------------------
  std::unique_ptr<ui::Label> label(const std::string& text, int size, const std::string& font_name = "plz",
                                   ui::Color color = ui::kWhite, float outline = 4);
  std::unique_ptr<ui::TextureRect> sprite(const std::string& name, ui::Vec2 pos, ui::Vec2 size);
  std::unique_ptr<ui::NinePatchRect> plate(bool small = false);
  std::unique_ptr<ui::Button> plate_button(const std::string& text, int font_size, bool red = false);
  /// A text button drawn on the picture `picture` as a nine-patch whose
  /// margins are `margin_ratio` of its height: lighter on hover, darker
  /// pressed, greyed while disabled.
  std::unique_ptr<ui::Button> art_button(const std::string& text, int font_size, const std::string& picture,
                                         float margin_ratio);
  std::unique_ptr<ui::Button> button(const std::string& text, int size,
                                     ui::Color bg = ui::Color{0.16f, 0.3f, 0.75f, 1});
  std::unique_ptr<ui::TextureButton> tex_button(const std::string& texture_name, float height);
  std::unique_ptr<ui::TextureButton> icon_button(const std::string& icon, float side, bool red = false);
  std::unique_ptr<ui::TextureButton> close_button(float side = 62);
  std::unique_ptr<ui::Control> field(const std::string& placeholder, float width, float height = 56);
  std::unique_ptr<ui::Control> pill(const std::string& text, ui::Vec2 pos, float diameter = 34,
                                    int font_size = 17);
  std::unique_ptr<ui::Control> crest(int64_t grade_idx, const std::string& shade = "a0", float height = 44);
  /// A head picture in the avatar frame, with the level shield above 0
  /// (`KingAvatar::framed_avatar` frames a king's head).
  std::unique_ptr<ui::Control> framed_avatar(std::shared_ptr<ui::Texture> head_picture, int64_t level,
                                             float side);
  std::unique_ptr<ui::TextureButton> skin_tab(const std::string& icon_name, float side = 94);
  void skin_tab_state(ui::Node* button, const std::string& icon_name, bool on);
  std::unique_ptr<ui::Button> pill_tab(const std::string& text, int font_size = 20);
  void pill_tab_state(ui::Button* button, bool on);
  std::unique_ptr<ui::NinePatchRect> modal_band();
  std::unique_ptr<ui::TextureRect> group_dot();
  static void clear_grid(ui::Node* grid);
  void pad_skin_grid(ui::GridContainer* grid, ui::Vec2 cell);
  static std::unique_ptr<ui::Panel> ig_preview_panel();
  static ui::StyleBox panel_style(ui::Color bg = ui::Color{0.42f, 0.26f, 0.13f, 1}, float radius = 14);

 private:
  std::string assets_dir_;
  std::map<std::string, std::shared_ptr<ui::Texture>> pictures_;  // null: looked up and missing
  std::vector<std::string> asked_;
  std::map<std::string, std::shared_ptr<ui::Font>> fonts_;
  ui::TextureBank bank_;
  std::function<void()> click_;  // set by the client that owns the audio
};

}  // namespace vh::client
