#pragma once
// What the friends, squad and lobby routes share: message texts, times and
// ids taken from a path.

#include <cstdint>
#include <string>

namespace vh::backend {

/// Messages a thread read gives, the latest ones: the friend and squad
/// threads and the lobby room's chat alike.
inline constexpr int64_t THREAD_TAIL = 50;

/// A Unix time in ISO 8601 form, UTC ("2026-01-05T20:07:33Z").
std::string iso_time(int64_t unix_s);

/// A one-line text typed by a player, trimmed of spaces: refused (400)
/// when it is not valid UTF-8, holds control characters (C1 included),
/// shows nothing (`empty_error`: empty, or only invisible characters) or
/// is longer than `max_chars` characters (`long_error`).
std::string checked_line(const std::string& raw, int64_t max_chars, const std::string& empty_error,
                         const std::string& long_error);

/// A whole number written in a path (a link, block or squad id); anything
/// else is refused with 404 and `unknown`.
int64_t path_id(const std::string& text, const char* unknown);

}  // namespace vh::backend
