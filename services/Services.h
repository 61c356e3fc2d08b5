// The program reaches time, randomness, sound, message boxes and the
// always-on-top switch only through these small interfaces, so that tests can
// stand on any date and drive everything without a real desktop.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

class QObject;
class QTimer;
class QWidget;

namespace services {

// The program's name: the application's name and every message box's title.
inline const QString kApplicationTitle = QStringLiteral("Zolvar");

class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class Beeper {
  public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

// Modal boxes with one OK button and the error icon; text always plain.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
};

class TopmostSwitch {
  public:
    virtual ~TopmostSwitch() = default;
    virtual void setTopmost(QWidget* window, bool on) = 0;
};

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual void randomize(uint32_t seed) = 0;
    // An integer from 0 to bound - 1, all equally likely.
    virtual int random(int bound) = 0;
};

// Runs the real timer behind a services::Timer. Tests put in one that starts
// nothing, deliver the ticks themselves with Timer::trigger() and tell the
// time left by the clock service.
class TimerStarter {
  public:
    virtual ~TimerStarter() = default;
    // A period begins: the timer was enabled or its interval changed.
    virtual void start(QTimer& timer, int milliseconds) = 0;
    // A period begins with this tick.
    virtual void ticked(QTimer& timer) = 0;
    // Milliseconds left in the current period.
    virtual int remaining(const QTimer& timer, int milliseconds) const = 0;
};

struct Services {
    Clock* clock = nullptr;
    Beeper* beeper = nullptr;
    MessageBoxes* messages = nullptr;
    TopmostSwitch* topmost = nullptr;
    RandomSource* random = nullptr;
    TimerStarter* timers = nullptr;
};

// Deletes a window that has just closed (a message box, a menu) once Qt's
// screen-reader bridge has let go of the keys that closed it, or when the
// program quits if that comes first. The bridge holds every key until the
// screen reader says whether it is its own, up to 100 ms, and never frees a
// held key whose window is gone by then (the release of the key that closed
// the window): deleted at once, the window would leak that key.
void deleteOnceKeysAreAnswered(QObject* window);

// The services in force: the real ones unless a test replaced some.
Services& current();
// Puts back the real services.
void resetServices();

} // namespace services
