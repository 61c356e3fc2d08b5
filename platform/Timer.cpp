#include "Timer.h"

namespace platform {
namespace {
bool drivenMode = false;
}

Timer::Timer(QObject* parent) : QObject(parent) {
    connect(&timer_, &QTimer::timeout, this, &Timer::trigger);
}

void Timer::setDriven(bool driven) { drivenMode = driven; }
bool Timer::driven() { return drivenMode; }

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
    if (!enabled_ || interval_ <= 0 || drivenMode)
        return;
    // Short periods (banner, animation frames) want an even pace; long ones
    // may be bunched with other wake-ups.
    timer_.setTimerType(interval_ < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer_.start(interval_);
}

void Timer::trigger() {
    if (enabled_ && OnTimer)
        OnTimer();
}

} // namespace platform
