// The display the program runs on: X11 when it can be reached, else the
// session's Wayland compositor, else a French message that names the failure.
#include "Display.h"

#include <QDir>
#include <QLibraryInfo>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// Connecting is the only sure test: the server may be gone, refuse the
// user's credentials or sit on another host.
bool x11Reachable(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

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
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Always-on-top and window placement need X11: where both are offered,
    // X11 it is.
    if (!x11.isEmpty() && x11Reachable(x11)) {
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
    if (!x11.isEmpty())
        return unavailable("impossible de joindre l'affichage " + x11.toStdString());
    if (!wayland.isEmpty())
        return unavailable("impossible de joindre l'affichage Wayland " + wayland.toStdString());
    return unavailable("la variable DISPLAY n'est pas définie");
}
