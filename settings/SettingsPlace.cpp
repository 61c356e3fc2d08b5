// Where the settings file lives: beside the executable, or in the user's
// configuration folder for an installed copy and when the executable's
// folder cannot take one.
#include "SettingsPlace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

bool absolute(const QString& path) {
    return path.startsWith(QLatin1Char('/'));
}

// $HOME, or the home folder of the user's account when it is unset.
QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (absolute(home))
        return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return QFile::decodeName(account->pw_dir);
    return {};
}

} // namespace

QString chooseSettingsPath(const PlaceFacts& facts) {
    // An installed copy's folder is shared by every user: a file there,
    // made by root or left by an older version, is never used.
    if (!facts.installed && (facts.fileBeside || facts.folderWritable))
        return facts.besideExecutable;
    QString base = facts.xdgConfigHome;
    if (!absolute(base)) {
        // With no home at all there is nowhere better: an installed copy
        // keeps nothing (its refused writes are reported), another one its
        // file beside.
        if (!absolute(facts.home))
            return facts.installed ? QString() : facts.besideExecutable;
        base = QDir(facts.home).filePath(QStringLiteral(".config"));
    }
    return QDir::cleanPath(base + QStringLiteral("/zolvar/zolvar.ini"));
}

QStringList systemProgramFolders() {
    return QString::fromUtf8(ZOLVAR_SYSTEM_BINDIRS).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString iniPathBeside(const QString& executablePath) {
    const QFileInfo info(executablePath);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".ini"));
}

PlaceFacts placeFacts(const QString& executablePath, const QStringList& systemFolders) {
    PlaceFacts facts;
    facts.besideExecutable = iniPathBeside(executablePath);
    // Compared as real paths: /bin is /usr/bin on a merged system.
    const QString folder = QFileInfo(QFileInfo(executablePath).absolutePath()).canonicalFilePath();
    for (const QString& system : systemFolders)
        facts.installed = facts.installed ||
                          (!folder.isEmpty() && QFileInfo(system).canonicalFilePath() == folder);
    struct stat info;
    // lstat: a dangling link beside the executable still counts as its file.
    facts.fileBeside = ::lstat(QFile::encodeName(facts.besideExecutable).constData(), &info) == 0;
    facts.folderWritable =
        ::access(QFile::encodeName(QFileInfo(facts.besideExecutable).absolutePath()).constData(),
                 W_OK | X_OK) == 0;
    facts.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    facts.home = homeFolder();
    return facts;
}

QString settingsFilePath() {
    static const QString path =
        chooseSettingsPath(placeFacts(QCoreApplication::applicationFilePath()));
    return path;
}

bool makeSettingsFolder(const QString& filePath) {
    const QString folder = QFileInfo(filePath).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(folder).isDir();
}

} // namespace settings
