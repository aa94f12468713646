// Module loading through the real loader: versions, exports, file search
// and the guarded description buffer.
#include "CPluginManager.h"
#include "CZRError.h"
#include "CaseName.h"
#include "CoreTestHelpers.h"
#include "LoadedDeviceAdapter.h"
#include "LoadedModule.h"
#include "ProgramFile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Returns the full path if a search folder holds the module, otherwise the bare file name. A fresh
// manager is enough because the search folders are static.
std::string modulePath(const std::string& moduleName)
{
    return CPluginManager().findModuleFile("ZRDevice_" + moduleName);
}

// The full message of what loading the module throws.
std::string loadFailure(const std::string& moduleName)
{
    // The text "no error" makes a wrongly successful load show up as a failed comparison in the
    // calling test.
    try {
        CPluginManager().getDeviceAdapter(moduleName.c_str());
    } catch (const CZRError& error) {
        return error.getFullMessage();
    }
    return "no error";
}

// How often the TestDevices module has run InitializeModuleData.
int testDevicesInitializeCount()
{
    using CountFn = int (*)();
    // Opening a library that is already loaded gives the same instance, so the counter read here
    // is the one the manager's load has raised. The dlclose below returns this extra reference, so
    // that counting does not keep the module in memory.
    void* module = dlopen(modulePath("TestDevices").c_str(), RTLD_NOW);
    EXPECT_NE(module, nullptr);
    const auto count = reinterpret_cast<CountFn>(dlsym(module, "TestDevicesInitializeCount"));
    const int calls = count();
    dlclose(module);
    return calls;
}

TEST(ModuleLoadingTest, sameModuleTwice_givesSameAdapterAndInitializesOnce)
{
    CPluginManager manager;
    const auto first = manager.getDeviceAdapter("TestDevices");
    // The count is compared with an earlier reading, not with 1, so the test does not depend on
    // what ran before it in this process.
    const int countAfterFirst = testDevicesInitializeCount();
    EXPECT_EQ(manager.getDeviceAdapter("TestDevices"), first);
    EXPECT_EQ(testDevicesInitializeCount(), countAfterFirst);
}

// Both threads need the adapter at once, and just one of them may build it; the other must get the
// finished one.
TEST(ModuleLoadingTest, twoThreadsLoadingFromOneModule_buildOneAdapter)
{
    // A race may not show in one run, hence 20 rounds. Each has a new core, so the adapter has to
    // be built again.
    for (int round = 0; round < 20; ++round) {
        CZRCore core;
        const int countBefore = testDevicesInitializeCount();
        std::atomic<int> started{0};
        const auto load = [&](const char* label) {
            // A start gate: each thread counts itself in and spins until the count is 2, so that
            // the two loadDevice calls begin as close together as possible.
            ++started;
            while (started < 2)
                std::this_thread::yield();
            core.loadDevice(label, "TestDevices", "Generic");
        };
        std::thread first(load, "First");
        std::thread second(load, "Second");
        first.join();
        second.join();
        // A rise of 1 means the module was initialized for one thread and reused by the other,
        // while both devices were still created.
        EXPECT_EQ(testDevicesInitializeCount() - countBefore, 1);
        EXPECT_EQ(core.getLoadedDevicesOfType(ZR::AnyType).size(), 2u);
    }
}

// The cause is the start of the expected text, not necessarily the whole of it, because the test
// compares a prefix.
struct RefusedModule {
    const char* moduleName;
    const char* expectedCause;
};

void PrintTo(const RefusedModule& c, std::ostream* out)
{
    *out << testsupport::caseName(c.moduleName);
}

class RefusedModuleTest : public ::testing::TestWithParam<RefusedModule> {};

TEST_P(RefusedModuleTest, loading_failsWithCauseInChain)
{
    const std::string path = modulePath(GetParam().moduleName);
    // getFullMessage() puts a cause in " [ ... ]" after the message it explains. The expected text
    // is therefore the outer message with the path, the opening bracket and then the cause.
    const std::string expected = std::string("Failed to load device adapter \"")
        + GetParam().moduleName + "\" from \"" + path + "\" [ " + GetParam().expectedCause;
    EXPECT_EQ(loadFailure(GetParam().moduleName).substr(0, expected.size()), expected);
}

