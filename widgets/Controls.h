// Small stand-ins for the classic controls the windows are laid out with:
// a panel or bevel with lowered or raised edges, a filled shape, a picture
// button, a label; the status panels' spoken news. Window captions:
// widgets/WindowCaption.h.
#pragma once

#include "widgets/WindowCaption.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace widgets {

enum class BevelStyle { None, Lowered, Raised };

// Draws one-pixel three-dimensional edges inside `rect`.
void drawBevel(class QPainter& painter, QRect rect, BevelStyle style);

// A plain rectangle with optional outer and inner bevels and a background.
class Panel : public QWidget {
    Q_OBJECT
  public:
    explicit Panel(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    void setBevels(BevelStyle outer, BevelStyle inner);

    // One line of text, left-aligned and vertically centred, clipped at the
    // panel's edge.
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QColor captionColor() const { return captionColor_; }
    void setCaptionColor(const QColor& color);

    // Draws the whole panel; the paint event and offscreen renders use it.
    void paint(QPainter& painter) const;
    // Where the caption is drawn: inside the bevels.
    QRect captionRect() const;

    // A status panel is a status bar for screen readers, whose news they
    // speak (see announceStatus).
    bool isStatus() const { return status_; }
    void setStatus(bool status) { status_ = status; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Bevels take this many pixels from each edge.
    int bevelWidth() const;

  private:
    QColor color_{240, 240, 240};
    BevelStyle outer_ = BevelStyle::Raised;
    BevelStyle inner_ = BevelStyle::None;
    QString caption_;
    QColor captionColor_{0, 0, 0};
    bool status_ = false;
};

// A frame shape drawn around an area (the dialog's etched box).
class Bevel : public QWidget {
    Q_OBJECT
  public:
    explicit Bevel(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// An ellipse with a fill and a thin outline; mouse events pass through.
class Shape : public QWidget {
    Q_OBJECT
  public:
    explicit Shape(QWidget* parent = nullptr);
    void setBrushColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor brush_{255, 255, 255};
};

// A picture button drawn flat, its picture alone; while it has the keyboard
// focus a dotted rectangle marks it, as a bitmap button's focus rectangle.
class BitmapButton : public QPushButton {
    Q_OBJECT
  public:
    explicit BitmapButton(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A one-line label that sizes its width to its caption, shown as plain text.
class Label : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setCaption)
  public:
    explicit Label(const QString& caption, QWidget* parent = nullptr);
    // The caption as set, whatever QLabel holds to show it.
    QString text() const { return caption_; }
    void setCaption(const QString& caption);
    // QLabel::setText would leave the caption behind; setCaption is the way
    // in (a call through a QLabel* still reaches QLabel's, so none is made).
    void setText(const QString&) = delete;
    // Links the label to its field for screen readers. A label with a buddy
    // would take an "&" of its caption for a shortcut and hide it; here the
    // caption still shows as typed and gives no shortcut.
    void setBuddy(QWidget* buddy);

  private:
    QString caption_;
};

// Gives a status panel `text` as its news and has screen readers say it
// wherever the focus is: the panel's notification, its one child, holds
// one label carrying the text (from which Orca also builds its braille
// message and its notification history) and is shown anew. Before the
// panel's window has first been active the news waits, and is said once the
// window is active.
void announceStatus(Panel* panel, const QString& text);

// The news a status panel holds (empty before the first).
QString statusText(const Panel* panel);

} // namespace widgets
