// The classic controls' stand-ins, and what screen readers are told of the
// panels and labels.
#include "widgets/Controls.h"

#include "widgets/Accessible.h"
#include "widgets/AccessibleNews.h"

#include <QPainter>

namespace widgets {

namespace {

// A status panel is a status bar that holds the notification carrying its
// news; the news is said there only, not again by the status bar (a screen
// reader that reads the bar reads its child too). Other panels are plain
// panes.
class PanelAccessible : public QAccessibleWidget, public NewsCarrier {
  public:
    explicit PanelAccessible(QWidget* panel)
        : QAccessibleWidget(panel, QAccessible::Pane), news_(panel) {}
    QAccessible::Role role() const override {
        return isStatus() ? QAccessible::StatusBar : QAccessible::Pane;
    }
    int childCount() const override {
        return QAccessibleWidget::childCount() + (isStatus() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        if (isStatus() && index == QAccessibleWidget::childCount())
            return announcement();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (isStatus() && news_.holds(child))
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* announcement() const { return news_.notification(); }
    QAccessibleInterface* newsNotification() const override {
        return isStatus() ? announcement() : nullptr;
    }

  private:
    bool isStatus() const { return static_cast<const Panel*>(widget())->isStatus(); }
    NewsSlot news_;
};

// A label speaks its caption as typed and names the field it labels.
class LabelAccessible : public ActionableAccessible {
  public:
    explicit LabelAccessible(QWidget* label)
        : ActionableAccessible(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const Label*>(widget())->text();
        return ActionableAccessible::text(t);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = ActionableAccessible::relations(match);
        QWidget* buddy = static_cast<const Label*>(widget())->buddy();
        if (buddy && (match & QAccessible::Labelled))
            found.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        return found;
    }
};

} // namespace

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

Panel::Panel(QWidget* parent) : QWidget(parent) {
    describeAccessibleClass(staticMetaObject, [](QWidget* panel) -> QAccessibleInterface* {
        return new PanelAccessible(panel);
    });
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
    // Only drawn: not among its dialog's children for screen readers.
    leaveOutOfDialogs(staticMetaObject);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    drawBevel(painter, r, BevelStyle::Lowered);
    drawBevel(painter, r.adjusted(1, 1, -1, -1), BevelStyle::Raised);
}

Shape::Shape(QWidget* parent) : QWidget(parent) {
    // Only drawn: not among its dialog's children for screen readers.
    leaveOutOfDialogs(staticMetaObject);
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
    describeAccessibleClass(staticMetaObject, [](QWidget* label) -> QAccessibleInterface* {
        return new LabelAccessible(label);
    });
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

void Label::setBuddy(QWidget* buddy) {
    QLabel::setBuddy(buddy);
    setCaption(caption_);
}

void announceStatus(Panel* panel, const QString& text) {
    announceNews(panel, text);
}

QString statusText(const Panel* panel) {
    return newsOf(panel);
}

} // namespace widgets
