// A day and a half of ticks on a driven clock, in the real main window:
// the banner at 150 then 100 ms, the mascot hops every 32 s, the clock each
// second, two midnights with their rollovers, the target date close enough
// that the count crosses from the far scheme to the near one. Resident
// memory must not grow beyond noise.
#include "main_window/tests/MainWindowFixture.h"
#include "services/DateText.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZOLVAR_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLVAR_SOAK_SANITIZED 1
#endif
#endif

namespace {

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One driven timer and when it fires next, in simulated milliseconds.
struct Track {
    const char* name;
    services::Timer* timer;
    qint64 due = 0;
    long ticks = 0;
};

// The process end is not what a soak looks at.
class Soak : public FreshMainWindow {};

TEST_F(Soak, DayAndAHalfOfTicksKeepsMemoryFlat) {
#ifdef ZOLVAR_SOAK_SANITIZED
    // The sanitizers' quarantine makes resident memory meaningless and each
    // tick ten times dearer: run the last four hours around one midnight,
    // where the scheme changes, and leave memory to LeakSanitizer.
    const QDate first(2000, 12, 14);
    clock.set(first, QTime(22, 0));
    const qint64 span = 4LL * 3600 * 1000;
    const QDate target = first.addDays(2);
    const int midnights = 1;
#else
    const QDate first(2000, 12, 14);
    clock.set(first, QTime(18, 0));
    const qint64 span = 36LL * 3600 * 1000;
    const QDate target = first.addDays(3);
    const int midnights = 2;
#endif
    const auto started = std::chrono::steady_clock::now();

    create();
    form->show();
    QCoreApplication::processEvents();
    form->MsqDepart->setDateText(services::formatShortDate(target));
    form->Button1Click();
    ASSERT_EQ(form->Timer1->Interval(), kFarPace);
    ASSERT_TRUE(MessageDefil.startsWith(QStringLiteral("Nombre de jours avant")));

    std::vector<Track> tracks{{"banner", form->Timer1},
                              {"mascot hops", form->Timer2},
                              {"clock", &form->AnalogClock1->secondTimer()},
                              {"mascot frames", &form->RxGIFAnimator1->frameTimer()}};
    for (Track& track : tracks)
        track.due = track.timer->Interval();
    // The banner's tick moves the clock's hands: its own timer stands still.
    struct PaintCount : QObject {
        long paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } clockPaints;
    form->AnalogClock1->installEventFilter(&clockPaints);
    long stalledMinutes = 0, paintsAtLastMinute = 0;
    qint64 lastMinute = 0;

    long bannerFar = 0, bannerNear = 0, rollovers = 0;
    QDate shownOrigin = clock.today();
    qint64 now = 0, lastFlush = 0;
    long startResident = 0;
    bool crossed = false;

    for (;;) {
        Track* next = &tracks.front();
        for (Track& track : tracks)
            if (track.due < next->due)
                next = &track;
        if (next->due > span)
            break;
        clock.advance(next->due - now);
        now = next->due;
        if (next->timer->Enabled()) {
            if (next->timer == form->Timer1)
                ++(form->Timer1->Interval() == kFarPace ? bannerFar : bannerNear);
            next->timer->trigger();
            ++next->ticks;
        }
        next->due = now + std::max(1, next->timer->Interval());

        if (form->MsqDate->Text() != services::formatShortDate(shownOrigin)) {
            ++rollovers;
            shownOrigin = clock.today();
            EXPECT_EQ(form->MsqDate->Text(), services::formatShortDate(shownOrigin));
            if (form->Timer1->Interval() == kNearPace && !crossed) {
                crossed = true;
                EXPECT_TRUE(MessageDefil.startsWith(QStringLiteral("Nombre de jour avant")));
            }
        }
        // Paint and deliver what the ticks posted, once a simulated second.
        if (now - lastFlush >= 1000) {
            QCoreApplication::processEvents();
            lastFlush = now;
            // The hands must move in every simulated minute; within one a
            // flush can find the second already painted by the one before.
            if (now / 60000 != lastMinute) {
                stalledMinutes += clockPaints.paints == paintsAtLastMinute;
                paintsAtLastMinute = clockPaints.paints;
                lastMinute = now / 60000;
            }
            // The first simulated minute warms caches (fonts, glyphs, the
            // backing store); memory is measured from there on.
            if (startResident == 0 && now >= 60 * 1000)
                startResident = residentKilobytes();
        }
    }
    QCoreApplication::processEvents();
    const long endResident = residentKilobytes();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    long total = 0;
    for (const Track& track : tracks) {
        std::printf("soak: %-13s %8ld ticks\n", track.name, track.ticks);
        total += track.ticks;
    }
    std::printf("soak: clock painted %ld times\n", clockPaints.paints);
    std::printf("soak: %.1f simulated hours, %ld ticks (banner %ld at %d ms, %ld at %d ms), "
                "%ld rollovers, in %.1f s\n",
                double(span) / 3600000.0, total, bannerFar, kFarPace, bannerNear, kNearPace,
                rollovers, seconds);
    std::printf("soak: resident memory %ld kB after the first minute, %ld kB at the end\n",
                startResident, endResident);

    EXPECT_EQ(rollovers, midnights);
    EXPECT_TRUE(crossed);
    EXPECT_EQ(form->Timer1->Interval(), kNearPace);
    EXPECT_EQ(form->Color(), QColor(255, 255, 0));
    EXPECT_GT(bannerFar, 0);
    EXPECT_GT(bannerNear, 0);
    EXPECT_EQ(tracks[1].ticks, span / 32000);
    EXPECT_EQ(tracks[2].ticks, 0);
    EXPECT_EQ(stalledMinutes, 0);
    EXPECT_EQ(form->AnalogClock1->spokenTime(),
              widgets::AnalogClock::spokenTime(clock.now().time()));
#ifndef ZOLVAR_SOAK_SANITIZED
    // Noise is a few hundred kB of allocator slack; a leak of even a few
    // bytes a tick would show as megabytes over a million ticks.
    EXPECT_LT(endResident - startResident, 2048);
#endif
}

} // namespace
