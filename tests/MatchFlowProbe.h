#pragma once
// The checks' and the measurements' way into the match flow's state.

#include <cstdint>
#include <string>

#include "client/flows/MatchFlow.h"

namespace vh::client {

/// The checks' way into the match flow: its connection state set directly,
/// to put the life cycle where a case needs it.
struct MatchFlowProbe {
  explicit MatchFlowProbe(MatchFlow& f)
      : in_queue(f.in_queue_),
        queue_status(f.queue_status_),
        queue_since_ms(f.queue_since_ms_),
        match_url(f.match_url_),
        match_joined(f.match_joined_),
        reconnect_left(f.reconnect_left_),
        reconnect_in(f.reconnect_in_) {}
  bool& in_queue;
  std::string& queue_status;
  int64_t& queue_since_ms;
  std::string& match_url;
  bool& match_joined;
  double& reconnect_left;
  double& reconnect_in;
};

}  // namespace vh::client
