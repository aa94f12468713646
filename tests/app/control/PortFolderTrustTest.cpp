// Another local user plants a board for this user to meet: with
// XDG_RUNTIME_DIR unset, they own or redirect /tmp/lucivo-<uid>, or put a
// link of theirs among this user's ports. Each case runs in a child with a
// private /tmp and /run, laid out as root, then acts as the victim's uid
// through the window's command set and the simulator; judged at the
// attacker's board, which must hear nothing.
#include "ControlCommands.h"
#include "ControlScene.h"
#include "ControlSocketPath.h"

#include "BoardSimulator.h"
#include "CaseName.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uid_t AttackerUid = 65534; // nobody
const uid_t VictimUid = 4711;
const std::string VictimTmpFolder = "/tmp/lucivo-" + std::to_string(VictimUid);
const std::string VictimRunUser = "/run/user/" + std::to_string(VictimUid);
const int CannotAct = 77;

void makeFolder(const std::string& path, uid_t owner, mode_t mode)
{
    std::filesystem::create_directories(path);
    chown(path.c_str(), owner, owner);
    chmod(path.c_str(), mode);
}

void makeLink(const std::string& target, const std::string& path, uid_t owner)
{
    std::filesystem::create_symlink(target, path);
    lchown(path.c_str(), owner, owner);
}

// The attacker's folder, mode 0755, with a port link to their board.
void attackerOwnsTheFolder(const std::string& attackerPort)
{
    makeFolder(VictimTmpFolder + "/ports", AttackerUid, 0755);
    chown(VictimTmpFolder.c_str(), AttackerUid, AttackerUid);
    chmod(VictimTmpFolder.c_str(), 0755);
    makeLink(attackerPort, VictimTmpFolder + "/ports/led-sim", AttackerUid);
}

// Open to all and empty: the victim could make ports/ in it.
void attackerOpensAnEmptyFolder(const std::string&)
{
    makeFolder(VictimTmpFolder, AttackerUid, 0777);
}

// The attacker's link to the victim's real folder, which the victim would
// otherwise trust, holding a link to the attacker's board.
void folderIsALinkToTheVictimsOwn(const std::string& attackerPort)
{
    makeFolder("/tmp/victim-real/ports", VictimUid, 0700);
    chown("/tmp/victim-real", VictimUid, VictimUid);
    chmod("/tmp/victim-real", 0700);
    makeLink(attackerPort, "/tmp/victim-real/ports/led-sim", VictimUid);
    makeLink("/tmp/victim-real", VictimTmpFolder, AttackerUid);
}

// The victim's own folders, with one link that is not the victim's.
void attackersLinkAmongTheVictimsPorts(const std::string& attackerPort)
{
    makeFolder(VictimTmpFolder + "/ports", VictimUid, 0700);
    chown(VictimTmpFolder.c_str(), VictimUid, VictimUid);
    chmod(VictimTmpFolder.c_str(), 0700);
    makeLink(attackerPort, VictimTmpFolder + "/ports/led-sim", AttackerUid);
}

// The session's own runtime folder comes before the planted one.
void privateRunUserBesideAPlantedFolder(const std::string& attackerPort)
{
    attackerOwnsTheFolder(attackerPort);
    makeFolder(VictimRunUser, VictimUid, 0700);
}

// A /run/user/<uid> of someone else's is passed over for /tmp.
void foreignRunUser(const std::string&)
{
    makeFolder(VictimRunUser, AttackerUid, 0700);
}

struct TrustCase {
    const char* name;
    void (*plant)(const std::string& attackerPort);
    // Where the victim's runtime folder is; empty when the victim's own
    // simulator must refuse it.
    std::string usableRuntimeFolder;
    // A folder the victim's simulator must leave as it found it, if any.
    std::string untouchedFolder;
};

void PrintTo(const TrustCase& trustCase, std::ostream* out)
{
    *out << trustCase.name;
}

