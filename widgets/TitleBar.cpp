// The title bar of the secondary windows and the frame the window manager
// gives them: what they keep across showings, minimising and maximising.
#include "widgets/TitleBar.h"

#include "widgets/NativeWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace widgets {
namespace {

void unminimise(QWidget* window) {
    if (window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

constexpr Qt::WindowStates kEnlarged = Qt::WindowMaximized | Qt::WindowFullScreen;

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
