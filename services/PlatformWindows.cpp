// The error sound, the topmost switch's own SetWindowPos and the zone on
// Windows.
#include "services/Platform.h"

#include <QGuiApplication>
#include <QWindow>
#include <ctime>
#include <windows.h>

namespace services {

void errorSound() {
    MessageBeep(MB_ICONERROR);
}

// Qt calls SetWindowPos only when its hint changes; the window is set
// again at every switch, as another window (a dialog, a program put on top
// in the meantime) may have changed its place in the order since.
void topmostSwitched(QWindow* handle, bool on) {
    // Windows' own platform only: the offscreen one's ids are no handles.
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    SetWindowPos(reinterpret_cast<HWND>(handle->winId()), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0,
                 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// _tzset reads TZ, or else the system's zone again.
int localOffsetAt(qint64 utcSeconds) {
    _tzset();
    const auto seconds = std::time_t(utcSeconds);
    std::tm local{};
    if (localtime_s(&local, &seconds) != 0)
        return 0;
    // The local fields read back as if they were UTC.
    const std::time_t asUtc = _mkgmtime(&local);
    return asUtc == std::time_t(-1) ? 0 : int(asUtc - seconds);
}

} // namespace services
