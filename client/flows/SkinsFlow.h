#pragma once
// The skin handlers of the root controller: the king's and the banner's
// saves, the pieces bought with gold, and the account's king and banner
// handed to the skins page when it shows. Each calls the backend, writes
// what it learns into the session's user record and reports through the
// screen host; every other account, shop and hero operation is handed to
// `rest`.
//
// Saves of one kind (king or banner) go out one at a time: a change made
// while one is out waits, only the latest waiting change is sent when the
// reply returns, and the reply of a save that a newer choice has overtaken
// is not written into the record. While a save is out or waiting, the
// editor is always given back the newest choice, never the record's.
//
// Every routine holds a weak handle to the node that owns the handlers (the
// client root) and looks the screen host up again after each wait, so a
// reply never lands in a freed node.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/flows/ShellHandlers.h"
#include "client/services/Task.h"
#include "platform/Node.h"

namespace vh::client {

class ApiClient;
class I18n;
class GameUi;

class SkinsFlow final : public ForwardingAccountHandlers {
 public:
  /// The two kinds of look the handlers save and buy for.
  enum class Look { KING, STANDARD };

  /// `owner`: the node whose life the routines follow; `api`: the backend
  /// client (its session and user record); `i18n`: the language of the
  /// toasts; `screens`: the screen host, null while there is none; `rest`:
  /// the handlers of everything that is not a skin.
  SkinsFlow(ui::Node& owner, ApiClient& api, const I18n& i18n, std::function<GameUi*()> screens,
            std::unique_ptr<AccountHandlers> rest);

  void page_shown(const std::string& page) override;
  void king_save(const Value& config) override { save(Look::KING, config); }
  void standard_save(const Value& config) override { save(Look::STANDARD, config); }
  void king_buy(const std::string& slot, const std::string& piece) override { run_buy(Look::KING, slot, piece); }
  void standard_buy(const std::string& slot, const std::string& piece) override {
    run_buy(Look::STANDARD, slot, piece);
  }

  /// Hands the skins page the account's king and banner with their pieces.
  void push_looks();
  /// A save of that kind is out.
  bool saving(Look look) const { return line(look).busy; }
  /// The saves of that kind sent so far.
  int saves_sent(Look look) const { return line(look).sent; }

  // The routines, each ending when its replies are shown (open to the checks).
  Task<bool> run_saves(Look look);
  Task<bool> run_buy(Look look, std::string slot, std::string piece);

 private:
  struct SaveLine {
    bool busy = false;
    std::optional<Value> waiting;  ///< the latest change made while a save was out
    Value newest;                  ///< the newest choice, while one is out or waiting
    int sent = 0;
  };
  SaveLine& line(Look look) { return look == Look::KING ? king_ : standard_; }
  const SaveLine& line(Look look) const { return look == Look::KING ? king_ : standard_; }
  void save(Look look, const Value& config);
  /// The config the editor is given: the newest choice while a save is
  /// out or waiting, else the record's.
  Value editor_config(Look look) const;
  void show(Look look);

  ui::Node& owner_;
  ApiClient& api_;
  const I18n& i18n_;
  std::function<GameUi*()> screens_;
  SaveLine king_, standard_;
};

}  // namespace vh::client
