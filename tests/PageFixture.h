#pragma once
// The set-up the page and window tests share: a headless tree at 1920 × 1080
// with a clipboard in memory, the client's services on the packaged data,
// French as the system language and settings in a scratch folder, all
// owned by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/app/ClientServices.h"
#include "client/kit/UiTheme.h"
#include "platform/Label.h"
#include "platform/MemoryClipboard.h"
#include "platform/SceneTree.h"
#include "tests/TestSupport.h"

namespace vh::testing_support {

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    services.i18n.set_system_language("fr");
    tree.window().set_pixel_size(1920, 1080);
    tree.set_clipboard(std::make_unique<ui::MemoryClipboard>());
  }
  void TearDown() override { tree.root().clear_children(); }

  ScratchDir dir;
  client::ClientServices services{VH_SOURCE_DATA_DIR, {}, dir.str()};
  ui::SceneTree tree;
};

/// Every label's text under a node, in tree order.
inline void texts_under(const ui::Node* n, std::vector<std::string>& out) {
  if (auto* l = dynamic_cast<const ui::Label*>(n)) out.push_back(l->text());
  for (size_t i = 0; i < n->child_count(); ++i) texts_under(n->child(i), out);
}
inline std::vector<std::string> texts(const ui::Node* n) {
  std::vector<std::string> out;
  texts_under(n, out);
  return out;
}

}  // namespace vh::testing_support
