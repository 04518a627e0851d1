#pragma once
// The rules an e-mail address, a password and a pseudo must meet: the client
// applies them while the player types, and the service checks them again
// before it stores anything, because any program can call it. Characters are
// counted as Unicode characters, not bytes.

#include <string>

namespace vh {

/// The fewest characters a password may have.
inline constexpr int PASSWORD_MIN_CHARS = 8;

/// The text without white space (any Unicode white space) at both ends.
std::string trim_spaces(const std::string& text);
/// Trimmed: at least 3 characters, no space, exactly one '@' that is neither
/// first nor last, and a '.' somewhere after it.
bool valid_email(const std::string& email);
/// At least PASSWORD_MIN_CHARS characters as typed (Unicode characters, not bytes), valid
/// UTF-8, and at most 256 bytes.
bool valid_password(const std::string& password);
/// Trimmed: 3 to 24 characters, each a letter or a number of any script,
/// '_' or '-'.
bool valid_pseudo(const std::string& pseudo);
/// The e-mail as stored and compared: trimmed, ASCII letters in lower case.
std::string normal_email(const std::string& email);

}  // namespace vh
