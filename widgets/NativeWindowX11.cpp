// The windows' requests to X11: the Motif hints of a title bar that only
// moves, the frame from _NET_FRAME_EXTENTS, empty names, key press times.
#include "widgets/NativeWindow.h"

#include "x11/X11.h"

#include <QWidget>
#include <QWindow>
#include <array>
#include <vector>

namespace widgets {
namespace {

// The Motif window manager hints, as every X11 window manager reads them.
constexpr uint32_t kHintsFunctions = 1u << 0;
constexpr uint32_t kHintsDecorations = 1u << 1;
constexpr uint32_t kFunctionMove = 1u << 2;
constexpr uint32_t kDecorationBorder = 1u << 1;
constexpr uint32_t kDecorationTitle = 1u << 3;

// Flags, functions, decorations, input mode, status. Moving only: most
// window managers draw a close button for the close function. Where one
// offers a close all the same, it is the window's Cancel.
constexpr x11::MotifHints kTitleBarOnly{kHintsFunctions | kHintsDecorations, kFunctionMove,
                                        kDecorationBorder | kDecorationTitle, 0, 0};

// _NET_FRAME_EXTENTS's left, right, top and bottom.
std::optional<QMargins> frameMargins(const std::optional<std::vector<uint32_t>>& v) {
    if (!v)
        return std::nullopt;
    return QMargins(int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3]));
}

} // namespace

void setTitleBarOnly(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (!x11::connection() || !handle)
        return;
    // One batch for the four atoms, the hints' own among them.
    const std::vector<xcb_atom_t> atoms =
        x11::atoms({"_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY",
                    "_NET_WM_WINDOW_TYPE_DIALOG"});
    if (atoms[0] == XCB_ATOM_NONE)
        return;
    // Qt writes its own hints when it creates the native window; these go
    // after them and before the window is mapped, on the same connection.
    const auto id = xcb_window_t(handle->winId());
    x11::setMotifHints(id, kTitleBarOnly);
    // A utility window first: KWin offers minimise on any dialog whatever
    // the Motif functions say, and on a utility window not; the others draw
    // it as a dialog. A dialog still for those that know no utility.
    const std::array<xcb_atom_t, 2> kinds{atoms[2], atoms[3]};
    x11::setProperty(id, atoms[1], XCB_ATOM_ATOM, 32, uint32_t(kinds.size()), kinds.data());
}

// The frame the window manager has set on `window`, read now: Qt keeps the
// first it reads.
std::optional<QMargins> readFrame(QWidget* window) {
    if (!x11::connection() || !window->windowHandle())
        return std::nullopt;
    return frameMargins(x11::values32(xcb_window_t(window->winId()),
                                      x11::atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4));
}

// The frame the window manager will draw around `window`, which is not on
// screen: asked with _NET_REQUEST_FRAME_EXTENTS, which the window manager
// answers by setting _NET_FRAME_EXTENTS.
std::optional<QMargins> askFrame(QWidget* window) {
    if (!x11::connection())
        return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    setTitleBarOnly(window);
    // The frame depends on what the window is: say so as the showing will.
    if (const QWidget* parent = window->parentWidget()) {
        const auto owner = xcb_window_t(parent->window()->winId());
        x11::setProperty(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    }
    const std::vector<xcb_atom_t> atoms =
        x11::atoms({"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
    // A window manager answers at once or not at all: a short bounded wait
    // for its answer, once per window.
    constexpr std::chrono::milliseconds kPatience(250);
    const std::optional<QMargins> frame = frameMargins(
        x11::askWindowManager(id, atoms[0], atoms[1], XCB_ATOM_CARDINAL, 4, kPatience));
    if (frame)
        qCInfo(x11::lcX11) << "frame the window manager will draw around" << window->objectName()
                           << *frame;
    return frame;
}

void clearWindowNames(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle && handle->handle())
        x11::clearWindowNames(xcb_window_t(handle->winId()));
}

void noteKeyPresses() {
    x11::noteKeyPresses();
}

std::optional<std::chrono::steady_clock::time_point> lastKeyPress(uint32_t keyCode) {
    return x11::lastKeyPress(keyCode);
}

} // namespace widgets
