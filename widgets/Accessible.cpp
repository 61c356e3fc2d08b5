// The control-independent accessibility: the factory and the interfaces the
// controls register with it, actions, windows, dialogs, descriptions, the
// focus told again after a menu and a screen reader's late keys.
#include "widgets/Accessible.h"

#include "widgets/AccessibleNews.h"
#include "widgets/LineEditAccessible.h"
#include "widgets/NativeWindow.h"
#include "widgets/WindowCaption.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace widgets {

namespace {

// Silent unless QT_LOGGING_RULES turns it on: the keys left to a screen
// reader, and why.
Q_LOGGING_CATEGORY(lcAccess, "zolvar.access", QtWarningMsg)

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

// The interfaces the controls have the factory build, each for the exact
// class of its control, and the classes left out of dialogs.
std::vector<std::pair<const QMetaObject*, AccessibleMaker>>& controlMakers() {
    static std::vector<std::pair<const QMetaObject*, AccessibleMaker>> makers;
    return makers;
}

std::vector<const QMetaObject*>& decorationClasses() {
    static std::vector<const QMetaObject*> classes;
    return classes;
}

// As qobject_cast would tell of a registered decoration class.
bool isDecoration(const QWidget* widget) {
    const QMetaObject* meta = widget->metaObject();
    const auto& classes = decorationClasses();
    return std::any_of(classes.begin(), classes.end(), [meta](const QMetaObject* decoration) {
        return meta->inherits(decoration);
    });
}

void noteDescriptionRead(QWidget* window);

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
        if (t == QAccessible::Description) {
            noteDescriptionRead(widget());
            return widget()->accessibleDescription();
        }
        return ActionableAccessible::text(t);
    }
};

// A dialog without its purely drawn shapes among its children, and, once
// it has had news (announceInDialog), the notification that carries it.
class DialogAccessible : public QAccessibleWidget, public NewsCarrier {
  public:
    explicit DialogAccessible(QWidget* dialog)
        : QAccessibleWidget(dialog, QAccessible::Dialog), news_(dialog) {}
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
        if (news_.holds(child))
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

    QAccessibleInterface* announcement() const { return news_.notification(); }
    QAccessibleInterface* newsNotification() const override { return announcement(); }

  private:
    bool hasNews() const { return widgets::hasNews(widget()); }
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
    NewsSlot news_;
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const auto is = [&](const QMetaObject& meta) {
        return className == QLatin1String(meta.className());
    };
    // The controls' classes first; each is matched by its exact name, so
    // no two entries, here or below, answer for the same class.
    for (const auto& [meta, make] : controlMakers())
        if (is(*meta))
            return make(widget);
    if (is(QDialog::staticMetaObject))
        return new DialogAccessible(widget);
    // Every line edit but a spin box's, which its spin box describes.
    if (is(QLineEdit::staticMetaObject) &&
        widget->objectName() != QLatin1String("qt_spinbox_lineedit"))
        return makeLineEditAccessible(widget);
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

// The set-up that only assistive tools read, waiting for one to be active:
// most desktops run none, and comparing words costs more at start than all
// the rest of the screen-reader set-up. Qt tells of an activation before it
// answers the tool's first question.
class AssistiveToolWait : public QAccessible::ActivationObserver {
  public:
    static AssistiveToolWait& instance() {
        static AssistiveToolWait wait;
        return wait;
    }
    bool active() const { return active_; }
    void add(QObject* owner, std::function<void()> run) {
        waiting_.push_back({owner, std::move(run)});
    }
    void accessibilityActiveChanged(bool active) override {
        active_ = active;
        if (!active)
            return;
        // Taken first: a run may add another.
        auto due = std::exchange(waiting_, {});
        for (auto& [owner, run] : due)
            if (owner)
                run();
    }

