// What screen readers are told of the stand-in controls beyond Qt's
// defaults: extra actions, the clock's time, a spoken status, plain windows
// as windows named by their title, and no purely drawn shapes.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

class Panel;

// Lets Qt build the interfaces below for the stand-in controls. Runs once;
// each control calls it before its first accessibility event.
void installAccessibleFactory();

// Offers `run` to assistive tools as an action named `name` of `widget` (a
// Label, a GifAnimator or a window). The action runs once the tool's request
// has been answered, so that a modal window it opens does not hold the tool.
void addAccessibleAction(QWidget* widget, const QString& name, std::function<void()> run);

// Sets a description that also carries the widget's current tooltip, now
// and whenever the tooltip changes.
void describeWithTooltip(QWidget* widget, const QString& description);

// Gives a status panel `text` as its accessible name and text, and has
// screen readers say it wherever the focus is.
void announceStatus(Panel* panel, const QString& text);

} // namespace platform
