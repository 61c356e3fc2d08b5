// The settings file's place: beside the executable or in the user's
// configuration folder (an installed copy's always), named by bytes, and the
// folder a first save creates.
#include "settings/SettingsPlace.h"

#include "settings/FormStorage.h"
#include "settings/SettingsSchema.h"
#include "tests/support/Fakes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestUsers.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using settings::FormStorage;

namespace {

const QByteArray Beside = QByteArray("/usr/bin/zolvar.ini");

struct PlaceCase {
    const char* name;
    bool installed;
    bool fileBeside;
    bool folderWritable;
    QByteArray userConfigFolder;
    QByteArray home;
    QByteArray expected;
};

TEST(SettingsPlace, BesideTheExecutableUnlessItsFolderCannotTakeOne) {
    const QByteArray home = QByteArray("/home/ana");
    const QByteArray fallback = QByteArray("/home/ana/.config/zolvar/zolvar.ini");
    const PlaceCase cases[] = {
        {"file beside, folder writable", false, true, true, {}, home, Beside},
        // The refused-write boxes stand: a file that exists is the user's.
        {"file beside, read-only", false, true, false, QByteArray("/x"), home, Beside},
        {"no file, folder writable", false, false, true, QByteArray("/x"), home, Beside},
        {"no file, folder not writable, XDG_CONFIG_HOME set", false, false, false,
         QByteArray("/tmp/conf"), home, QByteArray("/tmp/conf/zolvar/zolvar.ini")},
        {"no file, folder not writable, XDG_CONFIG_HOME with a trailing slash", false, false, false,
         QByteArray("/tmp/conf/"), home, QByteArray("/tmp/conf/zolvar/zolvar.ini")},
        {"no file, folder not writable, XDG_CONFIG_HOME unset",
         false,
         false,
         false,
         {},
         home,
         fallback},
        {"no file, folder not writable, XDG_CONFIG_HOME relative", false, false, false,
         QByteArray("conf"), home, fallback},
        {"no file, folder not writable, no home", false, false, false, {}, {}, Beside},
        // An installed copy never uses its own folder, root's run included.
        {"installed, folder writable (root)", true, false, true, {}, home, fallback},
        {"installed, a file left beside", true, true, true, {}, home, fallback},
        {"installed, XDG_CONFIG_HOME set", true, true, false, QByteArray("/tmp/conf"), home,
         QByteArray("/tmp/conf/zolvar/zolvar.ini")},
        {"installed, no home", true, true, true, {}, {}, {}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings::PlaceFacts facts;
        facts.besideExecutable = Beside;
        facts.installed = c.installed;
        facts.fileBeside = c.fileBeside;
        facts.folderWritable = c.folderWritable;
        facts.userConfigFolder = c.userConfigFolder;
        facts.home = c.home;
        EXPECT_EQ(settings::chooseSettingsPath(facts), c.expected);
    }
}

TEST(SettingsPlace, FactsSeeAFileOrALinkBesideTheExecutable) {
    TempFolder folder;
    const QByteArray program = QByteArray::fromStdString(folder.file("zolvar"));
    const std::string ini = folder.file("zolvar.ini");

    settings::PlaceFacts facts = settings::placeFacts(program);
    EXPECT_EQ(facts.besideExecutable.toStdString(), ini);
    EXPECT_FALSE(facts.fileBeside);
    EXPECT_TRUE(facts.folderWritable);

    // A dangling link is still the file beside: it is the one used (and, being
    // dangling, reported at the close rather than followed).
    std::filesystem::create_symlink("elsewhere.ini", ini);
    EXPECT_TRUE(settings::placeFacts(program).fileBeside);
    std::filesystem::remove(ini);
    TempFolder::write(ini, "[TForm1]\r\n");
    EXPECT_TRUE(settings::placeFacts(program).fileBeside);

    // Installed: the executable's folder is a system program folder, also
    // when named through a link.
    EXPECT_FALSE(facts.installed);
    EXPECT_TRUE(
        settings::placeFacts(program, {QByteArray::fromStdString(folder.path())}).installed);
    std::filesystem::create_directory_symlink(folder.path(), folder.file("bin"));
    EXPECT_TRUE(
        settings::placeFacts(program, {QByteArray::fromStdString(folder.file("bin"))}).installed);
    EXPECT_FALSE(settings::placeFacts(program, {QByteArray("/usr/bin")}).installed);
    // The package's folder and a system prefix's are among those the build
    // names.
    EXPECT_TRUE(settings::systemProgramFolders().contains(QByteArray("/usr/bin")));
    EXPECT_TRUE(settings::systemProgramFolders().contains(QByteArray("/usr/local/bin")));

    // A missing folder cannot take a file.
    EXPECT_FALSE(
        settings::placeFacts(QByteArray::fromStdString(folder.file("none/zolvar"))).folderWritable);
}

// With no /proc, or a path past PATH_MAX, the executable's path is not
// known: its file goes where an installed copy's goes, never to a name in
// the current folder (which may be another user's, holding their link).
TEST(SettingsPlace, AnUnknownExecutableKeepsItsFileAsAnInstalledCopy) {
    const QByteArray home = QByteArray("/home/ana");
    const QByteArray configured = QByteArray("/home/ana/.config/zolvar/zolvar.ini");
    const char* const savedHome = ::getenv("HOME");
    const char* const savedConfig = ::getenv("XDG_CONFIG_HOME");
    const std::string beforeHome = savedHome ? savedHome : "";
    const std::string beforeConfig = savedConfig ? savedConfig : "";
    ::setenv("HOME", home.constData(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    for (const QByteArray& unknown : {QByteArray(), QByteArray("zolvar"), QByteArray("./zolvar")}) {
        SCOPED_TRACE(unknown.constData());
        settings::PlaceFacts facts = settings::placeFacts(unknown);
        EXPECT_TRUE(facts.besideExecutable.isEmpty());
        EXPECT_FALSE(facts.fileBeside);
        EXPECT_EQ(settings::chooseSettingsPath(facts), configured);
        // No home either: no file at all (the defaults, and a refused save).
        facts.home.clear();
        EXPECT_EQ(settings::chooseSettingsPath(facts), QByteArray());
    }
    savedHome ? ::setenv("HOME", beforeHome.c_str(), 1) : ::unsetenv("HOME");
    if (savedConfig)
        ::setenv("XDG_CONFIG_HOME", beforeConfig.c_str(), 1);
}

mode_t modeOf(const std::string& path) {
    struct stat info = {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(SettingsPlace, MissingFoldersAreCreatedPrivateAndExistingOnesLeftAlone) {
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const std::string config = folder.file("config");
    EXPECT_TRUE(
        settings::makeSettingsFolder(QByteArray::fromStdString(config + "/zolvar/zolvar.ini")));
    EXPECT_EQ(modeOf(config), 0700u);
    EXPECT_EQ(modeOf(config + "/zolvar"), 0700u);
    EXPECT_EQ(modeOf(folder.path()), 0755u);

    TempFolder::write(folder.file("plain"), "x");
    EXPECT_FALSE(
        settings::makeSettingsFolder(QByteArray::fromStdString(folder.file("plain/a/z.ini"))));
}

class FirstSaveTest : public fakes::PlatformFixture {};

// The window title as the only stored text.
std::vector<settings::StoredText> titleOnly(QLabel* title) {
    return {{&settings::keys::WindowTitle, [title] { return title->text(); },
             [title](const QString& text) { title->setText(text); }}};
}

TEST_F(FirstSaveTest, TheFirstSaveCreatesTheConfigurationFolder) {
    TempFolder folder;
    QWidget form;
    auto* title = new QLabel(QStringLiteral("Zolvar !"), &form);
    FormStorage storage(&form);
    storage.StoredTexts = titleOnly(title);
    const std::string path = folder.file("config/zolvar/zolvar.ini");
    storage.IniFileName = QByteArray::fromStdString(path);

    storage.RestoreFormPlacement();
    EXPECT_FALSE(std::filesystem::exists(folder.file("config"))) << "nothing made by a restore";
    EXPECT_EQ(storage.SaveFormPlacement().outcome, settings::SaveResult::Written);
    EXPECT_EQ(modeOf(folder.file("config/zolvar")), 0700u);
    EXPECT_NE(TempFolder::read(path).value_or("").find("Label1_Caption=Zolvar !"),
              std::string::npos);
}

// Names are bytes: a folder named in no encoding (Latin-1 "caf\xE9", a
// program in "prog\xE9") is the user's all the same. Its settings file is
// found, read and written where it is, and nothing is made at another name.
TEST_F(FirstSaveTest, NamesThatAreNotUtf8AreKeptAsTheyAre) {
    TempFolder folder;
    const std::string programFolder = folder.file("prog\xE9");
    std::filesystem::create_directory(programFolder);
    const std::string beside = programFolder + "/zolvar.ini";
    TempFolder::write(beside, "[TForm1]\r\nLabel1_Caption=A\r\n");
    const std::string config = folder.file("caf\xE9");
    std::filesystem::create_directories(config + "/zolvar");
    const std::string configured = config + "/zolvar/zolvar.ini";
    TempFolder::write(configured, "[TForm1]\r\nLabel1_Caption=B\r\n");

    const char* const saved = ::getenv("XDG_CONFIG_HOME");
    const std::string before = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    settings::PlaceFacts facts =
        settings::placeFacts(QByteArray::fromStdString(programFolder + "/zolvar"));
    saved ? ::setenv("XDG_CONFIG_HOME", before.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(facts.besideExecutable.toStdString(), beside);
    EXPECT_TRUE(facts.fileBeside);
    EXPECT_EQ(settings::chooseSettingsPath(facts).toStdString(), beside);
    facts.installed = true;
    EXPECT_EQ(settings::chooseSettingsPath(facts).toStdString(), configured);

    for (const auto& [path, stored] : {std::pair{beside, "A"}, std::pair{configured, "B"}}) {
        SCOPED_TRACE(stored);
        QWidget form;
        auto* title = new QLabel(QStringLiteral("Zolvar !"), &form);
        FormStorage storage(&form);
        storage.StoredTexts = titleOnly(title);
        storage.IniFileName = QByteArray::fromStdString(path);
        storage.RestoreFormPlacement();
        EXPECT_EQ(title->text(), QString::fromLatin1(stored));
        title->setText(QStringLiteral("Nouveau"));
        const settings::SaveResult result = storage.SaveFormPlacement();
        EXPECT_EQ(result.outcome, settings::SaveResult::Written);
        EXPECT_EQ(result.path.toStdString(), path);
        EXPECT_NE(TempFolder::read(path).value_or("").find("Label1_Caption=Nouveau"),
                  std::string::npos);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"caf\xE9", "prog\xE9"}));
}

// An installed copy, run by root and then by an ordinary user (one made
// for the tests when they run as root), keeps each one's settings in their own
// configuration folder and never writes beside itself, though root may
// write there; a file left there by an older version is not read.
TEST_F(FirstSaveTest, AnInstalledCopyKeepsEachUsersSettingsAtHome) {
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const std::string system = folder.file("bin");
    std::filesystem::create_directory(system);
    const QByteArray program = QByteArray::fromStdString(system + "/zolvar");
    const std::string stale = "[TForm1]\r\nLabel1_Caption=Ancien\r\n";
    TempFolder::write(system + "/zolvar.ini", stale);

    struct Run {
        const char* who;
        uid_t uid;
        gid_t gid;
    };
    const bool root = ::geteuid() == 0;
    std::vector<Run> runs;
    if (root)
        runs.push_back({"root", 0, 0});
    runs.push_back({"an ordinary user", testusers::user().uid, testusers::user().gid});
    for (const Run& run : runs) {
        SCOPED_TRACE(run.who);
        const std::string home = folder.file(std::string("home-") + std::to_string(run.uid));
        std::filesystem::create_directory(home);
        ASSERT_EQ(::chown(home.c_str(), run.uid, run.gid), 0);
        const std::string expected = home + "/.config/zolvar/zolvar.ini";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() != run.uid &&
                (::setgroups(0, nullptr) != 0 || ::setgid(run.gid) != 0 || ::setuid(run.uid) != 0))
                ::_exit(100);
            ::setenv("HOME", home.c_str(), 1);
            ::unsetenv("XDG_CONFIG_HOME");
            const QByteArray path = settings::chooseSettingsPath(
                settings::placeFacts(program, {QByteArray::fromStdString(system)}));
            if (path.toStdString() != expected)
                ::_exit(1);
            QWidget form;
            auto* title = new QLabel(QStringLiteral("Zolvar !"), &form);
            FormStorage storage(&form);
            storage.StoredTexts = titleOnly(title);
            storage.IniFileName = path;
            storage.RestoreFormPlacement();
            if (title->text() != QStringLiteral("Zolvar !"))
                ::_exit(2);
            ::_exit(storage.SaveFormPlacement().outcome == settings::SaveResult::Written ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat info = {};
        ASSERT_EQ(::stat(expected.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, run.uid);
    }
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(system))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"zolvar.ini"});
    EXPECT_EQ(TempFolder::read(system + "/zolvar.ini"), stale);
}

} // namespace