// Both version cases are one below the required number: 9 against 10 and 70 against 71. The third
// text stops at the opening quote, since a path and a further cause follow it.
INSTANTIATE_TEST_SUITE_P(
    Versions, RefusedModuleTest,
    ::testing::Values(
        RefusedModule{"TestVersion9",
                      "Incompatible module interface version (required = 10; found = 9) ]"},
        RefusedModule{"TestInterface70",
                      "Incompatible device interface version (required = 71; found = 70) ]"},
        RefusedModule{"TestNoInterfaceVersion",
                      "Cannot verify interface compatibility of device adapter [ Cannot find "
                      "function GetDeviceInterfaceVersion() in module \""}),
    testsupport::ParamName());

// Unlike the version failures, this one starts directly with the missing function; no "Failed to
// load device adapter" stands in front.
TEST(ModuleLoadingTest, missingInitializeModuleData_failsUnwrapped)
{
    const std::string path = modulePath("TestNoInitialize");
    const std::string expected =
        "Cannot find function InitializeModuleData() in module \"" + path + "\" [ ";
    EXPECT_EQ(loadFailure("TestNoInitialize").substr(0, expected.size()), expected);
}

// DeleteDevice() is needed only to remove a device, but its absence must already refuse the load.
// Otherwise a device could be created that its module cannot delete.
TEST(ModuleLoadingTest, missingDeleteDevice_refusesModuleBeforeAnyDeviceExists)
{
    CZRCore core;
    const std::string expected =
        "Failed to load device \"Undeletable\" from adapter module "
        "\"TestNoDelete\" [ Cannot find function DeleteDevice() in module \""
        + modulePath("TestNoDelete") + "\" [ ";
    const CZRError error =
        thrownBy([&] { core.loadDevice("Undeletable", "TestNoDelete", "Undeletable"); });
    EXPECT_EQ(error.getFullMessage().substr(0, expected.size()), expected);
    EXPECT_TRUE(core.getLoadedDevicesOfType(ZR::AnyType).empty());
}

TEST(ModuleLoadingTest, missingFile_failsWithLoaderTextAndIsNotCached)
{
    CPluginManager manager;
    // Both attempts use the same manager. If the first failure had left an entry behind, the
    // second call could return it instead of throwing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            manager.getDeviceAdapter("NoSuchModule");
            FAIL() << "loaded a module that does not exist";
        } catch (const CZRError& error) {
            EXPECT_EQ(error.getMessage(), "Failed to load device adapter \"NoSuchModule\"");
            ASSERT_NE(error.getCause(), nullptr);
            EXPECT_EQ(error.getCause()->getMessage(),
                      "Failed to load module \"ZRDevice_NoSuchModule.so\"");
            ASSERT_NE(error.getCause()->getCause(), nullptr);
            // The innermost text comes from the system loader and its wording varies, so just the
            // file name is looked for in it.
            EXPECT_NE(error.getCause()->getCause()->getMessage().find("ZRDevice_NoSuchModule.so"),
                      std::string::npos);
        }
    }
}

// Null and empty names have separate messages. FAIL() returns from the test at once, so a null
// name that is accepted also skips the empty case.
TEST(ModuleLoadingTest, nullOrEmptyModuleName_fails)
{
    CPluginManager manager;
    try {
        manager.getDeviceAdapter(nullptr);
        FAIL();
    } catch (const CZRError& error) {
        EXPECT_EQ(error.getMessage(), "Null device adapter module name");
    }
    try {
        manager.getDeviceAdapter("");
        FAIL();
    } catch (const CZRError& error) {
        EXPECT_EQ(error.getMessage(), "Empty device adapter module name");
    }
}

