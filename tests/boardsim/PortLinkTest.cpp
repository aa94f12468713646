/*
 * Creates links in a fresh folder and checks the file system directly for what PortLink made,
 * refused or removed. The links lead to device files that exist on every Linux system, so no
 * simulated board is needed.
 */
#include "PortLink.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using boardsim::PortLink;

namespace {

class PortLinkTest : public testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(PortLinkTest, missingFolder_isCreatedClosedToOthers)
{
    PortLink link(m_folder.ports(), "board", "/dev/null");
    struct stat info {};
    ASSERT_EQ(stat(m_folder.ports().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(std::filesystem::read_symlink(link.path()), "/dev/null");
}

TEST_F(PortLinkTest, folderOpenToOthers_isRefused)
{
    std::filesystem::create_directory(m_folder.ports());
    // Set separately because the process's umask trims the mode a new folder gets.
    chmod(m_folder.ports().c_str(), 0777);
    EXPECT_THROW(PortLink(m_folder.ports(), "board", "/dev/null"), std::runtime_error);
}

TEST_F(PortLinkTest, unusableNames_areRefused)
{
    // The dots name folders, and a/b would put the link outside the given folder.
    for (const char* name : {"", ".", "..", "a/b"})
        EXPECT_THROW(PortLink(m_folder.ports(), name, "/dev/null"), std::runtime_error) << name;
    EXPECT_THROW(PortLink("relative/ports", "board", "/dev/null"), std::runtime_error);
}

TEST_F(PortLinkTest, danglingLinkOfDeadBoard_isReplaced)
{
    std::filesystem::create_directory(m_folder.ports());
    chmod(m_folder.ports().c_str(), 0700);
    // The target does not exist, which is how a link left by a dead board looks.
    std::filesystem::create_symlink("/dev/pts/does-not-exist", m_folder.ports() + "/board");
    PortLink link(m_folder.ports(), "board", "/dev/null");
    EXPECT_EQ(std::filesystem::read_symlink(link.path()), "/dev/null");
}

TEST_F(PortLinkTest, linkRepointedByOthers_isLeftAlone)
{
    std::string path;
    {
        PortLink link(m_folder.ports(), "board", "/dev/null");
        path = link.path();
        // The link is swapped while its owner lives; the destructor must notice the new target and
        // not delete it.
        std::filesystem::remove(path);
        std::filesystem::create_symlink("/dev/zero", path);
    }
    EXPECT_EQ(std::filesystem::read_symlink(path), "/dev/zero");
}

} // namespace
