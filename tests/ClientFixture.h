#pragma once
// The client services' fixture: each test starts with an empty settings
// folder of its own, and a translation service in French on the packaged
// catalogues whose locale is saved there.

#include <gtest/gtest.h>

#include "client/services/ClientSettings.h"
#include "client/services/I18n.h"
#include "tests/TestSupport.h"

namespace vh::testing_support {

class ClientServices : public ::testing::Test {
 protected:
  ScratchDir dir;
  client::ClientSettings settings{dir.str()};
  client::I18n i18n{VH_SOURCE_DATA_DIR, settings};
};

}  // namespace vh::testing_support
