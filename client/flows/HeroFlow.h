#pragma once
// The hero handlers of the root controller: the hero catalogue fetched when
// the hero page shows (and once more after a failure), buying a hero with
// gold, and choosing the hero that goes into matches. Each calls the backend
// and reports through the screen host; every other account, shop and skin
// operation is handed to `rest`.
//
// Every routine holds a weak handle to the root and looks the screen host up
// again after each wait, so a reply never lands in a freed node.

#include <memory>
#include <string>

#include "client/flows/ShellHandlers.h"
#include "client/services/Task.h"

namespace vh::client {

class ClientRoot;

class HeroFlow final : public ForwardingAccountHandlers {
 public:
  /// `rest`: the handlers of everything that is not a hero.
  HeroFlow(ClientRoot& root, std::unique_ptr<AccountHandlers> rest);

  void hero_choice(const std::string& hero_id) override { run_select(hero_id); }
  void hero_buy(const std::string& hero_id) override { run_buy(hero_id); }
  void refresh_heroes() override { run_catalog(); }
  /// The hero page's arrival fetches the catalogue; other pages go on.
  void page_shown(const std::string& page) override;

  // The routines, each ending when its replies are shown (open to the checks).
  Task<bool> run_catalog();
  Task<bool> run_buy(std::string hero_id);
  Task<bool> run_select(std::string hero_id);

 private:
  ClientRoot& root_;
};

}  // namespace vh::client
