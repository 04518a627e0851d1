/*
 * Both partial updates copy the counts, overwrite their own part and finish in retotal, so the
 * total agrees with its three parts, while from_reply leaves the reply's own total as it came.
 */
#include "client/flows/NotificationCounts.h"

namespace vh::client {

Value NotificationCounts::from_reply(const Value& reply) { return reply.is_object() ? reply : Value::object(); }

Value NotificationCounts::retotal(Value counts) {
  if (!counts.is_object()) counts = Value::object();
  counts["total"] =
      read_whole(counts, "messages", 0) + read_whole(counts, "requests", 0) + read_whole(counts, "invites", 0);
  return counts;
}

Value NotificationCounts::with_friends(const Value& counts, const Value& friends) {
  if (!friends.is_object() || friends.empty()) return counts;
  Value out = counts.is_object() ? counts : Value::object();
  out["messages"] = read_whole(friends, "unread_total", 0);
  const Value& incoming = member(friends, "incoming");
  // A non-empty friends dictionary without an "incoming" array counts as zero requests, so an
  // earlier figure of 3 is cleared.
  out["requests"] = static_cast<int64_t>(incoming.is_array() ? incoming.size() : 0);
  return retotal(std::move(out));
}

Value NotificationCounts::with_invites(const Value& counts, int64_t invites) {
  Value out = counts.is_object() ? counts : Value::object();
  out["invites"] = invites;
  return retotal(std::move(out));
}

}  // namespace vh::client
