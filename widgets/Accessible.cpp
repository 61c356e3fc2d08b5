// Accessible interfaces of the stand-in controls and the factory that builds them.
#include "Accessible.h"

#include "AnalogClock.h"
#include "Controls.h"
#include "GifAnimator.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QEvent>
#include <QFocusFrame>
#include <QMenu>
#include <QPointer>
#include <vector>

namespace platform {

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

// The clock's text is the time it shows, "14 h 05".
class ClockAccessible : public QAccessibleWidget, public ReadOnlyText {
  public:
    explicit ClockAccessible(QWidget* clock) : QAccessibleWidget(clock, QAccessible::StaticText) {}
    QString wholeText() const override {
        return static_cast<const AnalogClock*>(widget())->spokenTime();
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

// What a status panel says when its text changes: a notification, which
// screen readers speak wherever the focus is.
class Announcement : public QAccessibleInterface {
  public:
    explicit Announcement(QWidget* panel) : panel_(panel) {}
    bool isValid() const override { return panel_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* parentInterface = parent();
        return parentInterface ? parentInterface->window() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return panel_ ? QAccessible::queryAccessibleInterface(panel_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && panel_ ? panel_->accessibleName() : QString();
    }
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

  private:
    QPointer<QWidget> panel_;
};

// A status panel is a status bar whose text is its accessible name; it holds
// the notification that says the text anew. Other panels are plain panes.
class PanelAccessible : public QAccessibleWidget, public ReadOnlyText {
  public:
    explicit PanelAccessible(QWidget* panel) : QAccessibleWidget(panel, QAccessible::Pane) {}
    ~PanelAccessible() override {
        if (announcementId_)
            QAccessible::deleteAccessibleInterface(announcementId_);
    }
    QAccessible::Role role() const override {
        return isStatus() ? QAccessible::StatusBar : QAccessible::Pane;
    }
    QString wholeText() const override { return widget()->accessibleName(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface && isStatus())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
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

// A dialog without its purely drawn shapes among its children.
class DialogAccessible : public QAccessibleWidget {
  public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = shownChildren();
        return index >= 0 && index < children.size()
                   ? QAccessible::queryAccessibleInterface(children.at(index))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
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

  private:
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
};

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
    // Reached only for classes that nothing else described.
    if (is(QWidget::staticMetaObject) && widget->isWindow())
        return new WindowAccessible(widget);
    return nullptr;
}

// Keeps a description with the widget's tooltip in it.
class TooltipDescription : public QObject {
    Q_OBJECT
  public:
    TooltipDescription(QWidget* widget, const QString& description)
        : QObject(widget), widget_(widget), description_(description) {
        widget->installEventFilter(this);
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
        return false;
    }

  private:
    void apply() {
        QString tip = widget_->toolTip().simplified();
        QString text = description_;
        if (!tip.isEmpty() && !description_.contains(tip, Qt::CaseInsensitive)) {
            if (!text.isEmpty())
                text +=
                    text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
            text += QStringLiteral("Info-bulle : ") + tip;
        }
        widget_->setAccessibleDescription(text);
    }
    QWidget* widget_;
    QString description_;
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
    if (auto* kept = widget->findChild<TooltipDescription*>(QString(), Qt::FindDirectChildrenOnly))
        kept->setDescription(description);
    else
        new TooltipDescription(widget, description);
}

void announceStatus(Panel* panel, const QString& text) {
    const QString old = panel->accessibleName();
    panel->setAccessibleName(text);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(panel);
    auto* status = dynamic_cast<PanelAccessible*>(iface);
    if (!status || !panel->isStatus())
        return;
    QAccessibleTextUpdateEvent changed(panel, 0, old, text);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent shown(status->announcement(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace platform

#include "Accessible.moc"
