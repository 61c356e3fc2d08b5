// The program's own X11 requests over Qt's xcb connection.
#include "x11/X11.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <string>

namespace x11 {

// With the threshold at QtWarningMsg, the qCInfo lines of this category stay silent unless logging
// rules turn them on.
Q_LOGGING_CATEGORY(lcX11, "zolvar.x11", QtWarningMsg)

namespace {

// The atoms asked so far; a new connection (a test's application made
// again) starts afresh.
struct KnownAtoms {
    // The connection the atoms were asked on, compared by address only and never used for a
    // request.
    xcb_connection_t* connection = nullptr;
    // std::less<> lets find() take a string_view, so a lookup builds no std::string.
    std::map<std::string, xcb_atom_t, std::less<>> atoms;
};

// One cache for the whole process. It returns a reference, so what atoms() adds stays for later
// calls until a different connection pointer empties the map.
KnownAtoms& knownAtoms(xcb_connection_t* connection) {
    static KnownAtoms known;
    if (known.connection != connection) {
        known.connection = connection;
        known.atoms.clear();
    }
    return known;
}

} // namespace

// Opens a connection of its own and closes it again, so it needs no QGuiApplication. A null
// display means the one named by the DISPLAY variable. xcb_connect returns an object even when it
// fails, which is why the error is asked for rather than a null pointer, and why the probe is
// disconnected in both cases.
bool reachable(const char* display) {
    xcb_connection_t* probe = xcb_connect(display, nullptr);
    const bool answered = xcb_connection_has_error(probe) == 0;
    xcb_disconnect(probe);
    return answered;
}

// Null before the application exists and on any platform other than xcb. The other functions test
// for this and then do nothing or return an empty result, so callers need no platform check. The
// connection belongs to Qt and must not be closed here.
xcb_connection_t* connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

// Gives one atom per name, in the order of the names. The result always has names.size() entries,
// XCB_ATOM_NONE where there is no connection or no answer, so callers may index it without
// checking its size.
std::vector<xcb_atom_t> atoms(std::initializer_list<const char*> names) {
    std::vector<xcb_atom_t> atoms(names.size(), XCB_ATOM_NONE);
    xcb_connection_t* server = connection();
    if (!server)
        return atoms;
    KnownAtoms& known = knownAtoms(server);
    struct Asked {
        std::size_t index;
        const char* name;
        xcb_intern_atom_cookie_t cookie;
    };
    // All requests go out before the first reply is awaited: three unknown names cost about one
    // round trip instead of three. The index puts each late reply in its place among the names
    // already found in the cache.
    std::vector<Asked> asked;
    std::size_t index = 0;
    for (const char* name : names) {
        if (const auto found = known.atoms.find(std::string_view(name)); found != known.atoms.end())
            atoms[index] = found->second;
        else
            asked.push_back(
                {index, name, xcb_intern_atom(server, 0, uint16_t(std::strlen(name)), name)});
        ++index;
    }
    for (const Asked& request : asked) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(server, request.cookie, nullptr);
        // Only real atoms are remembered, so a name whose request failed is asked again at the
        // next call.
        if (reply && reply->atom != XCB_ATOM_NONE) {
            atoms[request.index] = reply->atom;
            known.atoms.emplace(request.name, reply->atom);
        }
        std::free(reply);
    }
    return atoms;
}

xcb_atom_t atom(const char* name) {
    return atoms({name}).front();
}

// Reads exactly `count` 32-bit values, or gives nullopt. A property that is missing, shorter, or
// of another type or format fails the check below; a longer one is cut to its first `count`
// values. With count 4 the reply must hold 16 bytes.
std::optional<std::vector<uint32_t>> values32(xcb_window_t window, xcb_atom_t property,
                                              xcb_atom_t type, uint32_t count) {
    xcb_connection_t* server = connection();
    if (!server || property == XCB_ATOM_NONE)
        return std::nullopt;
    // The length asked for is in 32-bit units, so `count` is passed as it is, while the length of
    // the reply is in bytes.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        server, xcb_get_property(server, 0, window, property, type, 0, count), nullptr);
    std::optional<std::vector<uint32_t>> values;
    if (reply && reply->format == 32 &&
        xcb_get_property_value_length(reply) == int(count * sizeof(uint32_t))) {
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.emplace(first, first + count);
    }
    // The reply is malloc'ed by xcb and the values point into it, so it is freed only after they
    // are copied. free() accepts the null of a failed request.
    std::free(reply);
    return values;
}

// Replaces the whole property. `count` is in units of `format`: bytes for 8, uint32_t elements for
// 32. The request is only queued; a caller that needs it sent at once must flush.
void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                 uint32_t count, const void* values) {
    xcb_connection_t* server = connection();
    if (!server || property == XCB_ATOM_NONE)
        return;
    xcb_change_property(server, XCB_PROP_MODE_REPLACE, window, property, type, format, count,
                        values);
}

