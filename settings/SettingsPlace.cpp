// Where the settings file lives: the choice made once per process, and the
// folder made for it. The platform's facts: SettingsPlacePosix.cpp,
// SettingsPlaceWindows.cpp.
#include "settings/SettingsPlace.h"

#include "inifile/IniFile.h"

namespace settings {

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
