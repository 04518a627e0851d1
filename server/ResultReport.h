#pragma once
// Posts a match's result as JSON over plain HTTP/1.1 with one deadline for
// the whole exchange. Every failure is logged to the error stream.

#include <string>

#include "core/Value.h"

namespace vh {

/// Sends `body` to an "http://host[:port][/path]" URL with the headers
/// "Content-Type: application/json" and "X-Report-Secret: <secret>". Log
/// lines carry the "[server] " tag; `reason` and `winner` only feed the log.
void post_result_report(const std::string& url, const std::string& secret, const Value& body,
                        const std::string& reason, int64_t winner, int deadline_ms = 5000);

}  // namespace vh
