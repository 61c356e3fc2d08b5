#include "Unit3.h"

TBtnBottomDlg* BtnBottomDlg = nullptr;

TBtnBottomDlg::TBtnBottomDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BtnBottomDlg"));
    setWindowTitle(QStringLiteral("Boîte de saisie"));
}

void CentrerFenetre(QWidget* window, const QWidget* mainWindow) {
    if (!window || !mainWindow)
        return;
    const QRect main = mainWindow->frameGeometry();
    const QRect own = window->frameGeometry();
    // Integer division truncates toward zero, as the halving must.
    const int left = main.left() + (main.width() - own.width()) / 2;
    window->move(left, window->frameGeometry().top());
    const int top = main.top() + (main.height() - own.height()) / 2;
    window->move(window->frameGeometry().left(), top);
}
