// The input box shared by the label and title edits, and the centring of
// secondary windows over the main window.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TBtnBottomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBtnBottomDlg(QWidget* parent = nullptr);
};

extern TBtnBottomDlg* BtnBottomDlg;

// Places `window` over the centre of `mainWindow` (outer frames, screen
// coordinates, halves truncated toward zero, no clamping). Never fails.
void CentrerFenetre(QWidget* window, const QWidget* mainWindow);
