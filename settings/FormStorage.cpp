#include "FormStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

// Stand-in until the INI layer lands: remembers nothing.
FormStorage::FormStorage(QWidget* form, const QString& section)
    : QObject(form), form_(form), section_(section) {}

void FormStorage::RestoreFormPlacement() {
    saved_ = false;
    restored_ = true;
    if (OnRestorePlacement)
        OnRestorePlacement();
}

void FormStorage::SaveFormPlacement() {
    if (!restored_)
        return;
    if (OnSavePlacement)
        OnSavePlacement();
    saved_ = true;
}

void FormStorage::SaveAtDestruction() {
    if (!restored_ || saved_)
        return;
    destroying_ = true;
    SaveFormPlacement();
    destroying_ = false;
}

QString FormStorage::iniPathFor(const QString& executablePath) {
    const QFileInfo info(executablePath);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + QStringLiteral(".ini"));
}
