// The local time told from the UTC time and the time zone's offset, the
// offset read from the system at most once in each second of UTC time.
#pragma once

#include "services/Services.h"

#include <QDateTime>
#include <limits>

namespace services {

// What the system tells of the time: the UTC time, which costs nothing, and
// the local offset, which reads the time-zone file.
class ZoneReader {
  public:
    virtual ~ZoneReader() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual qint64 utcMSecs() const = 0;
    // Seconds ahead of UTC at that instant, by the zone in force now.
    virtual int offsetAt(qint64 utcMSecs) const = 0;
};

// A clock whose idle ticks (the banner's, several a second) do not each read
// the time-zone file. Offsets change only on whole seconds (a change of
// daylight saving time) or when the user changes the zone: reading the
// offset again at each new second of UTC follows both, a change of zone
// within the second, and a clock set either way at once, since the second
// read then differs.
class LocalClock final : public Clock {
  public:
    explicit LocalClock(const ZoneReader& reader) : reader_(reader) {}
    QDateTime now() const override;

  private:
    const ZoneReader& reader_;
    mutable qint64 checkedSecond_ = std::numeric_limits<qint64>::min();
    mutable int offset_ = 0;
};

// The system's own: the real-time clock and the zone Qt reads (TZ, then
// /etc/localtime).
const ZoneReader& systemZone();

} // namespace services
