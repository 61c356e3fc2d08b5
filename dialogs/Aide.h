// The help window: the fixed help text in a read-only memo, above a strip
// with the OK button and the program's picture.
#pragma once

#include "widgets/Controls.h"
#include "widgets/Fonts.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    widgets::Panel* Panel1;
    QPlainTextEdit* MoAide;
    QPushButton* BtnOk;
    QLabel* Image1;

    // Puts the focus on OK at every showing.
    void FormShow();
    // Sees every key before the focused control: Esc closes the window.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);

    // Gives the window and its text `face` at the height at which each line
    // of the help stays one line and the button's text fits (the system's
    // sans-serif by default).
    void fitFonts(const QFont& face = widgets::classicFace());

    // Where the help text and the picture are read from.
    static QString helpTextPath();
    static QString picturePath();

    void accept() override;
    void reject() override;
    // Hides the window, keeping it for the next opening.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
};
