#include "FormStorage.h"

#include "Controls.h"
#include "Cp1252.h"
#include "IniFile.h"
#include "Placement.h"
#include "Services.h"
#include "SettingsPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

// The settings file seen in Unicode: texts are Windows-1252 on disk, or
// UTF-8 when the file starts with a UTF-8 byte-order mark (someone saved it
// from an editor that way; answering in the same encoding keeps it whole).
class SettingsFile {
  public:
    SettingsFile(const QString& path, const QString& section)
        : file_(QFile::encodeName(path).toStdString()), utf8_(file_.IsUtf8()),
          section_(bytes(section)) {}

    QString readText(const QString& key, const QString& fallback) const {
        return text(file_.ReadString(section_, bytes(key), bytes(fallback)));
    }
    int readInteger(const QString& key, int fallback) const {
        return file_.ReadInteger(section_, bytes(key), fallback);
    }
    bool writeText(const QString& key, const QString& value) {
        return file_.WriteString(section_, bytes(key), bytes(value));
    }
    bool writeInteger(const QString& key, int value) {
        return file_.WriteInteger(section_, bytes(key), value);
    }

  private:
    std::string bytes(const QString& text) const {
        if (utf8_)
            return text.toStdString();
        const QList<uint> points = text.toUcs4();
        return cp1252::encode(std::u32string(points.begin(), points.end()));
    }
    QString text(const std::string& bytes) const {
        if (utf8_)
            return QString::fromStdString(bytes);
        const std::u32string points = cp1252::decode(bytes);
        return QString::fromUcs4(points.data(), qsizetype(points.size()));
    }

    ini::IniFile file_;
    bool utf8_;
    std::string section_;
};

namespace {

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

QString fourNumbers(int a, int b, int c, int d) {
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d);
}

// The screens as the placement rule sees them, the primary one first.
QList<placement::Monitor> monitors() {
    QList<placement::Monitor> all;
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
    return placement::grabbablePlace(QRect(topLeft, outer.size()), inner.top() - outer.top(),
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

// Windows draws the main window's single border one pixel wide; the
// maximised position puts that border just outside the screen.
constexpr int BorderWidth = 1;

} // namespace

struct FormStorage::Binding {
    QObject* object = nullptr;
    QByteArray property;
    QString key;
};

FormStorage::FormStorage(QWidget* form, const QString& section)
    : QObject(form), form_(form), section_(section) {}

QString FormStorage::screenSizeKey(const QString& name) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize size = primary ? primary->size() : QSize(0, 0);
    return QStringLiteral("%1(%2x%3)").arg(name).arg(size.width()).arg(size.height());
}

QString FormStorage::absolutePath() const {
    return IniFileName.isEmpty() ? IniFileName : QFileInfo(IniFileName).absoluteFilePath();
}

