// What the services ask of the system itself: the error sound, what a
// window manager needs besides Qt's hint when a window leaves the top, and
// the local time's offset. One file per platform: PlatformX11.cpp (X11 on a
// POSIX system), PlatformWindows.cpp.
#pragma once

#include <QtGlobal>

class QWindow;

namespace services {

// The desktop's error sound.
void errorSound();

// Called at each switch of the shown window `handle`'s always-on-top hint,
// whether the hint changed or not: what the window system needs besides it.
void topmostSwitched(QWindow* handle, bool on);

// The local time's offset from UTC, in seconds, at `utcSeconds` after the
// epoch, the zone looked up afresh (a change of zone is followed).
int localOffsetAt(qint64 utcSeconds);

} // namespace services
