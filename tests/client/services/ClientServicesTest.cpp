// The client's small services: the settings store, the translation service
// and its catalogue, the credential rules, the sign-in overlay's event
// parser, the tutorial against real snapshots of a shipped map, and the
// emote catalogue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "client/services/ClientSettings.h"
#include "client/services/DesktopHost.h"
#include "client/services/Emotes.h"
#include "client/services/I18n.h"
#include "client/services/Validators.h"
#include "client/services/WebAuth.h"
#include "tests/ClientFixture.h"
#include "tests/TestSupport.h"

namespace vh {
namespace {

using namespace client;
using testing_support::ScratchDir;
using testing_support::read_text_file;
namespace fs = std::filesystem;

using testing_support::ClientServices;

// --- settings -----------------------------------------------------------------------------

TEST_F(ClientServices, SettingsDefaultsWritesAndBadFiles) {
  // Nothing has been written yet, so these values are the built-in defaults. A key without a
  // default, such as tutorial_done, reads as null.
  EXPECT_TRUE(same_value(settings.value("music_volume"), 0.8));
  EXPECT_TRUE(same_value(settings.value("sfx_volume"), 1.0));
  EXPECT_TRUE(same_value(settings.value("fullscreen"), false));
  EXPECT_TRUE(same_value(settings.value("locale"), ""));
  EXPECT_TRUE(settings.value("tutorial_done").is_null());

  // The write goes to disk at once, without a separate save call, and no temporary file may be
  // left beside the settings.
  settings.set_value("music_volume", 0.35);
  EXPECT_FALSE(fs::exists(dir.file("settings.json.tmp")));
  EXPECT_TRUE(same_value(ClientSettings(dir.str()).value("music_volume"), 0.35)) << "a fresh load from the file";

  // A file that holds an array reads as empty and is replaced by the first write.
  std::ofstream(dir.file("settings.json")) << "[1, 2]";
  // The temporary stream above is closed at the end of its statement, so the file is complete when
  // it is loaded here.
  ClientSettings fresh(dir.str());
  EXPECT_TRUE(same_value(fresh.value("music_volume"), 0.8));
  fresh.set_value("fullscreen", true);
  // The whole file is compared: it holds the one key that was set. Defaults are not written out,
  // and the 0.35 from before went with the old content.
  EXPECT_TRUE(same_value(parse_json(read_text_file(dir.file("settings.json"))), Value{{"fullscreen", true}}));
}

// --- translation ---------------------------------------------------------------------------

TEST_F(ClientServices, TheFirstStartPicksTheSystemsLanguageAndRemembersIt) {
  struct Case {
    const char* system;
    // Null means that no setting is stored, as on a first start.
    Value saved;
    const char* expected;
  };
  // A stored language wins if it is one of those offered: system "en" with stored "fr" gives "fr".
  // A stored "de" is not offered, so the system's "fr" is taken instead. A system language that is
  // not offered, or not known, leads to "en".
  const Case cases[] = {{"fr", nullptr, "fr"}, {"de", nullptr, "en"}, {"", nullptr, "en"},
                        {"fr", "de", "fr"},   {"fr", "en", "en"},    {"en", "fr", "fr"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " / " + c.saved.dump());
    std::error_code ec;
    // Each case begins without a settings file, so the choice stored by the previous one cannot
    // decide this one. The form with an error code does not throw.
    fs::remove(dir.file("settings.json"), ec);
    ClientSettings stored(dir.str());
    if (!c.saved.is_null()) stored.set_value("locale", c.saved);
    I18n language(VH_SOURCE_DATA_DIR, stored);
    // The system language has to be set before setup(), which makes the choice.
    language.set_system_language(c.system);
    language.setup();
    EXPECT_EQ(language.current(), c.expected);
    // The result is stored even when it came from the system, so a later change of system language
    // does not switch the game.
    EXPECT_TRUE(same_value(stored.value("locale"), c.expected));
  }
}

TEST_F(ClientServices, TranslationFollowsTheLocale) {
  // The French text is itself the key, so in French the lookup returns what it was given.
  EXPECT_EQ(i18n.t("REJOINDRE"), "REJOINDRE");
  EXPECT_TRUE(i18n.apply("en", false));
  EXPECT_EQ(i18n.t("REJOINDRE"), "JOIN");
  // The lookup leaves the placeholder in place; filling it in is up to the caller.
  EXPECT_EQ(i18n.t("Bienvenue, %s"), "Welcome, %s");
  // A text without an entry comes back unchanged, so a missing translation shows French and not a
  // blank.
  EXPECT_EQ(i18n.t("Pas de traduction"), "Pas de traduction");
  EXPECT_TRUE(settings.value("locale") == "") << "remember off leaves the setting alone";
  EXPECT_EQ(i18n.next_locale(), "fr");
  // Without the second argument the choice is remembered, as the stored "fr" below shows.
  EXPECT_TRUE(i18n.apply("fr"));
  EXPECT_EQ(i18n.t("REJOINDRE"), "REJOINDRE");
  EXPECT_EQ(i18n.next_locale(), "en");
  EXPECT_TRUE(same_value(settings.value("locale"), "fr"));
  EXPECT_FALSE(i18n.apply("de"));
  EXPECT_EQ(i18n.current(), "fr") << "a locale not offered is ignored";
  EXPECT_EQ(I18n::name_of("fr"), "Français");
  EXPECT_EQ(I18n::name_of("en"), "English");
  EXPECT_EQ(I18n::name_of("xx"), "xx");
  EXPECT_GT(i18n.catalogue_size("en"), 0);
  // French needs no catalogue, because the keys are already the French texts.
  EXPECT_EQ(i18n.catalogue_size("fr"), 0);
}

TEST_F(ClientServices, AMissingCatalogueLeavesTheTextsFrench) {
  // The scratch directory has no i18n folder yet, so switching to English finds no file to load.
  I18n missing(dir.str(), settings);
  testing::internal::CaptureStderr();
  missing.apply("en", false);
  const std::string err = testing::internal::GetCapturedStderr();
  // The whole of the output is compared, so the warning has to appear exactly once.
  EXPECT_EQ(err, "i18n: no catalogue at " + dir.str() + "/i18n/en.json\n");
  EXPECT_EQ(missing.t("REJOINDRE"), "REJOINDRE");
  fs::create_directories(dir.file("i18n"));
  std::ofstream(dir.file("i18n/en.json")) << "[]";
  I18n not_an_object(dir.str(), settings);
  testing::internal::CaptureStderr();
  // Asking for the size is enough to load the catalogue; apply() was not called on this object. A
  // file that holds something other than an object counts as having no entries.
  EXPECT_EQ(not_an_object.catalogue_size("en"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "i18n: " + dir.str() + "/i18n/en.json is not a JSON object\n");
}

/// The placeholders of a text, in order.
std::vector<std::string> placeholders(const std::string& s) {
  std::vector<std::string> out;
  // Takes "%%" or a %s, %d or %f with an optional plus sign, width and precision: "%+.1f" is one
  // placeholder, while the sign in "50 %" is none. Since "%%" is matched as a pair, the s in "%%s"
  // is not mistaken for "%s".
  static const std::regex re(R"(%(?:%|[+]?[0-9]*(?:\.[0-9]+)?[sdf]))");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

/// A C++ string literal's text as the program sees it (\n, \" and \\).
std::string unescape(const std::string& literal) {
  std::string out;
  for (size_t i = 0; i < literal.size(); ++i) {
    // The character after a backslash is consumed together with it, so in \\n the second backslash
    // is not taken as the start of a line break. A backslash at the very end has nothing to pair
    // with and is copied as it is.
    if (literal[i] == '\\' && i + 1 < literal.size()) {
      const char next = literal[++i];
      out += next == 'n' ? '\n' : next;
    } else {
      out += literal[i];
    }
  }
  return out;
}

TEST(ClientCatalogue, EveryTextTheClientLooksUpHasAnEnglishEntryWithTheSamePlaceholders) {
  const Value en = parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/i18n/en.json"));
  ASSERT_TRUE(en.is_object());
  for (const auto& [k, v] : en.items()) {
    // Keys that begin with an underscore are not treated as texts and are left out of the checks.
    if (k.rfind("_", 0) == 0) continue;
    ASSERT_TRUE(v.is_string()) << k;
    EXPECT_FALSE(std::regex_match(v.get<std::string>(), std::regex(R"(\s*)"))) << "blank translation for " << k;
    // The order counts too: a translation that swaps %s and %d would give the arguments to the
    // wrong placeholders.
    EXPECT_EQ(placeholders(k), placeholders(v.get<std::string>())) << k;
  }
  // Literals handed to the lookup in the client's code.
  std::vector<std::string> looked_up;
  // A text split over adjacent literals is one key: the literals are joined.
  const std::regex call(R"((?:\bi18n_?(?:\.|->)t|translate)\(\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+))");
  // Picks out one literal at a time; the group holds its text without the outer quotes, and an
  // escaped quote does not end it.
  const std::regex literal(R"(\"((?:[^\"\\]|\\.)*)\")");
  // Reads the client's sources from the folder next to the data, so the test needs the source tree
  // and not just the built program.
  for (const auto& e : fs::recursive_directory_iterator(std::string(VH_SOURCE_DATA_DIR) + "/../client")) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    // Kept in a named variable because the regex iterators point into it; the same goes for
    // literals below.
    const std::string text = read_text_file(e.path().string());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
      const std::string literals = (*it)[1].str();
      std::string key;
      // Joins the pieces as the language does: "Pas " followed by "encore" is looked up as "Pas
      // encore". Escapes are resolved once the key is whole.
      for (auto l = std::sregex_iterator(literals.begin(), literals.end(), literal); l != std::sregex_iterator(); ++l)
        key += (*l)[1].str();
      looked_up.push_back(unescape(key));
    }
  }
  // Guards against a scan that finds nothing, after a moved folder or a renamed function, which
  // would let the rest of the test pass without checking any call.
  EXPECT_GT(looked_up.size(), 10u);
  // Texts of the data files that the client shows through the lookup.
  const Value script = parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/tutorial.json"));
  for (const Value& s : member(script, "steps")) {
    looked_up.push_back(read_text(s, "title"));
    looked_up.push_back(read_text(s, "text"));
  }
  const Value emotes = parse_json(read_text_file(std::string(VH_SOURCE_DATA_DIR) + "/emotes.json"));
  for (const Value& e : member(emotes, "emotes")) looked_up.push_back(read_text(e, "label"));
  // An expectation and not an assertion, so one run lists all the missing keys.
  for (const std::string& key : looked_up) EXPECT_TRUE(en.contains(key)) << "no English for \"" << key << "\"";
}

// --- credential rules ------------------------------------------------------------------------

TEST_F(ClientServices, CredentialRules) {
  struct Case {
    const char* text;
    bool email, password, pseudo;
  };
  const Case cases[] = {
      {"joueur@example.org", true, true, false},
      {"a@b.cd", true, false, false},
      {"  a@b.cd  ", true, true, false},
      {"nope", false, false, true},
      {"a@bcd", false, false, false},
      {"a b@c.de", false, true, false},
      {"a@@b.cd", false, false, false},
      {"Sire-4821", false, true, true},
      {"héros_12", false, true, true},
      {"ab", false, false, false},
      {"        ", false, true, false},
      {"bad name", false, true, false},
      {"abcdefghijklmnopqrstuvwxyz01234567", false, true, false},
      {"éééééééé", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Validators::email_ok(c.text), c.email);
    EXPECT_EQ(Validators::password_ok(c.text), c.password);
    EXPECT_EQ(Validators::pseudo_ok(c.text), c.pseudo);
  }
  // An empty field gets no hint, so a form does not show errors before anything is typed.
  EXPECT_EQ(Validators::email_hint(i18n, ""), "");
  EXPECT_EQ(Validators::password_hint(i18n, ""), "");
  EXPECT_EQ(Validators::pseudo_hint(i18n, ""), "");
  EXPECT_EQ(Validators::email_hint(i18n, "nope"), "E-mail invalide");
  EXPECT_EQ(Validators::password_hint(i18n, "12345"), "8 caractères minimum");
  EXPECT_EQ(Validators::pseudo_hint(i18n, "ab"), "3 à 24 lettres, chiffres, - ou _");
  i18n.apply("en", false);
  // The hint is translated at the time of the call, so it follows a change of language.
  EXPECT_EQ(Validators::password_hint(i18n, "12345"), "8 characters minimum");
}

// --- the sign-in overlay ------------------------------------------------------------------------

/// A page that records the scripts it is asked to run.
class RecordingPage final : public WebHost {
 public:
  // Claims to be a browser, which lets the overlay install itself without a real page.
  bool is_browser() const override { return true; }
  std::string page_origin() const override { return "https://x.org"; }
  std::optional<std::string> storage_get(const std::string&) override { return std::nullopt; }
  void storage_set(const std::string&, const std::string&) override {}
  void storage_remove(const std::string&) override {}
  // Each script gets the same reply, so answer decides how the overlay sees the page: with "1" it
  // becomes available, with "0" it does not.
  std::string eval_script(const std::string& s) override {
    scripts.push_back(s);
    return answer;
  }
  // Keeps the function under its name, so a test can send events just as the page would.
  bool set_callback(const std::string& name, std::function<void(const std::string&)> f) override {
    callbacks[name] = std::move(f);
    return true;
  }
  std::vector<std::string> scripts;
  std::map<std::string, std::function<void(const std::string&)>> callbacks;
  std::string answer = "1";
};

TEST_F(ClientServices, TheOverlayIsNeverAvailableOnTheDesktop) {
  DesktopHost desktop;
  WebAuth auth(desktop, i18n);
  auth.install();
  EXPECT_FALSE(auth.available());
  auth.show("login");  // does nothing, and must not fail
  auth.set_status("x");
  auth.hide();
}

TEST_F(ClientServices, TheOverlayGetsItsValuesAsJsonAndItsEventsAreParsed) {
  RecordingPage page;
  WebAuth auth(page, i18n);
  auth.install();
  ASSERT_TRUE(auth.available());
  // Asserted and not just expected, because the next lines index the first two scripts. The texts
  // can be set only once the overlay's object exists, hence the order.
  ASSERT_GE(page.scripts.size(), 2u);
  EXPECT_NE(page.scripts[0].find("window.__vhAuth"), std::string::npos) << "the overlay script runs first";
  EXPECT_NE(page.scripts[1].find("setTexts({\"email\":\"E-mail\""), std::string::npos) << page.scripts[1];
  auth.set_status("<b>Erreur</b> \"x\"");
  EXPECT_NE(page.scripts.back().find("setStatus(\"<b>Erreur</b> \\\"x\\\"\")"), std::string::npos)
      << "a status is a JSON string literal, never markup: " << page.scripts.back();

  std::vector<std::pair<std::string, Value>> actions;
  int dismissed = 0;
  auth.on_web_action = [&](const std::string& k, const Value& v) { actions.emplace_back(k, v); };
  auth.on_dismissed = [&] { ++dismissed; };
  // at() throws if install() did not register the callback under this name. The reference calls
  // the stored function itself, not a copy.
  auto& send = page.callbacks.at("vhAuthEvent");
  // Seven events give three actions and one dismissal. Each action passes on only its own fields,
  // so the pseudo sent with "login" is dropped, and "forgot" arrives as "forgot_password". The
  // array, the empty text and the unknown action are ignored without an error.
  send(R"({"action": "save", "email": "a@b.cd", "pseudo": "Zed", "password": "p"})");
  send(R"({"action": "login", "email": "a@b.cd", "pseudo": "ignored", "password": "p"})");
  send(R"({"action": "forgot", "email": "a@b.cd"})");
  send(R"({"action": "dismiss"})");
  send(R"(["save"])");
  send("");
  send(R"({"action": "dance"})");
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].first, "save");
  EXPECT_TRUE(same_value(actions[0].second, Value{{"email", "a@b.cd"}, {"pseudo", "Zed"}, {"password", "p"}}));
  EXPECT_EQ(actions[1].first, "login");
  EXPECT_TRUE(same_value(actions[1].second, Value{{"email", "a@b.cd"}, {"password", "p"}}));
  EXPECT_EQ(actions[2].first, "forgot_password");
  EXPECT_TRUE(same_value(actions[2].second, Value{{"email", "a@b.cd"}}));
  EXPECT_EQ(dismissed, 1);

