// The program as a client of the desktop's X session manager (XSMP).
#include "app/SessionClient.h"

#include "main_window/Unit1.h"
#include "x11/X11.h"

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
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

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
    if (!x11::connection() || !form_->testAttribute(Qt::WA_WState_Created))
        return;
    const std::vector<xcb_atom_t> atoms = x11::atoms({"WM_CLIENT_LEADER", "SM_CLIENT_ID"});
    const std::optional<std::vector<uint32_t>> leader =
        x11::values32(xcb_window_t(form_->winId()), atoms[0], XCB_ATOM_WINDOW, 1);
    if (!leader || leader->front() == XCB_WINDOW_NONE || atoms[1] == XCB_ATOM_NONE)
        return;
    const QByteArray id = clientId_.toLatin1();
    x11::setProperty(leader->front(), atoms[1], XCB_ATOM_STRING, 8, uint32_t(id.size()),
                     id.constData());
    xcb_flush(x11::connection());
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
    QTimer::singleShot(0, this, &SessionClient::saveWithoutAsking);
}

void SessionClient::interactionGranted() {
    QTimer::singleShot(0, this, &SessionClient::askThenEnd);
}

void SessionClient::die() {
    // Nothing may wait on the user any more: any box still open closes with
    // its loop.
    dying_ = true;
    form_->endWithoutAsking();
}

void SessionClient::shutdownCancelled() {
    form_->askAgain();
}

void SessionClient::saveWithoutAsking() {
    if (!connection_ || dying_)
        return;
    // Not allowed to ask: no date check and no box, as when a signal ends
    // the program; "Die" follows.
    form_->saveWithoutAsking();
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
