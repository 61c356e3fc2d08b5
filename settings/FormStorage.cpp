// The main window's settings store: placement and stored texts in the INI file.
#include "settings/FormStorage.h"

#include "inifile/Cp1252.h"
#include "inifile/IniFile.h"
#include "services/Text.h"
#include "settings/Placement.h"
#include "settings/SettingsPlace.h"
#include "settings/SettingsSchema.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <iterator>

namespace settings {

namespace {
// Silent unless QT_LOGGING_RULES turns it on: where the file is, why a
// folder on its way was refused, what a window manager's frame changed,
// which keys a save left out.
Q_LOGGING_CATEGORY(lcSettings, "zolvar.settings", QtWarningMsg)
} // namespace

// Texts to and from the settings file's bytes: Windows-1252, or UTF-8 when
// the file is Unicode (a UTF-8 or UTF-16LE mark; answering in the same
// encoding keeps it whole).
class SettingsText {
  public:
    explicit SettingsText(bool unicode) : unicode_(unicode) {}

    std::string bytes(const QString& text) const {
        if (unicode_)
            return text.toStdString();
        const QList<uint> points = text.toUcs4();
        return inifile::encodeCp1252(std::u32string(points.begin(), points.end()));
    }
    QString text(const std::string& bytes) const {
        if (unicode_)
            return QString::fromStdString(bytes);
        const std::u32string points = inifile::decodeCp1252(bytes);
        return QString::fromUcs4(points.data(), qsizetype(points.size()));
    }

  private:
    bool unicode_;
};

// The settings file as read once at a restore; every key is looked up in
// memory.
class SettingsFile {
  public:
    SettingsFile(const inifile::DecodedText& decoded, const QString& section)
        : profile_(decoded.text), codec_(decoded.unicode()), section_(codec_.bytes(section)) {}

    QString readText(const QString& key, const QString& fallback) const {
        const std::optional<std::string> value = profile_.read(section_, codec_.bytes(key));
        return value ? codec_.text(*value) : fallback;
    }

  private:
    inifile::Profile profile_;
    SettingsText codec_;
    std::string section_;
};

// The placement values as the file holds them, one text per placement key
// of the schema; an empty one was not found. A value kept under both a
// screen-size key and a plain one is read from the screen-size key first, and
// from the plain key when that one is absent or empty.
class FormStorage::Placement {
  public:
    QString& operator[](const SettingKey& key) { return values_[index(key)]; }
    const QString& operator[](const SettingKey& key) const { return values_[index(key)]; }

