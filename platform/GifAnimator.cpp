/*
 * Plays the frames read from an image file, holding each for its own delay. Loading, changing
 * frame, switching animation and showing the widget all go through schedule(), which arms the
 * timer for the current frame only; the tick moves on and arms it again.
 */
#include "GifAnimator.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

GifAnimator::GifAnimator(QWidget* parent) : QWidget(parent) {
    frameTimer_.OnTimer = [this] { nextFrame(); };
}

bool GifAnimator::load(const QString& path) {
    // Placeholder loader until the real animator lands.
    QImageReader reader(path);
    frames_.clear();
    delays_.clear();
    QImage image;
    while (reader.read(&image)) {
        frames_.push_back(image);
        // Timer does not start for an interval of zero, so a frame without a delay would halt the
        // animation.
        delays_.push_back(qMax(1, reader.nextImageDelay()));
    }
    frameIndex_ = 0;
    schedule();
    update();
    return !frames_.isEmpty();
}

void GifAnimator::setAnimate(bool on) {
    animate_ = on;
    schedule();
}

void GifAnimator::setFrameIndex(int index) {
    if (index < 0 || index >= frames_.size())
        return;
    frameIndex_ = index;
    schedule();
    update();
}

int GifAnimator::frameDelay(int index) const {
    return index >= 0 && index < delays_.size() ? delays_[index] : 0;
}

void GifAnimator::nextFrame() {
    if (frames_.isEmpty())
        return;
    frameIndex_ = (frameIndex_ + 1) % int(frames_.size());
    schedule();
    update();
}

void GifAnimator::schedule() {
    // Timer ignores an unchanged interval or state; switching off first gives each frame its full
    // delay, even when two delays match.
    frameTimer_.setEnabled(false);
    if (!animate_ || frames_.isEmpty() || !isVisible())
        return;
    frameTimer_.setInterval(frameDelay(frameIndex_));
    frameTimer_.setEnabled(true);
}

void GifAnimator::paintEvent(QPaintEvent*) {
    if (frames_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, frames_[frameIndex_]);
}

void GifAnimator::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick)
        OnDblClick();
    event->accept();
}

void GifAnimator::showEvent(QShowEvent*) { schedule(); }
void GifAnimator::hideEvent(QHideEvent*) { frameTimer_.setEnabled(false); }

} // namespace platform
