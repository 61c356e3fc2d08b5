// The title bar of the secondary windows, through the Motif hints on X11,
// and the frame the window manager gives them.
#include "widgets/TitleBar.h"

#include "x11/X11.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <cstdint>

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

void unminimise(QWidget* window) {
    if (window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

constexpr Qt::WindowStates kEnlarged = Qt::WindowMaximized | Qt::WindowFullScreen;

// _NET_FRAME_EXTENTS's left, right, top and bottom.
std::optional<QMargins> frameMargins(const std::optional<std::vector<uint32_t>>& v) {
    if (!v)
        return std::nullopt;
    return QMargins(int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3]));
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
    return frameMargins(
        x11::askWindowManager(id, atoms[0], atoms[1], XCB_ATOM_CARDINAL, 4, kPatience));
}

class TitleBarOnly final : public QObject {
  public:
    explicit TitleBarOnly(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

    // The program places the window itself before its next showing.
    void placed() { client_.reset(); }

    std::optional<QMargins> frame() {
        if (window_->isVisible())
            if (const std::optional<QMargins> frame = readFrame(window_))
                frame_ = frame;
        if (!frame_)
            frame_ = askFrame(window_);
        return frame_;
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Close:
            // Accepted, the close would destroy the native window.
            if (auto* dialog = qobject_cast<QDialog*>(window_); dialog && dialog->isVisible()) {
                dialog->reject();
                event->ignore();
                return true;
            }
            break;
        case QEvent::Show:
            // The show event comes before the window is mapped.
            if (event->spontaneous())
                break;
            setTitleBarOnly(window_);
            // A place set since (the centring) holds.
            if (window_->windowState() & kEnlarged)
                restore(false);
            // metacity leaves a withdrawn window where its frame stood, not
            // where it stood itself: it would open higher at every showing.
            if (client_ && window_->geometry().topLeft() != *client_)
                window_->move(window_->pos() + (*client_ - window_->geometry().topLeft()));
            client_.reset();
            if (!(window_->windowState() & kEnlarged))
                place_ = window_->geometry().topLeft();
            break;
        case QEvent::Hide:
            if (window_->windowState() & kEnlarged)
                restore(true);
            else
                remember();
            client_ = window_->geometry().topLeft();
            break;
        case QEvent::WindowStateChange:
            // Some window managers offer minimise whatever the hints say, and
            // take the main window along: both come back at once, once the
            // window manager is done. Others maximise a fixed-size window.
            if (window_->windowState() & (Qt::WindowMinimized | kEnlarged))
                QTimer::singleShot(0, this, [this] {
                    if (window_->windowState() & kEnlarged)
                        restore(true);
                    if (!window_->isMinimized())
                        return;
                    unminimise(window_->parentWidget() ? window_->parentWidget()->window()
                                                       : nullptr);
                    unminimise(window_);
                });
            break;
        case QEvent::Move:
            // Placed by the program while hidden: that place holds.
            if (!window_->isVisible() && !event->spontaneous())
                client_.reset();
            [[fallthrough]];
        case QEvent::Resize:
            if (const std::optional<QMargins> frame = readFrame(window_);
                frame && window_->isVisible())
                frame_ = frame;
            break;
        default:
            break;
        }
        return false;
    }

  private:
    bool fixedSize() const { return window_->minimumSize() == window_->maximumSize(); }

    // The place of the window at its own size, when it is hidden (a window
    // manager may move it while it maximises it).
    void remember() {
        if (window_->windowState() & kEnlarged ||
            (fixedSize() && window_->size() != window_->minimumSize()))
            return;
        place_ = window_->geometry().topLeft();
    }

    // Back to the window's own size, and to its last place if asked.
    void restore(bool toPlace) {
        window_->setWindowState(window_->windowState() & ~kEnlarged);
        if (fixedSize())
            window_->resize(window_->minimumSize());
        // Qt moves the frame it knows of, which may not be the real one
        // (fluxbox draws a maximised window without its title bar): the
        // client area goes back where it stood, whatever the frame.
        if (toPlace && place_)
            window_->move(window_->pos() + (*place_ - window_->geometry().topLeft()));
    }

    QWidget* window_;
    // Where the window's client area stands at its own size.
    std::optional<QPoint> place_;
    std::optional<QMargins> frame_;
    // Where the window's client area stood when it was last hidden.
    std::optional<QPoint> client_;
};

TitleBarOnly* titleBarOf(QWidget* window) {
    if (window)
        for (QObject* child : window->children())
            if (auto* titleBar = dynamic_cast<TitleBarOnly*>(child))
                return titleBar;
    return nullptr;
}

} // namespace

void showTitleBarOnly(QWidget* window) {
    if (window)
        new TitleBarOnly(window);
}

void hideDialog(QDialog* dialog, int result) {
    if (!dialog)
        return;
    dialog->setResult(result);
    // Hiding ends exec()'s loop.
    dialog->hide();
    if (result == QDialog::Accepted)
        emit dialog->accepted();
    else if (result == QDialog::Rejected)
        emit dialog->rejected();
    emit dialog->finished(result);
}

std::optional<QMargins> titleBarFrame(QWidget* window) {
    TitleBarOnly* titleBar = titleBarOf(window);
    return titleBar ? titleBar->frame() : std::nullopt;
}

void titleBarWindowPlaced(QWidget* window) {
    if (TitleBarOnly* titleBar = titleBarOf(window))
        titleBar->placed();
}

} // namespace widgets