// Where the test program and the modules beside it are, when that lies
// under a folder the child hides, stays there: bound again from a handle
// taken before.
bool keepProgramFolder(int folderFd, const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string handle = "/proc/self/fd/" + std::to_string(folderFd);
    return !error && mount(handle.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool under(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::string text = path.string();
    return text.rfind(folder.string() + "/", 0) == 0;
}

// The private /tmp and /run of this child, seen by it alone.
bool privateTmpAndRun()
{
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const bool hidden = under(program, "/tmp") || under(program, "/run");
    if (unshare(CLONE_NEWNS) != 0
        || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    // Taken inside the new namespace, so that it can be bound there.
    const int programFd = open(program.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool mounted = programFd >= 0 && mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0
        && mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") == 0
        && (!hidden || keepProgramFolder(programFd, program));
    if (programFd >= 0)
        close(programFd);
    return mounted;
}

bool becomeVictim()
{
    return setgroups(0, nullptr) == 0 && setgid(VictimUid) == 0 && setuid(VictimUid) == 0;
}

std::vector<std::string> listing(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        names.push_back(entry.path());
    return names;
}

// The victim's side; gives the faults it saw.
std::vector<std::string> actAsVictim(const TrustCase& trustCase,
                                     const boardsim::BoardSimulator& attackersBoard)
{
    std::vector<std::string> faults;
    const auto expect = [&](bool held, const std::string& what) {
        if (!held)
            faults.push_back(what);
    };
    int argc = 1;
    char name[] = "victim";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    ControlScene scene(controlSocketPath());
    ControlCommands commands(scene.objects());

    const std::vector<std::string> untouchedBefore = listing(trustCase.untouchedFolder);
    std::unique_ptr<boardsim::BoardSimulator> ownBoard;
    try {
        boardsim::SimulatorOptions options;
        options.baudRate = 0;
        options.portName = "own-led";
        ownBoard = std::make_unique<boardsim::BoardSimulator>(options);
    } catch (const std::exception&) {
    }
    expect(listing(trustCase.untouchedFolder) == untouchedBefore,
           "the simulator created something in " + trustCase.untouchedFolder);
    if (trustCase.usableRuntimeFolder.empty()) {
        expect(!ownBoard, "the simulator announced itself in a folder not ours alone");
    } else {
        expect(controlSocketPath().toStdString() == trustCase.usableRuntimeFolder + "/control.sock",
               "control socket at " + controlSocketPath().toStdString());
        expect(ownBoard && ownBoard->linkPath() == trustCase.usableRuntimeFolder + "/ports/own-led",
               "the simulator did not announce itself in " + trustCase.usableRuntimeFolder);
    }

    const QJsonArray ports = commands.call("ports.list", {}).result.value("ports").toArray();
    bool ownListed = false;
    for (const QJsonValue& port : ports) {
        const QString path = port.toObject().value("path").toString();
        expect(port.toObject().value("name") != "led-sim",
               "the planted port is listed: " + path.toStdString());
        ownListed = ownListed || port.toObject().value("name") == "own-led";
    }
    expect(ownListed == bool(ownBoard), "the victim's own simulator is not listed");

    const MethodOutcome planted =
        commands.call("board.connect", {{"port", "led-sim"}, {"board", "led"}});
    expect(planted.error.has_value(), "board.connect by name reached the planted port");
    if (!planted.error)
        commands.call("board.disconnect", {});
    expect(attackersBoard.requests().lines().empty(), "the attacker's board was spoken to");

    if (ownBoard) {
        const MethodOutcome own =
            commands.call("board.connect", {{"port", "own-led"}, {"board", "led"}});
        expect(!own.error && !ownBoard->requests().lines().empty(),
               "board.connect by name did not reach the victim's own board");
        commands.call("board.disconnect", {});
    }
    return faults;
}

// The case in a child: its exit status is the number of faults, or
// CannotAct where this machine gives no second uid or private mounts.
int runInChild(const TrustCase& trustCase)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!privateTmpAndRun())
            _exit(CannotAct);
        unsetenv("XDG_RUNTIME_DIR");
        setenv("XDG_CONFIG_HOME", "/tmp/victim-config", 1);
        makeFolder("/run/user", 0, 0755);
        makeFolder("/tmp/victim-config", VictimUid, 0700);
        boardsim::SimulatorOptions options;
        options.baudRate = 0;
        options.portFolder = "/tmp/attacker-ports";
        const boardsim::BoardSimulator attackersBoard(options);
        // The attacker opens their terminal to everyone, so that only trust
        // stands between the victim and it.
        chmod(attackersBoard.ptyPath().c_str(), 0666);
        trustCase.plant(attackersBoard.ptyPath());
        if (!becomeVictim())
            _exit(CannotAct);
        const std::vector<std::string> faults = actAsVictim(trustCase, attackersBoard);
        for (const std::string& fault : faults)
            std::fprintf(stderr, "%s: %s\n", trustCase.name, fault.c_str());
        std::fflush(nullptr);
        _exit(int(std::min<std::size_t>(faults.size(), 50)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class PortFolderTrustTest : public testing::TestWithParam<TrustCase> {};

TEST_P(PortFolderTrustTest, plantedBoard_isNeitherListedNorConnectedNorJoined)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a second uid and private mounts need root";
    const int faults = runInChild(GetParam());
    if (faults == CannotAct)
        GTEST_SKIP() << "this machine lets no second uid act in private mounts";
    EXPECT_EQ(faults, 0);
}

const std::string VictimTmpRuntime = VictimTmpFolder;
const std::string VictimRunUserRuntime = VictimRunUser + "/lucivo";

INSTANTIATE_TEST_SUITE_P(
    Layouts, PortFolderTrustTest,
    testing::Values(
        TrustCase{"attackerOwnsTheFolder", attackerOwnsTheFolder, "", VictimTmpFolder},
        TrustCase{"attackerOpensAnEmptyFolder", attackerOpensAnEmptyFolder, "", VictimTmpFolder},
        TrustCase{"folderIsALinkToTheVictimsOwn", folderIsALinkToTheVictimsOwn, "",
                  "/tmp/victim-real"},
        TrustCase{"attackersLinkAmongTheVictimsPorts", attackersLinkAmongTheVictimsPorts,
                  VictimTmpRuntime, ""},
        TrustCase{"privateRunUserBesideAPlantedFolder", privateRunUserBesideAPlantedFolder,
                  VictimRunUserRuntime, VictimTmpFolder},
        TrustCase{"foreignRunUser", foreignRunUser, VictimTmpRuntime, VictimRunUser}),
    testsupport::ParamName());

} // namespace
