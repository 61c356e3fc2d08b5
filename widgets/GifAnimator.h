// Animated picture: shows the frames of a GIF at its top-left corner,
// unscaled, transparent pixels see-through; each frame stays for its own
// delay, and the sequence loops whether or not the file asks for it. Hidden,
// it stands still, and shown again it goes on where it stopped. Frames are
// decoded when first needed, not at loading.
#pragma once

#include "services/Timer.h"

#include <QImage>
#include <QVector>
#include <QWidget>
#include <functional>

namespace widgets {

class GifAnimator : public QWidget {
    Q_OBJECT
  public:
    explicit GifAnimator(QWidget* parent = nullptr);

    // Reads a GIF (a file or ":/resource" path): its frames' places, delays
    // and disposals, not yet their pixels. On failure (not a GIF, truncated)
    // the animator is left empty and draws nothing. Pixels that turn out
    // damaged when their frame is first decoded stay see-through.
    bool load(const QString& path);

    bool Animate() const { return animate_; }
    // Off keeps the current frame; on runs from it, with its whole delay.
    void setAnimate(bool on);

    int FrameIndex() const { return frameIndex_; }
    // Shows that frame at once and times it anew; out of range: ignored.
    void setFrameIndex(int index);
    int FrameCount() const { return int(frames_.size()); }
    // How many frames' pixels have been decoded so far: a frame's own, or
    // an earlier one's that its composition needs.
    int decodedFrameCount() const { return decodedFrames_; }
    // Delay of a frame in milliseconds; 0: passed as soon as painted.
    int frameDelay(int index) const;
    // A frame as it is drawn: composed on the picture's whole screen the way
    // a GIF decoder does it (frame offset, transparency, disposal).
    QImage frameImage(int index) const;

    int Left() const { return x(); }
    void setLeft(int left) { move(left, y()); }
    int Top() const { return y(); }
    void setTop(int top) { move(x(), top); }
    // The control's own flag; a hidden window hides it without clearing it.
    bool Visible() const { return !isHidden(); }
    QString Hint() const { return toolTip(); }
    void setHint(const QString& hint) { setToolTip(hint); }

    std::function<void()> OnDblClick;

    services::Timer& frameTimer() { return frameTimer_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // What a frame needs to be composed, read at loading.
    struct Frame {
        qsizetype offset = 0; // of its image descriptor in the file
        QRect area;           // on the logical screen
        int disposal = 0;
        int transparent = -1;
        int delay = 0;
        // Nothing earlier shows through it: it is composed on an empty
        // screen, without decoding the frames before it.
        bool fromEmpty = false;
    };

    // Composes the frame (and the frames before it that it builds on) if it
    // is not composed yet.
    const QImage& composed(int index) const;
    void nextFrame();
    // (Re)starts the current frame's delay, or stops when nothing may run.
    void schedule();

    QByteArray bytes_;
    QVector<Frame> frames_;
    // Composed frames, null until first needed.
    mutable QVector<QImage> images_;
    // The screen as the frame `canvasFrame_` finds it (after the previous
    // frame's disposal); -1: no frame is ready to be drawn on it.
    mutable QImage canvas_;
    mutable int canvasFrame_ = -1;
    mutable int decodedFrames_ = 0;
    int frameIndex_ = 0;
    bool animate_ = true;
    services::Timer frameTimer_;
    // What was left of the current frame's delay when it was hidden, or -1:
    // a hidden picture waits, it does not start its frame again.
    int pausedRemaining_ = -1;
};

} // namespace widgets
