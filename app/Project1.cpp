// The program's main block: creates the windows in order and runs the loop.
#include "app/Display.h"
#include "app/SessionClient.h"
#include "main_window/Unit1.h"
#include "resources/Icon.h"
#include "resources/ResourcePaths.h"
#include "services/Services.h"
#include "settings/FormStorage.h"
#include "widgets/Fonts.h"
#include "x11/X11.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM, SIGINT and SIGHUP end the program as a loop ended without a
// close, whenever they come: the handler only notes the request and writes a
// byte, and every event loop, a modal box's included, reacts to it outside
// the signal.
volatile std::sig_atomic_t endRequested = 0;
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    endRequested = 1;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// First thing in main, so that no signal finds the default action, which
// would end the process without the save.
void catchTerminationSignals() {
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
void endLoopsOnSignals(QObject* owner) {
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

} // namespace

int main(int argc, char** argv) {
    catchTerminationSignals();
    if (const std::string failure = chooseDisplay(); !failure.empty()) {
        std::fputs(failure.c_str(), stderr);
        return 1;
    }

    const QByteArray sessionManager = SessionClient::takeOverFromQt();
    QApplication app(argc, argv);
    endLoopsOnSignals(&app);
    // Message boxes and the fields' menus in the windows' face, not in
    // whatever fontconfig calls sans-serif.
    QApplication::setFont(widgets::applicationFont(QApplication::font()));
    // The last window hidden is not the end: only FormClose ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // The keys go where the window manager says the user is (xfwm4).
    x11::keepFocusWithActiveWindow();

    // Qt's own texts (context menus of the fields, standard buttons) in French.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    auto* form1 = new TForm1;
    QApplication::setApplicationName(services::kApplicationTitle);
    // The worm in the taskbar and window switcher, matched to zolvar.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("zolvar"));
    QApplication::setWindowIcon(resources::wormIcon());
    // Form2, BtnBottomDlg and Form4 are built on their first opening by the
    // main window's handlers: built here they cost about 3 ms of CPU before
    // the first frame (bench/RESULTS.md).

    // Log-off or shut-down: the close query decides when the session manager
    // lets the program ask; "Die" always ends it.
    new SessionClient(form1, sessionManager);

    int code = 0;
    if (!endRequested)
        form1->show();
    // A signal or the session's "Die" that came while the window was being
    // shown (the start-up report is a modal box) has ended only that box's
    // loop: exec() would start afresh.
    if (!endRequested && !form1->endedWithoutAsking())
        code = QApplication::exec();
    if (endRequested) {
        // Ended by a signal: no box of the end waits for the user.
        QCoreApplication::exit(0);
        code = 0;
    }
    // The windows go with the main window; its store saves at destruction if
    // no close has saved yet.
    delete form1;
    return code;
}
