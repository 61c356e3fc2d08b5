// The real services: the clock (LocalClock), the error sound, Qt's message
// boxes, the topmost switch.
#include "services/Services.h"

#include "services/LocalClock.h"
#include "services/Platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <random>

namespace services {
namespace {

class SystemBeeper final : public Beeper {
  public:
    void beep() override { errorSound(); }
};

class QtMessageBoxes final : public MessageBoxes {
  public:
    void error(QWidget* parent, const QString& title, const QString& text) override {
        auto* box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
        box->setTextFormat(Qt::PlainText);
        box->exec();
        deleteOnceKeysAreAnswered(box);
    }
};

class WindowManagerTopmost final : public TopmostSwitch {
  public:
    void setTopmost(QWidget* window, bool on) override {
        if (!window)
            return;
        if (window->isHidden())
            window->show();
        // Switch the hint on the native window: QWidget::setWindowFlags would
        // unmap and map the window again.
        if (QWindow* handle = window->windowHandle()) {
            handle->setFlag(Qt::WindowStaysOnTopHint, on);
            if (handle->isVisible())
                topmostSwitched(handle, on);
        }
    }
};

class MersenneRandom final : public RandomSource {
  public:
    void randomize(uint32_t seed) override { engine_.seed(seed); }
    int random(int bound) override {
        if (bound <= 0)
            return 0;
        return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
    }

  private:
    std::mt19937 engine_{5489u};
};

class QtTimerStarter final : public TimerStarter {
  public:
    void start(QTimer& timer, int milliseconds) override {
        // Short periods (banner, animation frames) want an even pace; long
        // ones may be bunched with other wake-ups.
        timer.setTimerType(milliseconds < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        timer.start(milliseconds);
    }
    void ticked(QTimer&) override {} // a repeating QTimer goes on by itself
    int remaining(const QTimer& timer, int) const override { return timer.remainingTime(); }
};

Services realServices() {
    static LocalClock clock(systemZone());
    static SystemBeeper beeper;
    static QtMessageBoxes messages;
    static WindowManagerTopmost topmost;
    static MersenneRandom random;
    static QtTimerStarter timers;
    return Services{&clock, &beeper, &messages, &topmost, &random, &timers};
}

} // namespace

Services& current() {
    static Services current = realServices();
    return current;
}

void resetServices() {
    current() = realServices();
}

void deleteOnceKeysAreAnswered(QObject* window) {
    // Ten times the bridge's time-out: its answers come on the same loop.
    constexpr int kKeysAnswered = 1000;
    QTimer::singleShot(kKeysAnswered, window, [window] { window->deleteLater(); });
    // A deleteLater would not run once the loop has ended.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
}

} // namespace services
