#include <gtest/gtest.h>
#include "tests/SimFixtures.h"
