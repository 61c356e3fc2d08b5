// The main window: two date fields, the countdown banner, the clock and the
// mascot, with the state that its handlers share.
#pragma once

#include "AnalogClock.h"
#include "Controls.h"
#include "GifAnimator.h"
#include "MaskEdit.h"
#include "Timer.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

class FormStorage;

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, in the order the window declares them.
    platform::MaskEdit* MsqDate;
    platform::Label* Label2;
    platform::Label* Label3;
    platform::MaskEdit* MsqDepart;
    platform::Timer* Timer1;
    FormStorage* FormStorage1 = nullptr;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* BitBtn1;
    platform::GifAnimator* RxGIFAnimator1;
    platform::Timer* Timer2;
    platform::Label* Label1;
    platform::Panel* defil;
    platform::AnalogClock* AnalogClock1;

    // Handlers.
    void Button1Click();
    void FormCreate();
    void MsqDateChange();
    void Timer1Timer();
    void MsqDepartChange();
    void Button2Click();
    void FormCloseQuery(bool& CanClose);
    void FormStorage1RestorePlacement();
    void FormStorage1SavePlacement();
    void BitBtn1Click();
    void FormClose();
    void Label3DblClick();
    void Timer2Timer();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void MsqDateKeyPress(int& key);
    void MsqDepartKeyPress(int& key);
    void FormDblClick();
    void RxGIFAnimator1DblClick();

    // Log-off or shut-down: the close query, and the save when it allows
    // the session to end. Returns whether it may end.
    bool QueryEndSession();

    // The date guard: reports the first invalid date field and says whether
    // the caller may go on.
    bool DatesValides();

    // Window background colour as the refresh sets it.
    QColor Color() const { return color_; }
    void setColor(const QColor& color);

    // Where the mascot animation is read from.
    static QString mascotPath();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ReportInvalid(platform::MaskEdit* field);
    void buildLayout();

    QColor color_;
    QDate hintDay_;
};

// The design captions of the date label and of the window title, which an
// emptied edit falls back to.
inline QString LibelleParDefaut() {
    return QStringLiteral("Date prévue pour la Retraite :");
}
inline QString TitreParDefaut() {
    return QStringLiteral("Zolvar !");
}

// Shared state of the main window's handlers.
// The windows are children of the main window: each pointer turns null when
// its window is deleted rather than dangle.
extern QPointer<TForm1> Form1;
extern QString MessageDefil;
extern int PositionDefil;
extern QDate DateLancement;
extern bool PremiereAide;
extern bool PremierLibelle;
extern bool PremierTitre;

// What the running program does at the end of FormClose (ends the process);
// tests replace it.
extern std::function<void(int exitCode)> TerminerProcessus;
