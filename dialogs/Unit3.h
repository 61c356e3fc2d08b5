// The input box shared by the label and title edits, and the centring of
// secondary windows over the main window.
#pragma once

#include "services/Text.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"

#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <optional>

class QEvent;
class QLabel;
class QPushButton;
class QShowEvent;

// Modal results of the secondary windows, as their callers read them.
constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;

// How many characters the user may give the date's label and the window's
// title in the input box.
constexpr int kLabelLimit = 30;
constexpr int kTitleLimit = 25;
// A prompt of the input box: the question, and below it the limit.
QString promptWithLimit(const QString& question, int limit);

// A one-line field whose character limit applies only to what the user adds
// (typing, pasting, dropping): a longer text set by the program is shown
// whole and may still be shortened; of a paste too long for the room left,
// the first characters that fit get in. Only characters that the settings
// file can hold (Windows-1252, no line breaks) get in, so that a confirmed
// text comes back unchanged after the next start.
class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit LimitedLineEdit(QWidget* parent = nullptr);

    int limit() const { return limit_; }
    void setLimit(int limit) { limit_ = limit; }

    // Sets a text as the program does: it is never cut, and it becomes the
    // base against which the next insertion is measured. QLineEdit::setText
    // would keep the texts undo may bring back, so it is not offered here.
    void setStoredText(const QString& text);
    void setText(const QString&) = delete;

    // Whether `next` may replace `current` under `limit`: what it adds must
    // not make the text longer than the limit, and must be storable.
    static bool insertionAllowed(const QString& current, const QString& next, int limit);

    // What a change lost to the field's rules: characters past the limit,
    // characters the settings file cannot hold.
    struct Losses {
        bool pastLimit = false;
        bool notStorable = false;
        bool any() const { return pastLimit || notStorable; }
    };

    // The text a change from `current` to `next` leaves under `limit`:
    // `next` when allowed; else what the change inserted (a paste) without
    // the characters that cannot be stored and cut to the room left, with
    // `cursor` (where the change left it, after the insertion) moved along;
    // nothing when none of it gets in. `losses`, when given, tells what was
    // left out.
    static std::optional<QString> fitted(const QString& current, const QString& next, int limit,
                                         int& cursor, Losses* losses = nullptr);

    // What screen readers are told when a change of the user's loses
    // characters (empty when none is lost): in French, the limit reached,
    // characters left out, or both.
    static QString lossMessage(Losses losses, int limit);

    // How long after the last change that lost characters it is told.
    static constexpr int kLossTellDelay = 250;

  signals:
    // A change of the user's lost characters; `message` says which. Told
    // once per attempt, `kLossTellDelay` ms after its last change: keys
    // refused one after another while the text stays the same are one
    // attempt.
    void charactersLost(const QString& message);

  private:
    friend class LimitedLineEditValidator;
    // Tells of `losses` once the change is over, unless this attempt has
    // been told of them already.
    void tellLosses(Losses losses);

    int limit_ = kLabelLimit;
    QString accepted_;
    // Texts held since the program last set one: undo may bring them back.
    QSet<QString> history_;
    // The message last told, until the text changes, and the one to tell.
    QString told_;
    QString pendingLoss_;
    QTimer tellTimer_;
};

using services::trimControlsAndSpaces;
using widgets::setWindowCaption;
using widgets::windowCaption;

class TBtnBottomDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TBtnBottomDlg(QWidget* parent = nullptr);

    widgets::Bevel* Bevel1;
    QPushButton* BtOK;
    QPushButton* BtAnnul;
    LimitedLineEdit* TxtSaisie;
    QLabel* LblSaisie;

    // Puts the keyboard focus into the field each time the box opens.
    void FormActivate();

    // Sets the two-line prompt; the label grows with it, and the box's font
    // height is chosen again so that it fits.
    void setPrompt(const QString& prompt);

    // Gives the box `face` at the height at which the prompt fits between
    // the frame and the field, and the buttons' texts fit the buttons (the
    // system's sans-serif by default).
    void fitFonts(const QFont& face = widgets::classicFace());

    // Every way of closing the box other than OK gives Cancel.
    void accept() override;
    void reject() override;
    // Hides the window, keeping it for the next opening.
    void done(int result) override;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool activatedSinceShow_ = false;
    QFont face_ = widgets::classicFace();
};

// Places `window` over the centre of `mainWindow` (outer frames, screen
// coordinates, halves truncated toward zero, no clamping). Never fails.
void CentrerFenetre(QWidget* window, const QWidget* mainWindow);