void clearWindowNames(xcb_window_t window) {
    xcb_connection_t* server = connection();
    if (!server)
        return;
    const std::vector<xcb_atom_t> names =
        atoms({"UTF8_STRING", "_NET_WM_NAME", "_NET_WM_ICON_NAME"});
    // A zero length leaves each property in place with an empty value; it does not delete it.
    // WM_NAME and STRING are predefined atoms and need no lookup.
    setProperty(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    setProperty(window, names[1], names[0], 8, 0, nullptr);
    setProperty(window, names[2], names[0], 8, 0, nullptr);
    xcb_flush(server);
}

void setMotifHints(xcb_window_t window, const MotifHints& hints) {
    const xcb_atom_t motif = atom("_MOTIF_WM_HINTS");
    // The atom serves as both the name and the type of the property.
    setProperty(window, motif, motif, 32, uint32_t(hints.size()), hints.data());
}

// The message goes to the root window, with `window` inside it as its subject. The substructure
// masks deliver it to the client that has selected them on the root, which is the window manager.
// `data` must fit the five 32-bit values of a client message.
void sendToWindowManager(xcb_window_t window, xcb_atom_t type, const MessageData& data) {
    xcb_connection_t* server = connection();
    if (!server || type == XCB_ATOM_NONE)
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(server)).data;
    if (!screen)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(server, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // Without the flush the message could stay in the output buffer while askWindowManager waits
    // on its other connection for the answer.
    xcb_flush(server);
}

// Sends the message, then waits until `property` of `window` changes and reads it over Qt's
// connection. It blocks the calling thread for up to about `patience`. The result is nullopt on a
// timeout, a failed connection, a refused window, or a value that values32 does not accept.
std::optional<std::vector<uint32_t>> askWindowManager(xcb_window_t window, xcb_atom_t type,
                                                      xcb_atom_t property, xcb_atom_t valueType,
                                                      uint32_t count,
                                                      std::chrono::milliseconds patience) {
    if (!connection() || type == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    // The answer is an event, and Qt reads every event of its own connection
    // in a thread of its own: a second connection hears it, on the display
    // Qt opened (the one the program's display probe checked).
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> listener(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(listener.get()))
        return std::nullopt;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Listening before asking, so that the answer cannot come first.
    if (xcb_generic_error_t* error = xcb_request_check(
            listener.get(), xcb_change_window_attributes_checked(listener.get(), window,
                                                                 XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        return std::nullopt;
    }
    sendToWindowManager(window, type);
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + patience;
    while (!xcb_connection_has_error(listener.get())) {
        // The queue is emptied before each poll(): xcb may already have read events from the
        // socket, and poll() would not see those.
        while (xcb_generic_event_t* event = xcb_poll_for_event(listener.get())) {
            const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const bool answer = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                changed->window == window && changed->atom == property;
            // The event is freed before the return below, so `answer` is worked out first.
            std::free(event);
            if (answer)
                return values32(window, property, valueType, count);
        }
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{xcb_get_file_descriptor(listener.get()), POLLIN, 0};
        // The cast to milliseconds rounds down, so one is added: with 5.7 ms left, poll() waits 6
        // ms rather than waking before the deadline.
        poll(&readable, 1, int(left.count()) + 1);
    }
    qCInfo(lcX11, "no answer from the window manager within %lld ms", qint64(patience.count()));
    return std::nullopt;
}

namespace {

// Up to `limit` 32-bit values of a window's property of `type`.
std::vector<uint32_t> list32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                             uint32_t limit) {
    // Unlike values32 it takes whatever length there is: a 12-byte value gives three entries, and
    // a missing property or one of another type gives an empty list.
    xcb_connection_t* server = connection();
    std::vector<uint32_t> values;
    if (!server || property == XCB_ATOM_NONE)
        return values;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        server, xcb_get_property(server, 0, window, property, type, 0, limit), nullptr);
    if (reply && reply->format == 32) {
        const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

QWindow* ourWindow(xcb_window_t id) {
    // handle() is tested first because winId() would create the native window of a QWindow that
    // has none yet.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && xcb_window_t(window->winId()) == id)
            return window;
    return nullptr;
}

// Watches the window manager's active window and the focus of ours.
class ActiveWindowFocus final : public QAbstractNativeEventFilter {
  public:
    // The atoms are asked once, here, so the watcher must be built when the connection already
    // exists. Without the first atom the filter ignores every event.
    ActiveWindowFocus() {
        const std::vector<xcb_atom_t> names = atoms({"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST"});
        active_ = names[0];
        clients_ = names[1];
    }

    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override {
        if (kind != "xcb_generic_event_t" || active_ == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client; masking it leaves the event type.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            if (const auto* changed = static_cast<const xcb_property_notify_event_t*>(message);
                changed->atom == active_)
                reclaim(changed->time);
            break;
        case XCB_FOCUS_OUT:
            // Normal mode leaves out the focus changes caused by a keyboard grab or its release. A
            // focus event carries no time, hence XCB_CURRENT_TIME.
            if (const auto* lost = static_cast<const xcb_focus_out_event_t*>(message);
                lost->mode == XCB_NOTIFY_MODE_NORMAL && ourWindow(lost->event))
                reclaim(XCB_CURRENT_TIME);
            break;
        default:
            break;
        }
        // False lets Qt handle the event as usual; the filter only watches.
        return false;
    }

  private:
    // When the window manager names a window of ours active while the focus
    // is on no client's window (none, the root, the window manager's own),
    // the window takes it: the window manager believes it has it already and
    // would do nothing at a click or an activation.
    void reclaim(xcb_timestamp_t time) const {
        xcb_connection_t* server = connection();
        xcb_screen_t* screen =
            server ? xcb_setup_roots_iterator(xcb_get_setup(server)).data : nullptr;
        if (!screen)
            return;
        // Sent before the property is read and collected after it, so both answers share one wait.
        const xcb_get_input_focus_cookie_t asked = xcb_get_input_focus(server);
        const std::optional<std::vector<uint32_t>> active =
            values32(screen->root, active_, XCB_ATOM_WINDOW, 1);
        xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(server, asked, nullptr);
        const xcb_window_t focused = focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
        std::free(focus);
        QWindow* window = active ? ourWindow(active->front()) : nullptr;
        // If any top-level window of ours has the focus it is left there, even when it is not the
        // active one.
        if (!window || !window->isVisible() || ourWindow(focused))
            return;
        // Another client's window has it, or is getting it.
        const std::vector<uint32_t> clients = list32(screen->root, clients_, XCB_ATOM_WINDOW, 4096);
        if (std::find(clients.begin(), clients.end(), focused) != clients.end())
            return;
        // A modal window of ours takes the keys of the window it blocks.
        if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal->handle())
            window = modal;
        if (window->flags() & Qt::WindowDoesNotAcceptFocus)
            return;
        qCInfo(lcX11,
               "the window manager made 0x%x active with the focus on 0x%x: focus given to it",
               unsigned(window->winId()), unsigned(focused));
        xcb_set_input_focus(server, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), time);
        xcb_flush(server);
    }

    xcb_atom_t active_ = XCB_ATOM_NONE;
    xcb_atom_t clients_ = XCB_ATOM_NONE;
};

} // namespace

namespace {

// The last press of each key, by key code.
class KeyPresses final : public QAbstractNativeEventFilter {
  public:
    // Auto-repeat presses count too and move the time forward. Releases are ignored and entries
    // are never removed. The time is when the filter saw the event, not the server's own
    // timestamp.
    bool nativeEventFilter(const QByteArray& kind, void* message, qintptr*) override {
        if (kind != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            pressed[static_cast<const xcb_key_press_event_t*>(message)->detail] =
                std::chrono::steady_clock::now();
        return false;
    }
    std::map<uint32_t, std::chrono::steady_clock::time_point> pressed;
};

// The filter that records and lastKeyPress that reads share this one object, which lives until the
// program ends, as an installed filter must.
KeyPresses& keyPresses() {
    static KeyPresses presses;
    return presses;
}

} // namespace

// `installed` is set only once there is a connection, so a call made too early does nothing and a
// later one still works. Repeated calls do not add the filter again.
void noteKeyPresses() {
    static bool installed = false;
    if (installed || !connection())
        return;
    installed = true;
    qGuiApp->installNativeEventFilter(&keyPresses());
}

// Gives nullopt for a key not pressed since noteKeyPresses installed the filter. `keyCode` is the
// X key code of the event, not a Qt::Key.
std::optional<std::chrono::steady_clock::time_point> lastKeyPress(uint32_t keyCode) {
    const auto& pressed = keyPresses().pressed;
    const auto found = pressed.find(keyCode);
    if (found == pressed.end())
        return std::nullopt;
    return found->second;
}

void keepFocusWithActiveWindow() {
    static bool installed = false;
    if (installed || !connection())
        return;
    installed = true;
    // Built on the first call that gets past the connection check, since its constructor asks the
    // server for atoms.
    static ActiveWindowFocus watcher;
    qGuiApp->installNativeEventFilter(&watcher);
}

} // namespace x11
