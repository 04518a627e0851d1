#pragma once
// The set-up the page and window tests share: a headless tree at 1920 × 1080
// with a clipboard in memory, the client's services on the packaged data,
// French as the system language and settings in a scratch folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/app/ClientServices.h"
#include "client/kit/UiTheme.h"
#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "platform/MemoryClipboard.h"
#include "platform/SceneTree.h"
#include "tests/TestSupport.h"

namespace vh::testing_support {

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    client::ClientSettings::set_folder(dir.str());
    client::I18n::set_data_dir(VH_SOURCE_DATA_DIR);
    client::I18n::reset();
    client::I18n::set_system_language("fr");
    tree.window().set_pixel_size(1920, 1080);
    tree.set_clipboard(std::make_unique<ui::MemoryClipboard>());
  }
  void TearDown() override {
    tree.root().clear_children();
    client::I18n::reset();
  }

  ScratchDir dir;
  client::ClientServices services{VH_SOURCE_DATA_DIR};
  ui::SceneTree tree;
};

}  // namespace vh::testing_support
