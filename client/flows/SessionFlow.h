#pragma once
// The session life cycle: the stored session resumed at start-up (and tried
// again while the backend cannot be reached), the guest account made when no
// session is stored, the session's account shown once established, the
// season recap shown once, the recap's acknowledgement, the account fetched
// again after a match, and signing out. It also keeps the hero that goes into
// matches, which the account names once signed in.
//
// Each routine holds a weak handle to the root and ends at once when it finds
// the root freed after a wait.

#include <string>

#include "client/services/Task.h"

namespace vh::client {

class ClientRoot;
struct ApiResult;

class SessionFlow {
 public:
  explicit SessionFlow(ClientRoot& root);

  /// The stored session; a guest when none is stored (and the host allows
  /// one); tried again later when the backend could not answer.
  Task<bool> resume();
  /// The signed-in account reaches the screens; `established`: a new session
  /// (its hero becomes the choice).
  void apply_session(bool established);
  /// Signed in already, or a new guest account; one guest at a time.
  Task<bool> ensure_guest();
  /// The setting that holds a season acknowledgement still to be sent
  /// ({"friend_code", "season"} of the account), null when none.
  static constexpr const char* SEASON_ACK_PENDING_KEY = "season_ack_pending";

  void maybe_season_recap();
  Task<bool> ack_season();
  void logout();
  /// The account fetched again (after a match); shown when it comes.
  Task<bool> refresh_account();
  /// Shutting down: a routine waiting for another's guest ends.
  void close() { closing_ = true; }

  bool resume_pending() const { return resume_pending_; }
  const std::string& hero_choice() const { return hero_choice_; }
  void set_hero_choice(const std::string& h) { hero_choice_ = h; }

 private:
  std::string account_error(const ApiResult& r) const;

  ClientRoot& root_;
  std::string hero_choice_ = "melee";
  bool season_recap_shown_ = false;
  bool guest_busy_ = false;      ///< a guest account is being made
  bool resume_pending_ = false;  ///< the stored session is tried again
  bool closing_ = false;         ///< shutting down: waiting routines end
};

}  // namespace vh::client
