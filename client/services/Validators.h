#pragma once
// The credential fields' rules as the forms see them, and the hints shown
// under the fields while the player types. The rules themselves are the ones
// the service applies (core/Credentials.h).

#include <string>

#include "core/Credentials.h"

namespace vh::client {

class I18n;

/// The credential rules (static).
class Validators {
 public:
  static constexpr int PASSWORD_MIN = PASSWORD_MIN_CHARS;

  /// Trimmed: at least 3 characters, no space, exactly one "@" that is
  /// neither first nor last, a "." somewhere after it.
  static bool email_ok(const std::string& email);
  /// At least PASSWORD_MIN characters as typed (no trimming), at most 256 bytes.
  static bool password_ok(const std::string& password);
  /// Trimmed: 3 to 24 characters, each a letter or a number of any script,
  /// "_" or "-".
  static bool pseudo_ok(const std::string& pseudo);

  /// Empty while the field is blank or valid, else the hint (translated).
  static std::string email_hint(const I18n& i18n, const std::string& email);
  static std::string password_hint(const I18n& i18n, const std::string& password);
  static std::string pseudo_hint(const I18n& i18n, const std::string& pseudo);
};

}  // namespace vh::client
