// The display the program runs on. On Linux: X11 when it can be reached,
// else the session's Wayland compositor, else a French message that names
// the failure (DisplayX11.cpp); on Windows, the desktop (DisplayWindows.cpp).
#pragma once

#include <string>

// Chooses Qt's platform for this session before the application starts
// (setting QT_QPA_PLATFORM unless already set). Returns the text to print
// when no display can be reached, or an empty text when one can.
std::string chooseDisplay();

// Once the application exists: what the display needs of the program.
void settleOnDisplay();
