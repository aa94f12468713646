// Run with the folder of ZRDevice_TestSearchPath.so on LD_LIBRARY_PATH only:
// the core must hand the bare file name to the system loader.
#include "CZRCore.h"

#include <gtest/gtest.h>

TEST(SearchPathTest, moduleOutsideSearchPaths_isLoadedThroughSystemSearch)
{
    CZRCore core;
    core.loadDevice("Elsewhere", "TestSearchPath", "Elsewhere");
    EXPECT_EQ(core.getLoadedDevicesOfType(1), std::vector<std::string>{"Elsewhere"});
}
