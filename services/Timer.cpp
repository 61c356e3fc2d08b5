// A window timer, real or driven by the tests.
#include "Timer.h"

#include "Services.h"

#include <algorithm>

namespace platform {
namespace {
bool drivenMode = false;
}

Timer::Timer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &Timer::trigger);
}

void Timer::setDriven(bool driven) {
    drivenMode = driven;
}
bool Timer::driven() {
    return drivenMode;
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
    if (drivenMode)
        periodStart_ = services().clock->now();
    if (!enabled_ || interval_ <= 0 || drivenMode)
        return;
    // Short periods (banner, animation frames) want an even pace; long ones
    // may be bunched with other wake-ups.
    timer_.setTimerType(interval_ < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.start(interval_);
}

void Timer::trigger() {
    if (!enabled_)
        return;
    // The next period begins with this tick, as a repeating timer's does.
    if (drivenMode)
        periodStart_ = services().clock->now();
    if (OnTimer)
        OnTimer();
}

int Timer::remainingTime() const {
    if (!enabled_)
        return -1;
    if (!drivenMode)
        return timer_.remainingTime();
    const qint64 passed = periodStart_.msecsTo(services().clock->now());
    return int(std::clamp<qint64>(interval_ - passed, 0, interval_));
}

} // namespace platform
