// What screen readers are told of the stand-in controls beyond Qt's
// defaults: extra actions, the clock named by its time, a spoken status, line
// edits read in full, plain windows as windows named by their title, and no
// purely drawn shapes.
#pragma once

#include <QString>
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
// wherever the focus is: the panel's notification, its one child, carries
// the text and is shown anew. Before the panel's window has first been
// active the news waits, and is said once the window is active.
void announceStatus(Panel* panel, const QString& text);

// The news a status panel holds (empty before the first).
QString statusText(const Panel* panel);

// Once `window` holds the focus window again (a popup menu of it has just
// closed), tells screen readers which of its controls has the focus: Qt
// gives the focus back without a word, and Orca, told only that the window
// is active again, would leave the user on the window itself.
void tellFocusWhenBack(QWidget* window);

} // namespace widgets
