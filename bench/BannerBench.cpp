// Cost of one banner tick (caption built and the banner repainted into an
// offscreen image) against the bare cost of drawing the same caption once
// with QPainter into an image of the banner's size.
#include "main_window/Unit1.h"
#include "services/Services.h"
#include "services/Timer.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

class FixedClock final : public services::Clock {
  public:
    QDateTime now() const override { return QDateTime(QDate(2000, 12, 14), QTime(12, 0)); }
};

// No real timer runs: the benchmark delivers the ticks itself.
class NoTimers final : public services::TimerStarter {
  public:
    void start(QTimer&, int) override {}
    void ticked(QTimer&) override {}
    int remaining(const QTimer&, int milliseconds) const override { return milliseconds; }
};

FixedClock fixedClock;
NoTimers noTimers;
std::unique_ptr<TForm1> form;
double tickNs = 0;
double drawNs = 0;

void BM_BannerTick(benchmark::State& state) {
    QImage target(form->defil->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        form->Timer1->trigger();
        QPainter painter(&target);
        form->defil->paint(painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BannerTick);

void BM_DrawCaptionOnce(benchmark::State& state) {
    QImage target(form->defil->size(), QImage::Format_ARGB32_Premultiplied);
    // The very captions the ticks show, prepared beforehand, in turn.
    QStringList captions;
    const QString blanks = QStringLiteral("     ");
    for (int p = 0; p <= MessageDefil.size(); ++p)
        captions << MessageDefil.mid(p) + blanks + MessageDefil.left(p);
    const QFont font = form->defil->font();
    qsizetype next = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::black);
        painter.setPen(QColor(0, 255, 0));
        painter.setFont(font);
        painter.drawText(target.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         captions[next]);
        painter.end();
        next = (next + 1) % captions.size();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCaptionOnce);

// Breakdown: the tick's own work without painting, and the panel's paint of
// a fixed caption.
void BM_TickWithoutPaint(benchmark::State& state) {
    for (auto _ : state)
        form->Timer1->trigger();
}
BENCHMARK(BM_TickWithoutPaint);

void BM_PanelPaintOnly(benchmark::State& state) {
    QImage target(form->defil->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        form->defil->paint(painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PanelPaintOnly);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // CPU time: other processes on the machine do not count against us.
            const double ns = run.GetAdjustedCPUTime();
            if (run.benchmark_name().find("BM_BannerTick") == 0)
                tickNs = ns;
            else if (run.benchmark_name().find("BM_DrawCaptionOnce") == 0)
                drawNs = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    services::current().clock = &fixedClock;
    services::current().timers = &noTimers;
    form = std::make_unique<TForm1>();
    form->MsqDate->setDateText(QStringLiteral("14/12/2000"));
    form->Button1Click();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (drawNs > 0)
        std::printf(
            "banner tick / bare caption draw: %.0f ns / %.0f ns = %.2fx (target <= 1.50x)\n",
            tickNs, drawNs, tickNs / drawNs);
    form.reset();
    return 0;
}
