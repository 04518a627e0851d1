#pragma once
// The client's language: French is the source language (texts are written
// in French in the code); other languages come from a catalogue in
// data/i18n/<locale>.json that maps each French text to its translation,
// with the same placeholders in the same order. One current language per
// process. Controls that show fixed texts translate them through `t`; the
// scene tree's language notice tells them to relabel themselves.

#include <string>
#include <vector>

namespace vh::client {

/// The translation service (static).
class I18n {
 public:
  /// The locales offered, in the order `next_locale` walks them.
  static const std::vector<std::string>& LOCALES();

  /// First thing at start-up: the saved locale, else the system's ("fr" for
  /// any French, else "en"), applied and remembered.
  static void setup();
  /// Switches the language; a locale not offered is ignored (false).
  static bool apply(const std::string& locale, bool remember = true);
  /// The translation of a French source text, or the text itself.
  static std::string t(const std::string& key);
  static std::string current();
  static std::string name_of(const std::string& locale);
  static std::string next_locale();
  /// Entries of the locale's catalogue (loaded and cached), 0 without one.
  static int catalogue_size(const std::string& locale);

  /// Where catalogues are read (the packaged data folder unless set), and
  /// the system's language code (read from the environment unless set).
  static void set_data_dir(const std::string& dir);
  static void set_system_language(const std::string& code);
  /// Back to French with no catalogue cached (for tests).
  static void reset();
};

}  // namespace vh::client
