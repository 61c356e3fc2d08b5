// The interface of every line edit: Qt's, but with one text run covering
// the whole text and character rectangles as the field draws them.
#include "widgets/LineEditAccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QTextLayout>
#include <QValidator>
#include <QtMath>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace widgets {

namespace {

// A line edit as Qt describes it, but for its text attributes: Qt gives an
// empty run at each offset, and Orca 43, which builds the line it speaks
// from those runs, then drops the last character ("01/04/200"). Here one
// run, with no attribute, covers the whole text.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
  public:
    explicit LineEditAccessible(QWidget* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QString text(QAccessible::Text t) const override {
        QString str;
        if (t == QAccessible::Value)
            str = lineEdit()->displayText();
        if (str.isEmpty())
            str = QAccessibleWidget::text(t);
        if (str.isEmpty() && t == QAccessible::Description)
            str = lineEdit()->placeholderText();
        return str;
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        replaceWhole(text);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.readOnly = lineEdit()->isReadOnly();
        state.passwordEdit = lineEdit()->echoMode() != QLineEdit::Normal;
        state.selectableText = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !lineEdit()->hasSelectedText())
            return;
        *start = lineEdit()->selectionStart();
        *end = *start + int(lineEdit()->selectedText().size());
    }
    int selectionCount() const override { return lineEdit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            lineEdit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0)
            lineEdit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return lineEdit()->cursorPosition(); }
    void setCursorPosition(int position) override { lineEdit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        if (start > end)
            return {};
        return lineEdit()->displayText().mid(start, end - start);
    }
    int characterCount() const override { return int(lineEdit()->displayText().size()); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        return QAccessibleTextInterface::textBeforeOffset(caretIfAsked(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        return QAccessibleTextInterface::textAfterOffset(caretIfAsked(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return QAccessibleTextInterface::textAtOffset(caretIfAsked(offset), type, start, end);
    }
    QRect characterRect(int offset) const override {
        const Places places = characterPlaces();
        if (offset < 0 || offset >= places.count())
            return {};
        QRect rect(places.left(offset), places.top, places.width(offset), places.height);
        rect.moveTo(lineEdit()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    // The character whose rectangle holds the point (not the nearest caret
    // place, which is the next character's over a character's right half);
    // -1 off the text.
    int offsetAtPoint(const QPoint& point) const override {
        const Places places = characterPlaces();
        const QPoint local = lineEdit()->mapFromGlobal(point);
        const bool onLine = (local.y() >= places.top && local.y() < places.top + places.height) ||
                            (local.y() >= 0 && local.y() < lineEdit()->height());
        if (!onLine)
            return -1;
        for (int offset = 0; offset < places.count(); ++offset)
            if (local.x() >= places.left(offset) &&
                local.x() < places.left(offset) + places.width(offset))
                return offset;
        return -1;
    }
    void scrollToSubstring(int start, int end) override {
        lineEdit()->setCursorPosition(end);
        lineEdit()->setCursorPosition(start);
    }

    // QAccessibleEditableTextInterface: changes go through the field's
    // validator, as a typed change would.
    void deleteText(int start, int end) override {
        replaceWhole(lineEdit()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override {
        replaceWhole(lineEdit()->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override {
        replaceWhole(lineEdit()->text().replace(start, end - start, text));
    }

  private:
    // Where the field draws its characters, in its own coordinates: the
    // caret places, whole pixels, from before the first character to after
    // the last. characterRect and offsetAtPoint both read them, so that a
    // character's rectangle always leads back to that character.
    struct Places {
        std::vector<int> edges;
        int top = 0;
        int height = 0;
        int count() const { return int(edges.size()) - 1; }
        int left(int offset) const { return std::min(edges[offset], edges[offset + 1]); }
        int width(int offset) const { return std::abs(edges[offset + 1] - edges[offset]); }
    };
    Places characterPlaces() const;

    QLineEdit* lineEdit() const { return static_cast<QLineEdit*>(widget()); }
    // -2 names the caret.
    int caretIfAsked(int offset) const { return offset == -2 ? cursorPosition() : offset; }
    void replaceWhole(const QString& text) {
        QString next = text;
        if (const QValidator* validator = lineEdit()->validator()) {
            int position = int(next.size());
            if (validator->validate(next, position) != QValidator::Acceptable)
                return;
        }
        lineEdit()->setText(next);
    }
};

// Qt's caret rectangle starts this many pixels left of the caret's line.
constexpr int kCaretRectLead = 5;

// The field's text laid out as the field lays it out (its font, its
// direction, one line), placed by the caret, which Qt places for the
// field's frame, margins, alignment and scrolling: each character's edges
// as drawn, in any face and at any scale, where sums of rounded advances
// drift from the drawn text by a pixel a character.
LineEditAccessible::Places LineEditAccessible::characterPlaces() const {
    const QLineEdit* edit = lineEdit();
    const QString shown = edit->displayText();
    QTextLayout layout(shown, edit->font());
    QTextOption option = layout.textOption();
    option.setTextDirection(edit->layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int origin = caret.x() + kCaretRectLead - qRound(line.cursorToX(edit->cursorPosition()));
    Places places;
    places.top = caret.y();
    places.height = qCeil(line.height());
    places.edges.reserve(size_t(shown.size()) + 1);
    for (int position = 0; position <= shown.size(); ++position)
        places.edges.push_back(origin + qRound(line.cursorToX(position)));
    return places;
}

} // namespace

QAccessibleInterface* makeLineEditAccessible(QWidget* edit) {
    return new LineEditAccessible(edit);
}

} // namespace widgets
