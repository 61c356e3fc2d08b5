// The program as a client of the desktop's X session manager (XSMP).
#include "SessionClient.h"

#include "FormStorage.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// What nobody may see once the session ends without the user being asked.
class SilentMessageBoxes final : public services::MessageBoxes {
  public:
    void error(QWidget*, const QString&, const QString&) override {}
};

SilentMessageBoxes silentBoxes;

// The session manager going away must not end the program: the default
// handler of the session library calls exit().
void ignoreIoError(IceConn) {}

SmcConn smc(void* connection) {
    return static_cast<SmcConn>(connection);
}

SessionClient* client(SmPointer data) {
    return static_cast<SessionClient*>(data);
}

void onSaveYourself(SmcConn, SmPointer data, int, Bool shutdown, int interactStyle, Bool) {
    client(data)->saveYourself(shutdown, interactStyle == SmInteractStyleAny);
}
void onInteract(SmcConn, SmPointer data) {
    client(data)->interactionGranted();
}
void onDie(SmcConn, SmPointer data) {
    client(data)->die();
}
void onShutdownCancelled(SmcConn, SmPointer data) {
    client(data)->shutdownCancelled();
}
void onSaveComplete(SmcConn, SmPointer) {}

void setManagerProperty(SmcConn connection, const char* name, const char* type,
                        std::vector<QByteArray> values) {
    std::vector<SmPropValue> encoded;
    for (QByteArray& value : values)
        encoded.push_back({int(value.size()), value.data()});
    SmProp property{const_cast<char*>(name), const_cast<char*>(type), int(encoded.size()),
                    encoded.data()};
    SmProp* list[] = {&property};
    SmcSetProperties(connection, 1, list);
}

QByteArray userName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QByteArray(entry->pw_name) : QByteArray();
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

} // namespace

QByteArray SessionClient::takeOverFromQt() {
    const QByteArray address = qgetenv("SESSION_MANAGER");
    qunsetenv("SESSION_MANAGER");
    return address;
}

SessionClient::SessionClient(TForm1* form, const QByteArray& address) : QObject(form), form_(form) {
    if (address.isEmpty())
        return;
    IceSetIOErrorHandler(ignoreIoError);
    SmcCallbacks callbacks = {};
    callbacks.save_yourself = {onSaveYourself, this};
    callbacks.die = {onDie, this};
    callbacks.save_complete = {onSaveComplete, this};
    callbacks.shutdown_cancelled = {onShutdownCancelled, this};
    // After a restart by the session manager, Qt has read "-session <id>"
    // from the command line: the previous id tells the manager who is back.
    QByteArray previous =
        qGuiApp->isSessionRestored() ? qGuiApp->sessionId().toLatin1() : QByteArray();
    char* assigned = nullptr;
    char error[256] = {};
    QByteArray networkIds = address;
    connection_ = SmcOpenConnection(networkIds.data(), nullptr, SmProtoMajor, SmProtoMinor,
                                    SmcSaveYourselfProcMask | SmcDieProcMask |
                                        SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
                                    &callbacks, previous.isEmpty() ? nullptr : previous.data(),
                                    &assigned, sizeof error, error);
    if (!connection_)
        return;
    clientId_ = QString::fromLatin1(assigned);
    std::free(assigned);
    notifier_ = new QSocketNotifier(IceConnectionNumber(SmcGetIceConnection(smc(connection_))),
                                    QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionClient::processMessages);
    setProperties();
    // The window manager finds the session's id on the client leader, which
    // Qt creates with the first native window.
    form_->installEventFilter(this);
    publishClientId();
}

SessionClient::~SessionClient() {
    closeConnection();
    silenceBoxes(false);
}

void SessionClient::closeConnection() {
    if (!connection_)
        return;
    delete notifier_;
    notifier_ = nullptr;
    SmcCloseConnection(smc(connection_), 0, nullptr);
    connection_ = nullptr;
}

