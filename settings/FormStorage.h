// The main window's settings store: keeps the window placement and a few
// texts of the window in an INI file, restoring them at the window's first
// showing and saving them when it closes. What a refused save means to the
// user is the window's to say.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace inifile {
class ProfileFile;
}

namespace settings {

class SettingsFile;
struct SettingKey;

// One text of the window that the store keeps: its key in the schema
// (settings/SettingsSchema.h), and how it is read from the window and put
// back.
struct StoredText {
    const SettingKey* key;
    std::function<QString()> read;
    std::function<void(const QString&)> write;
};

// What became of a save.
struct SaveResult {
    enum Outcome {
        Written,
        // Nothing to save: no restore yet, or at the destruction, a save
        // that has already succeeded.
        NotDue,
        // The file cannot be read or replaced.
        Refused,
        // Another process kept the file locked past the wait.
        Busy,
    };
    Outcome outcome;
    // The settings file, absolute, as the system names it (bytes: decoded
    // only to be shown).
    QByteArray path;

    bool failed() const { return outcome == Refused || outcome == Busy; }
};

class FormStorage : public QObject {
    Q_OBJECT
  public:
    // `form` is the window whose placement and texts are stored.
    explicit FormStorage(QWidget* form);

    // The settings file's path, bytes as the system names files.
    QByteArray IniFileName;
    // The file lies beside the program, whose folders are trusted as the
    // program is (inifile::Trust::Program).
    bool IniBesideProgram = false;
    // The window's side of the schema's texts; restored and saved in the
    // schema's order, after the placement keys. A text key with no binding
    // here is left as the file has it.
    std::vector<StoredText> StoredTexts;

    // Whether the window system puts windows where they are asked and
    // reports where they are; when not, a save keeps the stored placement
    // keys as they are and writes the texts only.
    bool PlacesWindows;

    std::function<void()> OnRestorePlacement;
    std::function<void()> OnSavePlacement;

    // Reads placement and stored texts, then raises OnRestorePlacement.
    void RestoreFormPlacement();
    // Writes the placement keys and the texts (Visible "0"), then raises
    // OnSavePlacement; a refused write leaves the file as it was and raises
    // nothing.
    SaveResult SaveFormPlacement();
    // At the destruction of the window: saves (Visible "1") only if no save
    // has succeeded since the last restore.
    SaveResult SaveAtDestruction();

    bool Restored() const { return restored_; }
    bool Saved() const { return saved_; }

    // Whether the running platform lets the program place its windows.
    static bool platformPlacesWindows();

    // The key that holds `name` for the primary screen's size, e.g.
    // "NormPos(1024x768)".
    static QString screenSizeKey(const QString& name);

    // The placement values as the file holds them, one text per key.
    class Placement;

  private:
    QByteArray absolutePath() const;
    inifile::ProfileFile profileFile() const;
    void restorePlacement(const Placement& stored);
    void restoreState(const Placement& stored);
    void restoreTexts(const SettingsFile& file);
    // The window's binding of a text key, or null.
    const StoredText* boundText(const SettingKey& key) const;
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
