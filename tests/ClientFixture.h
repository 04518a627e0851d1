#pragma once
// The client services' fixture: each test starts with an empty settings
// folder of its own, French, and the packaged catalogues.

#include <gtest/gtest.h>

#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "tests/TestSupport.h"

namespace vh::testing_support {

class ClientServices : public ::testing::Test {
 protected:
  void SetUp() override {
    client::ClientSettings::set_folder(dir.str());
    client::I18n::set_data_dir(VH_SOURCE_DATA_DIR);
    client::I18n::reset();
  }
  void TearDown() override { client::I18n::reset(); }
  ScratchDir dir;
};

}  // namespace vh::testing_support
