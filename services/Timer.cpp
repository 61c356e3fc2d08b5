// The window timer: a QTimer started through the timer service.
#include "services/Timer.h"

#include "services/Services.h"

namespace services {

Timer::Timer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &Timer::trigger);
}

void Timer::setInterval(int milliseconds) {
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    restart();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    restart();
}

void Timer::restart() {
    timer_.stop();
    if (!enabled_ || interval_ <= 0)
        return;
    current().timers->start(timer_, interval_);
}

void Timer::trigger() {
    if (!enabled_)
        return;
    // The next period begins with this tick, as a repeating timer's does.
    current().timers->ticked(timer_);
    if (OnTimer)
        OnTimer();
}

int Timer::remainingTime() const {
    if (!enabled_)
        return -1;
    return current().timers->remaining(timer_, interval_);
}

} // namespace services
