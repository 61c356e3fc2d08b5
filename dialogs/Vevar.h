// The Vevar window: the worm under a speech bubble saying "Ouille !", opened
// by a double-click on the main window's mascot.
#pragma once

#include "widgets/Controls.h"
#include "widgets/Fonts.h"
#include "widgets/GifAnimator.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

class TForm4 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm4(QWidget* parent = nullptr);

    // Controls, in the order they are drawn (later ones over earlier ones).
    widgets::Shape* Shape1;
    QLabel* Label1;
    widgets::GifAnimator* RxGIFAnimator1;
    widgets::Shape* Shape2;
    widgets::Shape* Shape3;
    widgets::Shape* Shape4;
    QPushButton* BitBtn1;

    // Handlers.
    void FormClose();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);

    // Gives the window `face` at the height at which the bubble's text and
    // the button's fit their boxes (the system's sans-serif by default).
    void fitFonts(const QFont& face = widgets::classicFace());

    // Every way of closing (button, Escape, window manager) ends here.
    void done(int result) override;
};
