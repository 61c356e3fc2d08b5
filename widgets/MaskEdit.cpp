// The masked date field: fitting texts into the mask, Enter and Esc.
#include "widgets/MaskEdit.h"

#include "services/DateText.h"
#include "widgets/Accessible.h"

#include <QKeyEvent>
#include <QValidator>

namespace widgets {

namespace {

// Digits of any script, typed, pasted or set, become Latin digits (the
// mask takes any decimal digit): the date texts, their parsing and the
// settings file know only those.
class LatinDigits : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar& c : input)
            if (c.isDigit() && c.unicode() > 0x7f)
                c = QChar(u'0' + c.digitValue());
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
    QLineEdit::setText(text);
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
    QLineEdit::keyPressEvent(event);
}

} // namespace widgets
