// Window captions as typed: "[*]" kept, and an empty title left empty.
#include "widgets/WindowCaption.h"

#include "widgets/NativeWindow.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace widgets {

namespace {

// Qt names a window whose title is empty after the application: gives each
// native window that Qt makes for the window the empty names,
// for as long as its title is empty.
class EmptyNameKeeper final : public QObject {
  public:
    explicit EmptyNameKeeper(QWidget* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::WinIdChange || type == QEvent::Show || type == QEvent::Expose ||
             type == QEvent::PlatformSurface) &&
            window_->windowTitle().isEmpty())
            clearWindowNames(window_);
        return false;
    }

  private:
    QWidget* window_;
};

} // namespace

void setWindowCaption(QWidget* window, const QString& caption) {
    QString escaped = caption;
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    window->setWindowTitle(escaped);
    if (caption.isEmpty()) {
        clearWindowNames(window);
        // Qt names each new native window of this one again.
        const QString keeperName = QStringLiteral("emptyNameKeeper");
        if (!window->findChild<QObject*>(keeperName, Qt::FindDirectChildrenOnly)) {
            auto* keeper = new EmptyNameKeeper(window);
            keeper->setObjectName(keeperName);
            window->installEventFilter(keeper);
            if (QWindow* handle = window->windowHandle())
                handle->installEventFilter(keeper);
        }
    }
}

QString windowCaption(const QWidget* window) {
    QString caption = window->windowTitle();
    caption.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
    return caption;
}

} // namespace widgets
