#pragma once
// Heroes: the roster with prices and what the player owns, buying one with
// gold, choosing the one to play.

#include <cstdint>
#include <string>

#include "backend/ServiceContext.h"

namespace vh::backend {

class HeroService : public DomainService {
 public:
  using DomainService::DomainService;
  void bind(Router& router) override;

  /// A hero's gold price from the data (0 for the default hero).
  int64_t hero_price(const std::string& hero) const;

 private:
  Value route_heroes(Ctx& c);
  Value route_buy_hero(Ctx& c);
  Value route_select_hero(Ctx& c);
};

}  // namespace vh::backend
