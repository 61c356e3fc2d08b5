// The error sound and the zone on Windows; the topmost switch needs nothing
// beyond Qt's (SetWindowPos with HWND_TOPMOST or HWND_NOTOPMOST).
#include "services/Platform.h"

#include <ctime>
#include <windows.h>

namespace services {

void errorSound() {
    MessageBeep(MB_ICONERROR);
}

void leftTopmost(QWindow*) {}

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
