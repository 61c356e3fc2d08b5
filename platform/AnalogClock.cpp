/*
 * Repaints itself once a second from a timer set going in the constructor, filling its whole
 * rectangle with the stored background colour.
 */
#include "AnalogClock.h"

#include "Services.h"

#include <QPainter>

namespace platform {

AnalogClock::AnalogClock(QWidget* parent) : QWidget(parent) {
    secondTimer_.setInterval(1000);
    secondTimer_.OnTimer = [this] { update(); };
    secondTimer_.setEnabled(true);
}

void AnalogClock::setBackgroundColor(const QColor& color) {
    // The same colour again costs no repaint.
    if (color == background_)
        return;
    background_ = color;
    update();
}

void AnalogClock::paintEvent(QPaintEvent*) {
    // Placeholder face until the real one lands.
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

} // namespace platform
