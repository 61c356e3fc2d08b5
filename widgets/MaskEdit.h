// A date field: a ten-character text "dd/mm/yyyy" whose digit positions show
// "_" until filled, the separators fixed; digits of any script, typed,
// pasted, dropped or set, stand as Latin digits, and other number characters
// and invisible format characters (direction marks) are left out before the
// mask places the rest. OnChange runs once for every real
// change of the text, typed or set by the program; OnKeyPress sees Enter
// first and may consume it. Esc brings back the text the field had when it
// got the focus or when the program last set it. Without the focus its caret
// stays on the first digit. The text is read as a date once, at each change.
#pragma once

#include "calendar/Quantiem.h"

#include <QClipboard>
#include <QLineEdit>
#include <functional>
#include <optional>

namespace widgets {

class MaskEdit : public QLineEdit {
    Q_OBJECT
    // Shadows QLineEdit's property so that stored settings go through
    // setDateText.
    Q_PROPERTY(QString text READ Text WRITE setDateText)
  public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // The text as shown, "_" in every unfilled position.
    QString Text() const { return displayText(); }
    // Sets the text as the program does: fitted into the mask, and it becomes
    // the text that Esc returns to. (QLineEdit::setText only shows a text.)
    void setDateText(const QString& text);
    // The date the text names when it is an acceptable one (readDateText),
    // nothing while it is not; read when the text last changed.
    const std::optional<Quantiem::Date>& date() const { return date_; }

    std::function<void()> OnChange;
    // Receives Enter as its key (Qt::Key_Return or Qt::Key_Enter); setting
    // it to 0 consumes it.
    std::function<void(int& key)> OnKeyPress;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The ways text comes in besides the program's: each gives the mask
    // only what the field takes.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void textMayHaveChanged();
    void pasteTaken(QClipboard::Mode mode);
    // Coming by Tab or Shift+Tab, QLineEdit puts the caret on the mask's
    // first digit and tells screen readers so before Qt tells them that the
    // field has the focus; Orca then takes the caret's news for the focus
    // and says nothing of the field. While the field has no focus its caret
    // waits there already, so that getting the focus moves nothing.
    void parkCaret();
    static constexpr int kFirstDigit = 0;

    QString lastText_;
    QString revertText_;
    std::optional<Quantiem::Date> date_;
};

} // namespace widgets
