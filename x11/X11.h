// The program's own X11 requests, over Qt's own xcb connection: atoms,
// window properties and names, the Motif hints, and the messages to the
// window manager through the root window. Off X11 (Wayland, offscreen) each
// does nothing and finds nothing.
#pragma once

#include <QLoggingCategory>
#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace x11 {

// Silent unless QT_LOGGING_RULES turns it on: what the window manager
// answered and what the program did about it.
Q_DECLARE_LOGGING_CATEGORY(lcX11)

// Whether the X display named (as DISPLAY names it) answers, before any
// application exists: connecting is the only sure test, as the server may be
// gone, refuse the user's credentials or sit on another host.
bool reachable(const char* display);

// Qt's X connection, on X11 only: other platforms (offscreen among them) may
// answer for X11 without a connection of their own.
xcb_connection_t* connection();

// The atoms named, in order; XCB_ATOM_NONE for one the server did not give,
// and for all off X11. Each is asked of the server when first needed and
// kept: the ones not yet known go in one batch (every request sent before
// the first reply is read), so a call costs one round trip at most.
std::vector<xcb_atom_t> atoms(std::initializer_list<const char*> names);
xcb_atom_t atom(const char* name);

// The 32-bit values of a window's property of `type`, when it holds exactly
// `count` of them.
std::optional<std::vector<uint32_t>> values32(xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type, uint32_t count);

// Writes a window's property (`format` bits a value); not flushed, as Qt's
// own requests on the same connection.
void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                 uint32_t count, const void* values);

// Empties a window's names: WM_NAME, _NET_WM_NAME and _NET_WM_ICON_NAME.
void clearWindowNames(xcb_window_t window);

// The Motif window manager hints: flags, functions, decorations, input mode,
// status. Every X11 window manager reads them.
using MotifHints = std::array<uint32_t, 5>;
void setMotifHints(xcb_window_t window, const MotifHints& hints);

// A request about `window` to the window manager (EWMH: a client message
// of `type` sent to the root window), flushed. No answer is awaited.
using MessageData = std::array<uint32_t, 5>;
void sendToWindowManager(xcb_window_t window, xcb_atom_t type, const MessageData& data = {});

// The same request, when the window manager answers it by setting the 32-bit
// `property` of `window` (`count` values of `type`): waits for that change,
// at most `patience`, and returns what it holds then. Nothing when no answer
// came in time, or off X11.
std::optional<std::vector<uint32_t>> askWindowManager(xcb_window_t window, xcb_atom_t type,
                                                      xcb_atom_t property, xcb_atom_t valueType,
                                                      uint32_t count,
                                                      std::chrono::milliseconds patience);

// Keeps the keyboard focus with the window the window manager names active
// (_NET_ACTIVE_WINDOW), when that is one of ours and the focus is on no
// client's window. xfwm4 was seen to name a window active while the focus
// stayed on its own window (after a focused window closed over it, the
// pointer on it), and to keep it so at every click and activation, which
// it takes as done already. Once per application; off X11 nothing.
void keepFocusWithActiveWindow();

// When a press of the key `keyCode` last reached the program from the X
// server, once noteKeyPresses() has been called (nothing before, or off
// X11). Screen readers hold keys back: a key may reach its widget later.
void noteKeyPresses();
std::optional<std::chrono::steady_clock::time_point> lastKeyPress(uint32_t keyCode);

} // namespace x11
