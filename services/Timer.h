// A window timer: runs OnTimer every Interval milliseconds while Enabled.
// The real timer is started through current().timers, which tests replace
// to deliver the ticks themselves with trigger().
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace services {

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

    // Milliseconds left until the next tick, or -1 while disabled.
    int remainingTime() const;

  private:
    void restart();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = false;
};

} // namespace services
