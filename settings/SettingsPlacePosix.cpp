// Where the settings file lives on a POSIX system: beside the executable,
// or in the user's XDG configuration folder.
#include "settings/SettingsPlace.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace settings {

namespace {

bool absolute(const QByteArray& path) {
    return path.startsWith('/');
}

// $HOME, or the home folder of the user's account when it is unset.
QByteArray homeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (absolute(home))
        return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return QByteArray(account->pw_dir);
    return {};
}

// The folder part of a path ("." for a bare name).
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// `folder` and `name` joined by one slash, with no doubled slashes.
QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    QByteArray path;
    for (const char c : folder + '/' + name)
        if (c != '/' || !path.endsWith('/'))
            path += c;
    return path;
}

// The real path of a folder: links followed, as the system names it.
QByteArray realFolder(const QByteArray& path) {
    std::vector<char> buffer(PATH_MAX + 1);
    return ::realpath(path.constData(), buffer.data()) ? QByteArray(buffer.data()) : QByteArray();
}

} // namespace

QByteArray executablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || std::size_t(length) >= buffer.size())
        return {};
    return QByteArray(buffer.data(), qsizetype(length));
}

QByteArray absoluteFromHere(const QByteArray& path) {
    if (path.isEmpty() || absolute(path))
        return path;
    std::vector<char> here(PATH_MAX + 1);
    if (!::getcwd(here.data(), here.size()))
        return path;
    const QByteArray folder(here.data());
    return folder.endsWith('/') ? folder + path : folder + '/' + path;
}

QByteArray chooseSettingsPath(const PlaceFacts& facts) {
    // An installed copy's folder is shared by every user: a file there,
    // made by root or left by an older version, is never used. A copy that
    // cannot tell where it lies keeps its file as an installed one does: a
    // name beside nothing would be one in the current folder.
    const bool installed = facts.installed || facts.besideExecutable.isEmpty();
    if (!installed && (facts.fileBeside || facts.folderWritable))
        return facts.besideExecutable;
    QByteArray base = facts.userConfigFolder;
    if (!absolute(base)) {
        // With no home at all there is nowhere better: an installed copy
        // keeps nothing (its refused writes are reported), another one its
        // file beside.
        if (!absolute(facts.home))
            return installed ? QByteArray() : facts.besideExecutable;
        base = joined(facts.home, ".config");
    }
    return joined(base, "zolvar/zolvar.ini");
}

QList<QByteArray> systemProgramFolders() {
    return QByteArray(ZOLVAR_SYSTEM_BINDIRS).split(':');
}

qsizetype lastSeparator(const QByteArray& path) {
    return path.lastIndexOf('/');
}

PlaceFacts placeFacts(const QByteArray& executablePath, const QList<QByteArray>& systemFolders) {
    PlaceFacts facts;
    facts.userConfigFolder = qgetenv("XDG_CONFIG_HOME");
    facts.home = homeFolder();
    // No /proc, or a path past PATH_MAX: the executable's place is unknown.
    if (!absolute(executablePath))
        return facts;
    facts.besideExecutable = iniPathBeside(executablePath);
    // Compared as real paths: /bin is /usr/bin on a merged system.
    const QByteArray folder = realFolder(folderOf(executablePath));
    for (const QByteArray& system : systemFolders)
        facts.installed = facts.installed ||
                          (!folder.isEmpty() && !system.isEmpty() && realFolder(system) == folder);
    struct stat info;
    // lstat: a dangling link beside the executable still counts as its file.
    facts.fileBeside = ::lstat(facts.besideExecutable.constData(), &info) == 0;
    facts.folderWritable = ::access(folderOf(facts.besideExecutable).constData(), W_OK | X_OK) == 0;
    return facts;
}

} // namespace settings
