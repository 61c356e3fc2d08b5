// The local clock: the time zone read once a second, yet every change of
// offset followed.
#include "services/LocalClock.h"
#include "tests/support/Fakes.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A moment labelled UTC: a UTC time, or a wall time to compare.
QDateTime at(const QDate& date, const QTime& time) {
    return QDateTime(date, time, Qt::UTC);
}

// The wall time the clock tells, as a UTC-labelled moment to compare.
QDateTime wall(const services::Clock& clock) {
    const QDateTime now = clock.now();
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

TEST(LocalClock, TheBannersTicksReadTheZoneOnceASecond) {
    fakes::FakeZone zone;
    services::LocalClock clock(zone);
    zone.setLocal(QDate(2000, 12, 14), QTime(23, 59, 58, 100));
    // 150 ms ticks for three seconds, with the clock's own reads between.
    for (int tick = 0; tick < 20; ++tick) {
        EXPECT_EQ(wall(clock),
                  at(QDate(2000, 12, 14), QTime(23, 59, 58, 100)).addMSecs(tick * 150));
        clock.now();
        zone.utc += 150;
    }
    // 23:59:58, :59 and 00:00:00.
    EXPECT_EQ(zone.reads, 3);
    EXPECT_EQ(clock.today(), QDate(2000, 12, 15));
}

TEST(LocalClock, EveryChangeOfOffsetIsFollowed) {
    using Zone = std::function<void(fakes::FakeZone&)>;
    struct Case {
        const char* name;
        Zone zone;           // the zone from the start
        QDateTime utcBefore; // the last reading before the change (UTC)
        Zone change;         // made between the readings
        QDateTime utcAfter;  // the first reading after it (UTC)
        QDateTime shownBefore, shownAfter;
    };
    const QDate spring(2000, 3, 26), autumn(2000, 10, 29), day(2000, 12, 14);
    // Paris: +1 h in winter, +2 h in summer, changed at 01:00 UTC.
    const auto paris = [](const QDate& date, int from, int to) -> Zone {
        return [=](fakes::FakeZone& zone) {
            zone.offset = from;
            zone.changeAt = at(date, QTime(1, 0)).toMSecsSinceEpoch();
            zone.offsetAfter = to;
        };
    };
    const Zone same = [](fakes::FakeZone&) {};
    const Case cases[] = {
        {"summer time begins", paris(spring, 3600, 7200), at(spring, QTime(0, 59, 59, 999)), same,
         at(spring, QTime(1, 0)), at(spring, QTime(1, 59, 59, 999)), at(spring, QTime(3, 0))},
        {"summer time ends", paris(autumn, 7200, 3600), at(autumn, QTime(0, 59, 59, 999)), same,
         at(autumn, QTime(1, 0)), at(autumn, QTime(2, 59, 59, 999)), at(autumn, QTime(2, 0))},
        // The user picks another zone: followed from the next second.
        {"another zone", same, at(day, QTime(22, 30)),
         [](fakes::FakeZone& zone) { zone.offset = zone.offsetAfter = -5 * 3600; },
         at(day, QTime(22, 30, 1)), at(day, QTime(23, 30)), at(day, QTime(17, 30, 1))},
        // Set back by less than a second, to before the change.
        {"set back over a change", paris(spring, 3600, 7200), at(spring, QTime(1, 0, 0, 200)), same,
         at(spring, QTime(0, 59, 59, 900)), at(spring, QTime(3, 0, 0, 200)),
         at(spring, QTime(1, 59, 59, 900))},
        {"set forward over a change", paris(spring, 3600, 7200),
         at(spring.addDays(-1), QTime(12, 0)), same, at(spring, QTime(12, 0)),
         at(spring.addDays(-1), QTime(13, 0)), at(spring, QTime(14, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeZone zone;
        c.zone(zone);
        services::LocalClock clock(zone);
        // Several readings in the second before, as the ticks make them.
        zone.utc = c.utcBefore.toMSecsSinceEpoch() - 100;
        clock.now();
        zone.utc = c.utcBefore.toMSecsSinceEpoch();
        EXPECT_EQ(wall(clock), c.shownBefore);
        c.change(zone);
        zone.utc = c.utcAfter.toMSecsSinceEpoch();
        EXPECT_EQ(wall(clock), c.shownAfter);
    }
}

TEST(SystemZone, FollowsTheZoneAsItChanges) {
    const QByteArray saved = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    const auto& zone = services::systemZone();
    const qint64 winter = at(QDate(2000, 1, 15), QTime(12, 0)).toMSecsSinceEpoch();
    const qint64 summer = at(QDate(2000, 7, 15), QTime(12, 0)).toMSecsSinceEpoch();
    qputenv("TZ", "UTC0");
    EXPECT_EQ(zone.offsetAt(summer), 0);
    // Another zone, read again at once; and its summer time.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(zone.offsetAt(winter), 3600);
    EXPECT_EQ(zone.offsetAt(summer), 7200);
    qputenv("TZ", "EST5");
    EXPECT_EQ(zone.offsetAt(summer), -5 * 3600);
    if (had)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}

} // namespace
