// The animated picture: GIF decoding and frame timing.
#include "GifAnimator.h"

#include "Accessible.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <gif_lib.h>

namespace platform {
namespace {

struct ByteSource {
    const QByteArray* bytes;
    qsizetype position = 0;
};

int readBytes(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto* source = static_cast<ByteSource*>(gif->UserData);
    const qsizetype left = source->bytes->size() - source->position;
    const int count = int(qMin<qsizetype>(wanted, left));
    std::memcpy(buffer, source->bytes->constData() + source->position, std::size_t(count));
    source->position += count;
    return count;
}

// Composes every frame on the logical screen as a decoder shows it: the
// frame's opaque pixels over what the previous disposal left.
bool decode(GifFileType* gif, QVector<QImage>& frames, QVector<int>& delays) {
    QImage canvas(gif->SWidth, gif->SHeight, QImage::Format_ARGB32);
    if (canvas.isNull())
        return false;
    canvas.fill(Qt::transparent);
    const QRect screen = canvas.rect();

    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &control);

        const QImage before = control.DisposalMode == DISPOSE_PREVIOUS ? canvas.copy() : QImage();
        const QRect area = QRect(desc.Left, desc.Top, desc.Width, desc.Height) & screen;
        if (colours && image.RasterBits) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
                const GifByteType* source =
                    image.RasterBits + std::size_t(y - desc.Top) * std::size_t(desc.Width);
                for (int x = area.left(); x <= area.right(); ++x) {
                    const int index = source[x - desc.Left];
                    if (index == control.TransparentColor || index >= colours->ColorCount)
                        continue;
                    const GifColorType& c = colours->Colors[index];
                    line[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
        frames.push_back(canvas.copy());
        // A delay of 0 runs as fast as the timer goes.
        delays.push_back(qMax(1, control.DelayTime * 10));

        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            // The background is see-through: the window shows there.
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
                std::fill(line + area.left(), line + area.right() + 1, qRgba(0, 0, 0, 0));
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = before;
        }
    }
    return !frames.isEmpty();
}

} // namespace

GifAnimator::GifAnimator(QWidget* parent) : QWidget(parent) {
    installAccessibleFactory();
    frameTimer_.OnTimer = [this] { nextFrame(); };
}

bool GifAnimator::load(const QString& path) {
    frames_.clear();
    delays_.clear();
    frameIndex_ = 0;

    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!bytes.isEmpty()) {
        ByteSource source{&bytes};
        int error = 0;
        if (GifFileType* gif = DGifOpen(&source, readBytes, &error)) {
            QVector<QImage> frames;
            QVector<int> delays;
            if (DGifSlurp(gif) == GIF_OK && decode(gif, frames, delays)) {
                frames_ = std::move(frames);
                delays_ = std::move(delays);
            }
            DGifCloseFile(gif, &error);
        }
    }
    schedule();
    update();
    return !frames_.isEmpty();
}

void GifAnimator::setAnimate(bool on) {
    if (on == animate_)
        return;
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

QImage GifAnimator::frameImage(int index) const {
    return index >= 0 && index < frames_.size() ? frames_[index] : QImage();
}

void GifAnimator::nextFrame() {
    if (frames_.isEmpty())
        return;
    // Always loops: the picture's own looping extension is not consulted.
    frameIndex_ = (frameIndex_ + 1) % int(frames_.size());
    schedule();
    update();
}

void GifAnimator::schedule() {
    pausedRemaining_ = -1;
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
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick();
    event->accept();
}

void GifAnimator::showEvent(QShowEvent*) {
    const int remaining = pausedRemaining_;
    schedule();
    // The frame goes on for what was left of its delay; the next frames
    // get their whole delays again.
    if (remaining >= 0 && frameTimer_.Enabled())
        frameTimer_.setInterval(qMax(1, remaining));
}

void GifAnimator::hideEvent(QHideEvent*) {
    if (frameTimer_.Enabled())
        pausedRemaining_ = frameTimer_.remainingTime();
    frameTimer_.setEnabled(false);
}

} // namespace platform
