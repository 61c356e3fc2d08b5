// The program's own X11 requests over Qt's xcb connection.
#include "X11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace widgets {

namespace {

// The atoms asked so far; a new connection (a test's application made
// again) starts afresh.
struct KnownAtoms {
    xcb_connection_t* connection = nullptr;
    // The transparent comparator lets a lookup by string_view go without building a std::string.
    std::map<std::string, xcb_atom_t, std::less<>> atoms;
};

// Atom numbers hold only for the server that gave them, so a different connection pointer empties
// the one static cache before it is used.
KnownAtoms& knownAtoms(xcb_connection_t* connection) {
    static KnownAtoms known;
    if (known.connection != connection) {
        known.connection = connection;
        known.atoms.clear();
    }
    return known;
}

} // namespace

xcb_connection_t* x11Connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_atom_t> x11Atoms(std::initializer_list<const char*> names) {
    // Filled up front, so that an early return or a failed reply still leaves one entry per name
    // and callers can index by position.
    std::vector<xcb_atom_t> atoms(names.size(), XCB_ATOM_NONE);
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return atoms;
    KnownAtoms& known = knownAtoms(connection);
    struct Asked {
        std::size_t index;
        const char* name;
        xcb_intern_atom_cookie_t cookie;
    };
    // Holds only the names not yet known, each with its place in the result: of three names with
    // the second known, it gets indexes 0 and 2.
    std::vector<Asked> asked;
    std::size_t index = 0;
    for (const char* name : names) {
        if (const auto found = known.atoms.find(std::string_view(name)); found != known.atoms.end())
            atoms[index] = found->second;
        else
            asked.push_back(
                {index, name, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name)});
        ++index;
    }
    for (const Asked& request : asked) {
        // A failed request gives a null reply: its entry stays XCB_ATOM_NONE and is not kept, so
        // the next call asks again.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, request.cookie, nullptr);
        if (reply && reply->atom != XCB_ATOM_NONE) {
            atoms[request.index] = reply->atom;
            known.atoms.emplace(request.name, reply->atom);
        }
        std::free(reply);
    }
    return atoms;
}

xcb_atom_t x11Atom(const char* name) {
    return x11Atoms({name}).front();
}

std::optional<std::vector<uint32_t>> x11Values32(xcb_window_t window, xcb_atom_t property,
                                                 xcb_atom_t type, uint32_t count) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr);
    std::optional<std::vector<uint32_t>> values;
    // With a count of 4 the reply must carry 16 bytes. A property that is not set comes back with
    // format 0, and one of another type without value bytes, so both give nothing.
    if (reply && reply->format == 32 &&
        xcb_get_property_value_length(reply) == int(count * sizeof(uint32_t))) {
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // Copied out, since `first` points into the reply freed below.
        values.emplace(first, first + count);
    }
    std::free(reply);
    return values;
}

void setX11Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                    uint32_t count, const void* values) {
    xcb_connection_t* connection = x11Connection();
    // Callers may pass on the result of a failed atom lookup unchecked.
    if (!connection || property == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, format, count,
                        values);
}

void clearX11WindowNames(xcb_window_t window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const std::vector<xcb_atom_t> atoms =
        x11Atoms({"UTF8_STRING", "_NET_WM_NAME", "_NET_WM_ICON_NAME"});
    // Zero elements leave each property present but empty, rather than deleted.
    setX11Property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    setX11Property(window, atoms[1], atoms[0], 8, 0, nullptr);
    setX11Property(window, atoms[2], atoms[0], 8, 0, nullptr);
    // The writes above are only queued; this sends them now.
    xcb_flush(connection);
}

void setMotifHints(xcb_window_t window, const MotifHints& hints) {
    const xcb_atom_t atom = x11Atom("_MOTIF_WM_HINTS");
    // The same atom is both the property's name and its type. Nothing is flushed here.
    setX11Property(window, atom, atom, 32, uint32_t(hints.size()), hints.data());
}

} // namespace widgets
