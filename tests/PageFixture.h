#pragma once
// The set-up the page and window tests share: a headless tree at 1920 × 1080
// with a clipboard in memory, the client's services on the packaged data,
// French as the system language and settings in a scratch folder, all
// owned by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/app/ClientServices.h"
#include "client/kit/UiTheme.h"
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

}  // namespace vh::testing_support
