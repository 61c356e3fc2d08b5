// The rule that keeps a restored window's title bar within reach.
#include "settings/Placement.h"

#include <QRegion>
#include <algorithm>

namespace settings {

namespace {

qint64 overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The smallest move that puts `at .. at + extent` inside `low .. low + room`;
// a window larger than the room keeps its top or left edge visible.
int fit(int at, int extent, int low, int room) {
    return extent >= room ? low : std::clamp(at, low, low + room - extent);
}

} // namespace

QPoint grabbablePlace(const QRect& frame, int titleBarHeight, const QList<Monitor>& monitors) {
    if (monitors.isEmpty() || frame.isEmpty())
        return frame.topLeft();

    QRegion covered;
    for (const Monitor& monitor : monitors)
        covered += monitor.geometry;
    if ((QRegion(frame) - covered).isEmpty())
        return frame.topLeft();

    const QRect titleBar(frame.topLeft(),
                         QSize(frame.width(), std::clamp(titleBarHeight, 1, frame.height())));
    for (const Monitor& monitor : monitors)
        if (monitor.geometry.contains(titleBar))
            return frame.topLeft();

    const Monitor* target = &monitors.front();
    qint64 best = 0;
    for (const Monitor& monitor : monitors) {
        const qint64 shared = overlap(frame, monitor.geometry);
        if (shared > best) {
            best = shared;
            target = &monitor;
        }
    }
    const QRect area = target->available.isEmpty() ? target->geometry : target->available;
    return {fit(frame.left(), frame.width(), area.left(), area.width()),
            fit(frame.top(), frame.height(), area.top(), area.height())};
}

} // namespace settings
