// A window timer: runs OnTimer every Interval milliseconds while Enabled.
// In driven mode (tests) no real timer runs and ticks come from trigger().
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

class Timer : public QObject {
    Q_OBJECT
  public:
    explicit Timer(QObject* parent = nullptr);

    int Interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    std::function<void()> OnTimer;

    // One tick, as the real timer would deliver it (only while enabled).
    void trigger();

    // Milliseconds left until the next tick, or -1 while disabled. In driven
    // mode the time passed is read from the clock service.
    int remainingTime() const;

    // While set, timers created or enabled afterwards never start a real
    // timer; tests call trigger() instead.
    static void setDriven(bool driven);
    static bool driven();

  private:
    void restart();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = false;
    // Driven mode: when the current period began.
    QDateTime periodStart_;
};

} // namespace platform
