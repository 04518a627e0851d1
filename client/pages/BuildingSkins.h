#pragma once
// The buildings section of the skins page: the castle and the six families
// of buildings put up on the map. On the left the families as cards and a
// plate about the base skin; on the right the parchment with the castle's
// and the buildings' tabs and their base skin (SkinSection).

#include <string>
#include <vector>

#include "client/cosmetics/CosmeticArt.h"
#include "client/pages/SkinSection.h"
#include "client/services/ClientContext.h"
#include "platform/Label.h"

namespace vh::client {

class BuildingSkins : public SkinSection {
 public:
  static constexpr const char* FAV_KEY = "building_favourites";
  /// One family: id, name shown and the map picture that illustrates it.
  struct Family {
    const char* id;
    const char* name;
    const char* picture;
  };
  static const std::vector<Family>& FAMILIES();
  /// assets/map/<name> with the first extension that exists (png, jpg,
  /// webp); null when none does.
  std::shared_ptr<ui::Texture> map_picture(const std::string& name);

  /// Shows the pictures of the context's cosmetic art.
  explicit BuildingSkins(const ClientContext& ctx);
  void build();
  void select_tab(const std::string& tab_id);
  const std::string& tab() const { return tab_; }

  ui::Control* families() const { return families_; }
  ui::Label* base_text() const { return base_text_; }
  const std::vector<ui::TextureRect*>& family_pictures() const { return family_pictures_; }

 protected:
  std::string subject() const override { return tab_; }
  void paint_base(ui::TextureRect* picture) const override;
  void tab_pressed(const std::string& id) override { select_tab(id); }
  void place_own(bool compact) override;

 private:
  CosmeticArt& art_;
  std::string tab_ = "buildings";
  ui::Control* title_row_ = nullptr;
  ui::Control* families_ = nullptr;
  std::vector<ui::TextureRect*> family_pictures_;
  ui::Control* base_plate_ = nullptr;
  ui::Label* base_text_ = nullptr;
};

}  // namespace vh::client
