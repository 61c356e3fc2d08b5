// The masked date field: fitting texts into the mask, Enter and Esc.
#include "widgets/MaskEdit.h"

#include "services/DateText.h"
#include "widgets/Accessible.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QValidator>

namespace widgets {

namespace {

// How the field takes one character (a code point: a digit beyond 16 bits,
// mathematical bold for one, is two QChars). A decimal digit of any script
// stands as its Latin digit: the date texts, their parsing and the settings
// file know only those. Other number characters (superscripts, circled
// digits, Roman numerals, fractions) pass Qt's mask, which takes any
// number, and no date reads them; invisible format characters (the
// direction marks that right-to-left date formats set beside their
// separators) would take a place of the mask and shift what follows. Both
// are left out. Anything else goes to the mask, which places or drops it.
enum class Taken { AsDigit, LeftOut, AsItIs };

Taken howTaken(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Number_DecimalDigit:
        return Taken::AsDigit;
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Other_Format:
        return Taken::LeftOut;
    default:
        return Taken::AsItIs;
    }
}

// Calls `each(code point, its text)` for each code point of `text`; a lone
// surrogate is a code point of its own.
template <typename Each> void forEachCodePoint(QStringView text, Each each) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            each(QChar::surrogateToUcs4(text[i], text[i + 1]), text.mid(i, 2));
            ++i;
        } else {
            each(char32_t(text[i].unicode()), text.mid(i, 1));
        }
    }
}

QChar latinDigit(char32_t c) {
    return QChar(u'0' + QChar::digitValue(c));
}

// What the field takes of a typed, pasted, dropped or set text.
QString takenText(QStringView text) {
    QString taken;
    forEachCodePoint(text, [&](char32_t c, QStringView units) {
        switch (howTaken(c)) {
        case Taken::AsDigit:
            taken += latinDigit(c);
            break;
        case Taken::LeftOut:
            break;
        case Taken::AsItIs:
            taken += units;
            break;
        }
    });
    return taken;
}

// The mask's text after each change: what the ways in above left out is
// refused if it comes another way (the accessible text interface), since
// the mask has already placed it; digits become Latin digits.
class LatinDigits : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override {
        QString digits;
        int caret = position;
        bool refused = false;
        qsizetype at = 0;
        forEachCodePoint(input, [&](char32_t c, QStringView units) {
            const Taken how = howTaken(c);
            refused = refused || how == Taken::LeftOut;
            if (how == Taken::AsDigit) {
                digits += latinDigit(c);
                if (at < position)
                    caret -= int(units.size()) - 1;
            } else {
                digits += units;
            }
            at += units.size();
        });
        if (refused)
            return Invalid;
        input = digits;
        position = caret;
        return Acceptable;
    }
};

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    installAccessibleFactory();
    const QChar sep = services::dateSeparator();
    // "9" is a required digit; the separator stands as a literal.
    QString mask = QStringLiteral("99") + QLatin1Char('\\') + sep + QStringLiteral("99") +
                   QLatin1Char('\\') + sep + QStringLiteral("9999;_");
    setInputMask(mask);
    setValidator(new LatinDigits(this));
    setMaxLength(10);
    lastText_ = displayText();
    revertText_ = lastText_;
    connect(this, &QLineEdit::textChanged, this, [this] { textMayHaveChanged(); });
}

void MaskEdit::setDateText(const QString& text) {
    QLineEdit::setText(takenText(text));
    revertText_ = displayText();
    parkCaret();
    textMayHaveChanged();
}

void MaskEdit::textMayHaveChanged() {
    const QString now = displayText();
    if (now == lastText_)
        return;
    lastText_ = now;
    date_ = services::readDateText(now);
    if (OnChange)
        OnChange();
}

void MaskEdit::focusInEvent(QFocusEvent* event) {
    revertText_ = displayText();
    QLineEdit::focusInEvent(event);
}

void MaskEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving for another control, not for another window or a menu (the
    // caret stays where the user comes back to).
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        parkCaret();
}

void MaskEdit::parkCaret() {
    if (!hasFocus())
        setCursorPosition(kFirstDigit);
}

void MaskEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        int key = event->key();
        if (OnKeyPress)
            OnKeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        if (displayText() != revertText_) {
            setDateText(revertText_);
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert is X11's paste of the selection.
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               QGuiApplication::clipboard()->supportsSelection();
        pasteTaken(selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    const QString taken = takenText(event->text());
    if (taken == event->text()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A character the field does not take is refused, as the mask refuses a
    // letter; a digit of another script is typed as its Latin digit.
    event->accept();
    if (taken.isEmpty())
        return;
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                    event->nativeVirtualKey(), event->nativeModifiers(), taken,
                    event->isAutoRepeat(), event->count(), event->device());
    QLineEdit::keyPressEvent(&typed);
}

void MaskEdit::pasteTaken(QClipboard::Mode mode) {
    if (isReadOnly())
        return;
    const QString taken = takenText(QGuiApplication::clipboard()->text(mode));
    if (!taken.isEmpty() || hasSelectedText())
        insert(taken);
}

void MaskEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString taken = takenText(event->commitString());
    if (taken == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent composed(event->preeditString(), event->attributes());
    composed.setCommitString(taken, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&composed);
    event->setAccepted(composed.isAccepted());
}

void MaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    // X11's middle-click paste of the selection.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteTaken(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void MaskEdit::dropEvent(QDropEvent* event) {
    const QMimeData* given = event->mimeData();
    if (!given || !given->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData taken;
    taken.setText(takenText(given->text()));
    QDropEvent dropped(event->position(), event->possibleActions(), &taken, event->buttons(),
                       event->modifiers(), event->type());
    dropped.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&dropped);
    event->setDropAction(dropped.dropAction());
    event->setAccepted(dropped.isAccepted());
}

void MaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    // Its paste takes what Ctrl+V takes. The action is known by its text
    // (Qt names it "edit-paste" only from 6.5 on).
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste") &&
            action->text().section(QLatin1Char('\t'), 0, 0) != QLineEdit::tr("&Paste"))
            continue;
        QObject::disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this] { pasteTaken(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace widgets
