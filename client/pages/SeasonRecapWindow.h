#pragma once
// The end-of-season announcement: the season's name, one row a mode the
// player was ranked in (medal or "#n", mode, rating, gold paid) and the
// total gold, with one button, "RÉCUPÉRER", which hides the window and
// emits ("season_ack", null). It shows what it is given and adds nothing up.

#include <string>

#include "client/pages/ModalFrame.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

class SeasonRecapWindow : public ModalFrame {
 public:
  static constexpr ui::Vec2 DESIGN{840, 600};
  static constexpr ui::Color GOLD_INK{1, 0.85f, 0.35f, 1};

  explicit SeasonRecapWindow(const ClientContext& ctx);
  /// An empty recap hides the window (its old rows stay inside); any other
  /// refills it and shows it.
  void show_recap(const Value& recap);

  ui::Label* title_line() const { return title_; }
  ui::VBoxContainer* rows() const { return rows_; }
  ui::Label* total() const { return total_; }
  ui::Button* claim() const { return claim_; }

 private:
  void add_row(const Value& entry);

  const I18n& i18n_;
  ui::Label* title_ = nullptr;
  ui::VBoxContainer* rows_ = nullptr;
  ui::Label* total_ = nullptr;
  ui::Button* claim_ = nullptr;
};

}  // namespace vh::client
