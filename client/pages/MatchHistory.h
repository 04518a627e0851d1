#pragma once
// The last matches of a profile, newest first as the backend lists them:
// one row a match with the verdict, the mode (" (amical)" for a friendly
// one), the opponents, the length and the rating won or lost. A row against
// exactly one opponent opens that opponent's profile through the emitter
// given to `fill`.

#include <string>

#include "client/services/ClientContext.h"
#include "platform/Color.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/VBoxContainer.h"
#include "core/Value.h"

namespace vh::client {

class I18n;

class MatchHistory : public ui::VBoxContainer {
 public:
  static constexpr ui::Color ACCENT{1, 0.9f, 0.55f, 1};
  static constexpr ui::Color DRAW_GREY{0.85f, 0.85f, 0.85f, 1};
  static constexpr float ROW_HEIGHT = 36;

  /// What one row reads.
  struct RowText {
    std::string verdict;  ///< "VICTOIRE", "DÉFAITE" or "NUL" (translated)
    ui::Color verdict_color;
    std::string mode;       ///< the mode's name, " (amical)" added untranslated
    std::string opponents;  ///< "contre " and the pseudos, or "?"
    std::string duration;   ///< "%d min %02d"
    std::string delta;      ///< "+%d", "-%d" or "" when no rating moved
    ui::Color delta_color;
    std::string opens;      ///< the single opponent a press opens, or ""
  };
  static RowText row_text(const I18n& i18n, const Value& match);

  explicit MatchHistory(const ClientContext& ctx);
  /// Rebuilds the list; presses on rows emit through `emitter`.
  void fill(const Value& matches, ui::Node* emitter);

  ui::VBoxContainer* list() const { return list_; }
  /// The rows of the last fill (the empty note counts as none).
  size_t row_count() const { return rows_; }

 private:
  ui::Control* make_row(const Value& match, ui::Node* emitter);

  UiTheme& theme_;
  const I18n& i18n_;
  ui::VBoxContainer* list_ = nullptr;
  ui::Node* retired_ = nullptr;
  size_t rows_ = 0;
};

}  // namespace vh::client
