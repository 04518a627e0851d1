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

using Catalogue = std::map<std::string, std::string>;

struct State {
  std::string current = "fr";
  std::map<std::string, std::optional<Catalogue>> cache;  // nullopt: failed to load
  std::string registered;                                  // the locale whose catalogue `t` uses
  std::string data_dir;
  std::optional<std::string> system_language;
};
State& state() {
  static State s;
  return s;
}

std::string data_dir() { return state().data_dir.empty() ? packaged_data_dir() : state().data_dir; }

/// The language code of the system's locale: LC_ALL, LC_MESSAGES, then
/// LANG, up to the first '_', '.' or '@'.
std::string system_language() {
  if (state().system_language) return *state().system_language;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      std::string s(v);
      return s.substr(0, s.find_first_of("_.@"));
    }
  }
  return "";
}

const std::optional<Catalogue>& catalogue(const std::string& locale) {
  auto it = state().cache.find(locale);
  if (it != state().cache.end()) return it->second;
  const std::string path = data_dir() + "/i18n/" + locale + ".json";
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
        if (!s.empty() && !value.is_null()) c[k] = s;
      }
      out = std::move(c);
    }
  }
  return state().cache.emplace(locale, std::move(out)).first->second;
}

}  // namespace

const std::vector<std::string>& I18n::LOCALES() {
  static const std::vector<std::string> l{"fr", "en"};
  return l;
}

void I18n::setup() {
  const Value saved = ClientSettings::value("locale");
  std::string locale = saved.is_string() ? saved.get<std::string>() : "";
  bool known = false;
  for (const std::string& l : LOCALES()) known = known || l == locale;
  if (!known) locale = system_language() == "fr" ? "fr" : "en";
  apply(locale, true);
}

bool I18n::apply(const std::string& locale, bool remember) {
  bool known = false;
  for (const std::string& l : LOCALES()) known = known || l == locale;
  if (!known) return false;
  State& s = state();
  s.current = locale;
  for (const std::string& l : LOCALES()) {
    if (l == "fr") continue;
    if (l == locale) {
      if (catalogue(l)) s.registered = l;
    } else if (s.registered == l) {
      s.registered.clear();
    }
  }
  if (locale == "fr") s.registered.clear();
  if (remember) ClientSettings::set_value("locale", locale);
  return true;
}

std::string I18n::t(const std::string& key) {
  const State& s = state();
  if (s.registered.empty() || s.registered != s.current) return key;
  auto it = s.cache.find(s.registered);
  if (it == s.cache.end() || !it->second) return key;
  auto found = it->second->find(key);
  return found == it->second->end() ? key : found->second;
}

std::string I18n::current() { return state().current; }

std::string I18n::name_of(const std::string& locale) {
  if (locale == "fr") return "Français";
  if (locale == "en") return "English";
  return locale;
}

std::string I18n::next_locale() {
  const auto& l = LOCALES();
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == state().current) return l[(i + 1) % l.size()];
  return l.front();
}

int I18n::catalogue_size(const std::string& locale) {
  if (locale == "fr") return 0;
  const auto& c = catalogue(locale);
  return c ? static_cast<int>(c->size()) : 0;
}

void I18n::set_data_dir(const std::string& dir) {
  state().data_dir = dir;
  state().cache.clear();
}

void I18n::set_system_language(const std::string& code) { state().system_language = code; }

void I18n::reset() {
  State& s = state();
  s.current = "fr";
  s.cache.clear();
  s.registered.clear();
}

}  // namespace vh::client