  private:
    static std::size_t index(const SettingKey& key) {
        return std::size_t(std::find(std::begin(kKeys), std::end(kKeys), &key) - std::begin(kKeys));
    }
    std::array<QString, std::size(kKeys)> values_;
};

namespace {

QString keyName(const SettingKey& key) {
    return QString::fromLatin1(key.name);
}

// Show commands of the file (Windows values) by the state they stand for.
enum ShowCommand {
    ShowNormal = 1,
    ShowMinimized = 2,
    ShowMaximized = 3,
    ShowRestoreNormal = 5,
    ShowMinNoActive = 6,
    ShowMinimizedNoActive = 7,
    ShowRestore = 9,
};

// Words of a placement text: any run of blanks and commas separates two.
QStringList placementWords(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(',')) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

int wordAt(const QStringList& words, int index, int fallback) {
    if (index >= words.size())
        return fallback;
    bool ok = false;
    const int value = words.at(index).toInt(&ok, 10);
    return ok ? value : fallback;
}

QString fourNumbers(qint64 a, qint64 b, qint64 c, qint64 d) {
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// The screens as the placement rule sees them, the primary one first.
QList<settings::Monitor> monitors() {
    QList<settings::Monitor> all;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        all.append({primary->geometry(), primary->availableGeometry()});
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        if (screen != primary)
            all.append({screen->geometry(), screen->availableGeometry()});
    return all;
}

// Where the window's frame goes when its top-left corner is asked at
// `topLeft`, with the decoration as far as it is known.
QPoint grabbablePlace(const QWidget* form, QPoint topLeft) {
    const QRect inner = form->geometry();
    const QRect outer = form->frameGeometry();
    return settings::grabbablePlace(QRect(topLeft, outer.size()), inner.top() - outer.top(),
                                    monitors());
}

void moveFrame(QWidget* form, QPoint place) {
    form->move(place);
    // Once the native window exists, QWidget::move places the client area;
    // the native window is then asked to put its frame there, and since the
    // widget's own geometry now agrees, showing does not undo it.
    if (QWindow* window = form->windowHandle();
        window && form->testAttribute(Qt::WA_WState_Created))
        window->setFramePosition(place);
}

// The window manager's decoration is only known once it has framed the
// window: then the restored place is checked once more with the whole outer
// frame, and the watcher goes.
class FrameWatcher : public QObject {
  public:
    explicit FrameWatcher(QWidget* form) : QObject(form), form_(form) {
        form->installEventFilter(this);
        // A decoration that never shows up (no window manager) ends the wait.
        QTimer::singleShot(10000, this, [this] { deleteLater(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_ && !done_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
             event->type() == QEvent::Show) &&
            form_->frameGeometry() != form_->geometry()) {
            done_ = true;
            const QPoint at = form_->frameGeometry().topLeft();
            const QPoint place = grabbablePlace(form_, at);
            qCInfo(lcSettings) << "the window manager framed the window:" << form_->frameGeometry()
                               << "around" << form_->geometry() << "; moved to" << place;
            if (place != at)
                QTimer::singleShot(0, form_, [form = form_, place] { moveFrame(form, place); });
            deleteLater();
        }
        return false;
    }

  private:
    QWidget* form_;
    bool done_ = false;
};

// A stored place is brought within the normal position's bounds.
int nearEnough(int coordinate) {
    return std::clamp(coordinate, keys::NormPos.least, keys::NormPos.most);
}

// Windows draws the main window's single border one pixel wide; the
// maximised position puts that border just outside the screen.
constexpr int BorderWidth = 1;

} // namespace

FormStorage::FormStorage(QWidget* form)
    : QObject(form), PlacesWindows(platformPlacesWindows()), form_(form),
      section_(QString::fromLatin1(kSection)) {
    // The file layer's refusals go to this category's log.
    inifile::setRefusalLog([](const std::string& why) {
        qCInfo(lcSettings, "refused on the way to the settings file: %s", why.c_str());
    });
}

bool FormStorage::platformPlacesWindows() {
    // Qt's Wayland platforms ("wayland", "wayland-egl"...): the compositor
    // alone places a window and never says where.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString FormStorage::screenSizeKey(const QString& name) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize size = primary ? primary->size() : QSize(0, 0);
    return QStringLiteral("%1(%2x%3)").arg(name).arg(size.width()).arg(size.height());
}

QByteArray FormStorage::absolutePath() const {
    return absoluteFromHere(IniFileName);
}

inifile::ProfileFile FormStorage::profileFile() const {
    return inifile::ProfileFile(absolutePath().toStdString(),
                                IniBesideProgram ? inifile::Trust::Program : inifile::Trust::User);
}

void FormStorage::RestoreFormPlacement() {
    saved_ = false;
    qCInfo(lcSettings) << "restoring from" << QFile::decodeName(absolutePath())
                       << (IniBesideProgram ? "(beside the program)" : "(the user's)");
    {
        const SettingsFile file(profileFile().load(), section_);
        Placement stored;
        for (const SettingKey* key : kKeys) {
            if (key->role != SettingKey::Placement || key->writeOnly)
                continue;
            QString& value = stored[*key];
            if (key->screenSized)
                value = file.readText(screenSizeKey(keyName(*key)), QString());
            if (value.isEmpty())
                value = file.readText(keyName(*key), QString());
        }
        restorePlacement(stored);
        restoreState(stored);
        restored_ = true;
        restoreTexts(file);
    }
    if (OnRestorePlacement)
        OnRestorePlacement();
    maxPosition_ = QPoint(-BorderWidth, -BorderWidth);
}

void FormStorage::restorePlacement(const Placement& stored) {
    const QRect frame = form_->frameGeometry();
    normalFrame_ = frame;
    const QString& storedMinMax = stored[keys::MinMaxPos];
    const QString& storedNormal = stored[keys::NormPos];
    const int flags = inifile::parseInteger(stored[keys::Flags].toStdString()).value_or(flags_);

    QPoint minPosition = minPosition_;
    QPoint maxPosition = maxPosition_;
    if (!storedMinMax.isEmpty()) {
        const QStringList words = placementWords(storedMinMax);
        minPosition = QPoint(wordAt(words, 0, 0), wordAt(words, 1, 0));
        maxPosition = QPoint(wordAt(words, 2, 0), wordAt(words, 3, 0));
    }

    int left = frame.left();
    int top = frame.top();
    if (!storedNormal.isEmpty()) {
        const QStringList words = placementWords(storedNormal);
        left = nearEnough(wordAt(words, 0, frame.left()));
        top = nearEnough(wordAt(words, 1, frame.top()));
    }

    if (storedMinMax.isEmpty() && storedNormal.isEmpty())
        return;
    qCInfo(lcSettings) << "stored place" << storedNormal << ", asked at" << QPoint(left, top);
    // The stored right and bottom are not used: the window keeps its size,
    // only its place comes from the file.
    const qint64 right = qint64(left) + frame.width();
    if (right <= left)
        return;
    flags_ = flags;
    minPosition_ = minPosition;
    maxPosition_ = maxPosition;
    const QPoint place = grabbablePlace(form_, QPoint(left, top));
    normalFrame_ = QRect(place, frame.size());
    moveFrame(form_, place);
    if (form_->frameGeometry() == form_->geometry())
        new FrameWatcher(form_);
}

void FormStorage::restoreState(const Placement& stored) {
    const int fallback = QByteArray(keys::ShowCmd.defaultValue).toInt();
    int command = inifile::parseInteger(stored[keys::ShowCmd].toStdString()).value_or(fallback);
    if (command < keys::ShowCmd.least || command > keys::ShowCmd.most)
        command = fallback;
    switch (command) {
    case ShowMinimized:
    case ShowMinNoActive:
    case ShowMinimizedNoActive:
        // Minimised only once it has been shown, as a posted request.
        QTimer::singleShot(0, form_, [form = form_] { form->showMinimized(); });
        break;
    case ShowMaximized:
        form_->setWindowState((form_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case ShowNormal:
    case ShowRestoreNormal:
    case ShowRestore:
        form_->setWindowState(form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    default:
        break;
    }
    // What the window system reports as the normal rectangle from now on,
    // until the user moves the window in its normal state.
    restoredNormalGeometry_ = form_->normalGeometry();
}

void FormStorage::restoreTexts(const SettingsFile& file) {
    // Texts are taken as they stand; a bad one is for the program to report.
    for (const SettingKey* key : kKeys)
        if (const StoredText* text = boundText(*key))
            text->write(
                services::trimControlsAndSpaces(file.readText(keyName(*key), text->read())));
}

const StoredText* FormStorage::boundText(const SettingKey& key) const {
    for (const StoredText& text : StoredTexts)
        if (text.key == &key)
            return &text;
    return nullptr;
}

QRect FormStorage::normalFrame() const {
    const bool normal = !(form_->isMinimized() || form_->isMaximized() || form_->isFullScreen());
    if (normal || !form_->normalGeometry().isValid())
        return form_->frameGeometry();
    // Not moved in its normal state since the restore: the normal rectangle
    // is the one read, and a start and close never move it.
    if (form_->normalGeometry() == restoredNormalGeometry_)
        return normalFrame_;
    // The normal rectangle, frame included, as it would stand when neither
    // minimised nor maximised.
    const QRect inner = form_->geometry();
    const QRect outer = form_->frameGeometry();
    return form_->normalGeometry().adjusted(outer.left() - inner.left(), outer.top() - inner.top(),
                                            outer.right() - inner.right(),
                                            outer.bottom() - inner.bottom());
}

SaveResult FormStorage::SaveFormPlacement() {
    const QByteArray path = absolutePath();
    if (!restored_)
        return {SaveResult::NotDue, path};
    // A first save in the user's configuration folder creates that folder;
    // a failure shows as the refused write below.
    settings::makeSettingsFolder(path, IniBesideProgram);

    // An application minimised to the taskbar is stored as show command 2.
    int showCommand = ShowNormal;
    if (form_->isMinimized())
        showCommand = ShowMinimized;
    else if (form_->isMaximized())
        showCommand = ShowMaximized;
    const QRect normal = normalFrame();

    Placement placement;
    placement[keys::Flags] = QString::number(flags_);
    placement[keys::ShowCmd] = QString::number(showCommand);
    placement[keys::MinMaxPos] =
        fourNumbers(minPosition_.x(), minPosition_.y(), maxPosition_.x(), maxPosition_.y());
    placement[keys::NormPos] =
        fourNumbers(normal.left(), normal.top(), qint64(normal.left()) + normal.width(),
                    qint64(normal.top()) + normal.height());
    placement[keys::Visible] = destroying_ ? QStringLiteral("1") : QStringLiteral("0");

    // Every key's name and value, in the schema's order.
    std::vector<std::pair<QString, QString>> values;
    for (const SettingKey* key : kKeys) {
        if (key->role == SettingKey::Placement) {
            // Where the compositor places the window, what Qt reports is
            // not its place: the stored one is kept for the next run under
            // X11.
            if (!PlacesWindows) {
                qCInfo(lcSettings, "%s left as stored: the compositor places the window",
                       key->name);
                continue;
            }
            if (key->screenSized)
                values.emplace_back(screenSizeKey(keyName(*key)), placement[*key]);
            values.emplace_back(keyName(*key), placement[*key]);
        } else if (const StoredText* text = boundText(*key)) {
            values.emplace_back(keyName(*key), services::trimControlsAndSpaces(text->read()));
        }
    }

    // The whole new file is computed under the lock, each key placed where
    // its own write would put it, and written once.
    inifile::ProfileFile file = profileFile();
    // After a lock that another process kept past the wait, the end of the
    // program does not wait for it a second time.
    const inifile::UpdateStatus status = file.update(
        [&](inifile::Profile& profile) {
            const SettingsText codec(profile.unicode());
            const std::string section = codec.bytes(section_);
            for (const auto& [key, value] : values)
                profile.set(section, codec.bytes(key), codec.bytes(value));
        },
        lockTimedOut_ ? std::chrono::milliseconds(0) : inifile::LockWait);
    if (status == inifile::UpdateStatus::Busy) {
        qCInfo(lcSettings) << "save: another process kept the file locked";
        lockTimedOut_ = true;
        return {SaveResult::Busy, path};
    }
    if (status == inifile::UpdateStatus::Refused) {
        qCInfo(lcSettings) << "save refused:" << QFile::decodeName(path);
        return {SaveResult::Refused, path};
    }

    if (OnSavePlacement)
        OnSavePlacement();
    saved_ = true;
    return {SaveResult::Written, path};
}

SaveResult FormStorage::SaveAtDestruction() {
    if (!restored_ || saved_)
        return {SaveResult::NotDue, absolutePath()};
    destroying_ = true;
    const SaveResult result = SaveFormPlacement();
    destroying_ = false;
    return result;
}

} // namespace settings
