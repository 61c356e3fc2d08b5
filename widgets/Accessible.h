// What screen readers are told beyond Qt's defaults, whatever the control:
// the factory the controls register their interfaces with, extra actions,
// descriptions, spoken news, line edits read in full, plain windows named by
// their title, dialogs without their purely drawn shapes, late keys dropped.
// Each control's own interface lives beside the control.
#pragma once

#include "widgets/AccessibleNews.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QtCore/qnamespace.h>
#include <functional>

class QWidget;
struct QMetaObject;

namespace widgets {

// Lets Qt build the interfaces of this library: those the controls register
// and, for every line edit, dialog and plain window, those below. Runs once;
// each control calls it (or describeAccessibleClass) before its first
// accessibility event.
void installAccessibleFactory();

// Builds the interface of one widget of a control's class.
using AccessibleMaker = QAccessibleInterface* (*)(QWidget* widget);

// Has the factory build widgets of exactly the class `meta` with `make`, and
// installs the factory. A control calls it in its constructor, before its
// first accessibility event; later calls for the same class change nothing.
void describeAccessibleClass(const QMetaObject& meta, AccessibleMaker make);

// Leaves widgets of the class `meta`, or of a class derived from it, out of
// their dialog's children (purely drawn shapes), and installs the factory.
void leaveOutOfDialogs(const QMetaObject& meta);

// A widget's interface with the actions added to it (addAccessibleAction).
class ActionableAccessible : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
};

// Offers `run` to assistive tools as an action named `name` of `widget` (a
// Label, a GifAnimator or a window). The action runs once the tool's request
// has been answered, so that a modal window it opens does not hold the tool.
void addAccessibleAction(QWidget* widget, const QString& name, std::function<void()> run);

// Sets a description that also carries the widget's current tooltip, now
// and whenever the tooltip changes, unless the tooltip says nothing that the
// name and the description do not already say. The tooltip is weighed from
// the first activation of an assistive tool on (whenAssistiveToolActive);
// until then the description is the one given.
void describeWithTooltip(QWidget* widget, const QString& description);

// The same for a window whose description is heard once: it is dropped for
// good when the activation in which an assistive tool first read it is over
// (the next key or click in the window, or its deactivation), so that coming
// back to the window from a dialog or a menu says its name only, and a tool
// started at any moment hears it once. Without a tool it stays.
void describeWindowOnce(QWidget* window, const QString& description);

// Whether a tooltip says something that `name` and `description` do not:
// a word (case, accents and punctuation aside) that neither holds, among its
// words of three letters or more, or among all its words when it has no
// such word.
bool tooltipAddsToDescription(const QString& tooltip, const QString& name,
                              const QString& description);

// Keeps a screen reader's keys from acting in the program. Qt's AT-SPI
// bridge holds each key until the screen reader answers whether it takes
// it, but at most `kScreenReaderKeyWait` ms; when it gives up on a key, it
// sends that key and every other it holds on to the program, even those
// the reader took (Orca's where-am-I, KP_Enter, on a loaded machine). From
// the first call on (from the first activation of an assistive tool), a
// keypad Enter sent on that late, or while the bridge gave up, is dropped.
// Without a screen reader, or answered in time, keys come as they are.
void keepScreenReaderKeys();
constexpr qint64 kScreenReaderKeyWait = 100;

// Whether an assistive tool is active, as Qt last told; the first call
// starts listening, before any tool can be told of.
bool assistiveToolActive();

// Runs `run` now when an assistive tool is active, otherwise when one first
// becomes active, unless `owner` is gone by then: for what only such a tool
// reads or needs.
void whenAssistiveToolActive(QObject* owner, std::function<void()> run);

// Whether a key is dropped as the screen reader's: a keypad Enter that the
// bridge sent on (not `spontaneous`) `waited` ms after the X server sent it
// (negative: not from the X server), when that is the bridge's whole wait
// or the bridge gave up on keys since the X server sent it.
bool leftToScreenReader(int key, Qt::KeyboardModifiers modifiers, bool spontaneous, qint64 waited,
                        bool bridgeGaveUp);

// Once `window` holds the focus window again (a popup menu of it has just
// closed), tells screen readers which of its controls has the focus: Qt
// gives the focus back without a word, and Orca, told only that the window
// is active again, would leave the user on the window itself.
void tellFocusWhenBack(QWidget* window);

} // namespace widgets
