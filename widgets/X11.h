// The few X11 requests the program makes itself, over Qt's own xcb
// connection: atoms, window properties, names and the Motif hints. Off X11
// (Wayland, offscreen) each does nothing and finds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace widgets {

// Qt's X connection, on X11 only: other platforms (offscreen among them) may
// answer for X11 without a connection of their own.
xcb_connection_t* x11Connection();

// The atoms named, in order; XCB_ATOM_NONE for one the server did not give,
// and for all off X11. Each is asked of the server when first needed and
// kept: the ones not yet known go in one batch (every request sent before
// the first reply is read), so a call costs one round trip at most.
std::vector<xcb_atom_t> x11Atoms(std::initializer_list<const char*> names);
xcb_atom_t x11Atom(const char* name);

// The 32-bit values of a window's property of `type`, when it holds exactly
// `count` of them.
std::optional<std::vector<uint32_t>> x11Values32(xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type, uint32_t count);

// Writes a window's property (`format` bits a value); not flushed, as Qt's
// own requests on the same connection.
void setX11Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                    uint32_t count, const void* values);

// Empties a window's names: WM_NAME, _NET_WM_NAME and _NET_WM_ICON_NAME.
void clearX11WindowNames(xcb_window_t window);

// The Motif window manager hints: flags, functions, decorations, input mode,
// status. Every X11 window manager reads them.
using MotifHints = std::array<uint32_t, 5>;
void setMotifHints(xcb_window_t window, const MotifHints& hints);

} // namespace widgets
