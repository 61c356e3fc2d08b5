/*
 * Draws simple panels, edges, ellipses and captions, with helpers for fonts, window titles and
 * trimming. Setters store a value and call update(), so painting happens later from the stored
 * state. Panel and Bevel nest their edges by calling drawBevel again on a rectangle shrunk by one
 * pixel a side. Label keeps its caption as given, apart from the text QLabel shows.
 */
#include "Controls.h"

#include "Accessible.h"

#include <QPainter>

namespace platform {

QFont classicFont(int pixelHeight, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void drawBevel(QPainter& painter, QRect rect, BevelStyle style) {
    if (style == BevelStyle::None)
        return;
    const QColor light(255, 255, 255);
    const QColor dark(128, 128, 128);
    // Lowered darkens the top and left edges; any other visible style gets the reverse.
    const QColor& topLeft = style == BevelStyle::Lowered ? dark : light;
    const QColor& bottomRight = style == BevelStyle::Lowered ? light : dark;
    // One-pixel rectangles: the cheapest way the raster engine draws a line.
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    // QRect::bottom() is top + height - 1, so the line stays inside: top 0 and height 10 give row
    // 9. Drawn last, these two lines own the top-right and bottom-left corners.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

bool isDecoration(const QWidget* widget) {
    return qobject_cast<const Shape*>(widget) || qobject_cast<const Bevel*>(widget);
}

Panel::Panel(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    // Qt does not clear the background first, so paint() must cover the whole rectangle.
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
    // Each visible edge takes one pixel a side: with both, a 100 x 20 panel leaves 96 x 16 for the
    // caption. bevelWidth() must agree with these insets.
    if (outer_ != BevelStyle::None)
        r.adjust(1, 1, -1, -1);
    drawBevel(painter, r, inner_);
    if (inner_ != BevelStyle::None)
        r.adjust(1, 1, -1, -1);
    if (!caption_.isEmpty()) {
        // drawText clips to the rectangle by itself.
        painter.setPen(captionColor_);
        painter.setFont(font());
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
    }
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
    // The one-pixel pen is centred on the path, so half a pixel of inset keeps the outline inside:
    // at width 20 the path runs from 0.5 to 19.5.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

Label::Label(const QString& caption, QWidget* parent) : QLabel(parent) {
    // Before any text: QLabel reports the first one to screen readers.
    installAccessibleFactory();
    setTextFormat(Qt::PlainText);
    setText(caption);
}

void Label::setText(const QString& caption) {
    caption_ = caption;
    QString shown = caption;
    // With a buddy, QLabel takes "&" as a shortcut mark; doubled, it shows as itself. Without one,
    // doubling would show twice.
    if (buddy())
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QLabel::setText(shown);
    resize(sizeHint().width(), height());
}

void Label::setBuddy(QWidget* buddy) {
    QLabel::setBuddy(buddy);
    // The escaping depends on the buddy, so the text is rebuilt from the unescaped caption.
    setText(caption_);
}

void setWindowCaption(QWidget* window, const QString& caption) {
    QString escaped = caption;
    // Qt replaces a single "[*]" in a title with its modified mark; a doubled one shows literally.
    // windowCaption() undoes this.
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    window->setWindowTitle(escaped);
}

QString windowCaption(const QWidget* window) {
    QString caption = window->windowTitle();
    caption.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
    return caption;
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Control characters go too, but a no-break space (160) stays. For all-blank text begin
    // reaches end and the result is empty.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace platform
