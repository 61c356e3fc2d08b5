// The title bar of the secondary windows, through the Motif hints on X11.
#include "TitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {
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
constexpr std::array<uint32_t, 5> kTitleBarOnly{kHintsFunctions | kHintsDecorations, kFunctionMove,
                                                kDecorationBorder | kDecorationTitle, 0, 0};

xcb_atom_t motifHintsAtom(xcb_connection_t* connection) {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        const char name[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (reply) {
            atom = reply->atom;
            std::free(reply);
        }
    }
    return atom;
}

void setTitleBarOnly(QWidget* window) {
    // Other platforms (offscreen among them) may answer for X11 without a
    // connection of their own.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QWindow* handle = window->windowHandle();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !handle)
        return;
    const xcb_atom_t atom = motifHintsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    // Qt writes its own hints when it creates the native window; these go
    // after them and before the window is mapped, on the same connection.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(handle->winId()), atom,
                        atom, 32, uint32_t(kTitleBarOnly.size()), kTitleBarOnly.data());
}

void unminimise(QWidget* window) {
    if (window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

class TitleBarOnly final : public QObject {
  public:
    explicit TitleBarOnly(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The show event comes before the window is mapped.
        if (event->type() == QEvent::Show && !event->spontaneous())
            setTitleBarOnly(window_);
        // Some window managers offer minimise whatever the hints say, and
        // take the main window along: both come back at once, once the
        // window manager is done.
        if (event->type() == QEvent::WindowStateChange && window_->isMinimized())
            QTimer::singleShot(0, this, [this] {
                if (!window_->isMinimized())
                    return;
                unminimise(window_->parentWidget() ? window_->parentWidget()->window() : nullptr);
                unminimise(window_);
            });
        return false;
    }

  private:
    QWidget* window_;
};

} // namespace

void showTitleBarOnly(QWidget* window) {
    if (window)
        new TitleBarOnly(window);
}

} // namespace platform