bool FormStorage::bind(const QString& entry, Binding& binding) const {
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString component = entry.left(dot).trimmed();
    const QString property = entry.mid(dot + 1).trimmed();
    if (component.isEmpty() || property.isEmpty())
        return false;
    QObject* object = form_->findChild<QObject*>(component);
    if (!object)
        return false;
    // The texts of fields and labels are both Qt's "text" property.
    if (property.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ||
        property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
        binding.property = QByteArrayLiteral("text");
    else
        binding.property = property.toLatin1();
    binding.object = object;
    binding.key = component + QLatin1Char('_') + property;
    return true;
}

void FormStorage::RestoreFormPlacement() {
    saved_ = false;
    {
        const SettingsFile file(absolutePath(), section_);
        restorePlacement(file);
        restoreState(file);
        restored_ = true;
        restoreProperties(file);
    }
    if (OnRestorePlacement)
        OnRestorePlacement();
    maxPosition_ = QPoint(-BorderWidth, -BorderWidth);
}

void FormStorage::restorePlacement(const SettingsFile& file) {
    const QRect frame = form_->frameGeometry();
    const int flags = file.readInteger(QStringLiteral("Flags"), flags_);

    QString minMax = file.readText(screenSizeKey(QStringLiteral("MinMaxPos")), QString());
    if (minMax.isEmpty())
        minMax = file.readText(QStringLiteral("MinMaxPos"), QString());
    QPoint minPosition = minPosition_;
    QPoint maxPosition = maxPosition_;
    if (!minMax.isEmpty()) {
        const QStringList words = placementWords(minMax);
        minPosition = QPoint(wordAt(words, 0, 0), wordAt(words, 1, 0));
        maxPosition = QPoint(wordAt(words, 2, 0), wordAt(words, 3, 0));
    }

    QString normal = file.readText(screenSizeKey(QStringLiteral("NormPos")), QString());
    if (normal.isEmpty())
        normal = file.readText(QStringLiteral("NormPos"), QString());
    int left = frame.left();
    int top = frame.top();
    if (!normal.isEmpty()) {
        const QStringList words = placementWords(normal);
        left = wordAt(words, 0, frame.left());
        top = wordAt(words, 1, frame.top());
    }

    if (minMax.isEmpty() && normal.isEmpty())
        return;
    // The stored right and bottom are not used: the window keeps its size,
    // only its place comes from the file.
    const int right = left + frame.width();
    if (right <= left)
        return;
    flags_ = flags;
    minPosition_ = minPosition;
    maxPosition_ = maxPosition;
    moveFrame(form_, grabbablePlace(form_, QPoint(left, top)));
    if (form_->frameGeometry() == form_->geometry())
        new FrameWatcher(form_);
}

void FormStorage::restoreState(const SettingsFile& file) {
    switch (file.readInteger(QStringLiteral("ShowCmd"), 0)) {
    case 2:
    case 6:
    case 7:
        // Minimised only once it has been shown, as a posted request.
        QTimer::singleShot(0, form_, [form = form_] { form->showMinimized(); });
        break;
    case 3:
        form_->setWindowState((form_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case 1:
    case 5:
    case 9:
        form_->setWindowState(form_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    default:
        break;
    }
}

void FormStorage::restoreProperties(const SettingsFile& file) {
    // Texts are taken as they stand; a bad one is for the program to report.
    try {
        for (const QString& entry : StoredProps) {
            Binding binding;
            if (!bind(entry, binding))
                continue;
            const QString current = binding.object->property(binding.property).toString();
            const QString value = platform::trimBlanks(file.readText(binding.key, current));
            binding.object->setProperty(binding.property, value);
        }
    } catch (...) {
    }
}

void FormStorage::SaveFormPlacement() {
    if (!restored_)
        return;
    const QString path = absolutePath();
    // A first save in the user's configuration folder creates that folder;
    // a failure shows as the refused write below.
    settings::makeSettingsFolder(path);
    SettingsFile file(path, section_);
    const auto refused = [&path] {
        QString text = QStringLiteral("Ne peut écrire dans %1").arg(path);
        // As the platform's error box does: a full stop after a message that
        // ends with a character sorting after '.'.
        if (!text.isEmpty() && text.back() > QLatin1Char('.'))
            text += QLatin1Char('.');
        platform::services().messages->error(nullptr, QStringLiteral("Zolvar"), text);
        return false;
    };
    const auto writeText = [&](const QString& key, const QString& value) {
        return file.writeText(key, value) || refused();
    };
    const auto writeInteger = [&](const QString& key, int value) {
        return file.writeInteger(key, value) || refused();
    };

    // An application minimised to the taskbar is stored as show command 2.
    int showCommand = 1;
    if (form_->isMinimized())
        showCommand = 2;
    else if (form_->isMaximized())
        showCommand = 3;

    // The normal rectangle is the outer frame, window manager's frame
    // included, as it stands or would stand when neither minimised nor
    // maximised.
    QRect normal = form_->frameGeometry();
    if ((form_->isMinimized() || form_->isMaximized() || form_->isFullScreen()) &&
        form_->normalGeometry().isValid()) {
        const QRect inner = form_->geometry();
        const QRect outer = form_->frameGeometry();
        normal = form_->normalGeometry().adjusted(
            outer.left() - inner.left(), outer.top() - inner.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom());
    }

    const QString minMax =
        fourNumbers(minPosition_.x(), minPosition_.y(), maxPosition_.x(), maxPosition_.y());
    const QString normPos = fourNumbers(normal.left(), normal.top(), normal.left() + normal.width(),
                                        normal.top() + normal.height());

    if (!writeInteger(QStringLiteral("Flags"), flags_) ||
        !writeInteger(QStringLiteral("ShowCmd"), showCommand) ||
        !writeText(screenSizeKey(QStringLiteral("MinMaxPos")), minMax) ||
        !writeText(QStringLiteral("MinMaxPos"), minMax) ||
        !writeText(screenSizeKey(QStringLiteral("NormPos")), normPos) ||
        !writeText(QStringLiteral("NormPos"), normPos) ||
        !writeInteger(QStringLiteral("Visible"), destroying_ ? 1 : 0))
        return;
    for (const QString& entry : StoredProps) {
        Binding binding;
        if (!bind(entry, binding))
            continue;
        const QString value =
            platform::trimBlanks(binding.object->property(binding.property).toString());
        if (!writeText(binding.key, value))
            return;
    }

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
