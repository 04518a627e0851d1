#pragma once
// The client's language: French is the source language (texts are written
// in French in the code); other languages come from a catalogue in
// data/i18n/<locale>.json that maps each French text to its translation,
// with the same placeholders in the same order. One current language per
// instance; the client's services own one, built from the data folder and
// the settings the locale is saved in. Controls that show fixed texts
// translate them through `t`; the scene tree's language notice tells them
// to relabel themselves.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vh::client {

class ClientSettings;

/// The translation service.
class I18n {
 public:
  /// The locales offered, in the order `next_locale` walks them.
  static const std::vector<std::string>& LOCALES();
  static std::string name_of(const std::string& locale);

  /// French, catalogues read from the data folder's i18n folder (the
  /// packaged data folder when empty), the locale saved in `settings`.
  explicit I18n(std::string data_dir, ClientSettings& settings);
  I18n(const I18n&) = delete;
  I18n& operator=(const I18n&) = delete;

  /// First thing at start-up: the saved locale, else the system's ("fr" for
  /// any French, else "en"), applied and remembered.
  void setup();
  /// Switches the language; a locale not offered is ignored (false).
  bool apply(const std::string& locale, bool remember = true);
  /// The translation of a French source text, or the text itself.
  std::string t(const std::string& key) const;
  std::string current() const { return current_; }
  std::string next_locale() const;
  /// Entries of the locale's catalogue (loaded and cached), 0 without one.
  int catalogue_size(const std::string& locale);

  /// The system's language code (read from the environment unless set).
  void set_system_language(const std::string& code) { system_language_ = code; }

 private:
  using Catalogue = std::map<std::string, std::string>;
  const std::optional<Catalogue>& catalogue(const std::string& locale);
  std::string system_language() const;

  std::string data_dir_;
  ClientSettings& settings_;
  std::string current_ = "fr";
  std::map<std::string, std::optional<Catalogue>> cache_;  // nullopt: failed to load
  std::string registered_;                                 // the locale whose catalogue `t` uses
  std::optional<std::string> system_language_;
};

}  // namespace vh::client
