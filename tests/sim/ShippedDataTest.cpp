// The packaged game data and every packaged map load without error.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/SimData.h"
#include "sim/SimMap.h"

using namespace vh;

TEST(ShippedData, LoadsWithoutErrors) {
  SimData data = SimData::load_from_dir(VH_SOURCE_DATA_DIR);
  // Comparing with an empty list instead of asking whether the list is empty makes a failure print
  // the messages themselves.
  EXPECT_EQ(data.errors, std::vector<std::string>{});
}

class ShippedMap : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedMap, LoadsConnectedWithoutErrors) {
  SimMap map = SimMap::load_from_file(std::string(VH_SOURCE_DATA_DIR) + "/maps/" + GetParam() + ".json");
  EXPECT_EQ(map.errors, std::vector<std::string>{});
  // The id stored inside the map must equal its file name without the extension, since one
  // parameter serves as both.
  EXPECT_EQ(map.id, GetParam());
  EXPECT_TRUE(map.graph_is_connected());
}

INSTANTIATE_TEST_SUITE_P(AllMaps, ShippedMap, ::testing::Values("map_1v1", "map_2v2", "map_3v3"));
