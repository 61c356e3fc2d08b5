// Where the settings file lives: beside the executable, or in the user's
// configuration folder when the executable's folder cannot take one.
#include "SettingsPlace.h"

#include "FormStorage.h"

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
    if (facts.fileBeside || facts.folderWritable)
        return facts.besideExecutable;
    QString base = facts.xdgConfigHome;
    if (!absolute(base)) {
        // With no home at all there is nowhere better: the file beside stays,
        // and its refused writes are reported.
        if (!absolute(facts.home))
            return facts.besideExecutable;
        base = QDir(facts.home).filePath(QStringLiteral(".config"));
    }
    return QDir::cleanPath(base + QStringLiteral("/zolvar/zolvar.ini"));
}

PlaceFacts placeFacts(const QString& executablePath) {
    PlaceFacts facts;
    facts.besideExecutable = FormStorage::iniPathFor(executablePath);
    struct stat info;
    // lstat: a dangling link beside the executable still counts as its file.
    facts.fileBeside = ::lstat(QFile::encodeName(facts.besideExecutable).constData(), &info) == 0;
    const QByteArray folder = QFile::encodeName(QFileInfo(facts.besideExecutable).absolutePath());
    facts.folderWritable = ::access(folder.constData(), W_OK | X_OK) == 0;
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