  RecordingPage refusing;
  refusing.answer = "0";
  WebAuth broken(refusing, i18n);
  broken.install();
  // A page that does not confirm the script leaves the overlay unavailable, even though it is a
  // browser.
  EXPECT_FALSE(broken.available());
}

TEST_F(ClientServices, EmoteCatalogue) {
  Emotes emotes(std::string(VH_SOURCE_DATA_DIR) + "/emotes.json");
  const Value all = emotes.all();
  ASSERT_FALSE(all.empty());
  // The first entry of the shipped file is used instead of a fixed id, so the test still holds
  // when the catalogue changes.
  const std::string first = read_text(all[0], "id");
  EXPECT_EQ(Emotes::token(first), ":" + first + ":");
  EXPECT_EQ(emotes.label_of(first), read_text(all[0], "label"));
  // An unknown id serves as its own label, so there is still something to show.
  EXPECT_EQ(emotes.label_of("no-such-face"), "no-such-face");
  EXPECT_TRUE(emotes.known(first));
  EXPECT_FALSE(emotes.known("../x"));
  emotes.set_path(dir.file("none.json"));
  // The new path replaces the old content: a missing file gives an empty list and not the emotes
  // loaded before.
  EXPECT_TRUE(emotes.all().empty());
}

}  // namespace
}  // namespace vh
