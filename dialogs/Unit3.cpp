// The input box of the label and title, its limited field and the centring of windows.
#include "dialogs/Unit3.h"

#include "inifile/Cp1252.h"
#include "widgets/Accessible.h"
#include "widgets/Colours.h"
#include "widgets/ControlTable.h"
#include "widgets/KeyPreview.h"
#include "widgets/TitleBar.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QValidator>
#include <QWindow>

namespace {

constexpr int kPolice = 11;

// Whether the settings file can keep this character of a caption.
bool storable(QChar c) {
    return inifile::storableCharacter(c.unicode());
}
// The frame around the prompt and the field is two pixels wide.
constexpr int kBevelWidth = 2;

const char* const kOkHint = QT_TRANSLATE_NOOP("TBtnBottomDlg", "Valide la saisie");
const char* const kCancelHint = QT_TRANSLATE_NOOP("TBtnBottomDlg", "Annule la saisie");

// The controls, in the box's order, with their texts for screen readers in
// the language of the rest of the box; each button is named by its caption.
using widgets::made;
const widgets::Control<TBtnBottomDlg> kControls[] = {
    {.make = made<&TBtnBottomDlg::Bevel1>, .name = "Bevel1", .place = {8, 7, 300, 80}},
    {.make = made<&TBtnBottomDlg::BtOK>,
     .name = "BtOK",
     .place = {75, 103, 77, 27},
     .caption = QT_TRANSLATE_NOOP("TBtnBottomDlg", "&OK"),
     .tooltip = kOkHint,
     .accessibleDescription = kOkHint},
    {.make = made<&TBtnBottomDlg::BtAnnul>,
     .name = "BtAnnul",
     .place = {165, 103, 77, 27},
     .caption = QT_TRANSLATE_NOOP("TBtnBottomDlg", "&Annuler"),
     .tooltip = kCancelHint,
     .accessibleDescription = kCancelHint},
    {.make = made<&TBtnBottomDlg::TxtSaisie>,
     .name = "TxtSaisie",
     .place = {24, 56, 268, 20},
     .accessibleName = QT_TRANSLATE_NOOP("TBtnBottomDlg", "Texte saisi")},
    // Sized by its prompt.
    {.make = made<&TBtnBottomDlg::LblSaisie>, .name = "LblSaisie", .place = {24, 18, 0, 0}},
};

} // namespace

// Judges every change of the field's text against the last accepted one.
class LimitedLineEditValidator final : public QValidator {
  public:
    LimitedLineEditValidator(QObject* parent, const int& limit, const QString& accepted,
                             const QSet<QString>& history)
        : QValidator(parent), limit_(limit), accepted_(accepted), history_(history) {}

    State validate(QString& input, int& cursor) const override {
        if (input == accepted_)
            return Acceptable;
        // Undo and redo only bring back texts the field already held.
        if (history_.contains(input)) {
            gotIn();
            return Acceptable;
        }
        LimitedLineEdit::Losses losses;
        const std::optional<QString> text =
            LimitedLineEdit::fitted(accepted_, input, limit_, cursor, &losses);
        edit_->tellLosses(losses);
        if (!text)
            return Invalid;
        if (*text != accepted_)
            gotIn();
        input = *text;
        return Acceptable;
    }

  private:
    // A change gets in: the warning no longer holds. Withdrawn before the
    // field tells screen readers of its new text, so that the braille line
    // they make of it is already without the warning.
    void gotIn() const { widgets::withdrawFromDialog(edit_); }

    LimitedLineEdit* edit_ = static_cast<LimitedLineEdit*>(parent());
    const int& limit_;
    const QString& accepted_;
    const QSet<QString>& history_;
};

LimitedLineEdit::LimitedLineEdit(QWidget* parent) : QLineEdit(parent) {
    // Read in full by screen readers (see LineEditAccessible).
    widgets::installAccessibleFactory();
    setValidator(new LimitedLineEditValidator(this, limit_, accepted_, history_));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        accepted_ = text;
        history_.insert(text);
        told_.clear();
        // A text set by the program ends the warning too.
        widgets::withdrawFromDialog(this);
    });
    tellTimer_.setSingleShot(true);
    tellTimer_.setInterval(kLossTellDelay);
    connect(&tellTimer_, &QTimer::timeout, this, [this] {
        if (pendingLoss_ == told_)
            return;
        told_ = pendingLoss_;
        emit charactersLost(told_);
    });
    connect(this, &LimitedLineEdit::charactersLost, this,
            [this](const QString& message) { widgets::announceInDialog(this, message); });
}

void LimitedLineEdit::tellLosses(Losses losses) {
    if (!losses.any())
        return;
    // Once the keys stop coming: a key held down past the limit, or keys
    // typed fast on a loaded machine, flood Orca, which then drops the news
    // of anything but the focused field.
    pendingLoss_ = lossMessage(losses, limit_);
    tellTimer_.start();
}

