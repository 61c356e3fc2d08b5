// The classic controls' stand-ins and the small text helpers of the windows.
#include "widgets/Controls.h"

#include "widgets/Accessible.h"
#include "x11/X11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

namespace widgets {

void drawBevel(QPainter& painter, QRect rect, BevelStyle style) {
    if (style == BevelStyle::None)
        return;
    const QColor light(255, 255, 255);
    const QColor dark(128, 128, 128);
    const QColor& topLeft = style == BevelStyle::Lowered ? dark : light;
    const QColor& bottomRight = style == BevelStyle::Lowered ? light : dark;
    // One-pixel rectangles: the cheapest way the raster engine draws a line.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

bool isDecoration(const QWidget* widget) {
    return qobject_cast<const Shape*>(widget) || qobject_cast<const Bevel*>(widget);
}

Panel::Panel(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Panel::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Panel::setBevels(BevelStyle outer, BevelStyle inner) {
    outer_ = outer;
    inner_ = inner;
    update();
}

int Panel::bevelWidth() const {
    return (outer_ != BevelStyle::None ? 1 : 0) + (inner_ != BevelStyle::None ? 1 : 0);
}

void Panel::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void Panel::setCaptionColor(const QColor& color) {
    if (color == captionColor_)
        return;
    captionColor_ = color;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

void Panel::paint(QPainter& painter) const {
    painter.fillRect(rect(), color_);
    QRect r = rect();
    drawBevel(painter, r, outer_);
    if (outer_ != BevelStyle::None)
        r.adjust(1, 1, -1, -1);
    drawBevel(painter, r, inner_);
    if (!caption_.isEmpty()) {
        // drawText clips to the rectangle by itself.
        painter.setPen(captionColor_);
        painter.setFont(font());
        painter.drawText(captionRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         caption_);
    }
}

QRect Panel::captionRect() const {
    const int bevels = bevelWidth();
    return rect().adjusted(bevels, bevels, -bevels, -bevels);
}

Bevel::Bevel(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    drawBevel(painter, r, BevelStyle::Lowered);
    drawBevel(painter, r.adjusted(1, 1, -1, -1), BevelStyle::Raised);
}

Shape::Shape(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setBrushColor(const QColor& color) {
    brush_ = color;
    update();
}

void Shape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brush_);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

BitmapButton::BitmapButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
}

void BitmapButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // Every other pixel of the edge inverted, so that the mark shows on any
    // colour of the picture or of the window behind it.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QRect r = rect();
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y : {r.top(), r.bottom()})
            if ((x + y) % 2 == 0)
                painter.fillRect(x, y, 1, 1, Qt::white);
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        for (int x : {r.left(), r.right()})
            if ((x + y) % 2 == 0)
                painter.fillRect(x, y, 1, 1, Qt::white);
}

Label::Label(const QString& caption, QWidget* parent) : QLabel(parent) {
    // Before any text: QLabel reports the first one to screen readers.
    installAccessibleFactory();
    setTextFormat(Qt::PlainText);
    setCaption(caption);
}

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    QString shown = caption;
    if (buddy())
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QLabel::setText(shown);
    resize(sizeHint().width(), height());
}

namespace {

// Qt names a window whose title is empty after the application; on X11 the
// window's names are set to the empty text itself.
void clearNativeNames(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle && handle->handle())
        x11::clearWindowNames(xcb_window_t(handle->winId()));
}

// Gives each native window that Qt makes for the window the empty names,
// for as long as its title is empty.
class EmptyNameKeeper final : public QObject {
  public:
    explicit EmptyNameKeeper(QWidget* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::WinIdChange || type == QEvent::Show || type == QEvent::Expose ||
             type == QEvent::PlatformSurface) &&
            window_->windowTitle().isEmpty())
            clearNativeNames(window_);
        return false;
    }

  private:
    QWidget* window_;
};

} // namespace

void Label::setBuddy(QWidget* buddy) {
    QLabel::setBuddy(buddy);
    setCaption(caption_);
}

void setWindowCaption(QWidget* window, const QString& caption) {
    QString escaped = caption;
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    window->setWindowTitle(escaped);
    if (caption.isEmpty()) {
        clearNativeNames(window);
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
