// Analog clock face: shows the time of platform::services().clock and
// repaints itself once a second. The program only sets its background.
#pragma once

#include "Colours.h"
#include "Timer.h"

#include <QColor>
#include <QWidget>

namespace platform {

class AnalogClock : public QWidget {
    Q_OBJECT
  public:
    explicit AnalogClock(QWidget* parent = nullptr);

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);

    // The time shown, hours and minutes, as French speaks it: "14 h 05".
    QString spokenTime() const;

    // The once-a-second timer (driven by tests).
    Timer& secondTimer() { return secondTimer_; }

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
    Timer secondTimer_;
};

} // namespace platform
