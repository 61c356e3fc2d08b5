// What screen readers are told of the stand-in controls beyond Qt's
// defaults: extra actions, the clock named by its time, a spoken status, line
// edits read in full, plain windows as windows named by their title, and no
// purely drawn shapes.
#pragma once

#include <QString>
#include <QtCore/qnamespace.h>
#include <functional>

class QWidget;

namespace widgets {

class Panel;

// Lets Qt build the interfaces below for the stand-in controls and for every
// line edit. Runs once; each control calls it before its first accessibility
// event.
void installAccessibleFactory();

// Offers `run` to assistive tools as an action named `name` of `widget` (a
// Label, a GifAnimator or a window). The action runs once the tool's request
// has been answered, so that a modal window it opens does not hold the tool.
void addAccessibleAction(QWidget* widget, const QString& name, std::function<void()> run);

// Sets a description that also carries the widget's current tooltip, now
// and whenever the tooltip changes, unless the tooltip says nothing that the
// name and the description do not already say.
void describeWithTooltip(QWidget* widget, const QString& description);

// The same for a window whose description is heard once: it is dropped for
// good when its first activation is over (the first key or click in it, or
// its first deactivation), so that coming back to the window from a dialog
// or a menu says its name only.
void describeWindowOnce(QWidget* window, const QString& description);

// Whether a tooltip says something that `name` and `description` do not:
// a word (case, accents and punctuation aside) that neither holds, among its
// words of three letters or more, or among all its words when it has no
// such word.
bool tooltipAddsToDescription(const QString& tooltip, const QString& name,
                              const QString& description);

// Gives a status panel `text` as its news and has screen readers say it
// wherever the focus is: the panel's notification, its one child, holds
// one label carrying the text (from which Orca also builds its braille
// message and its notification history) and is shown anew. Before the
// panel's window has first been active the news waits, and is said once the
// window is active.
void announceStatus(Panel* panel, const QString& text);

// Has screen readers say `message` at once, wherever the focus is in the
// dialog of `widget` (nothing for a widget outside a dialog): a
// notification of the dialog, holding one label with the message, is shown
// anew, as for a status panel. (Qt 6.4 tells a new name or description as
// the object itself, which Orca cannot say.)
void announceInDialog(QWidget* widget, const QString& message);
// The news a dialog last had (empty before the first).
QString dialogNews(const QWidget* dialog);

// Keeps a screen reader's keys from acting in the program. Qt's AT-SPI
// bridge holds each key until the screen reader answers whether it takes
// it, but at most `kScreenReaderKeyWait` ms; when it gives up on a key, it
// sends that key and every other it holds on to the program, even those
// the reader took (Orca's where-am-I, KP_Enter, on a loaded machine). From
// the first call on, a keypad Enter sent on that late, or while the bridge
// gave up, is dropped. Without a screen reader, or answered in time, keys
// come as they are.
void keepScreenReaderKeys();
constexpr qint64 kScreenReaderKeyWait = 100;

// Whether a key is dropped as the screen reader's: a keypad Enter that the
// bridge sent on (not `spontaneous`) `waited` ms after the X server sent it
// (negative: not from the X server), when that is the bridge's whole wait
// or the bridge gave up on keys since the X server sent it.
bool leftToScreenReader(int key, Qt::KeyboardModifiers modifiers, bool spontaneous, qint64 waited,
                        bool bridgeGaveUp);

// The news a status panel holds (empty before the first).
QString statusText(const Panel* panel);

// Once `window` holds the focus window again (a popup menu of it has just
// closed), tells screen readers which of its controls has the focus: Qt
// gives the focus back without a word, and Orca, told only that the window
// is active again, would leave the user on the window itself.
void tellFocusWhenBack(QWidget* window);

} // namespace widgets
