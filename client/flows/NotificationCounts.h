#pragma once
// The counters behind the home screen's social badge: unread messages,
// incoming friend requests and invitations into private rooms, and the
// total the badge shows. The notification poll replaces them whole with the
// backend's counts; between two polls the friends list and each room state
// correct their own part, and the total is recomputed from the three.

#include <cstdint>

#include "core/Value.h"

namespace vh::client {

struct NotificationCounts {
  /// The backend's counts as they come; anything but a dictionary is none.
  static Value from_reply(const Value& reply);
  /// The messages (the list's "unread_total") and requests (its "incoming")
  /// of a friends list; an empty list changes nothing.
  static Value with_friends(const Value& counts, const Value& friends);
  /// The invitations of a room state.
  static Value with_invites(const Value& counts, int64_t invites);
  /// "total" made again from the three counters (0 for a missing one).
  static Value retotal(Value counts);
};

}  // namespace vh::client
