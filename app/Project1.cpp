// The program's main block: creates the windows in order and runs the loop.
#include "app/Display.h"
#include "app/EndRequests.h"
#include "app/SessionClient.h"
#include "main_window/Unit1.h"
#include "resources/Icon.h"
#include "services/Services.h"
#include "settings/FormStorage.h"
#include "translations/Language.h"
#include "widgets/AssistiveToolStatus.h"
#include "widgets/Fonts.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv) {
    catchEndRequests();
    if (const std::string failure = chooseDisplay(); !failure.empty()) {
        std::fputs(failure.c_str(), stderr);
        return 1;
    }

    const QByteArray sessionManager = SessionClient::takeOverFromQt();
    QApplication app(argc, argv);
    endLoopsOnRequests(&app);
    // A screen reader started later is heard as one that was there first.
    widgets::followAssistiveToolStatus();
    // Message boxes and the fields' menus in the windows' face, not in
    // whatever fontconfig calls sans-serif.
    QApplication::setFont(widgets::applicationFont(QApplication::font()));
    // The last window hidden is not the end: only FormClose ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    settleOnDisplay();

    // Zolvar's texts and Qt's own in the user's interface language, or French.
    translations::install(QLocale::system());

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
    if (!endRequested())
        form1->show();
    // An end request or the session's "Die" that came while the window was being
    // shown (the start-up report is a modal box) has ended only that box's
    // loop: exec() would start afresh.
    if (!endRequested() && !form1->endedWithoutAsking())
        code = QApplication::exec();
    if (endRequested()) {
        // Ended from outside: no box of the end waits for the user.
        QCoreApplication::exit(0);
        code = 0;
    }
    // The windows go with the main window; its store saves at destruction if
    // no close has saved yet.
    delete form1;
    return code;
}
