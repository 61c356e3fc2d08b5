// The program's main block: creates the windows in order and runs the loop.
#include "Aide.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Vevar.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {

// Always-on-top and window placement need X11: under a Wayland session that
// also offers X11, run on xcb.
void preferX11() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool displayAvailable() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qgetenv("DISPLAY").isEmpty() ||
           !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    preferX11();
    if (!displayAvailable()) {
        std::fprintf(stderr, "zolvar : aucun affichage graphique disponible "
                             "(la variable DISPLAY n'est pas définie).\n");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvar"));

    // Qt's own texts (context menus of the fields, standard buttons) in French.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    auto* form1 = new TForm1;
    Form2 = new TForm2(form1);
    BtnBottomDlg = new TBtnBottomDlg(form1);
    Form4 = new TForm4(form1);
    form1->show();
    const int code = QApplication::exec();
    delete form1;
    return code;
}
