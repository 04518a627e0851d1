#pragma once
// The parts of the data folder that pages show as they are: the units'
// figures of units.json, the king's figures of game.json and the news
// entries of news.json. Read once from the data folder the client was
// given, so every page shows that folder's data and none reads a file.

#include <string>
#include <vector>

#include "core/Value.h"

namespace vh::client {

struct NewsEntry {
  std::string date, title, body;
  /// The heading as shown: date and title joined by " · ".
  std::string heading() const;
};

class PageData {
 public:
  /// Reads the three files of `data_dir` now. A missing or unusable units
  /// or game file gives an empty object; a news file that is missing, empty,
  /// not JSON or not an object gives no entries and the reason why.
  explicit PageData(const std::string& data_dir);

  /// The entries of a news file's text; `problem` tells why there are none
  /// when the text is not a usable news file ("" otherwise).
  static std::vector<NewsEntry> parse_news(const std::string& text, std::string* problem = nullptr);

  /// The "units" object of units.json (unit id -> entry).
  const Value& units() const { return units_; }
  /// The whole of game.json.
  const Value& game() const { return game_; }
  const std::vector<NewsEntry>& news() const { return news_; }
  /// The news file read, and why it gave no entries ("" when it was usable).
  const std::string& news_path() const { return news_path_; }
  const std::string& news_problem() const { return news_problem_; }

 private:
  Value units_ = Value::object();
  Value game_ = Value::object();
  std::vector<NewsEntry> news_;
  std::string news_path_;
  std::string news_problem_;
};

}  // namespace vh::client
