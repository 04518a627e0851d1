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

#include "client/ShellHandlers.h"
#include "client/Task.h"

namespace vh::client {

class ClientMain;

class HeroFlow final : public AccountHandlers {
 public:
  /// `rest`: the handlers of everything that is not a hero.
  HeroFlow(ClientMain& root, std::unique_ptr<AccountHandlers> rest);

  void hero_choice(const std::string& hero_id) override { run_select(hero_id); }
  void hero_buy(const std::string& hero_id) override { run_buy(hero_id); }
  void refresh_heroes() override { run_catalog(); }
  /// The hero page's arrival fetches the catalogue; other pages go on.
  void page_shown(const std::string& page) override;

  void login(const std::string& e, const std::string& p) override { rest_->login(e, p); }
  void save_account(const std::string& e, const std::string& ps, const std::string& pw) override {
    rest_->save_account(e, ps, pw);
  }
  void forgot_password(const std::string& e) override { rest_->forgot_password(e); }
  void open_account() override { rest_->open_account(); }
  void open_ladder(const std::string& m) override { rest_->open_ladder(m); }
  void open_profile() override { rest_->open_profile(); }
  void save_bio(const std::string& t) override { rest_->save_bio(t); }
  void save_pseudo(const std::string& t) override { rest_->save_pseudo(t); }
  void open_player(const std::string& p) override { rest_->open_player(p); }
  void open_shop(const std::string& s) override { rest_->open_shop(s); }
  void buy_skin(const std::string& s, const std::string& c) override { rest_->buy_skin(s, c); }
  void buy_pack(const std::string& p, const std::string& c) override { rest_->buy_pack(p, c); }
  void equip_skin(const std::string& s) override { rest_->equip_skin(s); }
  void king_save(const Value& config) override { rest_->king_save(config); }
  void king_buy(const std::string& s, const std::string& p) override { rest_->king_buy(s, p); }
  void standard_save(const Value& config) override { rest_->standard_save(config); }
  void standard_buy(const std::string& s, const std::string& p) override { rest_->standard_buy(s, p); }
  void refresh_shop() override { rest_->refresh_shop(); }

  // The routines, each ending when its replies are shown (open to the checks).
  Task<bool> run_catalog();
  Task<bool> run_buy(std::string hero_id);
  Task<bool> run_select(std::string hero_id);

 private:
  ClientMain& root_;
  std::unique_ptr<AccountHandlers> rest_;
};

}  // namespace vh::client
