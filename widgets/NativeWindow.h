// What the windows ask of the platform's window system itself: a title bar
// that only moves, the frame drawn around a window, empty window names, and
// when a key press came from the system. One file per platform implements
// it: NativeWindowX11.cpp, NativeWindowWindows.cpp.
#pragma once

#include <QMargins>
#include <chrono>
#include <cstdint>
#include <optional>

class QWidget;

namespace widgets {

// Asks for a border and a title bar only, with the move action alone, on
// the native window that is about to be shown.
void setTitleBarOnly(QWidget* window);

// The frame the window system has drawn around `window`, read now.
std::optional<QMargins> readFrame(QWidget* window);

// The frame the window system will draw around `window`, not on screen yet
// (asked with a short bounded wait where it must be asked).
std::optional<QMargins> askFrame(QWidget* window);

// Gives the native window an empty name where Qt would name it after the
// application.
void clearWindowNames(QWidget* window);

// When a press of the key `keyCode` last reached the program from the
// window system, once noteKeyPresses() has been called; nothing where the
// system does not tell.
void noteKeyPresses();
std::optional<std::chrono::steady_clock::time_point> lastKeyPress(uint32_t keyCode);

} // namespace widgets
