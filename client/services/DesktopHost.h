#pragma once
// The host of the desktop build: not a browser, no page, no local storage.

#include "client/services/WebHost.h"

namespace vh::client {

/// The desktop's answer to every browser question.
class DesktopHost final : public WebHost {
 public:
  bool is_browser() const override { return false; }
  std::string page_origin() const override { return ""; }
  std::optional<std::string> storage_get(const std::string&) override { return std::nullopt; }
  void storage_set(const std::string&, const std::string&) override {}
  void storage_remove(const std::string&) override {}
  std::string eval_script(const std::string&) override { return ""; }
  bool set_callback(const std::string&, std::function<void(const std::string&)>) override { return false; }
};

}  // namespace vh::client
