// The end requests of a POSIX system: SIGTERM, SIGINT and SIGHUP.
#include "app/EndRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM, SIGINT and SIGHUP end the program as a loop ended without a
// close, whenever they come: the handler only notes the request and writes a
// byte, and every event loop, a modal box's included, reacts to it outside
// the signal.
volatile std::sig_atomic_t endRequested_ = 0;
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    endRequested_ = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

// First thing in main, so that no signal finds the default action, which
// would end the process without the save.
void catchEndRequests() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Each signal, the first or a later one, ends every running loop: a modal
// box or dialog closes as cancelled and the main loop ends.
void endLoopsOnRequests(QObject* owner) {
    if (signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char bytes[64];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::exit(0);
    });
}

bool endRequested() {
    return endRequested_ != 0;
}