// What a screen reader says when typed or pasted characters do not get in.
QString LimitedLineEdit::lossMessage(Losses losses, int limit) {
    QStringList said;
    if (losses.pastLimit)
        said << tr("Limite de %1 caractères atteinte.").arg(limit);
    if (losses.notStorable)
        said << tr("Caractères laissés de côté : ils ne peuvent pas être enregistrés.");
    return said.join(QLatin1Char(' '));
}

void LimitedLineEdit::setStoredText(const QString& text) {
    tellTimer_.stop();
    told_.clear();
    history_.clear();
    history_.insert(text);
    accepted_ = text;
    QLineEdit::setText(text);
}

std::optional<QString> LimitedLineEdit::fitted(const QString& current, const QString& next,
                                               int limit, int& cursor, Losses* losses) {
    if (insertionAllowed(current, next, limit))
        return next;
    // The change kept the text after the cursor from the end of `current`,
    // and what lies between the common beginning and that end is what it
    // inserted.
    const qsizetype shorter = qMin(current.size(), next.size());
    const qsizetype after = next.size() - qBound(0, cursor, int(next.size()));
    qsizetype suffix = 0;
    while (suffix < qMin(shorter, after) &&
           current.at(current.size() - 1 - suffix) == next.at(next.size() - 1 - suffix))
        ++suffix;
    qsizetype prefix = 0;
    while (prefix < shorter - suffix && current.at(prefix) == next.at(prefix))
        ++prefix;
    const qsizetype room = limit - prefix - suffix;
    QString inserted;
    Losses lost;
    for (qsizetype i = prefix; i < next.size() - suffix; ++i) {
        if (!storable(next.at(i)))
            lost.notStorable = true;
        else if (inserted.size() < room)
            inserted += next.at(i);
        else
            lost.pastLimit = true;
    }
    if (losses)
        *losses = lost;
    if (inserted.isEmpty())
        return std::nullopt;
    cursor = int(prefix + inserted.size());
    return next.left(prefix) + inserted + next.right(suffix);
}

bool LimitedLineEdit::insertionAllowed(const QString& current, const QString& next, int limit) {
    // What changed is what lies between the common beginning and the common
    // end of the two texts.
    const qsizetype shorter = qMin(current.size(), next.size());
    qsizetype prefix = 0;
    while (prefix < shorter && current.at(prefix) == next.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           current.at(current.size() - 1 - suffix) == next.at(next.size() - 1 - suffix))
        ++suffix;
    const qsizetype inserted = next.size() - prefix - suffix;
    if (inserted <= 0)
        return true;
    if (next.size() > limit)
        return false;
    for (qsizetype i = prefix; i < prefix + inserted; ++i)
        if (!storable(next.at(i)))
            return false;
    return true;
}

TBtnBottomDlg::TBtnBottomDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("BtnBottomDlg"));
    widgets::showTitleBarOnly(this);
    setWindowCaption(this, tr("Boîte de saisie"));
    setFixedSize(317, 140);
    move(329, 216);
    QPalette palette = this->palette();
    using widgets::clBlue;
    palette.setColor(QPalette::WindowText, clBlue);
    palette.setColor(QPalette::ButtonText, clBlue);
    palette.setColor(QPalette::Text, clBlue);
    setPalette(palette);

    widgets::makeControls<TBtnBottomDlg>(this, kControls);
    BtOK->setDefault(true);
    connect(BtOK, &QPushButton::clicked, this, &TBtnBottomDlg::accept);
    connect(BtAnnul, &QPushButton::clicked, this, &TBtnBottomDlg::reject);
    TxtSaisie->setLimit(kLabelLimit);
    LblSaisie->setTextFormat(Qt::PlainText);
    setPrompt(tr("Entrez le libellé :"));

    setTabOrder(BtOK, BtAnnul);
    setTabOrder(BtAnnul, TxtSaisie);
    // The letters of "&OK" and "&Annuler" work alone while a button has the
    // focus.
    new widgets::KeyPreview(this);

    // The prompt labels the field: a screen reader says it once, as the
    // field's label, and not again as a loose text of the box. (A label with
    // a buddy takes an "&" for a shortcut; the prompts have none.)
    LblSaisie->setBuddy(TxtSaisie);
}

QString promptWithLimit(const QString& question, int limit) {
    // The limit's line below the question, in the language's own words.
    return TBtnBottomDlg::tr("%1\n(%2 caractères maximum).").arg(question, QString::number(limit));
}

void TBtnBottomDlg::setPrompt(const QString& prompt) {
    LblSaisie->setText(prompt);
    fitFonts(face_);
}

