// Where the settings file lives: beside the executable, or in the user's
// configuration folder for an installed copy and when the executable's
// folder cannot take one. Paths are bytes, as the system names files: a
// name in no encoding at all is still the user's folder.
#pragma once

#include <QByteArray>
#include <QList>

namespace settings {

// The settings file of a copy that keeps it beside itself: the executable's
// path with its extension replaced by (or extended with) ".ini".
QByteArray iniPathBeside(const QByteArray& executablePath);

// Where the last folder separator of `path` stands, or -1: '/', and on
// Windows '\\' too.
qsizetype lastSeparator(const QByteArray& path);

// What the choice depends on, gathered once at start-up.
struct PlaceFacts {
    // The executable's path with ".ini" (iniPathBeside); empty when the
    // executable's path is unknown, which then keeps the file as an
    // installed copy does.
    QByteArray besideExecutable;
    // The executable lies in a system program folder: an installed copy.
    bool installed = false;
    // Something already stands at that path (a file, a link, anything).
    bool fileBeside = false;
    // The user may create a file in the executable's folder.
    bool folderWritable = false;
    // The user's configuration folder as the environment names it
    // ($XDG_CONFIG_HOME, on Windows %APPDATA%; used only when absolute), and
    // the home folder (on Windows the user's profile folder).
    QByteArray userConfigFolder;
    QByteArray home;
};

// The settings file: for an installed copy, and for one that cannot tell
// where it lies, always $XDG_CONFIG_HOME/zolvar/zolvar.ini (~/.config when the variable is unset
// or not absolute; on Windows %APPDATA%\zolvar\zolvar.ini), whoever runs
// it; else the one beside the executable when it exists or can be created,
// and that same configuration file otherwise. Pure: no file system, no
// environment.
QByteArray chooseSettingsPath(const PlaceFacts& facts);

// The folders where an installed copy's executable lies (the package's and
// a system-prefix install's, as the build was told; on Windows the program
// files folders).
QList<QByteArray> systemProgramFolders();

// The facts for this user and this executable, read from the file system
// and the environment.
PlaceFacts placeFacts(const QByteArray& executablePath,
                      const QList<QByteArray>& systemFolders = systemProgramFolders());

// The running executable's path, as the system gives it; empty when the
// system does not say (no /proc, a path past PATH_MAX).
QByteArray executablePath();

// `path` made absolute against the current folder (as it stands now).
QByteArray absoluteFromHere(const QByteArray& path);

// The running program's settings file, decided once per process, and
// whether it lies beside the program (whose folders are then trusted as the
// program is: inifile::Trust::Program).
struct SettingsPath {
    QByteArray file;
    bool besideProgram = false;
};
const SettingsPath& settingsPath();

// Creates the missing folders above the settings file, each with mode 0700
// (the XDG rule for a configuration folder), relative to folders already
// opened and checked as the file's are (inifile::ProfileFile::makeFolder).
// True when the folder exists and may hold the user's file.
bool makeSettingsFolder(const QByteArray& filePath, bool besideProgram = false);

} // namespace settings
