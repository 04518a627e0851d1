#pragma once
// The banner section of the skins page: the banner large on the left and,
// on the parchment, the banner catalogue's groups (flag shapes, cloth
// colours, poles, emblems) and the favourites, over the grid of cells
// (PieceEditor). Its favourites are stored apart from the king's. It never
// talks to the backend: `changed` and `buy` go to the page host.

#include <string>
#include <vector>

#include "client/cosmetics/StandardBanner.h"
#include "client/cosmetics/PieceEditor.h"
#include "client/services/ClientContext.h"

namespace vh::client {

class StandardEditor : public CatalogueEditor<StandardBanner> {
 public:
  static constexpr const char* FAV_KEY = "standard_favourites";
  static constexpr int BANNER_PX = 660;

  /// Draws with the context's banner pictures.
  explicit StandardEditor(const ClientContext& ctx);
  void build();

  ui::TextureRect* banner() const { return banner_; }
  ui::Control* blurb() const { return blurb_; }

 protected:
  std::optional<Value> colours(const std::string& group) const override;
  std::shared_ptr<ui::Texture> colour_picture(const std::string& group, const std::string& colour) const override;
  std::shared_ptr<ui::Texture> piece_picture(const std::string& slot, const std::string& piece) const override;
  const StandardBanner& model() const override { return banners_; }
  const char* favourites_key() const override { return FAV_KEY; }
  std::vector<Group> groups() const override;
  void draw_figure() override;
  void place_own(bool compact) override;

 private:
  StandardBanner& banners_;
  ui::Control* title_row_ = nullptr;
  ui::Control* blurb_ = nullptr;
  ui::TextureRect* banner_ = nullptr;
};

}  // namespace vh::client
