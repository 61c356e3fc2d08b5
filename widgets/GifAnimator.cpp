// The animated picture: GIF decoding, frame by frame as needed, frame timing,
// and the picture as screen readers see it (an animation with actions).
#include "widgets/GifAnimator.h"

#include "widgets/Accessible.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>
#include <gif_lib.h>
#include <utility>
#include <vector>

namespace widgets {
namespace {

struct ByteSource {
    const QByteArray* bytes;
    qsizetype position = 0;
};

int readBytes(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto* source = static_cast<ByteSource*>(gif->UserData);
    const qsizetype left = qMax<qsizetype>(0, source->bytes->size() - source->position);
    const int count = int(qMin<qsizetype>(wanted, left));
    std::memcpy(buffer, source->bytes->constData() + source->position, std::size_t(count));
    source->position += count;
    return count;
}

// An open decoder on the bytes; closed with its owner.
class Decoder {
  public:
    explicit Decoder(const QByteArray& bytes) : source_{&bytes} {
        int error = 0;
        gif_ = DGifOpen(&source_, readBytes, &error);
    }
    ~Decoder() {
        int error = 0;
        if (gif_)
            DGifCloseFile(gif_, &error);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    GifFileType* gif() const { return gif_; }
    qsizetype position() const { return source_.position; }
    void seek(qsizetype position) { source_.position = position; }

  private:
    ByteSource source_;
    GifFileType* gif_ = nullptr;
};

// Skips a frame's compressed pixels without decoding them.
bool skipPixels(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// Rows of an interlaced image come in four passes: every 8th row from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1.
int rowOfLine(int line, int height, bool interlaced) {
    if (!interlaced)
        return line;
    constexpr std::array<std::pair<int, int>, 4> kPasses{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : kPasses) {
        const int rows = qMax(0, (height - start + step - 1) / step);
        if (line < rows)
            return start + line * step;
        line -= rows;
    }
    return line;
}

} // namespace

GifAnimator::GifAnimator(QWidget* parent) : QWidget(parent) {
    describeAccessibleClass(staticMetaObject, [](QWidget* picture) -> QAccessibleInterface* {
        return new ActionableAccessible(picture, QAccessible::Animation);
    });
    frameTimer_.OnTimer = [this] { nextFrame(); };
}

bool GifAnimator::load(const QString& path) {
    bytes_.clear();
    frames_.clear();
    images_.clear();
    canvas_ = QImage();
    canvasFrame_ = -1;
    frameIndex_ = 0;

    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QVector<Frame> frames;
    QSize screen;
    // One pass over the file's records, the pixels skipped: where each frame
    // lies and how it is shown.
    if (!bytes.isEmpty()) {
        Decoder decoder(bytes);
        GifFileType* gif = decoder.gif();
        bool complete = false;
        if (gif && gif->SWidth > 0 && gif->SHeight > 0) {
            screen = QSize(gif->SWidth, gif->SHeight);
            const QRect whole(QPoint(0, 0), screen);
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            // What earlier frames may have left visible on the screen.
            QRegion shown;
            for (bool reading = true; reading;) {
                const qsizetype at = decoder.position();
                GifRecordType type = UNDEFINED_RECORD_TYPE;
                if (DGifGetRecordType(gif, &type) == GIF_ERROR)
                    break;
                switch (type) {
                case IMAGE_DESC_RECORD_TYPE: {
                    if (DGifGetImageDesc(gif) == GIF_ERROR || !skipPixels(gif)) {
                        reading = false;
                        break;
                    }
                    const GifImageDesc& desc = gif->Image;
                    Frame frame;
                    frame.offset = at;
                    frame.area = QRect(desc.Left, desc.Top, desc.Width, desc.Height) & whole;
                    frame.disposal = control.DisposalMode;
                    frame.transparent = control.TransparentColor;
                    // A delay of 0: the frame is shown and passed at once.
                    frame.delay = control.DelayTime * 10;
                    frame.fromEmpty = shown.isEmpty();
                    if (frame.disposal == DISPOSE_BACKGROUND)
                        shown -= frame.area;
                    else if (frame.disposal != DISPOSE_PREVIOUS)
                        shown += frame.area;
                    frames.push_back(frame);
                    control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
                    break;
                }
                case EXTENSION_RECORD_TYPE: {
                    int code = 0;
                    GifByteType* block = nullptr;
                    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                        reading = false;
                        break;
                    }
                    if (code == GRAPHICS_EXT_FUNC_CODE && block)
                        DGifExtensionToGCB(block[0], block + 1, &control);
                    while (block && reading)
                        reading = DGifGetExtensionNext(gif, &block) != GIF_ERROR;
                    break;
                }
                case TERMINATE_RECORD_TYPE:
                    complete = true;
                    reading = false;
                    break;
                default:
                    reading = false;
                }
            }
        }
        // The screen every frame is composed on; a size that cannot be had
        // fails the loading.
        QImage canvas = complete ? QImage(screen, QImage::Format_ARGB32) : QImage();
        if (!canvas.isNull() && !frames.isEmpty()) {
            bytes_ = std::move(bytes);
            canvas_ = std::move(canvas);
            frames_ = std::move(frames);
            images_.resize(frames_.size());
        }
    }
    schedule();
    update();
    return !frames_.isEmpty();
}

const QImage& GifAnimator::composed(int index) const {
    if (!images_[index].isNull())
        return images_[index];
    // From the frame the canvas is ready for, or from the latest frame that
    // starts on an empty screen, whichever is nearer.
    int first = index;
    while (first != canvasFrame_ && !frames_[first].fromEmpty)
        --first;
    if (first != canvasFrame_)
        canvas_.fill(Qt::transparent);

    Decoder decoder(bytes_);
    GifFileType* gif = decoder.gif();
    std::vector<GifPixelType> line;
    for (int i = first; i <= index; ++i) {
        const Frame& frame = frames_[i];
        const QImage before = frame.disposal == DISPOSE_PREVIOUS ? canvas_.copy() : QImage();
        decoder.seek(frame.offset);
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        // Damaged pixels are left see-through: the bytes were read whole once.
        if (gif && DGifGetRecordType(gif, &type) != GIF_ERROR && type == IMAGE_DESC_RECORD_TYPE &&
            DGifGetImageDesc(gif) != GIF_ERROR) {
            ++decodedFrames_;
            const GifImageDesc& desc = gif->Image;
            const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            line.resize(std::size_t(qMax(0, desc.Width)));
            for (int n = 0; n < desc.Height; ++n) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                    break;
                const int y = desc.Top + rowOfLine(n, desc.Height, desc.Interlace);
                if (!colours || y < frame.area.top() || y > frame.area.bottom())
                    continue;
                auto* pixels = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
                for (int x = frame.area.left(); x <= frame.area.right(); ++x) {
                    const int colour = line[std::size_t(x - desc.Left)];
                    if (colour == frame.transparent || colour >= colours->ColorCount)
                        continue;
                    const GifColorType& c = colours->Colors[colour];
                    pixels[x] = qRgb(c.Red, c.Green, c.Blue);
                }
            }
        }
        if (images_[i].isNull())
            images_[i] = canvas_.copy();

        if (frame.disposal == DISPOSE_BACKGROUND) {
            // The background is see-through: the window shows there.
            for (int y = frame.area.top(); y <= frame.area.bottom(); ++y) {
                auto* pixels = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
                std::fill(pixels + frame.area.left(), pixels + frame.area.right() + 1,
                          qRgba(0, 0, 0, 0));
            }
        } else if (frame.disposal == DISPOSE_PREVIOUS) {
            canvas_ = before;
        }
        canvasFrame_ = i + 1 < frames_.size() ? i + 1 : -1;
    }
    return images_[index];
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
    return index >= 0 && index < frames_.size() ? frames_[index].delay : 0;
}

QImage GifAnimator::frameImage(int index) const {
    return index >= 0 && index < frames_.size() ? composed(index) : QImage();
}

void GifAnimator::nextFrame() {
    if (frames_.isEmpty())
        return;
    // Always loops: the picture's own looping extension is not consulted.
    const auto next = [this] { frameIndex_ = (frameIndex_ + 1) % int(frames_.size()); };
    next();
    // Frames without a delay are painted one after the other in this same
    // wake-up, each sent to the screen in turn, rather than each on a timer
    // of its own; the frame after them waits for its delay as always.
    for (int passed = 0; frames_[frameIndex_].delay == 0 && passed < frames_.size(); ++passed) {
        repaint();
        next();
    }
    schedule();
    update();
}

void GifAnimator::schedule() {
    pausedRemaining_ = -1;
    frameTimer_.setEnabled(false);
    if (!animate_ || frames_.isEmpty() || !isVisible())
        return;
    // A frame without a delay that the animation starts on (or a picture
    // with no delay at all) waits the shortest time the timer has.
    frameTimer_.setInterval(qMax(1, frameDelay(frameIndex_)));
    frameTimer_.setEnabled(true);
}

void GifAnimator::paintEvent(QPaintEvent*) {
    if (frames_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, composed(frameIndex_));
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

} // namespace widgets
