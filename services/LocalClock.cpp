// The local clock: a UTC time plus an offset read once a second.
#include "services/LocalClock.h"

#include "services/Platform.h"

namespace services {

namespace {

// Whole seconds since the epoch, rounded down also before 1970.
qint64 secondOf(qint64 utcMSecs) {
    return utcMSecs >= 0 ? utcMSecs / 1000 : (utcMSecs - 999) / 1000;
}

class SystemZone final : public ZoneReader {
  public:
    qint64 utcMSecs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    int offsetAt(qint64 utcMSecs) const override { return localOffsetAt(secondOf(utcMSecs)); }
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
