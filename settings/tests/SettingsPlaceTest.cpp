// The settings file's place: beside the executable or in the user's
// configuration folder, and the folder a first save creates.
#include "SettingsPlace.h"

#include "Fakes.h"
#include "FormStorage.h"
#include "TempFolder.h"

#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <sys/stat.h>

namespace {

const QString Beside = QStringLiteral("/usr/bin/zolvar.ini");

struct PlaceCase {
    const char* name;
    bool fileBeside;
    bool folderWritable;
    QString xdgConfigHome;
    QString home;
    QString expected;
};

TEST(SettingsPlace, BesideTheExecutableUnlessItsFolderCannotTakeOne) {
    const QString home = QStringLiteral("/home/ana");
    const QString fallback = QStringLiteral("/home/ana/.config/zolvar/zolvar.ini");
    const PlaceCase cases[] = {
        {"file beside, folder writable", true, true, {}, home, Beside},
        // The refused-write boxes stand: a file that exists is the user's.
        {"file beside, read-only", true, false, QStringLiteral("/x"), home, Beside},
        {"no file, folder writable", false, true, QStringLiteral("/x"), home, Beside},
        {"no file, folder not writable, XDG_CONFIG_HOME set", false, false,
         QStringLiteral("/tmp/conf"), home, QStringLiteral("/tmp/conf/zolvar/zolvar.ini")},
        {"no file, folder not writable, XDG_CONFIG_HOME with a trailing slash", false, false,
         QStringLiteral("/tmp/conf/"), home, QStringLiteral("/tmp/conf/zolvar/zolvar.ini")},
        {"no file, folder not writable, XDG_CONFIG_HOME unset", false, false, {}, home, fallback},
        {"no file, folder not writable, XDG_CONFIG_HOME relative", false, false,
         QStringLiteral("conf"), home, fallback},
        {"no file, folder not writable, no home", false, false, {}, {}, Beside},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings::PlaceFacts facts;
        facts.besideExecutable = Beside;
        facts.fileBeside = c.fileBeside;
        facts.folderWritable = c.folderWritable;
        facts.xdgConfigHome = c.xdgConfigHome;
        facts.home = c.home;
        EXPECT_EQ(settings::chooseSettingsPath(facts), c.expected);
    }
}

TEST(SettingsPlace, FactsSeeAFileOrALinkBesideTheExecutable) {
    TempFolder folder;
    const QString program = QString::fromStdString(folder.file("zolvar"));
    const std::string ini = folder.file("zolvar.ini");

    settings::PlaceFacts facts = settings::placeFacts(program);
    EXPECT_EQ(facts.besideExecutable.toStdString(), ini);
    EXPECT_FALSE(facts.fileBeside);
    EXPECT_TRUE(facts.folderWritable);

    // A dangling link is still the user's file: it is written through.
    std::filesystem::create_symlink("elsewhere.ini", ini);
    EXPECT_TRUE(settings::placeFacts(program).fileBeside);
    std::filesystem::remove(ini);
    TempFolder::write(ini, "[TForm1]\r\n");
    EXPECT_TRUE(settings::placeFacts(program).fileBeside);

    // A missing folder cannot take a file.
    EXPECT_FALSE(
        settings::placeFacts(QString::fromStdString(folder.file("none/zolvar"))).folderWritable);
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
        settings::makeSettingsFolder(QString::fromStdString(config + "/zolvar/zolvar.ini")));
    EXPECT_EQ(modeOf(config), 0700u);
    EXPECT_EQ(modeOf(config + "/zolvar"), 0700u);
    EXPECT_EQ(modeOf(folder.path()), 0755u);

    TempFolder::write(folder.file("plain"), "x");
    EXPECT_FALSE(
        settings::makeSettingsFolder(QString::fromStdString(folder.file("plain/a/z.ini"))));
}

class FirstSaveTest : public fakes::PlatformFixture {};

TEST_F(FirstSaveTest, TheFirstSaveCreatesTheConfigurationFolder) {
    TempFolder folder;
    QWidget form;
    auto* title = new QLabel(QStringLiteral("Zolvar !"), &form);
    title->setObjectName(QStringLiteral("Label1"));
    FormStorage storage(&form, QStringLiteral("TForm1"));
    storage.StoredProps = {QStringLiteral("Label1.Caption")};
    const std::string path = folder.file("config/zolvar/zolvar.ini");
    storage.IniFileName = QString::fromStdString(path);

    storage.RestoreFormPlacement();
    EXPECT_FALSE(std::filesystem::exists(folder.file("config"))) << "nothing made by a restore";
    storage.SaveFormPlacement();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(modeOf(folder.file("config/zolvar")), 0700u);
    EXPECT_NE(TempFolder::read(path).value_or("").find("Label1_Caption=Zolvar !"),
              std::string::npos);
}

} // namespace
