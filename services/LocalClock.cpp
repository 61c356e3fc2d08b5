// The local clock: a UTC time plus an offset read once a second.
#include "LocalClock.h"

namespace services {

QDateTime LocalClock::now() const {
    const qint64 utc = reader_.utcMSecs();
    // Rounded down also before 1970, so that a second is one second.
    const qint64 second = utc >= 0 ? utc / 1000 : (utc - 999) / 1000;
    if (second != checkedSecond_) {
        offset_ = reader_.offsetAt(utc);
        checkedSecond_ = second;
    }
    return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, offset_);
}

namespace {

class SystemZone final : public ZoneReader {
  public:
    qint64 utcMSecs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    // Qt reads the zone again (tzset) for each conversion to local time.
    int offsetAt(qint64 utcMSecs) const override {
        return QDateTime::fromMSecsSinceEpoch(utcMSecs).offsetFromUtc();
    }
};

} // namespace

const ZoneReader& systemZone() {
    static const SystemZone zone;
    return zone;
}

} // namespace services
