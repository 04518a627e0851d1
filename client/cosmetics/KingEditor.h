#pragma once
// The king section of the skins page: the king's match statistics, his
// full figure and a small in-game preview on the left; on the right the
// parchment with one tab per family of the king catalogue, the groups of
// the selected tab and the grid of colours and pieces (PieceEditor). It
// never talks to the backend: `changed` and `buy` go to the page host,
// which turns them into actions, and the owner pushes the account's king
// and owned pieces back with `set_config`.

#include <string>
#include <vector>

#include "client/cosmetics/KingAvatar.h"
#include "client/services/ClientContext.h"
#include "client/services/PageData.h"
#include "client/cosmetics/PieceEditor.h"
#include "platform/Panel.h"

namespace vh::client {

class KingEditor : public CatalogueEditor<KingAvatar> {
 public:
  static constexpr const char* FAV_KEY = "king_favourites";
  static constexpr int FIGURE_PX = 620;
  static constexpr int PREVIEW_PX = 150;
  static constexpr int HEAD_CELL_PX = 150;
  /// One statistics row: icon and caption.
  struct Stat {
    const char* icon;
    const char* caption;
  };
  static const std::vector<Stat>& STATS();
  /// The six values of the statistics rows for a game data file.
  static std::vector<std::string> stat_values(const Value& game);
  /// A ratio's change as a signed whole percentage: "+20 %", "-5 %", "+0 %".
  static std::string signed_percent(double change);

  /// Reads the statistics from the game data file of the context's data
  /// folder; draws with its king pictures.
  explicit KingEditor(const ClientContext& ctx);
  void build();
  void select_tab(const std::string& tab_id);
  const std::string& current_tab() const { return tab_; }

  // --- the parts, for the checks ---------------------------------------------------------
  const std::vector<ui::TextureButton*>& tab_buttons() const { return tab_buttons_; }
  const std::vector<ui::Label*>& stat_labels() const { return stat_labels_; }
  ui::TextureRect* figure() const { return figure_; }
  ui::TextureRect* preview_figure() const { return preview_figure_; }
  ui::Control* preview_box() const { return preview_box_; }
  ui::Control* blurb() const { return blurb_; }

 protected:
  std::optional<Value> colours(const std::string& group) const override;
  std::shared_ptr<ui::Texture> colour_picture(const std::string& group, const std::string& colour) const override;
  std::shared_ptr<ui::Texture> piece_picture(const std::string& slot, const std::string& piece) const override;
  const KingAvatar& model() const override { return kings_; }
  const char* favourites_key() const override { return FAV_KEY; }
  std::vector<Group> groups() const override;
  void draw_figure() override;
  void place_own(bool compact) override;

 private:
  const Value* tab_entry(const std::string& tab_id) const;

  const PageData& data_;
  KingAvatar& kings_;
  Value tabs_ = Value::array();
  std::string tab_;
  std::vector<ui::TextureButton*> tab_buttons_;
  std::vector<ui::Label*> stat_labels_;
  ui::Control* title_row_ = nullptr;
  ui::Control* blurb_ = nullptr;
  ui::Control* stats_ = nullptr;
  ui::TextureRect* figure_ = nullptr;
  ui::Control* preview_box_ = nullptr;
  ui::TextureRect* preview_figure_ = nullptr;
};

}  // namespace vh::client
