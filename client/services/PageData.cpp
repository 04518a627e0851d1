/*
 * Loads the page data once, in the constructor, and keeps it in members that the accessors hand
 * out. Units and game data fall back to the empty objects they start as, while news also records
 * why it could not be used.
 */
#include "client/services/PageData.h"

#include "core/TextFormat.h"
#include "core/WholeFile.h"

namespace vh::client {

std::string NewsEntry::heading() const { return format_text("%s · %s", {date, title}); }

std::vector<NewsEntry> PageData::parse_news(const std::string& text, std::string* problem) {
  std::vector<NewsEntry> out;
  auto fail = [&](const char* why) {
    if (problem) *problem = why;
    return std::vector<NewsEntry>{};
  };
  // Cleared first, so a reason left by an earlier call cannot pass for this one's.
  if (problem) problem->clear();
  if (text.empty()) return fail("missing or empty");
  const Value doc = parse_json(text);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("not a JSON object");
  const Value& entries = member(doc, "entries");
  // A null "entries" is a usable file without news: the list is empty and no problem is set.
  if (entries.is_null()) return out;
  if (!entries.is_array()) return fail("\"entries\" is not a list");
  for (const Value& e : entries) {
    // Anything but an object in the list is skipped: the rest still shows.
    if (!e.is_object()) continue;
    out.push_back(NewsEntry{read_text(e, "date"), read_text(e, "title"), read_text(e, "body")});
  }
  return out;
}

PageData::PageData(const std::string& data_dir) {
  const JsonFile units = read_json_file(data_dir + "/units.json");
  if (units.ok()) {
    const Value& u = object_at(units.value, "units");
    if (u.is_object()) units_ = u;
  }
  const JsonFile game = read_json_file(data_dir + "/game.json");
  if (game.ok() && game.value.is_object()) game_ = game.value;

  news_path_ = data_dir + "/news.json";
  // An unreadable file becomes an empty text, so parse_news reports it as "missing or empty".
  news_ = parse_news(read_whole_file(news_path_).value_or(""), &news_problem_);
}

}  // namespace vh::client
