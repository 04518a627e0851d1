#pragma once
// The news dialog of the home page: the dated entries of the data folder's
// news.json, as the client's page data read them. A file that is missing,
// empty, not JSON or not an object gives an empty list (and one warning on
// the standard error stream when the dialog is built, so a packaging fault
// is seen).

#include <string>
#include <vector>

#include "client/services/ClientContext.h"
#include "client/services/PageData.h"
#include "platform/Control.h"
#include "platform/Label.h"
#include "platform/VBoxContainer.h"

namespace vh::client {

class NewsDialog : public ui::Control {
 public:
  using Entry = NewsEntry;

  /// Builds the list of the data's news entries.
  explicit NewsDialog(const ClientContext& ctx);
  void open() { show(); }
  void close() { hide(); }
  bool is_open() const { return visible(); }
  const std::vector<Entry>& entries() const { return entries_; }
  ui::VBoxContainer* list() const { return list_; }

 private:
  std::vector<Entry> entries_;
  ui::VBoxContainer* list_ = nullptr;
};

}  // namespace vh::client
