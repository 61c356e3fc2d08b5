// CPU cost of building each window, and of the window icon, as start-up
// pays it: tells whether creating a hidden window on its first opening is
// worth it.
#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "main_window/Unit1.h"
#include "resources/Icon.h"

#include <QApplication>
#include <QIcon>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Parent handed to each window BM_Create builds, so main fills it before any benchmark runs.
std::unique_ptr<TForm1> mainWindow;

template <typename Window> void BM_Create(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<Window>(mainWindow.get());
        benchmark::DoNotOptimize(window.get());
        // Destruction stays off the clock, and ends before the next pass so that windows don't
        // pile up under the shared parent.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Create<TForm2>)->Name("BM_CreateHelpWindow");
BENCHMARK(BM_Create<TBtnBottomDlg>)->Name("BM_CreateInputBox");
BENCHMARK(BM_Create<TForm4>)->Name("BM_CreateVevarWindow");

void BM_CreateMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        // Built while mainWindow is alive, so work done once per process for the first TForm1
        // isn't counted here.
        auto window = std::make_unique<TForm1>();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateMainWindow);

void BM_WindowIcon(benchmark::State& state) {
    for (auto _ : state) {
        const QIcon icon = resources::wormIcon();
        // The icon's destruction at the end of the pass is timed too, unlike that of the windows.
        benchmark::DoNotOptimize(icon.cacheKey());
    }
}
BENCHMARK(BM_WindowIcon);

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mainWindow = std::make_unique<TForm1>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Widgets must go before app does; left to static destruction, this one would outlive it.
    mainWindow.reset();
    return 0;
}
