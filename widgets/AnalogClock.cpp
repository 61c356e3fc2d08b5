// Painting of the analog clock face and its three hands, and the clock as
// screen readers read it.
#include "widgets/AnalogClock.h"

#include "widgets/Accessible.h"

#include "services/Services.h"
#include "widgets/Controls.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QtMath>

namespace widgets {

namespace {

// A text that screen readers may read but not change.
class ReadOnlyText : public QAccessibleTextInterface {
  public:
    virtual QString wholeText() const = 0;

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return wholeText().mid(start, end - start); }
    int characterCount() const override { return int(wholeText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// The clock is named by the time it shows, "14 heures 05", and that is its
// text too: Orca says a named object's name, never its text.
class ClockAccessible : public QAccessibleWidget, public ReadOnlyText {
  public:
    explicit ClockAccessible(QWidget* clock) : QAccessibleWidget(clock, QAccessible::StaticText) {}
    QString wholeText() const override {
        return static_cast<const AnalogClock*>(widget())->spokenTime();
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return wholeText();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

} // namespace

AnalogClock::AnalogClock(QWidget* parent) : QWidget(parent) {
    describeAccessibleClass(staticMetaObject, [](QWidget* clock) -> QAccessibleInterface* {
        return new ClockAccessible(clock);
    });
    // The face covers every pixel, so the parent never has to repaint behind
    // the clock on each tick.
    setAttribute(Qt::WA_OpaquePaintEvent);
    secondTimer_.setInterval(1000);
    spokenTime_ = spokenTime();
    secondTimer_.OnTimer = [this] {
        update();
        noteMinute();
    };
    secondTimer_.setEnabled(true);
}

namespace {

// A moment in whole seconds of local time, from the day and the wall time.
qint64 secondOf(const QDateTime& moment) {
    return moment.date().toJulianDay() * 86400 + moment.time().msecsSinceStartOfDay() / 1000;
}

} // namespace

void AnalogClock::setDriven(bool driven) {
    secondTimer_.setEnabled(!driven);
}

void AnalogClock::followTime() {
    const qint64 second = secondOf(services::current().clock->now());
    if (second == shownSecond_)
        return;
    // Also while the window is hidden and paints nothing: once a second.
    shownSecond_ = second;
    update();
    noteMinute();
}

QString AnalogClock::spokenTime(QTime time) {
    // "h" would be read as the letter; the hour's word takes the plural
    // forms of the language, and a full hour needs no "00".
    if (time.minute() == 0)
        return tr("%n heures", nullptr, time.hour());
    return tr("%n heures %1", nullptr, time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString AnalogClock::spokenTime() const {
    return spokenTime(services::current().clock->now().time());
}

void AnalogClock::noteMinute() {
    const QString now = spokenTime();
    if (now == spokenTime_)
        return;
    // The clock is named by its time: a new name, and the same new text.
    QAccessibleTextUpdateEvent changed(this, 0, spokenTime_, now);
    spokenTime_ = now;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessible::updateAccessibility(&changed);
}

void AnalogClock::setBackgroundColor(const QColor& color) {
    if (color == background_)
        return;
    background_ = color;
    update();
}

namespace {

// A hand as a tapered polygon pointing to 12 o'clock; the painter is rotated
// to the hand's angle. `tail` is how far it reaches past the centre.
void drawHand(QPainter& painter, qreal length, qreal tail, qreal halfWidth, const QColor& color) {
    QPainterPath path;
    path.moveTo(-halfWidth, tail);
    path.lineTo(halfWidth, tail);
    path.lineTo(halfWidth * 0.5, -length);
    path.lineTo(-halfWidth * 0.5, -length);
    path.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
}

} // namespace

void AnalogClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    // Crisp one-pixel bevel first, before antialiasing softens the rest.
    drawBevel(painter, rect(), BevelStyle::Lowered);

    const QDateTime moment = services::current().clock->now();
    shownSecond_ = secondOf(moment);
    const QTime time = moment.time();
    const qreal side = qMin(width(), height()) - 4;
    if (side < 8)
        return;
    const qreal radius = side / 2;

    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());

    // Face: a thin dark rim.
    painter.setPen(QPen(QColor(64, 64, 64), qMax<qreal>(1.0, radius / 28)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 0), radius - 0.5, radius - 0.5);

    // Minute ticks as small dots, hour ticks as short bars.
    for (int minute = 0; minute < 60; ++minute) {
        painter.save();
        painter.rotate(minute * 6.0);
        if (minute % 5 == 0) {
            painter.setPen(
                QPen(clBlack, qMax<qreal>(1.5, radius / 14), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, -radius * 0.92), QPointF(0, -radius * 0.74));
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(clBlack);
            painter.drawEllipse(QPointF(0, -radius * 0.86), radius / 40 + 0.4, radius / 40 + 0.4);
        }
        painter.restore();
    }

    const qreal seconds = time.second();
    const qreal minutes = time.minute() + seconds / 60.0;
    const qreal hours = (time.hour() % 12) + minutes / 60.0;

    painter.save();
    painter.rotate(hours * 30.0);
    drawHand(painter, radius * 0.5, radius * 0.1, qMax<qreal>(1.5, radius / 11), hourHandColor());
    painter.restore();

    painter.save();
    painter.rotate(minutes * 6.0);
    drawHand(painter, radius * 0.78, radius * 0.1, qMax<qreal>(1.2, radius / 15),
             minuteHandColor());
    painter.restore();

    painter.save();
    painter.rotate(seconds * 6.0);
    painter.setPen(
        QPen(secondHandColor(), qMax<qreal>(2.0, radius / 20), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, radius * 0.18), QPointF(0, -radius * 0.84));
    painter.restore();

    // Centre cap over the hands' roots.
    painter.setPen(Qt::NoPen);
    painter.setBrush(secondHandColor());
    painter.drawEllipse(QPointF(0, 0), radius / 12 + 0.5, radius / 12 + 0.5);
}

} // namespace widgets
