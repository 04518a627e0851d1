#include <gtest/gtest.h>

#include "tests/SimFixtures.h"

using namespace vh;
using namespace vh::test;

TEST(SimFixtures, DataAndLineMapAreValid) {
  auto data = make_data();
  EXPECT_EQ(data->errors, std::vector<std::string>{});
  auto map = line_map();
  EXPECT_EQ(map->errors, std::vector<std::string>{});
  EXPECT_TRUE(map->graph_is_connected());
}
