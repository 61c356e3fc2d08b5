// Where the settings file lives: the choice made once per process, and the
// folder made for it. The platform's facts: SettingsPlacePosix.cpp,
// SettingsPlaceWindows.cpp.
#include "settings/SettingsPlace.h"

#include "inifile/IniFile.h"

namespace settings {

QByteArray iniPathBeside(const QByteArray& executablePath) {
    const qsizetype separator = lastSeparator(executablePath);
    const QByteArray name = executablePath.mid(separator + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray base = dot > 0 ? name.left(dot) : name;
    return executablePath.left(separator + 1) + base + ".ini";
}

const SettingsPath& settingsPath() {
    static const SettingsPath path = [] {
        const PlaceFacts facts = placeFacts(executablePath());
        const QByteArray file = chooseSettingsPath(facts);
        return SettingsPath{file, !file.isEmpty() && file == facts.besideExecutable};
    }();
    return path;
}

bool makeSettingsFolder(const QByteArray& filePath, bool besideProgram) {
    return inifile::ProfileFile(filePath.toStdString(),
                                besideProgram ? inifile::Trust::Program : inifile::Trust::User)
        .makeFolder();
}

} // namespace settings
