// Analog clock face: shows the time of services::current().clock and
// repaints itself once a second. The program only sets its background.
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

    // Colours of the hands, so that callers and tests need not guess them.
    static QColor hourHandColor() { return clBlack; }
    static QColor minuteHandColor() { return clNavy; }
    static QColor secondHandColor() { return clRed; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Tells screen readers the new time once a minute, not every second.
    void noteMinute();

    QColor background_{255, 255, 0};
    QString spokenTime_;
    services::Timer secondTimer_;
};

} // namespace widgets