void TBtnBottomDlg::fitFonts(const QFont& face) {
    face_ = face;
    const QSize promptRoom(Bevel1->x() + Bevel1->width() - kBevelWidth - LblSaisie->x(),
                           TxtSaisie->y() - LblSaisie->y());
    // The prompt is plain text: an "&" shows as it is.
    QString prompt = LblSaisie->text();
    prompt.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int height =
        widgets::fittingHeight(kPolice,
                               {{prompt, promptRoom},
                                {BtOK->text(), widgets::textRoom(BtOK), false, true},
                                {BtAnnul->text(), widgets::textRoom(BtAnnul), false, true}},
                               face);
    setFont(widgets::classicFont(height, false, face));
    LblSaisie->adjustSize();
}

void TBtnBottomDlg::FormActivate() {
    TxtSaisie->setFocus(Qt::ActiveWindowFocusReason);
    // The old text is selected, so that typing replaces it at once.
    TxtSaisie->selectAll();
}

void TBtnBottomDlg::accept() {
    done(kModalOk);
}

void TBtnBottomDlg::reject() {
    done(kModalCancel);
}

void TBtnBottomDlg::done(int result) {
    widgets::hideDialog(this, result);
}

bool TBtnBottomDlg::event(QEvent* event) {
    // Only the activation that follows a showing counts: coming back from
    // another application leaves the focus where the user put it.
    if (event->type() == QEvent::WindowActivate && !activatedSinceShow_) {
        activatedSinceShow_ = true;
        FormActivate();
    }
    return QDialog::event(event);
}

void TBtnBottomDlg::showEvent(QShowEvent* event) {
    activatedSinceShow_ = false;
    QDialog::showEvent(event);
}

namespace {

QMargins marginsBetween(const QRect& outer, const QRect& inner) {
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool frameKnown(const QWidget* window) {
    return window->frameGeometry() != window->geometry() ||
           window->windowFlags() & Qt::FramelessWindowHint;
}

// The frame around `window`: as the window manager draws (or will draw)
// it, else as Qt knows it while on screen; failing that, the main window's
// stands in.
QMargins frameOf(QWidget* window, const QWidget* mainWindow) {
    if (const std::optional<QMargins> own = widgets::titleBarFrame(window))
        return *own;
    if (frameKnown(window))
        return marginsBetween(window->frameGeometry(), window->geometry());
    return marginsBetween(mainWindow->frameGeometry(), mainWindow->geometry());
}

// Centres a window again once it is on screen with its frame, should that
// differ from the frame the centring assumed (metacity tells a utility
// window's frame as a normal window's). Until then Qt may show the assumed
// frame as its own.
class RecentreOnceFramed final : public QObject {
  public:
    RecentreOnceFramed(QWidget* window, const QWidget* mainWindow, QMargins assumed)
        : QObject(window), window_(window), main_(mainWindow), assumed_(assumed),
          size_(window->size()) {
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle())
            handle->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == window_) {
            deleteLater();
            return false;
        }
        if (event->type() == QEvent::Expose && watched != window_ && window_->windowHandle() &&
            window_->windowHandle()->isExposed())
            exposed_ = true;
        const bool check = event->type() == QEvent::Expose || event->type() == QEvent::Move ||
                           event->type() == QEvent::WindowActivate;
        // An enlarged window's frame is not its own (fluxbox draws a
        // maximised one without its title bar), nor is its place.
        const bool ownSize =
            !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) &&
            window_->size() == size_;
        if (!check || !exposed_ || !main_ || !ownSize)
            return false;
        if (const std::optional<QMargins> frame = widgets::titleBarFrame(window_);
            frame && *frame != assumed_)
            CentrerFenetre(window_, main_); // which ends this one
        return false;
    }

  private:
    QWidget* window_;
    QPointer<const QWidget> main_;
    QMargins assumed_;
    QSize size_;
    bool exposed_ = false;
};

} // namespace

void CentrerFenetre(QWidget* window, const QWidget* mainWindow) {
    if (!window || !mainWindow)
        return;
    // Geometry and moves only: nothing here throws, so no guard.
    const QRect main = mainWindow->frameGeometry();
    const QMargins frame = frameOf(window, mainWindow);
    const QSize own = window->size().grownBy(frame);
    // Qt moves a native window's frame by the frame it knows of, and a
    // hidden one's it may not know: the client then goes where the frame
    // should. A window not yet created is placed by its frame whatever it is.
    QPoint shift;
    if (window->testAttribute(Qt::WA_WState_Created))
        shift = QPoint(frame.left(), frame.top()) - (window->geometry().topLeft() - window->pos());
    // Integer division truncates toward zero, as the halving must.
    const int left = main.left() + (main.width() - own.width()) / 2;
    window->move(left + shift.x(), window->pos().y());
    const int top = main.top() + (main.height() - own.height()) / 2;
    window->move(left + shift.x(), top + shift.y());
    widgets::titleBarWindowPlaced(window);
    for (QObject* child : window->children())
        if (auto* pending = dynamic_cast<RecentreOnceFramed*>(child))
            pending->deleteLater();
    if (!window->isVisible() && window->testAttribute(Qt::WA_WState_Created))
        new RecentreOnceFramed(window, mainWindow, frame);
}
