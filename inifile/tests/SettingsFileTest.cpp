// The settings file among other users and other copies: permissions kept
// or respected, other users' links not followed, only regular files within
// the size bound used, concurrent writers serialised, a lock held elsewhere
// waited for only so long, dead writers' leftovers removed.
#include "IniKeys.h"
#include "LockHolder.h"
#include "TempFolder.h"

#include <chrono>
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

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

const char* const TenKeys[] = {
    "Flags",   "ShowCmd", "MinMaxPos(1024x768)", "MinMaxPos",      "NormPos(1024x768)",
    "NormPos", "Visible", "MsqDepart_Text",      "Label3_Caption", "Label1_Caption"};

// Runs `work` in a child process as `uid` (in the group of the same
// number), and returns its exit code.
template <typename Work> int runAs(uid_t uid, Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() != uid &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(uid)) != 0 || ::setuid(uid) != 0))
            ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// Runs `work` as an ordinary user: "nobody" when the tests run as root (as
// CI does), else the user running them.
template <typename Work> int runAsOrdinaryUser(Work work) {
    return runAs(::geteuid() == 0 ? Nobody : ::geteuid(), work);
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
            const int ignored = ::chown(folder.c_str(), Nobody, NoGroup);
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
    const uid_t user = root ? Nobody : ::geteuid();
    const gid_t userGroup = root ? NoGroup : ::getegid();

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
            prepare(path, c.mode, c.foreign ? 0 : user, c.foreign ? 0 : userGroup);
        EXPECT_EQ(runAsOrdinaryUser([&] { return write(path); }), 1);
        if (c.mode) {
            EXPECT_EQ(TempFolder::read(path), before);
            EXPECT_EQ(statOf(path).st_mode & 07777, c.mode);
            EXPECT_EQ(statOf(path).st_uid, c.foreign ? 0 : user);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        EXPECT_EQ(temporaries(c.folder), std::vector<std::string>{});
    }

    // Written: mode, group and the user's own attributes kept.
    const std::string folder = shared.userFolder("rw", 0755);
    const std::string path = folder + "/zolvar.ini";
    prepare(path, 0604, user, userGroup);
    const bool attributes = ::setxattr(path.c_str(), "user.zolvar", "x", 1, 0) == 0;
    ASSERT_EQ(runAsOrdinaryUser([&] { return write(path); }), 0);
    EXPECT_EQ(TempFolder::read(path), "[TForm1]\r\nLabel1_Caption=Apr\xE8s\r\n");
    EXPECT_EQ(statOf(path).st_mode & 07777, 0604u);
    EXPECT_EQ(statOf(path).st_uid, user);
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
        prepare(shared, 0664, 0, NoGroup);
        ASSERT_EQ(runAsOrdinaryUser([&] { return write(shared); }), 0);
        EXPECT_EQ(statOf(shared).st_mode & 07777, 0664u);
        EXPECT_EQ(statOf(shared).st_gid, NoGroup);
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
                    for (const char* key : TenKeys)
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
        for (const char* key : TenKeys)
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
    constexpr uid_t Other = 65533;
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
        uid_t linkOwner;
        std::string target;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link to the user's file", Other, own, false},
        {"another user's dangling link into the user's home", Other, fresh, false},
        {"the user's own link to their file", Nobody, own, true},
        {"a link of the folder's owner", 0, own, true},
        {"the user's own dangling link", Nobody, fresh, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(link);
        TempFolder::write(own, before);
        ASSERT_EQ(::chown(own.c_str(), Nobody, NoGroup), 0);
        ASSERT_EQ(runAs(c.linkOwner, [&] { return ::symlink(c.target.c_str(), link.c_str()); }), 0);

        EXPECT_EQ(runAs(Nobody,
                        [&] {
                            const inifile::DecodedText read = inifile::ProfileFile(link).load();
                            return read.text.empty() ? 0 : read.text == before ? 1 : 2;
                        }),
                  c.followed && c.target == own ? 1 : 0);
        EXPECT_EQ(runAs(Nobody,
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

} // namespace
