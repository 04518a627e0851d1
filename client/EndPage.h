#pragma once
// The end-of-match page (the podium): a full-canvas layer, hidden at first,
// with the victory or defeat title, the rolls of winners and losers, and
// the button back home, which emits ("home", null) on the page's `action`.
// The podium cards, profile and friend buttons of the full end page replace
// the rolls; the operations keep their names.

#include <vector>

#include "client/MatchSnapshot.h"
#include "platform/Button.h"
#include "platform/Control.h"
#include "platform/Label.h"

namespace vh::client {

class EndPage : public ui::Control {
 public:
  EndPage();
  /// Fills the page for the end of a match and makes it visible.
  void show_result(bool won, int64_t my_id, const std::vector<SnapshotPlayer>& players);

  std::string title() const { return title_->text(); }
  std::string winners() const { return winners_->text(); }
  std::string losers() const { return losers_->text(); }
  ui::Button* home_button() const { return home_; }

 private:
  ui::Label* title_ = nullptr;
  ui::Label* winners_ = nullptr;
  ui::Label* losers_ = nullptr;
  ui::Button* home_ = nullptr;
};

}  // namespace vh::client
