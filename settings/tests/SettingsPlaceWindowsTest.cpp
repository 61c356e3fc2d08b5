// Where a Windows copy keeps its settings: beside itself, or in %APPDATA%
// when it lies under the program files.
#include "settings/SettingsPlace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the choice of the settings path in two halves. The first tests fill in PlaceFacts by
// hand, or start from an executable with no known folder, and compare the path chooseSettingsPath
// returns byte for byte; an empty result means there is no place to save. The last test lets
// placeFacts gather the facts from real folders in a temporary directory.
const QByteArray kBeside = "C:\\Outils\\zolvar.ini";
const QByteArray kAppData = "C:\\Users\\ana\\AppData\\Roaming";
const QByteArray kInAppData = "C:\\Users\\ana\\AppData\\Roaming\\zolvar\\zolvar.ini";

} // namespace

TEST(SettingsPlaceWindows, BesideTheExecutableUnlessInstalled) {
    struct Case {
        const char* name;
        bool installed, fileBeside, folderWritable;
        QByteArray appData, expected;
    };
    // The rows fix the precedence: installed outranks both a file beside and a writable folder.
    // With no APPDATA, a copy that is not installed still gets the path beside it, even in a
    // folder it cannot write, while an installed one gets an empty path. A trailing separator must
    // not be doubled in the result, and a relative APPDATA counts as none.
    const Case cases[] = {
        {"file beside", false, true, false, kAppData, kBeside},
        {"folder writable", false, false, true, kAppData, kBeside},
        {"neither", false, false, false, kAppData, kInAppData},
        {"neither, no APPDATA", false, false, false, {}, kBeside},
        {"installed, a file left beside", true, true, true, kAppData, kInAppData},
        {"installed, APPDATA with a trailing separator", true, false, false, kAppData + "\\",
         kInAppData},
        {"installed, APPDATA relative", true, false, false, "Roaming", {}},
        {"installed, no APPDATA", true, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings::PlaceFacts facts;
        facts.besideExecutable = kBeside;
        facts.installed = c.installed;
        facts.fileBeside = c.fileBeside;
        facts.folderWritable = c.folderWritable;
        facts.userConfigFolder = c.appData;
        EXPECT_EQ(settings::chooseSettingsPath(facts), c.expected);
    }
}

// An executable whose path the system does not give keeps its file where an
// installed copy does, never at a name in the current folder.
TEST(SettingsPlaceWindows, AnUnknownExecutableKeepsItsFileAsAnInstalledCopy) {
    // A null path and a bare file name both lack a folder, so neither may yield a path beside the
    // executable.
    for (const QByteArray& unknown : {QByteArray(), QByteArray("zolvar.exe")}) {
        SCOPED_TRACE(unknown.constData());
        settings::PlaceFacts facts = settings::placeFacts(unknown);
        EXPECT_TRUE(facts.besideExecutable.isEmpty());
        // Overwrites whatever placeFacts found, so the result does not depend on the machine's
        // environment.
        facts.userConfigFolder = kAppData;
        EXPECT_EQ(settings::chooseSettingsPath(facts), kInAppData);
        facts.userConfigFolder.clear();
        EXPECT_EQ(settings::chooseSettingsPath(facts), QByteArray());
    }
}

TEST(SettingsPlaceWindows, TheIniFileTakesTheExecutablesName) {
    EXPECT_EQ(settings::iniPathBeside("C:\\Outils\\zolvar.exe"), "C:\\Outils\\zolvar.ini");
    // Only the last suffix is replaced, so ".v2" stays; the next case has no suffix and gains
    // ".ini".
    EXPECT_EQ(settings::iniPathBeside("D:/jeux/Zolvar.v2.exe"), "D:/jeux/Zolvar.v2.ini");
    EXPECT_EQ(settings::iniPathBeside("C:\\Outils\\caf\xc3\xa9\\zolvar"),
              "C:\\Outils\\caf\xc3\xa9\\zolvar.ini");
}

TEST(SettingsPlaceWindows, FactsOfARealFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString programs = root.filePath(QStringLiteral("Program Files"));
    const QString portable = root.filePath(QStringLiteral("caf\u00e9"));
    ASSERT_TRUE(QDir().mkpath(programs + QStringLiteral("/Zolvar")));
    ASSERT_TRUE(QDir().mkpath(portable));
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path).toUtf8(); };

    // No executable is created: the verdict rests on its path lying under a listed program folder.
    const settings::PlaceFacts installed = settings::placeFacts(
        native(programs + QStringLiteral("/Zolvar/zolvar.exe")), {native(programs)});
    EXPECT_TRUE(installed.installed);

    const settings::PlaceFacts here =
        settings::placeFacts(native(portable + QStringLiteral("/zolvar.exe")), {native(programs)});
    EXPECT_FALSE(here.installed);
    EXPECT_FALSE(here.fileBeside);
    EXPECT_TRUE(here.folderWritable);
    // The probe of the folder leaves nothing behind.
    EXPECT_TRUE(QDir(portable).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());

    // An empty file is enough to count as present. The facts are gathered again below because the
    // earlier ones are a snapshot.
    QFile file(portable + QStringLiteral("/zolvar.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(
        settings::placeFacts(native(portable + QStringLiteral("/zolvar.exe")), {native(programs)})
            .fileBeside);
}
