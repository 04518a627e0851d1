#pragma once
// Squads of two or three friends: made, named and managed by their leader,
// with a thread of their own; the leader puts the whole squad in the queue
// and the queue seats it on one team.

#include <cstdint>

#include "backend/ServiceContext.h"

namespace vh::backend {

class SquadService : public DomainService {
 public:
  using DomainService::DomainService;
  void bind(Router& router) override;

  /// Takes the account out of the squad (inside the caller's transaction):
  /// the squad goes once empty, the crown to the first member left.
  void leave_squad(const SquadRow& squad, int64_t account_id);

 private:
  Value route_squads(Ctx& c);
  Value route_squad_create(Ctx& c);
  Value route_squad_rename(Ctx& c);
  Value route_squad_add(Ctx& c);
  Value route_squad_kick(Ctx& c);
  Value route_squad_play(Ctx& c);
  Value route_squad_leave(Ctx& c);
  Value route_squad_disband(Ctx& c);
  Value route_squad_messages(Ctx& c);
  Value route_squad_send(Ctx& c);
  Value squads_reply(int64_t account_id);
  /// The squad of the path, of which the caller is a member (404) and,
  /// when `leader_only`, the leader (403).
  SquadRow squad_for(Ctx& c, bool leader_only);
  int64_t squads_of_size(int64_t account_id, int64_t size);
};

}  // namespace vh::backend