void SessionClient::processMessages() {
    if (connection_ && IceProcessMessages(SmcGetIceConnection(smc(connection_)), nullptr,
                                          nullptr) == IceProcessMessagesIOError)
        closeConnection();
}

void SessionClient::setProperties() {
    // The absolute path: the session manager may start it from any folder,
    // and the settings file lies beside the executable.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const SmcConn connection = smc(connection_);
    setManagerProperty(connection, SmProgram, SmARRAY8, {program});
    setManagerProperty(connection, SmUserID, SmARRAY8, {userName()});
    setManagerProperty(connection, SmCloneCommand, SmLISTofARRAY8, {program});
    setManagerProperty(connection, SmRestartCommand, SmLISTofARRAY8,
                       {program, QByteArrayLiteral("-session"), clientId_.toLatin1()});
    char hint = SmRestartIfRunning;
    SmPropValue value{1, &hint};
    SmProp property{const_cast<char*>(SmRestartStyleHint), const_cast<char*>(SmCARD8), 1, &value};
    SmProp* list[] = {&property};
    SmcSetProperties(connection, 1, list);
}

bool SessionClient::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == QEvent::WinIdChange)
        publishClientId();
    return false;
}

void SessionClient::publishClientId() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !form_->testAttribute(Qt::WA_WState_Created))
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t leaderAtom = atom(connection, "WM_CLIENT_LEADER");
    const xcb_atom_t idAtom = atom(connection, "SM_CLIENT_ID");
    const auto window = xcb_window_t(form_->winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, leaderAtom, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t leader = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        leader = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    if (leader == XCB_WINDOW_NONE || idAtom == XCB_ATOM_NONE)
        return;
    const QByteArray id = clientId_.toLatin1();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, leader, idAtom, XCB_ATOM_STRING, 8,
                        uint32_t(id.size()), id.constData());
    xcb_flush(connection);
    form_->removeEventFilter(this);
}

void SessionClient::saveYourself(bool shutdown, bool mayInteract) {
    // A checkpoint leaves no trace: nothing the user sees changes, and the
    // settings wait for the end of the program.
    if (!shutdown) {
        SmcSaveYourselfDone(smc(connection_), True);
        return;
    }
    if (mayInteract && SmcInteractRequest(smc(connection_), SmDialogNormal, onInteract, this))
        return;
    QTimer::singleShot(0, this, &SessionClient::endWithoutAsking);
}

void SessionClient::interactionGranted() {
    QTimer::singleShot(0, this, &SessionClient::askThenEnd);
}

void SessionClient::die() {
    // Nothing may wait on the user any more: any box still open closes with
    // the loop, and the save at destruction shows no error.
    dying_ = true;
    silenceBoxes(true);
    QCoreApplication::exit(0);
    // "Die" may come while a box is open before the main loop has started,
    // which would then start afresh: asked again until the loop has ended.
    auto* again = new QTimer(this);
    connect(again, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    again->start(50);
}

void SessionClient::shutdownCancelled() {
    silenceBoxes(false);
}

void SessionClient::endWithoutAsking() {
    if (!connection_ || dying_)
        return;
    // Not allowed to ask: no date check and no box, as when a signal ends
    // the program; "Die" follows.
    silenceBoxes(true);
    form_->FormStorage1->SaveFormPlacement();
    SmcSaveYourselfDone(smc(connection_), True);
}

void SessionClient::askThenEnd() {
    if (!connection_ || dying_)
        return;
    // The close query decides, and saves when it allows the end.
    const bool mayEnd = form_->QueryEndSession();
    if (!connection_ || dying_)
        return;
    SmcInteractDone(smc(connection_), !mayEnd);
    SmcSaveYourselfDone(smc(connection_), mayEnd);
}

void SessionClient::silenceBoxes(bool on) {
    auto& services = services::current();
    if (on && !silenced_) {
        boxes_ = services.messages;
        services.messages = &silentBoxes;
    } else if (!on && silenced_) {
        services.messages = boxes_;
    }
    silenced_ = on;
}
