// The main window: two date fields, the countdown banner, the clock and the
// mascot, with the state that its handlers share.
#pragma once

#include "services/Timer.h"
#include "settings/SettingsSchema.h"
#include "widgets/AnalogClock.h"
#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/GifAnimator.h"
#include "widgets/MaskEdit.h"

#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace settings {
class FormStorage;
struct SaveResult;
struct StoredText;
} // namespace settings
class TBtnBottomDlg;
class TForm2;
class TForm4;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, in the order the window declares them.
    widgets::MaskEdit* MsqDate;
    widgets::Label* Label2;
    widgets::Label* Label3;
    widgets::MaskEdit* MsqDepart;
    services::Timer* Timer1;
    settings::FormStorage* FormStorage1 = nullptr;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* BitBtn1;
    widgets::GifAnimator* RxGIFAnimator1;
    services::Timer* Timer2;
    widgets::Label* Label1;
    widgets::Panel* defil;
    widgets::AnalogClock* AnalogClock1;

    // Handlers, one line each on what they do.
    // Refresh ("Calcul"): checks both dates, counts the days and sets the scheme and banner.
    void Button1Click();
    // At creation: notes the start-up day, the settings file and the first-opening flags.
    void FormCreate();
    // Origin edited: leaves the top and names it today or another date.
    void MsqDateChange();
    // Banner tick: scrolls one character and rolls the origin over at midnight.
    void Timer1Timer();
    // Target edited: leaves the top until the next refresh.
    void MsqDepartChange();
    // "Quitter": closes the window.
    void Button2Click();
    // Before closing: refreshes, and allows the close only with two valid dates.
    void FormCloseQuery(bool& CanClose);
    // Settings restored: title, today as origin, first refresh, mascot started.
    void FormStorage1RestorePlacement();
    // Settings saved: the window leaves the top.
    void FormStorage1SavePlacement();
    // Help button (and F1): opens the help window, centred the first time.
    void BitBtn1Click();
    // Window closed: stops both timers and ends the program.
    void FormClose();
    // Double-click on the label: edits its text in the input box.
    void Label3DblClick();
    // Mascot tick: the mascot hops to a random place with its hint.
    void Timer2Timer();
    // Keys anywhere in the window: Esc raises years below 1800, F1 opens the help.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // Enter in the origin field: refreshes, and the key goes no further.
    void MsqDateKeyPress(int& key);
    // Enter in the target field: refreshes, and the key goes no further.
    void MsqDepartKeyPress(int& key);
    // Double-click on the window: edits its title in the input box.
    void FormDblClick();
    // Double-click on the mascot: opens the Vevar window.
    void RxGIFAnimator1DblClick();

    // Log-off or shut-down: the close query, and the save when it allows
    // the session to end. Returns whether it may end.
    bool QueryEndSession();

    // The end of a desktop session that may not ask the user, in the
    // session manager's two steps (the shutdown may still be cancelled
    // between them): from the first on, no box shows until it is.
    // Saves the settings without checking the dates.
    void saveWithoutAsking();
    // Ends every running loop, a box's included; the destruction saves the
    // settings if no save has succeeded yet.
    void endWithoutAsking();
    // The end of the session is cancelled: boxes show again.
    void askAgain();
    // Whether endWithoutAsking has run: the main block then starts no loop.
    bool endedWithoutAsking() const { return endedWithoutAsking_; }

    // The texts the settings store keeps, with their keys in the file.
    std::vector<settings::StoredText> storedTexts();

    // The date guard: reports the first invalid date field and says whether
    // the caller may go on.
    bool datesAreValid();

    // Window background colour as the refresh sets it.
    QColor Color() const { return color_; }
    void setColor(const QColor& color);

    // Where the mascot animation is read from.
    static QString mascotPath();

    // Gives the window and its controls `face` at the heights at which each
    // text of the layout fits its box (the system's sans-serif by default).
    void fitFonts(const QFont& face = widgets::classicFace());

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The guard's check, which the refresh and the close share: the first
    // field whose text is no acceptable date, or null.
    widgets::MaskEdit* invalidField() const;
    void ReportInvalid(widgets::MaskEdit* field);
    // Enter in either date field: the refresh, and the key goes no further.
    void refreshOnEnter(int& key);
    void buildLayout();
    // Tells the user of a save that could not write the file.
    void reportSave(const settings::SaveResult& result);
    // The banner's tick also moves the clock's hands while it runs, so that
    // the idle window wakes for both at once; stopped, the clock keeps time
    // by itself.
    void setBannerRunning(bool on);
    // Timer1Timer's steps, in its order. First the window's hint names the
    // new day, once that is no longer the start-up day.
    void refreshTooltip(const QDate& today);
    // An origin left on a past day by midnight becomes today, and the count
    // is refreshed without putting the window on top.
    void rollOverAtMidnight(const QDate& today);
    // Label2 names the origin as today's date or as another one; the
    // midnight rule reads this state, never the caption in some language.
    void showOrigin(bool today);
    // The banner shows its message turned by one more character. Last, the
    // clock shows a new second if there is one.
    void scrollBanner();

    QColor color_;
    QDate hintDay_;
    bool asking_ = true;
    bool originIsToday_ = true;
    bool endedWithoutAsking_ = false;
};

// The design captions of the date label and of the window title, which an
// emptied edit falls back to: the settings' defaults (source texts), and
// the user's language's.
inline constexpr const char* kDefaultLabel = settings::keys::DateLabel.defaultValue;
inline constexpr const char* kDefaultTitle = settings::keys::WindowTitle.defaultValue;
inline QString defaultLabel() {
    return QCoreApplication::translate(settings::kTextContext, kDefaultLabel);
}
inline QString defaultTitle() {
    return QCoreApplication::translate(settings::kTextContext, kDefaultTitle);
}
// The mascot's hint while the day is far off (a source text): the one it
// starts with and each such refresh gives it, and the one of its first place.
inline constexpr char kFarHint[] = QT_TRANSLATE_NOOP("TForm1", "Çà approche ...");
// The banner's paces, in milliseconds per character: while two days or more
// are left, and when fewer are.
inline constexpr int kFarPace = 150;
inline constexpr int kNearPace = 100;
// The labels' boxes: a label sizes itself to its caption, and the layout's
// captions fit these.
inline constexpr QRect kPlaceLabel2{13, 6, 101, 16};
inline constexpr QRect kPlaceLabel3{13, 63, 205, 16};
// How many places the mascot hops among.
inline constexpr int kMascotPlaces = 20;
// The frame the worm starts on, in the main window and in Vevar.
inline constexpr int kWormFirstFrame = 13;

// Shared state of the main window's handlers.
// The windows are children of the main window: each pointer turns null when
// its window is deleted rather than dangle.
extern QPointer<TForm1> Form1;
// The help window, the input box and Vevar: each made by the main window
// at its first opening.
extern QPointer<TForm2> Form2;
extern QPointer<TBtnBottomDlg> BtnBottomDlg;
extern QPointer<TForm4> Form4;
extern QString MessageDefil;
extern int PositionDefil;
extern QDate DateLancement;
extern bool PremiereAide;
extern bool PremierLibelle;
extern bool PremierTitre;

// What the running program does at the end of FormClose (ends the process);
// tests replace it.
extern std::function<void(int exitCode)> endProcess;
