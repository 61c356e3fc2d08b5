// Secondary windows whose title bar holds the caption alone: no window
// menu, no minimise, maximise or close button.
#pragma once

class QWidget;

namespace platform {

// Asks the window manager, before every showing of `window`, for a border
// and a title bar only, and for no minimise or maximise action (Qt's window
// flags alone leave every decoration to the window manager's choice); where
// the window manager minimises it all the same, it comes back at once, with
// the main window if that went too.
void showTitleBarOnly(QWidget* window);

} // namespace platform
