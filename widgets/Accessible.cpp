// Accessible interfaces of the stand-in controls and of line edits, the
// factory that builds them, descriptions, status news, and the focus told
// again after a menu.
#include "widgets/Accessible.h"

#include "widgets/AnalogClock.h"
#include "widgets/Controls.h"
#include "widgets/GifAnimator.h"
#include "x11/X11.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTextLayout>
#include <QValidator>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace widgets {

namespace {

// The actions added to one widget; a child object, so it goes with it.
class ActionList : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    struct Action {
        QString name;
        std::function<void()> run;
    };
    std::vector<Action> actions;
};

ActionList* actionListOf(const QWidget* widget) {
    return widget ? widget->findChild<ActionList*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QStringList actionNamesOf(const QWidget* widget) {
    QStringList names;
    if (const ActionList* list = actionListOf(widget))
        for (const auto& action : list->actions)
            names << action.name;
    return names;
}

bool runActionLater(QWidget* widget, const QString& name) {
    const ActionList* list = actionListOf(widget);
    if (!list)
        return false;
    for (const auto& action : list->actions) {
        if (action.name != name)
            continue;
        QPointer<QWidget> guard(widget);
        QMetaObject::invokeMethod(
            widget,
            [guard, run = action.run] {
                if (guard)
                    run();
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

// A widget's interface with the actions added to it.
class ActionableAccessible : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() + actionNamesOf(widget());
    }
    void doAction(const QString& name) override {
        if (!runActionLater(widget(), name))
            QAccessibleWidget::doAction(name);
    }
};

// Plain windows (not dialogs) are windows named by their title; Qt would
// announce them as nameless fillers.
class WindowAccessible : public ActionableAccessible {
  public:
    explicit WindowAccessible(QWidget* window)
        : ActionableAccessible(window, QAccessible::Window) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return windowCaption(widget());
        // No tooltip in its stead: an empty description is one said already.
        if (t == QAccessible::Description)
            return widget()->accessibleDescription();
        return ActionableAccessible::text(t);
    }
};

// A label speaks its caption as typed and names the field it labels.
class LabelAccessible : public ActionableAccessible {
  public:
    explicit LabelAccessible(QWidget* label)
        : ActionableAccessible(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const Label*>(widget())->text();
        return ActionableAccessible::text(t);
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto found = ActionableAccessible::relations(match);
        QWidget* buddy = static_cast<const Label*>(widget())->buddy();
        if (buddy && (match & QAccessible::Labelled))
            found.append({QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        return found;
    }
};

// A text that screen readers may read but not change.
class ReadOnlyText : public QAccessibleTextInterface {
  public:
    virtual QString wholeText() const = 0;

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return wholeText().mid(start, end - start); }
    int characterCount() const override { return int(wholeText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
};

// The clock is named by the time it shows, "14 heures 05", and that is its
// text too: Orca says a named object's name, never its text.
class ClockAccessible : public QAccessibleWidget, public ReadOnlyText {
  public:
    explicit ClockAccessible(QWidget* clock) : QAccessibleWidget(clock, QAccessible::StaticText) {}
    QString wholeText() const override {
        return static_cast<const AnalogClock*>(widget())->spokenTime();
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return wholeText();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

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

// The news of a status panel or a dialog: the text its notification
// carries, and whether it waits for the window to be active for the first
// time (news told before the window is on screen reaches no one). A child
// object of the panel or the dialog.
class StatusNews : public QObject {
    Q_OBJECT
  public:
    explicit StatusNews(QWidget* host) : QObject(host), panel_(host) {}

    QString text;

    // Takes `news` as the text and tells it now, or once the window is
    // first active.
    void announce(const QString& news);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate) {
            windowWasActive_ = true;
            window_->removeEventFilter(this);
            if (pending_) {
                // After the activation and its focus events, so that a
                // screen reader says the window first and the news after;
                // unless newer news has been told meanwhile.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (pending_)
                            tell();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

  private:
    void tell();

    QWidget* panel_;
    QPointer<QWidget> window_;
    bool windowWasActive_ = false;
    bool pending_ = false;
};

StatusNews* statusNewsOf(const QWidget* panel) {
    return panel ? panel->findChild<StatusNews*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The news itself, as the one label inside the notification: Orca builds
// its braille message and the entry of its notification history from the
// labels a notification holds, and speaks them too.
class AnnouncementText : public QAccessibleInterface {
  public:
    AnnouncementText(QWidget* panel, QAccessibleInterface* notification)
        : panel_(panel), notification_(notification) {}
    bool isValid() const override { return panel_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return notification_->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return notification_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const StatusNews* news = statusNewsOf(panel_);
        return t == QAccessible::Name && news ? news->text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return notification_->rect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override { return notification_->state(); }

  private:
    QPointer<QWidget> panel_;
    QAccessibleInterface* notification_; // owns this one
};

// What a status panel or a dialog says when its news changes: a
// notification, which screen readers speak wherever the focus is (in a
// status bar, without its role). It has no name of its own:
// Orca leaves out of its braille message and history any label whose text
// the notification's name already holds.
class Announcement : public QAccessibleInterface {
  public:
    explicit Announcement(QWidget* panel) : panel_(panel) {}
    ~Announcement() override {
        if (textId_)
            QAccessible::deleteAccessibleInterface(textId_);
    }
    bool isValid() const override { return panel_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* parentInterface = parent();
        return parentInterface ? parentInterface->window() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override {
        return rect().contains(x, y) ? newsText() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return panel_ ? QAccessible::queryAccessibleInterface(panel_) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? newsText() : nullptr;
    }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return textId_ && child == QAccessible::accessibleInterface(textId_) ? 0 : -1;
    }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        return panel_ ? QRect(panel_->mapToGlobal(QPoint(0, 0)), panel_->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !panel_ || !panel_->isVisible();
        s.readOnly = true;
        return s;
    }

    // The label that carries the news.
    QAccessibleInterface* newsText() const {
        if (!textId_)
            textId_ = QAccessible::registerAccessibleInterface(
                new AnnouncementText(panel_, const_cast<Announcement*>(this)));
        return QAccessible::accessibleInterface(textId_);
    }

  private:
    QPointer<QWidget> panel_;
    mutable QAccessible::Id textId_ = 0;
};

// A status panel is a status bar that holds the notification carrying its
// news; the news is said there only, not again by the status bar (a screen
// reader that reads the bar reads its child too). Other panels are plain
// panes.
class PanelAccessible : public QAccessibleWidget {
  public:
    explicit PanelAccessible(QWidget* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}
    ~PanelAccessible() override {
        if (announcementId_)
            QAccessible::deleteAccessibleInterface(announcementId_);
    }
    QAccessible::Role role() const override {
        return isStatus() ? QAccessible::StatusBar : QAccessible::Pane;
    }
    int childCount() const override {
        return QAccessibleWidget::childCount() + (isStatus() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        if (isStatus() && index == QAccessibleWidget::childCount())
            return announcement();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (isStatus() && announcementId_ &&
            child == QAccessible::accessibleInterface(announcementId_))
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* announcement() const {
        if (!announcementId_)
            announcementId_ = QAccessible::registerAccessibleInterface(new Announcement(widget()));
        return QAccessible::accessibleInterface(announcementId_);
    }

  private:
    bool isStatus() const { return static_cast<const Panel*>(widget())->isStatus(); }
    mutable QAccessible::Id announcementId_ = 0;
};

// A dialog without its purely drawn shapes among its children, and, once
// it has had news (announceInDialog), the notification that carries it.
class DialogAccessible : public QAccessibleWidget {
  public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}
    ~DialogAccessible() override {
        if (announcementId_)
            QAccessible::deleteAccessibleInterface(announcementId_);
    }
    int childCount() const override { return int(shownChildren().size()) + (hasNews() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = shownChildren();
        if (hasNews() && index == children.size())
            return announcement();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (announcementId_ && child == QAccessible::accessibleInterface(announcementId_))
            return int(shownChildren().size());
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shownChildren().indexOf(static_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* found = QAccessibleWidget::childAt(x, y);
        if (found && found->object() && found->object()->isWidgetType() &&
            isDecoration(static_cast<QWidget*>(found->object())))
            return nullptr;
        return found;
    }

    QAccessibleInterface* announcement() const {
        if (!announcementId_)
            announcementId_ = QAccessible::registerAccessibleInterface(new Announcement(widget()));
        return QAccessible::accessibleInterface(announcementId_);
    }

  private:
    bool hasNews() const { return statusNewsOf(widget()); }
    // The same children Qt lists, less the decorations.
    QList<QWidget*> shownChildren() const {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || qobject_cast<QFocusFrame*>(child) ||
                qobject_cast<QMenu*>(child) || isDecoration(child) ||
                child->objectName() == QLatin1String("qt_rubberband"))
                continue;
            shown.append(child);
        }
        return shown;
    }
    mutable QAccessible::Id announcementId_ = 0;
};

void StatusNews::announce(const QString& news) {
    text = news;
    QWidget* window = panel_->window();
    if (windowWasActive_ || window->isActiveWindow()) {
        windowWasActive_ = true;
        pending_ = false;
        tell();
        return;
    }
    pending_ = true;
    if (window_ != window) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        window->installEventFilter(this);
    }
}

void StatusNews::tell() {
    pending_ = false;
    QAccessibleInterface* host = QAccessible::queryAccessibleInterface(panel_);
    Announcement* notification = nullptr;
    if (auto* status = dynamic_cast<PanelAccessible*>(host);
        status && static_cast<Panel*>(panel_)->isStatus())
        notification = static_cast<Announcement*>(status->announcement());
    else if (auto* dialog = dynamic_cast<DialogAccessible*>(host))
        notification = static_cast<Announcement*>(dialog->announcement());
    if (!notification)
        return;
    // The label's new name first, for the readers that keep names, then
    // the showing that has them say it.
    QAccessibleEvent renamed(notification->newsText(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const auto is = [&](const QMetaObject& meta) {
        return className == QLatin1String(meta.className());
    };
    if (is(Label::staticMetaObject))
        return new LabelAccessible(widget);
    if (is(GifAnimator::staticMetaObject))
        return new ActionableAccessible(widget, QAccessible::Animation);
    if (is(AnalogClock::staticMetaObject))
        return new ClockAccessible(widget);
    if (is(Panel::staticMetaObject))
        return new PanelAccessible(widget);
    if (is(QDialog::staticMetaObject))
        return new DialogAccessible(widget);
    // Every line edit but a spin box's, which its spin box describes.
    if (is(QLineEdit::staticMetaObject) &&
        widget->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return new LineEditAccessible(widget);
    // Reached only for classes that nothing else described.
    if (is(QWidget::staticMetaObject) && widget->isWindow())
        return new WindowAccessible(widget);
    return nullptr;
}

// The words of a text, for comparing texts: lower case, without accents.
QStringList wordsOf(const QString& text) {
    // By hand rather than with regular expressions: compiling those cost
    // more than all the rest of the screen-reader set-up at start.
    QStringList words;
    QString word;
    for (const char32_t c : text.normalized(QString::NormalizationForm_D).toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        if (QChar::isLetterOrNumber(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words += word.toLower();
            word.clear();
        }
    }
    if (!word.isEmpty())
        words += word.toLower();
    return words;
}

// The words that carry a text's meaning: those of three letters or more,
// or all of them in a text that has none ("Hé ho !").
QSet<QString> significantWords(const QString& text) {
    const QStringList words = wordsOf(text);
    QSet<QString> longWords;
    for (const QString& word : words)
        if (word.size() >= 3)
            longWords.insert(word);
    return longWords.isEmpty() ? QSet<QString>(words.begin(), words.end()) : longWords;
}

// Keeps a description with the widget's tooltip in it when the tooltip adds
// something. A window's description heard once is dropped for good when
// its first activation is over.
class Description : public QObject {
    Q_OBJECT
  public:
    Description(QWidget* widget, const QString& description, bool once)
        : QObject(widget), widget_(widget), description_(description), once_(once),
          active_(widget->isActiveWindow()) {
        widget->installEventFilter(this);
        // Keys and clicks go to the window's controls.
        if (once_)
            qApp->installEventFilter(this);
        apply();
    }
    void setDescription(const QString& description) {
        description_ = description;
        apply();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::ToolTipChange)
            apply();
        if (!once_ || dropped_)
            return false;
        switch (event->type()) {
        case QEvent::WindowActivate:
            if (watched == widget_)
                active_ = true;
            break;
        case QEvent::WindowDeactivate:
            if (watched == widget_ && active_)
                drop();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            if (active_ && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == widget_)
                drop();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    void apply() {
        if (dropped_)
            return;
        const QString tip = widget_->toolTip().simplified();
        QString text = description_;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget_);
        const QString name = iface ? iface->text(QAccessible::Name) : widget_->accessibleName();
        if (!tip.isEmpty() && tooltipAddsToDescription(tip, name, description_)) {
            if (!text.isEmpty())
                text +=
                    text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
            text += QStringLiteral("Info-bulle : ") + tip;
        }
        widget_->setAccessibleDescription(text);
    }
    void drop() {
        dropped_ = true;
        qApp->removeEventFilter(this);
        widget_->setAccessibleDescription(QString());
    }

    QWidget* widget_;
    QString description_;
    const bool once_;
    bool active_;
    bool dropped_ = false;
};

Description* descriptionOf(QWidget* widget) {
    return widget->findChild<Description*>(QString(), Qt::FindDirectChildrenOnly);
}

// Waits for its window to hold the focus window again, then tells screen
// readers where the focus is, once.
class FocusTeller : public QObject {
    Q_OBJECT
  public:
    explicit FocusTeller(QWidget* window) : QObject(window), window_(window) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
            if (focused && focused == window_->windowHandle())
                tell();
        });
        // Already back: after the events of its return.
        if (QGuiApplication::focusWindow() &&
            QGuiApplication::focusWindow() == window->windowHandle())
            QMetaObject::invokeMethod(this, &FocusTeller::tell, Qt::QueuedConnection);
    }

  private:
    void tell() {
        // Not yet, or no longer (a window of its own opened meanwhile).
        if (told_ || !window_->windowHandle() ||
            QGuiApplication::focusWindow() != window_->windowHandle())
            return;
        told_ = true;
        QWidget* focus = window_->focusWidget();
        QAccessibleEvent event(focus ? focus : window_, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
        deleteLater();
    }

    QWidget* window_;
    bool told_ = false;
};

// When Qt's bridge last gave up waiting for the screen reader, and the keys
// dropped as the reader's (when the X server sent each key: x11).
class ScreenReaderKeys : public QObject {
  public:
    using QObject::QObject;
    ~ScreenReaderKeys() override { instance_ = nullptr; }

    void install() {
        instance_ = this;
        x11::noteKeyPresses();
        qApp->installEventFilter(this);
        previousHandler_ = qInstallMessageHandler(&ScreenReaderKeys::heard);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease)
            return dropped_.remove(key->nativeScanCode());
        using namespace std::chrono;
        const std::optional<steady_clock::time_point> sent =
            x11::lastKeyPress(key->nativeScanCode());
        const qint64 waited =
            sent ? qint64(duration_cast<milliseconds>(steady_clock::now() - *sent).count()) : -1;
        // The bridge, giving up on one key, sends on every key it holds.
        const bool gaveUp = sent && gaveUp_ && *gaveUp_ >= *sent;
        if (!leftToScreenReader(key->key(), key->modifiers(), event->spontaneous(), waited, gaveUp))
            return false;
        dropped_.insert(key->nativeScanCode());
        return true;
    }

  private:
    // Qt's bridge says when it gave up waiting ("QSpiApplication::
    // keyEventError"), before it sends the keys on; the message goes on to
    // the handler that was there before.
    static void heard(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (instance_ && text.contains(QLatin1String("QSpiApplication::keyEventError")))
            instance_->gaveUp_ = std::chrono::steady_clock::now();
        if (instance_ && instance_->previousHandler_)
            instance_->previousHandler_(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }

    static inline ScreenReaderKeys* instance_ = nullptr;
    QtMessageHandler previousHandler_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> gaveUp_;
    QSet<quint32> dropped_;
};

} // namespace

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

void addAccessibleAction(QWidget* widget, const QString& name, std::function<void()> run) {
    ActionList* list = actionListOf(widget);
    if (!list)
        list = new ActionList(widget);
    list->actions.push_back({name, std::move(run)});
}

void describeWithTooltip(QWidget* widget, const QString& description) {
    if (Description* kept = descriptionOf(widget))
        kept->setDescription(description);
    else
        new Description(widget, description, false);
}

void describeWindowOnce(QWidget* window, const QString& description) {
    if (Description* kept = descriptionOf(window))
        kept->setDescription(description);
    else
        new Description(window, description, true);
}

bool tooltipAddsToDescription(const QString& tooltip, const QString& name,
                              const QString& description) {
    const QStringList nameWords = wordsOf(name);
    const QStringList descriptionWords = wordsOf(description);
    const QSet<QString> said = QSet<QString>(nameWords.begin(), nameWords.end()) +
                               QSet<QString>(descriptionWords.begin(), descriptionWords.end());
    const QSet<QString> tip = significantWords(tooltip);
    return std::any_of(tip.begin(), tip.end(),
                       [&](const QString& word) { return !said.contains(word); });
}

void announceStatus(Panel* panel, const QString& text) {
    StatusNews* news = statusNewsOf(panel);
    if (!news)
        news = new StatusNews(panel);
    news->announce(text);
}

void announceInDialog(QWidget* widget, const QString& message) {
    auto* dialog = qobject_cast<QDialog*>(widget->window());
    if (!dialog || message.isEmpty())
        return;
    StatusNews* news = statusNewsOf(dialog);
    if (!news)
        news = new StatusNews(dialog);
    news->announce(message);
}

QString dialogNews(const QWidget* dialog) {
    const StatusNews* news = statusNewsOf(dialog);
    return news ? news->text : QString();
}

bool leftToScreenReader(int key, Qt::KeyboardModifiers modifiers, bool spontaneous, qint64 waited,
                        bool bridgeGaveUp) {
    return key == Qt::Key_Enter && (modifiers & Qt::KeypadModifier) && !spontaneous &&
           waited >= 0 && (waited >= kScreenReaderKeyWait || bridgeGaveUp);
}

void keepScreenReaderKeys() {
    static ScreenReaderKeys* keys = [] {
        auto* made = new ScreenReaderKeys(qApp);
        made->install();
        return made;
    }();
    (void)keys;
}

void tellFocusWhenBack(QWidget* window) {
    if (!window->findChild<FocusTeller*>(QString(), Qt::FindDirectChildrenOnly))
        new FocusTeller(window);
}

QString statusText(const Panel* panel) {
    const StatusNews* news = statusNewsOf(panel);
    return news ? news->text : QString();
}

} // namespace widgets

#include "Accessible.moc"
