// The desktop's bell and the window manager's layers on X11, the zone as a
// POSIX system keeps it.
#include "services/Platform.h"

#include "x11/X11.h"

#include <QApplication>
#include <QWindow>
#include <ctime>

namespace services {

void errorSound() {
    QApplication::beep();
}

// icewm keeps a window on its top layer when it was mapped above the others,
// whatever _NET_WM_STATE asks later; its own layer request (the older GNOME
// hints) brings the window back to the normal layer when it leaves the top.
// Others ignore it.
void topmostSwitched(QWindow* handle, bool on) {
    if (on || !x11::connection())
        return;
    constexpr uint32_t kNormalLayer = 4;
    x11::sendToWindowManager(xcb_window_t(handle->winId()), x11::atom("_WIN_LAYER"),
                             {kNormalLayer});
}

// One look at the zone: tzset reads TZ, or /etc/localtime again when it has
// changed (localtime_r alone would keep the zone it first read). Qt's own
// conversion to local time looks twice.
int localOffsetAt(qint64 utcSeconds) {
    tzset();
    const auto seconds = std::time_t(utcSeconds);
    std::tm local{};
    return localtime_r(&seconds, &local) ? int(local.tm_gmtoff) : 0;
}

} // namespace services