TEST(ModuleLoadingTest, moduleInInstalledLayout_isFoundBesideProgramFolder)
{
    const auto& paths = CPluginManager::defaultSearchPaths();
    ASSERT_EQ(paths.size(), 2u);
    // The second folder is kept with its ".." unresolved, so the module path below contains it
    // literally as well.
    EXPECT_EQ(paths[1], paths[0] + "/../lib/lucivo");
    EXPECT_EQ(modulePath("TestInstalled"), paths[1] + "/ZRDevice_TestInstalled.so");
    EXPECT_NO_THROW(CPluginManager().getDeviceAdapter("TestInstalled"));
}

// A name without a slash makes dlopen search the system's library folders, so a module found in no
// search folder can still be loaded from there.
TEST(ModuleLoadingTest, moduleNowhere_isHandedToSystemSearchByFileName)
{
    EXPECT_EQ(modulePath("TestSearchPath"), "ZRDevice_TestSearchPath.so");
}

TEST(ModuleLoadingTest, description1023Characters_isAccepted)
{
    const auto adapter = CPluginManager().getDeviceAdapter("TestDevices");
    EXPECT_EQ(adapter->getDeviceDescription("Description1023"), std::string(1023, 'd'));
}

// The limit is 1024 bytes including the terminating null, so the 1023 characters of the test above
// just fit, and one byte more must raise an error naming the module and the call.
TEST(ModuleLoadingTest, descriptionWriting1025thByte_failsWithOverflow)
{
    const auto adapter = CPluginManager().getDeviceAdapter("TestDescriptionOverflow");
    try {
        adapter->getDeviceDescription("Any");
        FAIL();
    } catch (const CZRError& error) {
        EXPECT_EQ(error.getMessage(),
                  "Buffer overflow in device adapter module \"TestDescriptionOverflow\" while "
                  "calling GetDeviceDescription(); this is most likely a bug in the device "
                  "adapter");
    }
}

// Asked directly, the adapter throws when it has no description, whereas loading such a device in
// the registry leaves the description empty.
TEST(ModuleLoadingTest, unknownDeviceDescription_fails)
{
    const auto adapter = CPluginManager().getDeviceAdapter("TestDevices");
    try {
        adapter->getDeviceDescription("Nobody");
        FAIL();
    } catch (const CZRError& error) {
        EXPECT_EQ(error.getMessage(),
                  "Cannot get description for device \"Nobody\" of device "
                  "adapter module \"TestDevices\"");
    }
}

// LoadedModule opens the file without checking versions, so it accepts TestVersion9, which the
// plugin manager refuses.
TEST(ModuleLoadingTest, functionMissingOrModuleUnloaded_failsNamingFunction)
{
    LoadedModule module(modulePath("TestVersion9"));
    try {
        module.getFunction("NotExported");
        FAIL();
    } catch (const CZRError& error) {
        EXPECT_EQ(error.getMessage(),
                  "Cannot find function NotExported() in module \"" + module.path() + "\"");
    }
    // After unload() a look-up must be refused by the object itself. The cause tells this apart
    // from a name that the module does not export.
    module.unload();
    try {
        module.getFunction("GetModuleVersion");
        FAIL();
    } catch (const CZRError& error) {
        ASSERT_NE(error.getCause(), nullptr);
        EXPECT_EQ(error.getCause()->getMessage(), "Cannot get function from unloaded module");
    }
}

struct DirectoryCase {
    const char* path;
    const char* directory;
};

void PrintTo(const DirectoryCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.path);
}

class DirectoryOfFileTest : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryOfFileTest, lastSeparator_endsDirectory)
{
    EXPECT_EQ(directoryOfFile(GetParam().path), GetParam().directory);
}

// The directory ends before the last separator, and both "/" and "\" count. With no separator the
// result is ".", and for a file in the root it is "/" instead of an empty string.
INSTANTIATE_TEST_SUITE_P(
    Paths, DirectoryOfFileTest,
    ::testing::Values(DirectoryCase{"/opt/lucivo/bin/Lucivo", "/opt/lucivo/bin"},
                      DirectoryCase{"bin/Lucivo", "bin"}, DirectoryCase{"Lucivo", "."},
                      DirectoryCase{"/Lucivo", "/"},
                      DirectoryCase{"C:\\Lucivo\\Lucivo.exe", "C:\\Lucivo"}),
    testsupport::ParamName());

} // namespace
