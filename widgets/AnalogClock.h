// Analog clock face: shows the time of services::current().clock and
// repaints itself once a second, by its own timer or by a window's faster
// tick. The program sets its background and which tick moves it.
#pragma once

#include "services/Timer.h"
#include "widgets/Colours.h"

#include <QColor>
#include <QTime>
#include <QWidget>

namespace widgets {

class AnalogClock : public QWidget {
    Q_OBJECT
  public:
    explicit AnalogClock(QWidget* parent = nullptr);

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);

    // The time shown, hours and minutes, in words a speech synthesizer
    // reads well: "14 heures 05", "1 heure 30", "9 heures". Screen readers
    // get it as the clock's name and text, updated once a minute.
    QString spokenTime() const;
    static QString spokenTime(QTime time);

    // The once-a-second timer (driven by tests).
    services::Timer& secondTimer() { return secondTimer_; }

    // A window that already ticks several times a second (the banner) moves
    // the hands from its own tick, so that the clock adds no wake-up of its
    // own: its timer stands still while driven. A hand then lags the true
    // second by at most one of those ticks, far less than the own timer's
    // arbitrary phase does.
    void setDriven(bool driven);
    // Called at each of the driving tick: repaints when the second shown is
    // no longer the clock's.
    void followTime();

    // Colours of the hands, so that callers and tests need not guess them.
    static QColor hourHandColor() { return clBlack; }
    static QColor minuteHandColor() { return clNavy; }
    static QColor secondHandColor() { return clRed; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Tells screen readers the new time once a minute, not every second.
    void noteMinute();

    // The moment shown by the last painting, in whole seconds of the day.
    qint64 shownSecond_ = -1;
    QColor background_{255, 255, 0};
    QString spokenTime_;
    services::Timer secondTimer_;
};

} // namespace widgets
