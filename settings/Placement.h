// Where a restored window goes so that the user can always grab it: a pure
// rule on plain rectangles, tested with tables of monitor layouts.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace settings {

struct Monitor {
    QRect geometry;
    // The part that panels and docks leave free.
    QRect available;
};

// The top-left corner for a window whose outer frame (decoration included)
// would stand at `frame`, with a title bar `titleBarHeight` pixels high (0
// while the decoration is not known yet). `monitors` starts with the primary
// one. A frame that is wholly visible, or whose title bar lies wholly on one
// monitor, stays where it is; any other comes back, whole, into the
// available area of the monitor it overlaps most, or of the primary monitor
// when it overlaps none.
QPoint grabbablePlace(const QRect& frame, int titleBarHeight, const QList<Monitor>& monitors);

} // namespace settings
