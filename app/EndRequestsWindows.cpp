// The end requests of Windows that reach no window: a console's Ctrl+C,
// Ctrl+Break and close, when the program was started from one.
#include "app/EndRequests.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cstdlib>
#include <windows.h>

namespace {

std::atomic<bool> requested{false};
std::atomic<bool> finished{false};

// Runs on a thread of its own, which Windows starts for it.
BOOL WINAPI onConsoleEvent(DWORD event) {
    requested = true;
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // Windows ends the process when the handler of a console's close
    // returns: give the main block the time to save (Windows allows 5 s).
    if (event == CTRL_CLOSE_EVENT) {
        for (int waited = 0; waited < 4500 && !finished; waited += 50)
            Sleep(50);
    }
    return TRUE;
}

} // namespace

void catchEndRequests() {
    std::atexit([] { finished = true; });
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void endLoopsOnRequests(QObject*) {
    // A request that came before the application existed.
    if (requested)
        QCoreApplication::exit(0);
}

bool endRequested() {
    return requested;
}
