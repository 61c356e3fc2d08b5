// Drives a modal window from inside its own loop: runs an action once the
// window is the active modal one, and closes it after a while should the
// action fail to, so that a broken test fails instead of hanging.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <functional>

class ModalDriver {
  public:
    explicit ModalDriver(std::function<void(QDialog*)> action) : action_(std::move(action)) {
        poll_.setInterval(0);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll_.stop();
            ++runs;
            action_(dialog);
            if (dialog->isVisible())
                watchdog_.start();
        });
        watchdog_.setSingleShot(true);
        watchdog_.setInterval(3000);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                leftOpen = true;
                dialog->done(0);
            }
        });
        poll_.start();
    }

    // How many times a modal window was found open.
    int runs = 0;
    // Whether the action left the window open.
    bool leftOpen = false;

  private:
    std::function<void(QDialog*)> action_;
    QTimer poll_;
    QTimer watchdog_;
};

// Types `text` into `widget` one key at a time; unlike QTest::keyClicks it
// takes any character, accented ones included.
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// What a window manager does when a dialog hides: another window becomes the
// active one. Offscreen has no manager, so a dialog hidden and shown again
// would otherwise get no new activation, and so no focus.
inline void activateAnotherWindow() {
    static QWidget* other = [] {
        auto* widget = new QWidget;
        widget->setObjectName(QStringLiteral("otherWindow"));
        widget->resize(10, 10);
        return widget;
    }();
    other->show();
    other->activateWindow();
    QApplication::setActiveWindow(other);
    QCoreApplication::processEvents();
}