  private:
    AssistiveToolWait() : active_(QAccessible::isActive()) {
        QAccessible::installActivationObserver(this);
    }
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
    bool active_;
};

// Keeps a description with the widget's tooltip in it when the tooltip adds
// something. A window's description heard once is dropped for good when the
// activation in which an assistive tool first read it is over: however late
// the tool starts, it is heard once.
class Description : public QObject {
    Q_OBJECT
  public:
    Description(QWidget* widget, const QString& description, bool once)
        : QObject(widget), widget_(widget), description_(description), once_(once) {
        widget->installEventFilter(this);
        apply();
    }
    void setDescription(const QString& description) {
        description_ = description;
        apply();
    }
    // A tool has read the description: it goes when this activation ends.
    void read() {
        if (!once_ || read_ || dropped_ || !assistiveToolActive())
            return;
        read_ = true;
        // Keys and clicks go to the window's controls.
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::ToolTipChange)
            apply();
        if (!read_ || dropped_)
            return false;
        switch (event->type()) {
        case QEvent::WindowDeactivate:
            if (watched == widget_)
                drop();
            break;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == widget_)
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
        if (!assistiveToolActive()) {
            // The plain description until a tool reads it.
            if (widget_->accessibleDescription() != description_)
                widget_->setAccessibleDescription(description_);
            if (!waiting_) {
                waiting_ = true;
                whenAssistiveToolActive(this, [this] {
                    waiting_ = false;
                    apply();
                });
            }
            return;
        }
        const QString tip = widget_->toolTip().simplified();
        QString text = description_;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget_);
        const QString name = iface ? iface->text(QAccessible::Name) : widget_->accessibleName();
        if (!tip.isEmpty() && tooltipAddsToDescription(tip, name, description_)) {
            if (!text.isEmpty())
                text +=
                    text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
            text += QCoreApplication::translate("widgets::Accessible", "Info-bulle : %1").arg(tip);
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
    bool read_ = false;
    bool dropped_ = false;
    bool waiting_ = false;
};

Description* descriptionOf(QWidget* widget) {
    return widget->findChild<Description*>(QString(), Qt::FindDirectChildrenOnly);
}

void noteDescriptionRead(QWidget* window) {
    if (Description* description = descriptionOf(window))
        description->read();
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
// dropped as the reader's (when the window system sent each key).
class ScreenReaderKeys : public QObject {
  public:
    using QObject::QObject;
    ~ScreenReaderKeys() override { instance_ = nullptr; }

    void install() {
        instance_ = this;
        noteKeyPresses();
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
        const std::optional<steady_clock::time_point> sent = lastKeyPress(key->nativeScanCode());
        const qint64 waited =
            sent ? qint64(duration_cast<milliseconds>(steady_clock::now() - *sent).count()) : -1;
        // The bridge, giving up on one key, sends on every key it holds.
        const bool gaveUp = sent && gaveUp_ && *gaveUp_ >= *sent;
        if (!leftToScreenReader(key->key(), key->modifiers(), event->spontaneous(), waited, gaveUp))
            return false;
        qCInfo(lcAccess) << "key" << Qt::hex << key->key() << "dropped: sent on" << waited
                         << "ms late by the accessibility bridge"
                         << (gaveUp ? "after it gave up waiting" : "")
                         << "; the screen reader's to act on";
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

QStringList ActionableAccessible::actionNames() const {
    return QAccessibleWidget::actionNames() + actionNamesOf(widget());
}

void ActionableAccessible::doAction(const QString& name) {
    if (!runActionLater(widget(), name))
        QAccessibleWidget::doAction(name);
}

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

void describeAccessibleClass(const QMetaObject& meta, AccessibleMaker make) {
    installAccessibleFactory();
    auto& makers = controlMakers();
    if (std::none_of(makers.begin(), makers.end(),
                     [&meta](const auto& entry) { return entry.first == &meta; }))
        makers.emplace_back(&meta, make);
}

void leaveOutOfDialogs(const QMetaObject& meta) {
    installAccessibleFactory();
    auto& classes = decorationClasses();
    if (std::find(classes.begin(), classes.end(), &meta) == classes.end())
        classes.push_back(&meta);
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

bool leftToScreenReader(int key, Qt::KeyboardModifiers modifiers, bool spontaneous, qint64 waited,
                        bool bridgeGaveUp) {
    return key == Qt::Key_Enter && (modifiers & Qt::KeypadModifier) && !spontaneous &&
           waited >= 0 && (waited >= kScreenReaderKeyWait || bridgeGaveUp);
}

void keepScreenReaderKeys() {
    static const bool asked = [] {
        // Only a screen reader's bridge holds keys back.
        whenAssistiveToolActive(qApp, [] { (new ScreenReaderKeys(qApp))->install(); });
        return true;
    }();
    (void)asked;
}

bool assistiveToolActive() {
    return AssistiveToolWait::instance().active();
}

void whenAssistiveToolActive(QObject* owner, std::function<void()> run) {
    if (assistiveToolActive())
        run();
    else
        AssistiveToolWait::instance().add(owner, std::move(run));
}

void tellFocusWhenBack(QWidget* window) {
    if (!window->findChild<FocusTeller*>(QString(), Qt::FindDirectChildrenOnly))
        new FocusTeller(window);
}

} // namespace widgets

#include "Accessible.moc"
