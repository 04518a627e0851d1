#pragma once
// The rules an e-mail address, a password and a pseudo must meet before the
// backend stores them: the same rules the client applies while the player
// types, checked again here because any program can call the service.

#include <string>

namespace vh::backend {

/// The text without white space (any Unicode white space) at both ends.
std::string trim_spaces(const std::string& text);
/// Trimmed: at least 3 characters, no space, exactly one '@' that is neither
/// first nor last, and a '.' somewhere after it.
bool valid_email(const std::string& email);
/// At least 8 characters as typed (Unicode characters, not bytes), valid
/// UTF-8, and at most 256 bytes.
bool valid_password(const std::string& password);
/// Trimmed: 3 to 24 characters, each a letter or a number of any script,
/// '_' or '-'.
bool valid_pseudo(const std::string& pseudo);
/// The e-mail as stored and compared: trimmed, ASCII letters in lower case.
std::string normal_email(const std::string& email);

}  // namespace vh::backend
