// The main window's settings store: keeps the window placement and a few
// control properties in an INI file, restoring them at the window's first
// showing and saving them when it closes.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace settings {

class SettingsFile;

// Whether the settings file can hold this character in a stored text and
// give it back (Windows-1252, no NUL or line break).
bool storableCharacter(QChar c);

class FormStorage : public QObject {
    Q_OBJECT
  public:
    // `form` is the window whose placement and children are stored; the
    // section is named after its class ("TForm1").
    explicit FormStorage(QWidget* form, const QString& section);

    QString IniFileName;
    // "Component.Property" entries, e.g. "MsqDepart.Text".
    QStringList StoredProps;

    // Whether the window system puts windows where they are asked and
    // reports where they are; when not, a save keeps the stored placement
    // keys as they are and writes the texts only.
    bool PlacesWindows;

    std::function<void()> OnRestorePlacement;
    std::function<void()> OnSavePlacement;

    // Reads placement and stored properties, then raises OnRestorePlacement.
    void RestoreFormPlacement();
    // Writes the ten keys (Visible "0"), then raises OnSavePlacement.
    void SaveFormPlacement();
    // At the destruction of the window: saves (Visible "1") only if no save
    // has succeeded since the last restore.
    void SaveAtDestruction();

    bool Restored() const { return restored_; }
    bool Saved() const { return saved_; }

    // Whether the running platform lets the program place its windows.
    static bool platformPlacesWindows();

    // The key that holds `name` for the primary screen's size, e.g.
    // "NormPos(1024x768)".
    static QString screenSizeKey(const QString& name);

    // The placement values as the file holds them, one text per key.
    struct Placement;

  private:
    struct Binding;
    bool bind(const QString& entry, Binding& binding) const;
    QString absolutePath() const;
    void restorePlacement(const Placement& stored);
    void restoreState(const Placement& stored);
    void restoreProperties(const SettingsFile& file);
    QRect normalFrame() const;

    QWidget* form_;
    QString section_;
    bool restored_ = false;
    bool saved_ = false;
    bool destroying_ = false;
    // A save found the file locked by another process past the wait.
    bool lockTimedOut_ = false;
    // Window-system placement values with no meaning on X11, kept as read
    // and written back.
    int flags_ = 0;
    QPoint minPosition_{-1, -1};
    QPoint maxPosition_{-1, -1};
    // The normal rectangle, frame included, as restored, and the window's
    // own normal geometry right after: while the latter is unchanged, a
    // maximised or minimised window saves the former as it was read.
    QRect normalFrame_;
    QRect restoredNormalGeometry_;
};

} // namespace settings
