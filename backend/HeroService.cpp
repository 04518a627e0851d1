// Heroes: the roster with prices and what the player owns, buying one with
// gold, choosing the one to play.

#include <algorithm>

#include "backend/AccountService.h"
#include "backend/HeroService.h"
#include "backend/Router.h"
#include "backend/ServiceSupport.h"

namespace vh::backend {

void HeroService::bind(Router& router) {
  router.bind("heroes", this, &HeroService::route_heroes);
  router.bind("buy_hero", this, &HeroService::route_buy_hero);
  router.bind("select_hero", this, &HeroService::route_select_hero);
}

// Follows the roster's order; an owned item that is not in the roster is not listed.
Value HeroService::route_heroes(Ctx& c) {
  const auto owned = store_.items_of(c.me->id, "hero");
  Value list = Value::array();
  for (const std::string& h : data_.roster)
    list.push_back(Value{{"id", h},
                         {"price", hero_price(h)},
                         {"owned", std::find(owned.begin(), owned.end(), h) != owned.end()}});
  return Value{{"heroes", list},
               {"selected", c.me->hero},
               {"balances", balances_of(*c.me)}};
}

// The roster's first hero is free even if the price table lists it, and a hero without a price
// entry also costs 0. The roster must not be empty, as `front` needs an element.
int64_t HeroService::hero_price(const std::string& hero) const {
  if (hero == data_.roster.front()) return 0;
  const auto it = data_.hero_prices.find(hero);
  return it == data_.hero_prices.end() ? 0 : it->second;
}

Value HeroService::route_buy_hero(Ctx& c) {
  const std::string hero = text_field(c.body, "hero");
  if (std::find(data_.roster.begin(), data_.roster.end(), hero) == data_.roster.end()) throw ApiError{400, "héros inconnu"};
  Account a;
  bool already = false;
  store_.transaction([&] {
    // Read again inside the transaction, so that the price is checked against and taken from the
    // stored gold, not the copy loaded with the request.
    a = store_.account_by_id(c.me->id).value_or(*c.me);
    const auto owned = store_.items_of(a.id, "hero");
    already = std::find(owned.begin(), owned.end(), hero) != owned.end();
    // A hero already owned is not charged again, but is still selected below. Otherwise, with 500
    // gold and a price of 300, 200 remain; exactly 300 gold is enough and leaves 0.
    if (!already) {
      const int64_t price = hero_price(hero);
      // Thrown before the item is added or the account updated, so a refused purchase has written
      // nothing.
      if (a.gold < price) throw ApiError{402, "pas assez d'or"};
      a.gold -= price;
      store_.add_item(a.id, "hero", hero);
    }
    a.hero = hero;
    store_.update_account(a);
    return true;
  });
  return Value{{"hero", hero},
               {"already_owned", already},
               {"balances", balances_of(a)},
               {"user", accounts().user_record(a)}};
}

// Ownership is judged by the stored items alone: a hero priced 0 must also be among them, and
// `route_buy_hero` adds it without taking gold.
Value HeroService::route_select_hero(Ctx& c) {
  const std::string hero = text_field(c.body, "hero");
  const auto owned = store_.items_of(c.me->id, "hero");
  if (std::find(owned.begin(), owned.end(), hero) == owned.end()) throw ApiError{403, "héros non possédé"};
  Account a = *c.me;
  a.hero = hero;
  store_.transaction([&] {
    store_.update_account(a);
    return true;
  });
  return Value{{"hero", hero}};
}

}  // namespace vh::backend
