// The display the program runs on: X11 when it can be reached, else the
// session's Wayland compositor, else a French message that names the failure.
#include "app/Display.h"

#include "x11/X11.h"

#include <QDir>
#include <QLibraryInfo>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The compositor's socket: WAYLAND_DISPLAY itself when it is a path, else
// that name in XDG_RUNTIME_DIR, as the Wayland client library finds it.
bool waylandReachable(const QByteArray& display) {
    QByteArray path = display;
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + display;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reachable =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reachable;
}

bool waylandPluginInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty();
}

std::string unavailable(const std::string& why) {
    return "zolvar : aucun affichage graphique disponible (" + why + ").\n";
}

} // namespace

std::string chooseDisplay() {
    // Qt's own choice, made by the user, is left to Qt.
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return {};
    const QByteArray xDisplay = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Always-on-top and window placement need X11: where both are offered,
    // X11 it is.
    if (!xDisplay.isEmpty() && x11::reachable(xDisplay.constData())) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return {};
    }
    if (!wayland.isEmpty() && waylandReachable(wayland)) {
        if (!waylandPluginInstalled())
            return "zolvar : la session Wayland " + wayland.toStdString() +
                   " demande le paquet qt6-wayland, qui n'est pas installé.\n";
        qputenv("QT_QPA_PLATFORM", "wayland");
        return {};
    }
    if (!xDisplay.isEmpty())
        return unavailable("impossible de joindre l'affichage " + xDisplay.toStdString());
    if (!wayland.isEmpty())
        return unavailable("impossible de joindre l'affichage Wayland " + wayland.toStdString());
    return unavailable("la variable DISPLAY n'est pas définie");
}

void settleOnDisplay() {
    // The keys go where the window manager says the user is (xfwm4).
    x11::keepFocusWithActiveWindow();
}
