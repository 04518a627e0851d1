#pragma once
// What the client may ask of the page that hosts it when it runs in a
// browser: the page's origin and its local storage. The desktop build uses
// `DesktopHost`, which is never a browser.

#include <functional>
#include <optional>
#include <string>

namespace vh::client {

/// The browser page, as the client sees it.
class WebHost {
 public:
  virtual ~WebHost() = default;
  /// Whether the client runs inside a browser page.
  virtual bool is_browser() const = 0;
  /// The page's origin ("https://example.org"); empty when it has none.
  virtual std::string page_origin() const = 0;
  /// The local-storage item, or nothing when absent or not a text.
  virtual std::optional<std::string> storage_get(const std::string& key) = 0;
  /// Stores or removes an item; failures are ignored.
  virtual void storage_set(const std::string& key, const std::string& value) = 0;
  virtual void storage_remove(const std::string& key) = 0;
  /// Evaluates a script in the page; gives its answer as JSON text ("" when
  /// it could not run).
  virtual std::string eval_script(const std::string& script) = 0;
  /// Installs a page global that calls back into the game with the text of
  /// its first argument ("" when called without one); false when the page's
  /// global object is out of reach.
  virtual bool set_callback(const std::string& global_name, std::function<void(const std::string&)> f) = 0;
};

}  // namespace vh::client
