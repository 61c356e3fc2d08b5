// Benchmark hook shared by Zolvar and the floor program: with
// ZOLVAR_BENCH_FIRST_FRAME=1 in the environment, the process prints the
// monotonic clock once its window's first frame is painted, and ends at once.
// Without the variable it costs one environment lookup at start-up.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bench {

class FirstFrameWatcher final : public QObject {
  public:
    explicit FirstFrameWatcher(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            // The children paint and the backing store is flushed before the
            // next loop turn: stamp the time there.
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-frame-ns %lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

  private:
    QWidget* window_;
};

inline void exitAtFirstFrameIfAsked(QWidget* window) {
    if (qEnvironmentVariable("ZOLVAR_BENCH_FIRST_FRAME") == QLatin1String("1"))
        window->installEventFilter(new FirstFrameWatcher(window));
}

} // namespace bench
