#pragma once
// Posts a match's result as JSON over plain HTTP/1.1 with one deadline for
// the whole exchange. Every failure is logged to the error stream.

#include <string>

#include "core/Value.h"

namespace vh {

/// Sends `body` to an "http://host[:port][/path]" URL with the headers
/// "Content-Type: application/json" and "X-Report-Secret: <secret>". Log
/// lines carry the "[server] " tag; `reason` and `winner` only feed the log.
/// Gives the reply's status, 0 when none came, -1 when the URL can never
/// be posted to.
int post_result_report(const std::string& url, const std::string& secret, const Value& body,
                       const std::string& reason, int64_t winner, int deadline_ms = 5000);

/// Whether a report answered with this status should be sent again later:
/// no answer, or the receiver busy or down (429, 5xx). Any other answer is
/// final, a refusal included.
bool report_worth_retrying(int status);

}  // namespace vh
