// The settings file among other users and other copies: permissions kept
// or respected, concurrent writers serialised, dead writers' leftovers
// removed.
#include "IniFile.h"
#include "TempFolder.h"

#include <filesystem>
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

// Runs `work` in a child process as an ordinary user: "nobody" when the
// tests run as root (as CI does), else the user running them. The child's
// exit code is returned.
template <typename Work> int runAsOrdinaryUser(Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0))
            ::_exit(100);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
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

  private:
    std::string path_;
};

TEST(SettingsFilePermissions, NotWritableIsNotWrittenAndWrittenKeepsItsOwnership) {
    const bool root = ::geteuid() == 0;
    SharedFolder shared;
    const std::string before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";
    const auto write = [](const std::string& path) {
        return ini::IniFile(path).WriteString("TForm1", "Label1_Caption", "Apr\xE8s") ? 0 : 1;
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
                ini::ProfileFile file(path);
                const bool ok = file.update([copy](ini::Profile& profile) {
                    for (const char* key : TenKeys)
                        profile.set("TForm1", key, "copy" + std::to_string(copy));
                });
                ::_exit(ok ? 0 : 1);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const ini::Profile profile(ini::ProfileFile(path).load().text);
        const std::optional<std::string> first = profile.read("TForm1", TenKeys[0]);
        ASSERT_TRUE(first.has_value()) << round;
        for (const char* key : TenKeys)
            EXPECT_EQ(profile.read("TForm1", key), first) << round << " " << key;
        EXPECT_EQ(temporaries(folder.path()), std::vector<std::string>{});
    }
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
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(living.c_str(), O_RDONLY);
        char byte = 0;
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "x", 1) != 1 ||
            ::read(release[0], &byte, 1) != 1)
            ::_exit(1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    ASSERT_TRUE(ini::IniFile(path).WriteString("TForm1", "k", "v"));
    std::vector<std::string> left = temporaries(folder.path());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".other.ini.tmp1-1", ".zolvar.ini.tmp999-1",
                                              ".zolvar.ini.tmpfoo", "zolvar.ini.tmp1"}));

    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(ini::IniFile(path).WriteString("TForm1", "k", "w"));
    EXPECT_FALSE(std::filesystem::exists(living));
}

} // namespace
