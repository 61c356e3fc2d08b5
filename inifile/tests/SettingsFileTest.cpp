// The settings file on POSIX, among other users and other copies:
// permissions kept or respected, links written through, other users' links
// and folders not followed, the user's own and root's links followed, only
// regular files within the size bound used, concurrent writers serialised, a
// lock held elsewhere waited for only so long, dead writers' leftovers
// removed.
#include "settings/SettingsSchema.h"
#include "tests/support/IniKeys.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestUsers.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using testusers::other;
using testusers::user;

// A shared group that holds other accounts than the user's.
constexpr gid_t NoGroup = 65534;
const testusers::Account kRoot{"root", 0, 0};

// The keys a save writes, as the store names them.
const std::vector<std::string> TenKeys = settings::savedNames("1024x768");

// Becomes `account` (with its group alone), in a child process.
bool become(const testusers::Account& account) {
    return ::geteuid() == account.uid || (::setgroups(0, nullptr) == 0 &&
                                          ::setgid(account.gid) == 0 && ::setuid(account.uid) == 0);
}

// Runs `work` in a child process as `account`, and returns its exit code.
template <typename Work> int runAs(const testusers::Account& account, Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (!become(account))
            ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// Runs `work` as the ordinary user: one made for the tests when they run as
// root (as CI does), else the user running them.
template <typename Work> int runAsOrdinaryUser(Work work) {
    return runAs(user(), work);
}

struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

std::vector<std::string> temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// A folder on a disk file system (extended attributes of users) that an
// ordinary user may enter.
class SharedFolder {
  public:
    SharedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zolvar-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        ::chmod(path_.c_str(), 0755);
    }
    ~SharedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A sub-folder owned by the ordinary user, with the given mode.
    std::string userFolder(const std::string& name, mode_t mode) const {
        const std::string folder = path_ + "/" + name;
        std::filesystem::create_directory(folder);
        if (::geteuid() == 0) [[maybe_unused]]
            const int ignored = ::chown(folder.c_str(), user().uid, user().gid);
        ::chmod(folder.c_str(), mode);
        return folder;
    }

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

TEST(SettingsFilePermissions, NotWritableIsNotWrittenAndWrittenKeepsItsOwnership) {
    const bool root = ::geteuid() == 0;
    SharedFolder shared;
    const std::string before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";
    const auto write = [](const std::string& path) {
        return inifile::IniFile(path).WriteString("TForm1", "Label1_Caption", "Apr\xE8s") ? 0 : 1;
    };
    const auto prepare = [&](const std::string& path, mode_t mode, uid_t owner, gid_t group) {
        TempFolder::write(path, before);
        if (root) [[maybe_unused]]
            const int ignored = ::chown(path.c_str(), owner, group);
        ::chmod(path.c_str(), mode);
    };
    const uid_t owner = user().uid;
    const gid_t userGroup = user().gid;

    // Refused: a read-only file of the user's, a file of another user's
    // (root's, when there is one), a missing file in a read-only folder.
    struct Refused {
        const char* name;
        std::string folder;
        mode_t mode; // 0: no file
        bool foreign;
    };
    const Refused refused[] = {
        {"read-only file", shared.userFolder("ro-file", 0755), 0444, false},
        {"file of another user", shared.userFolder("foreign", 0755), 0644, true},
        {"read-only folder", shared.userFolder("ro-folder", 0555), 0, false},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        if (c.foreign && !root)
            continue; // only root can make a file of another user's
        const std::string path = c.folder + "/zolvar.ini";
        if (c.mode)
            prepare(path, c.mode, c.foreign ? 0 : owner, c.foreign ? 0 : userGroup);
        EXPECT_EQ(runAsOrdinaryUser([&] { return write(path); }), 1);
        if (c.mode) {
            EXPECT_EQ(TempFolder::read(path), before);
            EXPECT_EQ(statOf(path).st_mode & 07777, c.mode);
            EXPECT_EQ(statOf(path).st_uid, c.foreign ? 0 : owner);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        EXPECT_EQ(temporaries(c.folder), std::vector<std::string>{});
    }

    // Written: mode, group and the user's own attributes kept.
    const std::string folder = shared.userFolder("rw", 0755);
    const std::string path = folder + "/zolvar.ini";
    prepare(path, 0604, owner, userGroup);
    const bool attributes = ::setxattr(path.c_str(), "user.zolvar", "x", 1, 0) == 0;
    ASSERT_EQ(runAsOrdinaryUser([&] { return write(path); }), 0);
    EXPECT_EQ(TempFolder::read(path), "[TForm1]\r\nLabel1_Caption=Apr\xE8s\r\n");
    EXPECT_EQ(statOf(path).st_mode & 07777, 0604u);
    EXPECT_EQ(statOf(path).st_uid, owner);
    EXPECT_EQ(statOf(path).st_gid, userGroup);
    if (attributes) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.zolvar", value, sizeof value), 1);
        EXPECT_EQ(value[0], 'x');
    }

    // A group-writable file of root's: written, in its group, with its mode;
    // only its owner cannot be given back by an ordinary user.
    if (root) {
        const std::string shared = folder + "/shared.ini";
        prepare(shared, 0664, 0, userGroup);
        ASSERT_EQ(runAsOrdinaryUser([&] { return write(shared); }), 0);
        EXPECT_EQ(statOf(shared).st_mode & 07777, 0664u);
        EXPECT_EQ(statOf(shared).st_gid, userGroup);
    }
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
}

// Copies that save at the same moment: each save writes all its keys under
// the lock, so the last one decides every key and none is ever missing.
TEST(SettingsFileConcurrency, LastSaveDecidesEveryKey) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    for (int round = 0; round < 20; ++round) {
        std::filesystem::remove(path);
        std::vector<pid_t> children;
        for (int copy = 0; copy < 4; ++copy) {
            const pid_t child = ::fork();
            if (child == 0) {
                inifile::ProfileFile file(path);
                const bool ok = file.update([copy](inifile::Profile& profile) {
                    for (const std::string& key : TenKeys)
                        profile.set("TForm1", key, "copy" + std::to_string(copy));
                }) == inifile::UpdateStatus::Written;
                ::_exit(ok ? 0 : 1);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const inifile::Profile profile(inifile::ProfileFile(path).load().text);
        const std::optional<std::string> first = profile.read("TForm1", TenKeys[0]);
        ASSERT_TRUE(first.has_value()) << round;
        for (const std::string& key : TenKeys)
            EXPECT_EQ(profile.read("TForm1", key), first) << round << " " << key;
        EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
    }
}

// A folder like /tmp (sticky, everyone may write in it) where another user
// has put zolvar.ini as a link: the user's copy never reads nor writes
// through it, as the kernel's rule for such folders (fs.protected_symlinks)
// would refuse, whether the system has that rule on or not; and no link
// makes it create a file. Two users are needed: the tests run as root on CI.
TEST(SettingsFileLinks, PlantedLinksInASharedFolderAreNeverFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two users: run as root";
    SharedFolder shared;
    const std::string sticky = shared.path() + "/tmp";
    std::filesystem::create_directory(sticky);
    ::chmod(sticky.c_str(), 01777);
    const std::string home = shared.userFolder("home", 0700);
    const std::string own = home + "/own.ini";
    const std::string fresh = home + "/fresh.ini";
    const std::string link = sticky + "/zolvar.ini";
    const std::string before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";

    struct Case {
        const char* name;
        testusers::Account linkOwner;
        std::string target;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link to the user's file", other(), own, false},
        {"another user's dangling link into the user's home", other(), fresh, false},
        {"the user's own link to their file", user(), own, true},
        {"a link of the folder's owner", kRoot, own, true},
        {"the user's own dangling link", user(), fresh, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(link);
        TempFolder::write(own, before);
        ASSERT_EQ(::chown(own.c_str(), user().uid, user().gid), 0);
        ASSERT_EQ(runAs(c.linkOwner, [&] { return ::symlink(c.target.c_str(), link.c_str()); }), 0);

        EXPECT_EQ(runAs(user(),
                        [&] {
                            const inifile::DecodedText read = inifile::ProfileFile(link).load();
                            return read.text.empty() ? 0 : read.text == before ? 1 : 2;
                        }),
                  c.followed && c.target == own ? 1 : 0);
        EXPECT_EQ(runAs(user(),
                        [&] {
                            return inifile::IniFile(link).WriteString("TForm1", "Label1_Caption",
                                                                      "X")
                                       ? 0
                                       : 1;
                        }),
                  c.followed ? 0 : 1);
        EXPECT_EQ(TempFolder::read(own), c.followed ? "[TForm1]\r\nLabel1_Caption=X\r\n" : before);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_FALSE(std::filesystem::exists(fresh));
        EXPECT_EQ(temporaries(home), std::vector<std::string>{});
        EXPECT_EQ(temporaries(sticky), std::vector<std::string>{});
    }
}

// Makes `path` a folder of `owner`'s with `mode` (and group `group`).
void folderOf(const std::string& path, const testusers::Account& owner, mode_t mode,
              gid_t group = gid_t(-1)) {
    std::filesystem::create_directories(path);
    ASSERT_EQ(::chown(path.c_str(), owner.uid, group == gid_t(-1) ? owner.gid : group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The user's file at `path`, holding `text`.
void usersFile(const std::string& path, const std::string& text) {
    TempFolder::write(path, text);
    ASSERT_EQ(::chown(path.c_str(), user().uid, user().gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
}

// What the user's copy does with the file at `path`: 1 when it reads
// `expected`, 0 when it reads nothing; plus 2 when its write is taken.
int readAndWriteAsTheUser(const std::string& path, const std::string& expected,
                          inifile::Trust trust = inifile::Trust::User) {
    return runAs(user(), [&] {
        inifile::ProfileFile file(path, trust);
        const std::string read = file.load().text;
        const bool written = file.update([](inifile::Profile& profile) {
            profile.set("TForm1", "Label1_Caption", "X");
        }) == inifile::UpdateStatus::Written;
        return (read.empty() ? 0 : read == expected ? 1 : 50) + (written ? 2 : 0);
    });
}

const std::string Before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";
const std::string After = "[TForm1]\r\nLabel1_Caption=X\r\n";

// A's configuration folder reached through a folder that another user may
// change: that user could swap what follows for anything, a link to any
// file of A's included. Such a file is neither read nor written (the close
// reports it), and no folder is made there; the user's own folders, root's,
// and a sticky shared folder where the user made theirs, lead to it.
TEST(SettingsFileFolders, AFolderAnotherUserMayChangeLeadsNowhere) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two users: run as root";
    SharedFolder shared;
    struct Case {
        const char* name;
        // Makes the folders above A's own "alice", in the given folder.
        std::function<void(const std::string&)> make;
        bool usable;
    };
    const Case cases[] = {
        {"the user's own folders", [](const std::string& at) { folderOf(at, user(), 0700); }, true},
        {"root's folder", [](const std::string& at) { folderOf(at, kRoot, 0755); }, true},
        {"a sticky shared folder of root's",
         [](const std::string& at) { folderOf(at, kRoot, 01777); }, true},
        {"another user's folder", [](const std::string& at) { folderOf(at, other(), 0755); },
         false},
        {"root's folder that everyone may write in, not sticky",
         [](const std::string& at) { folderOf(at, kRoot, 0777); }, false},
        {"root's folder that another group may write in",
         [](const std::string& at) { folderOf(at, kRoot, 0775, other().gid); }, false},
        {"another user's sticky shared folder",
         [](const std::string& at) { folderOf(at, other(), 01777); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lead = shared.path() + "/lead" + std::to_string(n++);
        c.make(lead);
        const std::string alice = lead + "/alice";
        folderOf(alice + "/zolvar", user(), 0700);
        folderOf(alice, user(), 0700);
        const std::string path = alice + "/zolvar/zolvar.ini";
        usersFile(path, Before);

        EXPECT_EQ(readAndWriteAsTheUser(path, Before), c.usable ? 3 : 0);
        EXPECT_EQ(TempFolder::read(path), c.usable ? After : Before);
        const std::string fresh = alice + "/fresh/zolvar/zolvar.ini";
        EXPECT_EQ(runAs(user(), [&] { return inifile::ProfileFile(fresh).makeFolder() ? 1 : 0; }),
                  c.usable ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(alice + "/fresh"), c.usable);
    }

    // In a sticky shared folder, another user made the user's folder first.
    const std::string sticky = shared.path() + "/sticky";
    folderOf(sticky, kRoot, 01777);
    folderOf(sticky + "/alice", other(), 0777);
    const std::string path = sticky + "/alice/zolvar/zolvar.ini";
    EXPECT_EQ(runAs(user(), [&] { return inifile::ProfileFile(path).makeFolder() ? 1 : 0; }), 0);
    EXPECT_FALSE(std::filesystem::exists(sticky + "/alice/zolvar"));
    folderOf(sticky + "/alice/zolvar", user(), 0700);
    usersFile(path, Before);
    EXPECT_EQ(readAndWriteAsTheUser(path, Before), 0);
    EXPECT_EQ(TempFolder::read(path), Before);
}

// A refused folder is named in the log the program gives, with its owner,
// mode and the reason; a usable path says nothing.
TEST(SettingsFileFolders, TheLogSaysWhichFolderWasRefusedAndWhy) {
    TempFolder folder;
    const std::string open = folder.file("open");
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777); // anyone may write in it, and it is not sticky
    std::vector<std::string> lines;
    inifile::setRefusalLog([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(inifile::IniFile(folder.file("z.ini")).WriteString("S", "k", "v"));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(inifile::IniFile(open + "/z.ini").WriteString("S", "k", "v"));
    inifile::setRefusalLog(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("/open (owner " + std::to_string(::geteuid()) +
                                   ", mode 777): a folder another user may change"))
        << lines[0];
}

// A group whose only member is the user (Debian's private group of each
// account) gives no one else a way in: its write bit is the user's. Root is
// the user here: its group holds no one else, "nogroup" holds other
// accounts.
TEST(SettingsFileFolders, AGroupOfTheUserAloneIsTheUsersOwn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root's group";
    SharedFolder shared;
    for (const auto& [group, usable] : {std::pair{gid_t(0), true}, std::pair{NoGroup, false}}) {
        SCOPED_TRACE(group);
        const std::string folder = shared.path() + "/group" + std::to_string(group);
        folderOf(folder, kRoot, 0775, group);
        const std::string path = folder + "/zolvar.ini";
        TempFolder::write(path, Before);
        inifile::ProfileFile file(path);
        EXPECT_EQ(file.load().text, usable ? Before : "");
        EXPECT_EQ(file.update([](inifile::Profile& profile) {
            profile.set("TForm1", "Label1_Caption", "X");
        }) == inifile::UpdateStatus::Written,
                  usable);
        EXPECT_EQ(TempFolder::read(path), usable ? After : Before);
    }
}

// An access list that lets another user or group write in a folder on the
// way (setfacl -m u:B:rwx ~/.config) lets them swap what follows for a link,
// as a group-writable folder does: the file is neither read nor written and
// no folder is made there. The list's mask limits what its entries give;
// the user's own entries, reading alone and a default list (for what is
// made inside) give no one else a way in.
TEST(SettingsFileFolders, AnAccessListThatLetsAnotherUserWriteLeadsNowhere) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two users: run as root";
    SharedFolder shared;
    const std::string them = std::to_string(other().uid);
    const std::string theirGroup = std::to_string(other().gid);
    const struct {
        const char* name;
        std::string entries;
        bool usable;
    } cases[] = {
        {"another user may write", "u:" + them + ":rwx", false},
        {"another user's group may write", "g:" + theirGroup + ":rwx", false},
        {"another user may write, among harmless entries",
         "u:" + std::to_string(user().uid) + ":rwx,u:" + them + ":-wx,g:" + theirGroup + ":r-x",
         false},
        {"the mask takes writing away", "u:" + them + ":rwx,g:" + theirGroup + ":rwx,m::r-x", true},
        {"another user may read", "u:" + them + ":r-x", true},
        {"the user's own entries",
         "u:" + std::to_string(user().uid) + ":rwx,g:" + std::to_string(user().gid) +
             ":rwx,u:0:rwx",
         true},
        {"a default list alone", "d:u:" + them + ":rwx", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string alice = shared.path() + "/alice" + std::to_string(n++);
        folderOf(alice + "/zolvar", user(), 0700);
        folderOf(alice, user(), 0700);
        const std::string path = alice + "/zolvar/zolvar.ini";
        usersFile(path, Before);
        ASSERT_EQ(std::system(("setfacl -m " + c.entries + " " + alice).c_str()), 0);

        EXPECT_EQ(readAndWriteAsTheUser(path, Before), c.usable ? 3 : 0);
        EXPECT_EQ(TempFolder::read(path), c.usable ? After : Before);
        const std::string fresh = alice + "/fresh/zolvar/zolvar.ini";
        EXPECT_EQ(runAs(user(), [&] { return inifile::ProfileFile(fresh).makeFolder() ? 1 : 0; }),
                  c.usable ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(alice + "/fresh"), c.usable);
    }
}

// B owns the folder that holds A's configuration folder: B renames A's
// folder away and puts one of B's in its place, whose zolvar.ini is a link
// to a file of A's; or swaps the two back and forth (renameat2's exchange)
// while A saves. No save ever writes outside, none is taken, and A's file
// is not changed.
TEST(SettingsFileFolders, AFolderSwappedByAnotherUserNeverLeadsAWriteOutside) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two users: run as root";
    SharedFolder shared;
    const std::string home = shared.path() + "/home";
    folderOf(home, user(), 0700);
    const std::string victim = home + "/victim.sh";
    const std::string script = "#!/bin/sh\necho bonjour\n";
    usersFile(victim, script);
    const std::string theirs = shared.path() + "/b";
    folderOf(theirs, other(), 0755);
    const std::string alice = theirs + "/alice";
    folderOf(alice + "/zolvar", user(), 0700);
    folderOf(alice, user(), 0700);
    const std::string path = alice + "/zolvar/zolvar.ini";
    usersFile(path, Before);

    // B's folder with its link to A's victim, beside A's.
    ASSERT_EQ(runAs(other(),
                    [&] {
                        const std::string evil = theirs + "/evil";
                        return ::mkdir(evil.c_str(), 0777) == 0 &&
                                       ::mkdir((evil + "/zolvar").c_str(), 0777) == 0 &&
                                       ::symlink(victim.c_str(),
                                                 (evil + "/zolvar/zolvar.ini").c_str()) == 0
                                   ? 0
                                   : 1;
                    }),
              0);
    const auto swap = [&] {
        return ::renameat2(AT_FDCWD, alice.c_str(), AT_FDCWD, (theirs + "/evil").c_str(),
                           RENAME_EXCHANGE) == 0
                   ? 0
                   : 1;
    };

    // No race needed: swapped before the save.
    ASSERT_EQ(runAs(other(), swap), 0);
    EXPECT_EQ(readAndWriteAsTheUser(path, Before), 0);
    EXPECT_EQ(TempFolder::read(victim), script);
    ASSERT_EQ(runAs(other(), swap), 0);

    // Swapped back and forth during a dozen saves.
    usersFile(victim, script);
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        if (!become(other()))
            ::_exit(100);
        for (;;)
            swap();
    }
    int taken = 0;
    for (int save = 0; save < 12; ++save)
        taken += readAndWriteAsTheUser(path, Before) >= 2 ? 1 : 0;
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(TempFolder::read(victim), script);
    const std::string real =
        std::filesystem::is_symlink(path) ? theirs + "/evil/zolvar/zolvar.ini" : path;
    EXPECT_EQ(TempFolder::read(real), Before);
}

// The user's own links, and root's, lead anywhere the rules allow, at any
// level, for reading and for creating: ~/.config a link to a folder of
// theirs (as dotfile managers make), a home reached through a link of
// root's (/home -> var/home). Another user's link in root's folder, and a
// link to a missing folder, lead nowhere and make nothing.
TEST(SettingsFileLinks, TheUsersOwnLinksAndRootsAreFollowedForCreating) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two users: run as root";
    SharedFolder shared;
    const std::string root = shared.path();
    folderOf(root + "/var/home/alice/cfgreal", user(), 0700);
    folderOf(root + "/var/home/alice", user(), 0700);
    folderOf(root + "/var/home", kRoot, 0755);
    ASSERT_EQ(::symlink("var/home", (root + "/home").c_str()), 0);
    const std::string alice = root + "/var/home/alice";
    ASSERT_EQ(runAs(user(),
                    [&] {
                        return ::symlink("cfgreal", (alice + "/.config").c_str()) == 0 &&
                                       ::symlink("missing", (alice + "/.gone").c_str()) == 0
                                   ? 0
                                   : 1;
                    }),
              0);
    folderOf(root + "/others", kRoot, 0755);
    ASSERT_EQ(::symlink(alice.c_str(), (root + "/others/alice").c_str()), 0);
    ASSERT_EQ(::lchown((root + "/others/alice").c_str(), other().uid, other().gid), 0);

    struct Case {
        const char* name;
        std::string path;
        std::string real; // empty: refused
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME through the user's link", alice + "/.config/zolvar/zolvar.ini",
         alice + "/cfgreal/zolvar/zolvar.ini"},
        {"a home through root's link", root + "/home/alice/.config/zolvar/zolvar.ini",
         alice + "/.config/zolvar/zolvar.ini"},
        {"a home through another user's link", root + "/others/alice/x/zolvar.ini", ""},
        {"the user's link to a missing folder", alice + "/.gone/zolvar/zolvar.ini", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool usable = !c.real.empty();
        EXPECT_EQ(runAs(user(),
                        [&] {
                            inifile::ProfileFile file(c.path);
                            return file.makeFolder() && file.update([](inifile::Profile& profile) {
                                profile.set("TForm1", "Label1_Caption", "X");
                            }) == inifile::UpdateStatus::Written &&
                                           file.load().text == After
                                       ? 1
                                       : 0;
                        }),
                  usable ? 1 : 0);
        if (usable) {
            EXPECT_EQ(TempFolder::read(c.real), After);
            std::filesystem::remove(c.real);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(alice + "/x"));
    EXPECT_FALSE(std::filesystem::exists(alice + "/missing"));
    EXPECT_TRUE(std::filesystem::is_symlink(alice + "/.config"));
}

// Beside a portable copy the folder is as trusted as the program it holds:
// whoever may change it (here everyone: the folder is not sticky) could as
// well replace the program. In a sticky shared folder, where others may add files but
// not replace the program, their links are still not followed.
TEST(SettingsFileFolders, BesideTheProgramItsFolderIsTrustedAsTheProgram) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs two users: run as root";
    SharedFolder shared;
    const std::string open = shared.path() + "/open";
    folderOf(open, kRoot, 0777);
    const std::string beside = open + "/zolvar.ini";
    for (const inifile::Trust trust : {inifile::Trust::User, inifile::Trust::Program}) {
        const bool program = trust == inifile::Trust::Program;
        SCOPED_TRACE(program ? "beside the program" : "the user's folder");
        usersFile(beside, Before);
        EXPECT_EQ(readAndWriteAsTheUser(beside, Before, trust), program ? 3 : 0);
        EXPECT_EQ(TempFolder::read(beside), program ? After : Before);
    }

    const std::string sticky = shared.path() + "/tmp";
    folderOf(sticky, kRoot, 01777);
    const std::string own = shared.path() + "/own.ini";
    usersFile(own, Before);
    const std::string link = sticky + "/zolvar.ini";
    ASSERT_EQ(runAs(other(), [&] { return ::symlink(own.c_str(), link.c_str()); }), 0);
    EXPECT_EQ(readAndWriteAsTheUser(link, Before, inifile::Trust::Program), 0);
    EXPECT_EQ(TempFolder::read(own), Before);
}

// Only a regular file within the size bound is read or written: anything
// else reads as empty at once and refuses a write, and is left as it is.
TEST(SettingsFileKinds, OnlyARegularFileWithinTheBoundIsReadOrWritten) {
    TempFolder folder;
    const std::string head = "[S]\r\nk=1\r\n;";
    const auto sized = [&](std::size_t size) {
        return head + std::string(size - head.size(), 'x');
    };
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        bool usable;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }, false},
        {"a link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         false},
        {"a link to /dev/urandom",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/urandom", path); },
         false},
        {"a file one byte past the bound",
         [&](const std::string& path) { TempFolder::write(path, sized(inifile::MaxFileSize + 1)); },
         false},
        {"a file of 20 MB",
         [&](const std::string& path) { TempFolder::write(path, sized(20u << 20)); }, false},
        {"a file of exactly the bound",
         [&](const std::string& path) { TempFolder::write(path, sized(inifile::MaxFileSize)); },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("zolvar" + std::to_string(n++) + ".ini");
        c.make(path);
        const bool regular = std::filesystem::is_regular_file(path);
        const std::uintmax_t size = regular ? std::filesystem::file_size(path) : 0;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(inifile::IniFile(path).ReadString("S", "k", "d"), c.usable ? "1" : "d");
        EXPECT_EQ(inifile::IniFile(path).WriteString("S", "k", "2"), c.usable);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        if (regular && !c.usable) {
            EXPECT_EQ(std::filesystem::file_size(path), size);
        }
        if (c.usable) {
            EXPECT_EQ(inifile::IniFile(path).ReadString("S", "k", "d"), "2");
            // Never a file that the next start would refuse to read.
            EXPECT_FALSE(inifile::IniFile(path).WriteString("S", "k", "22"));
            EXPECT_EQ(std::filesystem::file_size(path), inifile::MaxFileSize);
        }
        EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
        std::filesystem::remove(path);
    }
}

// A lock that another process keeps is waited for only so long; the file is
// then left as it was.
TEST(SettingsFileConcurrency, ALockHeldElsewhereIsWaitedForOnlySoLong) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    const std::string before = "[S]\r\nk=1\r\n";
    TempFolder::write(path, before);
    LockHolder holder(path);
    ASSERT_TRUE(holder.holding());

    const auto edit = [](inifile::Profile& profile) { profile.set("S", "k", "2"); };
    for (const auto wait : {std::chrono::milliseconds(300), std::chrono::milliseconds(0)}) {
        SCOPED_TRACE(wait.count());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(inifile::ProfileFile(path).update(edit, wait), inifile::UpdateStatus::Busy);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, wait);
        EXPECT_LT(took, wait + std::chrono::milliseconds(500));
        EXPECT_EQ(TempFolder::read(path), before);
    }
    holder.release();
    EXPECT_EQ(inifile::ProfileFile(path).update(edit), inifile::UpdateStatus::Written);
    EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
}

TEST(SettingsFileTemporaries, OnlyThoseOfDeadWritersAreRemoved) {
    TempFolder folder;
    const std::string path = folder.file("zolvar.ini");
    TempFolder::write(path, "[TForm1]\r\n");
    for (const char* name : {".zolvar.ini.tmp123-0", ".zolvar.ini.tmp4567-2-998877",
                             ".zolvar.ini.tmpfoo", "zolvar.ini.tmp1", ".other.ini.tmp1-1"})
        TempFolder::write(folder.file(name), std::string(1000, 'x'));

    // A living writer holds its temporary file locked.
    const std::string living = folder.file(".zolvar.ini.tmp999-1");
    TempFolder::write(living, "x");
    LockHolder writer(living);
    ASSERT_TRUE(writer.holding());

    ASSERT_TRUE(inifile::IniFile(path).WriteString("TForm1", "k", "v"));
    std::vector<std::string> left = temporaries(folder.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".other.ini.tmp1-1", ".zolvar.ini.tmp999-1",
                                              ".zolvar.ini.tmpfoo", "zolvar.ini.tmp1"}));

    writer.release();
    ASSERT_TRUE(inifile::IniFile(path).WriteString("TForm1", "k", "w"));
    EXPECT_FALSE(std::filesystem::exists(living));
}

TEST(IniWrite, KeepsPermissionsAndWritesThroughLinks) {
    TempFolder folder;
    const std::string target = folder.file("real.ini");
    TempFolder::write(target, "[S]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string link = folder.file("link.ini");
    std::filesystem::create_symlink("real.ini", link);

    ASSERT_TRUE(inifile::IniFile(link).WriteString("S", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempFolder::read(target), "[S]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file gets the usual mode for the umask.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(inifile::IniFile(folder.file("fresh.ini")).WriteString("S", "k", "1"));
    ::umask(mask);
    ASSERT_EQ(::stat(folder.file("fresh.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // A chain of links, relative and absolute, through a linked folder.
    std::filesystem::create_directory(folder.file("sub"));
    std::filesystem::create_directory_symlink(folder.path(), folder.file("sub/up"));
    std::filesystem::create_symlink(folder.file("sub/up/link.ini"), folder.file("chain.ini"));
    ASSERT_TRUE(inifile::IniFile(folder.file("chain.ini")).WriteString("S", "k", "4"));
    EXPECT_EQ(TempFolder::read(target), "[S]\r\nk=4\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    // A dangling link is never a way to create a file, nor a loop of links
    // a way to hang.
    const std::string dangling = folder.file("dangling.ini");
    std::filesystem::create_symlink("later.ini", dangling);
    EXPECT_FALSE(inifile::IniFile(dangling).WriteString("S", "k", "3"));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_FALSE(std::filesystem::exists(folder.file("later.ini")));
    std::filesystem::create_symlink("loop.ini", folder.file("loop.ini"));
    EXPECT_FALSE(inifile::IniFile(folder.file("loop.ini")).WriteString("S", "k", "3"));
    EXPECT_EQ(inifile::IniFile(folder.file("loop.ini")).ReadString("S", "k", "d"), "d");
}

} // namespace
