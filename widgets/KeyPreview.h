// Key preview: a window sees every key pressed in it before the focused
// control, and a button's underlined letter works without Alt while a button
// has the focus.
#pragma once

#include <QObject>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace widgets {

class KeyPreview : public QObject {
    Q_OBJECT
  public:
    // Returns whether the key is used up: the focused control then never
    // sees it.
    using KeyDown = std::function<bool(QKeyEvent* key)>;

    // Watches every key press in `window` (owned by it); `keyDown` may be
    // empty for a window that only wants the letters of its buttons.
    KeyPreview(QWidget* window, KeyDown keyDown = {});
    ~KeyPreview() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The button of this window whose caption underlines the key's letter,
    // when the key comes alone (or with Shift) to a focused button.
    QAbstractButton* mnemonicTarget(const QKeyEvent* key) const;

    QWidget* window_;
    KeyDown keyDown_;
};

} // namespace widgets
