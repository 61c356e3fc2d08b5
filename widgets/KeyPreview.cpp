// Key preview and the letters of buttons without Alt, for every window.
#include "widgets/KeyPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace widgets {

KeyPreview::KeyPreview(QWidget* window, KeyDown keyDown)
    : QObject(window), window_(window), keyDown_(std::move(keyDown)) {
    // Application-wide, so that controls added later are covered too.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key goes first to the focused control, or to the window when none of
    // its controls has the focus; only that first delivery counts, not the
    // key's way up to the parents.
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != window_)
        first = window_;
    if (watched != first)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (keyDown_ && keyDown_(key))
        return true;
    if (QAbstractButton* button = mnemonicTarget(key)) {
        // As Alt and the letter would: the button shows itself pressed, then
        // clicks.
        if (!button->isDown())
            button->animateClick();
        return true;
    }
    return false;
}

QAbstractButton* KeyPreview::mnemonicTarget(const QKeyEvent* key) const {
    // A control that takes text gets its letters; a button takes none.
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!focused || focused->window() != window_)
        return nullptr;
    if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::ShiftModifier))
        return nullptr;
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>()) {
        if (button->window() != window_ || !button->isVisible() || !button->isEnabled())
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        if (!mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(key->key()))
            return button;
    }
    return nullptr;
}

} // namespace widgets
