// Test stand-ins for the platform services, and a fixture that installs them.
#pragma once

#include "services/LocalClock.h"
#include "services/Services.h"
#include "services/Timer.h"
#include "tests/support/QtPrinters.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <vector>

namespace fakes {

class FakeClock final : public services::Clock {
  public:
    QDateTime now() const override { return now_; }
    void set(const QDateTime& moment) { now_ = moment; }
    void set(const QDate& date, const QTime& time = QTime(12, 0)) { now_ = QDateTime(date, time); }
    void advance(qint64 milliseconds) { now_ = now_.addMSecs(milliseconds); }

  private:
    QDateTime now_{QDate(2000, 12, 14), QTime(12, 0)};
};

// The system's time as services::LocalClock reads it: a UTC time moved by
// hand, and a zone of one offset that tests may change, or of two with the
// change at a set instant (daylight saving time). Counts the zone's reads,
// the time-zone file's in the real one.
class FakeZone final : public services::ZoneReader {
  public:
    qint64 utcMSecs() const override { return utc; }
    int offsetAt(qint64 at) const override {
        ++reads;
        return at < changeAt ? offset : offsetAfter;
    }
    // Stands at a local moment by the offset before any change.
    void setLocal(const QDate& date, const QTime& time) {
        utc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - offset * 1000LL;
    }

    qint64 utc = 0;
    int offset = 3600;
    qint64 changeAt = std::numeric_limits<qint64>::max();
    int offsetAfter = 3600;
    mutable int reads = 0;
};

class CountingBeeper final : public services::Beeper {
  public:
    void beep() override {
        ++count;
        if (log)
            log->push_back(QStringLiteral("beep"));
    }
    int count = 0;
    QStringList* log = nullptr;
};

struct ShownBox {
    QPointer<QWidget> parent;
    QString title;
    QString text;
};

// Records message boxes instead of showing them; an optional reaction runs
// while the "box" is open, as a nested loop would let timers run.
class RecordingMessageBoxes final : public services::MessageBoxes {
  public:
    void error(QWidget* parent, const QString& title, const QString& text) override {
        shown.push_back({parent, title, text});
        if (log)
            log->push_back(QStringLiteral("box:") + text);
        if (whileOpen)
            whileOpen();
    }
    std::vector<ShownBox> shown;
    std::function<void()> whileOpen;
    QStringList* log = nullptr;
};

class RecordingTopmost final : public services::TopmostSwitch {
  public:
    void setTopmost(QWidget* window, bool on) override {
        if (window && window->isHidden())
            window->show();
        state = on;
        switches.push_back(on);
        if (log)
            log->push_back(on ? QStringLiteral("topmost:on") : QStringLiteral("topmost:off"));
        if (onSwitch)
            onSwitch(on);
    }
    bool state = false;
    std::function<void(bool)> onSwitch;
    std::vector<bool> switches;
    QStringList* log = nullptr;
};

// Draws from a script when one is given, else from a fixed-seed engine.
class ScriptedRandom final : public services::RandomSource {
  public:
    void randomize(uint32_t seed) override {
        seeds.push_back(seed);
        state_ = seed;
    }
    int random(int bound) override {
        if (!script.empty()) {
            const int value = script.front();
            script.pop_front();
            return value;
        }
        state_ = state_ * 1103515245u + 12345u;
        return bound > 0 ? int((state_ >> 8) % uint32_t(bound)) : 0;
    }
    std::deque<int> script;
    std::vector<uint32_t> seeds;

  private:
    uint32_t state_ = 1;
};

// Starts no real timer: the tests deliver every tick with Timer::trigger(),
// and the time left in a period is read from the clock service.
class DrivenTimers final : public services::TimerStarter {
  public:
    void start(QTimer& timer, int) override { begun_[&timer] = services::current().clock->now(); }
    void ticked(QTimer& timer) override { begun_[&timer] = services::current().clock->now(); }
    int remaining(const QTimer& timer, int milliseconds) const override {
        const auto begun = begun_.find(&timer);
        if (begun == begun_.end())
            return milliseconds;
        const qint64 passed = begun->second.msecsTo(services::current().clock->now());
        return int(std::clamp<qint64>(milliseconds - passed, 0, milliseconds));
    }

  private:
    std::map<const QTimer*, QDateTime> begun_;
};

// Installs every fake, drives all timers by hand and pins the French locale.
class PlatformFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        auto& s = services::current();
        s.clock = &clock;
        s.beeper = &beeper;
        s.messages = &boxes;
        s.topmost = &topmost;
        s.random = &random;
        s.timers = &timers;
    }
    void TearDown() override { services::resetServices(); }

    FakeClock clock;
    CountingBeeper beeper;
    RecordingMessageBoxes boxes;
    RecordingTopmost topmost;
    ScriptedRandom random;
    DrivenTimers timers;
};

} // namespace fakes
