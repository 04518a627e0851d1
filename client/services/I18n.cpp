/*
 * Translates French source texts by looking them up in a JSON catalogue, with the French text
 * itself as the fallback. setup chooses a starting locale and passes it to apply, which loads the
 * catalogue into cache_ and notes its locale in registered_. t is const and reads only those two,
 * so it never touches the disk, and before a successful apply it gives back French.
 */
#include "client/services/I18n.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>

#include "client/services/ClientSettings.h"
#include "core/ProgramPaths.h"
#include "core/TextFormat.h"
#include "core/WholeFile.h"

namespace vh::client {

namespace {

const std::vector<std::string> OFFERED{"fr", "en"};

}  // namespace

I18n::I18n(std::string data_dir, ClientSettings& settings)
    : data_dir_(data_dir.empty() ? packaged_data_dir() : std::move(data_dir)), settings_(settings) {}

/// The language code of the system's locale: LC_ALL, LC_MESSAGES, then
/// LANG, up to the first '_', '.' or '@'.
std::string I18n::system_language() const {
  if (system_language_) return *system_language_;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable set to an empty text counts as unset, and the next one is tried.
    if (v && *v) {
      std::string s(v);
      // "fr_CA.UTF-8" is cut at index 2 and gives "fr"; without a separator the whole text is
      // kept.
      return s.substr(0, s.find_first_of("_.@"));
    }
  }
  return "";
}

// A failed load is cached too, as nullopt, so a missing or bad file is read and reported once per
// locale. The reference stays valid while other locales are added, because std::map does not move
// its elements.
const std::optional<I18n::Catalogue>& I18n::catalogue(const std::string& locale) {
  auto it = cache_.find(locale);
  if (it != cache_.end()) return it->second;
  const std::string path = data_dir_ + "/i18n/" + locale + ".json";
  std::optional<Catalogue> out;
  const std::optional<std::string> text = read_whole_file(path);
  if (!text) {
    std::cerr << format_text("i18n: no catalogue at %s", {path}) << "\n";
  } else {
    const Value v = parse_json(*text);
    if (!v.is_object()) {
      std::cerr << format_text("i18n: %s is not a JSON object", {path}) << "\n";
    } else {
      Catalogue c;
      for (const auto& [k, value] : v.items()) {
        const std::string s = value.is_string() ? value.get<std::string>() : value.dump();
        // Null and empty translations are left out, so t shows the French text instead of a blank
        // label.
        if (!s.empty() && !value.is_null()) c[k] = s;
      }
      out = std::move(c);
    }
  }
  return cache_.emplace(locale, std::move(out)).first->second;
}

const std::vector<std::string>& I18n::LOCALES() { return OFFERED; }

void I18n::setup() {
  const Value saved = settings_.value("locale");
  std::string locale = saved.is_string() ? saved.get<std::string>() : "";
  bool known = false;
  for (const std::string& l : LOCALES()) known = known || l == locale;
  // Reached when the saved value is absent, not a string or no longer offered.
  if (!known) locale = system_language() == "fr" ? "fr" : "en";
  apply(locale, true);
}

bool I18n::apply(const std::string& locale, bool remember) {
  bool known = false;
  for (const std::string& l : LOCALES()) known = known || l == locale;
  if (!known) return false;
  current_ = locale;
  for (const std::string& l : LOCALES()) {
    if (l == "fr") continue;
    if (l == locale) {
      // If the load fails, current_ has changed but registered_ does not name it, which t detects
      // and answers in French.
      if (catalogue(l)) registered_ = l;
    } else if (registered_ == l) {
      registered_.clear();
    }
  }
  if (locale == "fr") registered_.clear();
  if (remember) settings_.set_value("locale", locale);
  return true;
}

std::string I18n::t(const std::string& key) const {
  if (registered_.empty() || registered_ != current_) return key;
  auto it = cache_.find(registered_);
  if (it == cache_.end() || !it->second) return key;
  auto found = it->second->find(key);
  return found == it->second->end() ? key : found->second;
}

std::string I18n::name_of(const std::string& locale) {
  if (locale == "fr") return "Français";
  if (locale == "en") return "English";
  return locale;
}

std::string I18n::next_locale() const {
  const auto& l = LOCALES();
  // The modulo wraps the walk: from "en" at index 1, (1 + 1) % 2 gives 0, "fr".
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == current_) return l[(i + 1) % l.size()];
  return l.front();
}

int I18n::catalogue_size(const std::string& locale) {
  if (locale == "fr") return 0;
  const auto& c = catalogue(locale);
  return c ? static_cast<int>(c->size()) : 0;
}

}  // namespace vh::client
