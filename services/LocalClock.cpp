// The local clock: a UTC time plus an offset read once a second.
#include "services/LocalClock.h"

#include <ctime>

namespace services {

namespace {

// Whole seconds since the epoch, rounded down also before 1970.
qint64 secondOf(qint64 utcMSecs) {
    return utcMSecs >= 0 ? utcMSecs / 1000 : (utcMSecs - 999) / 1000;
}

class SystemZone final : public ZoneReader {
  public:
    qint64 utcMSecs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    // One look at the zone: tzset reads TZ, or /etc/localtime again when it
    // has changed (localtime_r alone would keep the zone it first read).
    // Qt's own conversion to local time looks twice.
    int offsetAt(qint64 utcMSecs) const override {
        tzset();
        const auto seconds = std::time_t(secondOf(utcMSecs));
        std::tm local{};
        return localtime_r(&seconds, &local) ? int(local.tm_gmtoff) : 0;
    }
};

} // namespace

QDateTime LocalClock::now() const {
    const qint64 utc = reader_.utcMSecs();
    const qint64 second = secondOf(utc);
    if (second != checkedSecond_) {
        offset_ = reader_.offsetAt(utc);
        checkedSecond_ = second;
    }
    return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, offset_);
}

const ZoneReader& systemZone() {
    static const SystemZone zone;
    return zone;
}

} // namespace services
