// What keyboard-only and screen-reader users get on the main window beyond
// Qt's defaults.
#include "main_window/Unit1Access.h"

#include "main_window/Unit1.h"
#include "services/Services.h"
#include "widgets/Accessible.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>
#include <array>

namespace {

// The features a mouse user starts with a double-click, each with the
// control that offers it, in the order of the keyboard menu.
struct Feature {
    const char* entry; // a source text, "&" before the menu's letter
    QWidget* (*owner)(TForm1*);
    void (TForm1::*run)();
};
const std::array<Feature, 3> kFeatures{{
    {QT_TRANSLATE_NOOP("TForm1", "Modifier le &libellé"),
     [](TForm1* f) -> QWidget* { return f->Label3; }, &TForm1::Label3DblClick},
    {QT_TRANSLATE_NOOP("TForm1", "Modifier le &titre"), [](TForm1* f) -> QWidget* { return f; },
     &TForm1::FormDblClick},
    {QT_TRANSLATE_NOOP("TForm1", "Ouvrir &Vevar"),
     [](TForm1* f) -> QWidget* { return f->RxGIFAnimator1; }, &TForm1::RxGIFAnimator1DblClick},
}};

QString entryText(const Feature& feature) {
    return TForm1::tr(feature.entry);
}

QString actionName(const Feature& feature) {
    return entryText(feature).remove(QLatin1Char('&'));
}

void showFeatureMenu(TForm1* form) {
    // On the heap: deleted once the keys that close it have been answered.
    auto* menu = new QMenu(form);
    menu->setObjectName(QStringLiteral("FeatureMenu"));
    for (std::size_t i = 0; i < kFeatures.size(); ++i)
        menu->addAction(entryText(kFeatures[i]))->setData(int(i));
    QWidget* anchor = form->focusWidget();
    if (!anchor || (anchor != form && !form->isAncestorOf(anchor)))
        anchor = form;
    // The menu starts on its first entry, which a screen reader says at once
    // (Qt opens it with none active, and silent). Set once the menu holds
    // the focus window: set before, the news would go nowhere, and Qt tells
    // screen readers of the main window's focus loss as of an activation,
    // which after the entry would be said as the main window coming back.
    const auto startOnFirstEntry = [menu] {
        if (menu->isVisible() && !menu->activeAction() && !menu->actions().isEmpty())
            menu->setActiveAction(menu->actions().constFirst());
    };
    const QMetaObject::Connection focused = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, menu, [menu, startOnFirstEntry](QWindow* w) {
            if (w && w == menu->windowHandle())
                startOnFirstEntry();
        });
    QMetaObject::invokeMethod(
        menu,
        [menu, startOnFirstEntry] {
            if (QGuiApplication::focusWindow() &&
                QGuiApplication::focusWindow() == menu->windowHandle())
                startOnFirstEntry();
        },
        Qt::QueuedConnection);
    const QAction* chosen = menu->exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    QObject::disconnect(focused);
    const int feature = chosen ? chosen->data().toInt() : -1;
    services::deleteOnceKeysAreAnswered(menu);
    // Run after the menu has closed, as the double-click would; a window it
    // opens says where the focus is when it closes.
    if (feature >= 0)
        (form->*kFeatures[std::size_t(feature)].run)();
    else
        widgets::tellFocusWhenBack(form);
}

// The keys a mouse-free user has for what needs the mouse elsewhere.
class KeyboardAccess : public QObject {
  public:
    explicit KeyboardAccess(TForm1* form) : QObject(form), form_(form) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) {
            // The menu key as the platform reports it: the same menu, not
            // the date field's own.
            if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
                return false;
            showFeatureMenu(form_);
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
            (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            showFeatureMenu(form_);
            return true;
        }
        // Enter presses the focused button, as in the dialogs.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            modifiers == Qt::NoModifier) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        return false;
    }

  private:
    TForm1* form_;
};

} // namespace

QStringList featureMenuEntries() {
    QStringList entries;
    for (const Feature& feature : kFeatures)
        entries << entryText(feature);
    return entries;
}

void makeAccessible(TForm1* form) {
    for (const Feature& feature : kFeatures) {
        const auto run = feature.run;
        widgets::addAccessibleAction(feature.owner(form), actionName(feature),
                                     [form, run] { (form->*run)(); });
    }

    // A screen reader's own keys (Orca's where-am-I, KP_Enter) neither
    // refresh nor press a button when they reach the window late.
    widgets::keepScreenReaderKeys();

    auto* keys = new KeyboardAccess(form);
    form->installEventFilter(keys);
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->MsqDate, form->MsqDepart, form->Button1, form->Button2, form->BitBtn1})
        control->installEventFilter(keys);

    form->Label2->setBuddy(form->MsqDate);
    form->Label3->setBuddy(form->MsqDepart);
    form->defil->setStatus(true);

    // The window's description is heard at its first activation only.
    widgets::describeWindowOnce(form, form->accessibleDescription());
    for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        widgets::describeWithTooltip(control, control->accessibleDescription());
}
