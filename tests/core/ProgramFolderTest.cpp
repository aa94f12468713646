// Run by a relative path ("./core_program_folder_test"): the program
// folder must not depend on the working folder of the moment.
#include "CPluginManager.h"
#include "CZRCore.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ProgramFolderTest, startedByRelativePath_findsModulesAfterWorkingFolderChanges)
{
    char startFolder[4096];
    ASSERT_NE(getcwd(startFolder, sizeof startFolder), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    const auto& paths = CPluginManager::defaultSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], startFolder);
    CZRCore core;
    EXPECT_NO_THROW(core.loadDevice("Generic", "TestDevices", "Generic"));
}
