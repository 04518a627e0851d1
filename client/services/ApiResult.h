#pragma once
// The outcome of one backend call, whatever happened: never an exception.

#include <cstdint>
#include <string>

#include "core/Value.h"

namespace vh::client {

/// One call's outcome. `status` is the HTTP status, or 0 when the request
/// failed on this side (then `error` is one of the local failure texts).
struct ApiResult {
  bool ok = false;                 ///< status from 200 to 299
  int64_t status = 0;
  Value json = Value::object();    ///< the reply's body when it is a JSON object, else empty
  std::string error;               ///< the reply's "error" as text, or the local failure

  /// A failure on this side: status 0, empty json.
  static ApiResult local_failure(std::string text) {
    ApiResult r;
    r.error = std::move(text);
    return r;
  }
  /// The dictionary form: "ok", "status", "json", "error".
  Value to_value() const { return Value{{"ok", ok}, {"status", status}, {"json", json}, {"error", error}}; }
};

}  // namespace vh::client
