// Where the settings file lives on Windows: beside the executable, or in the
// user's %APPDATA% folder for a copy installed under the program files.
// Paths are UTF-8, as Qt names files on Windows.
#include "settings/SettingsPlace.h"

#include <QDir>
#include <QString>
#include <vector>
#include <windows.h>

namespace settings {

namespace {

std::wstring wide(const QByteArray& path) {
    return QString::fromUtf8(path).toStdWString();
}

QByteArray utf8(const std::wstring& path) {
    return QString::fromStdWString(path).toUtf8();
}

// A drive's root ("C:\", "C:/") or a network path ("\\server\share").
bool absolute(const QByteArray& path) {
    const bool drive =
        path.size() >= 3 && path.at(1) == ':' && (path.at(2) == '\\' || path.at(2) == '/');
    return drive || path.startsWith("\\\\") || path.startsWith("//");
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    if (folder.endsWith('\\') || folder.endsWith('/'))
        return folder + name;
    return folder + '\\' + name;
}

// The full path, "." and ".." resolved, in Windows' own separators.
QByteArray fullPath(const QByteArray& path) {
    const std::wstring given = wide(path);
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return {};
    full.resize(written);
    return utf8(full);
}

// Whether the user may create a file in `folder`: asked by creating one,
// since access rights on Windows are the folder's list, not a mode.
bool mayCreateIn(const QByteArray& folder) {
    const std::wstring probe =
        wide(joined(folder, QByteArrayLiteral("zolvar-")) +
             QByteArray::number(qulonglong(GetCurrentProcessId())) + ".probe");
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

QByteArray environment(const char* name) {
    return qEnvironmentVariable(name).toUtf8();
}

} // namespace

QByteArray executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return utf8(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

QByteArray absoluteFromHere(const QByteArray& path) {
    if (path.isEmpty() || absolute(path))
        return path;
    const QByteArray full = fullPath(path);
    return full.isEmpty() ? path : full;
}

QByteArray chooseSettingsPath(const PlaceFacts& facts) {
    // The program files are shared by every user and only an administrator
    // writes there: a file beside an installed copy is never used; nor
    // beside a copy that cannot tell where it lies.
    const bool installed = facts.installed || facts.besideExecutable.isEmpty();
    if (!installed && (facts.fileBeside || facts.folderWritable))
        return facts.besideExecutable;
    if (!absolute(facts.userConfigFolder))
        return installed ? QByteArray() : facts.besideExecutable;
    return joined(joined(facts.userConfigFolder, "zolvar"), "zolvar.ini");
}

QList<QByteArray> systemProgramFolders() {
    QList<QByteArray> folders;
    for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"})
        if (const QByteArray folder = environment(name); absolute(folder))
            folders.append(folder);
    return folders;
}

qsizetype lastSeparator(const QByteArray& path) {
    return std::max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
}

PlaceFacts placeFacts(const QByteArray& executablePath, const QList<QByteArray>& systemFolders) {
    PlaceFacts facts;
    facts.userConfigFolder = environment("APPDATA");
    facts.home = environment("USERPROFILE");
    // The executable's place is unknown: no name relative to the current folder.
    if (!absolute(executablePath))
        return facts;
    facts.besideExecutable = iniPathBeside(executablePath);
    const QByteArray folder =
        executablePath.left(std::max<qsizetype>(lastSeparator(executablePath), 0));
    // Installed: anywhere below a program files folder (Program Files\Zolvar).
    const QString here = QDir::cleanPath(QString::fromUtf8(fullPath(folder))) + '/';
    for (const QByteArray& system : systemFolders) {
        const QString root = QDir::cleanPath(QString::fromUtf8(fullPath(system))) + '/';
        facts.installed =
            facts.installed || (root.size() > 1 && here.startsWith(root, Qt::CaseInsensitive));
    }
    facts.fileBeside =
        GetFileAttributesW(wide(facts.besideExecutable).c_str()) != INVALID_FILE_ATTRIBUTES;
    facts.folderWritable = !folder.isEmpty() && mayCreateIn(folder);
    return facts;
}

} // namespace settings
