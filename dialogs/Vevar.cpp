// The Vevar window: the animated worm and its one button.
#include "Vevar.h"

#include "Colours.h"
#include "KeyPreview.h"
#include "ResourcePaths.h"
#include "TitleBar.h"

#include <QKeyEvent>

namespace {

using widgets::clAqua;
using widgets::clBlue;
using widgets::clYellow;

constexpr int kPolice = 13;

widgets::Shape* makeShape(QWidget* parent, const char* name, QRect place) {
    auto* shape = new widgets::Shape(parent);
    shape->setObjectName(QLatin1String(name));
    shape->setGeometry(place);
    shape->setBrushColor(clYellow);
    return shape;
}

} // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form4"));
    widgets::showTitleBarOnly(this);
    setWindowTitle(QStringLiteral("Vevar"));
    setFixedSize(145, 87);
    move(435, 218);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, clAqua);
    palette.setColor(QPalette::WindowText, clBlue);
    palette.setColor(QPalette::ButtonText, clBlue);
    setPalette(palette);
    setAutoFillBackground(true);

    // The bubble, its text, the worm, then the trail of circles joining them.
    Shape1 = makeShape(this, "Shape1", {69, 4, 65, 34});

    Label1 = new QLabel(QStringLiteral("Ouille !"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(81, 13, 40, 16);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::Window, clYellow);
    Label1->setPalette(labelPalette);
    Label1->setAutoFillBackground(true);

    RxGIFAnimator1 = new widgets::GifAnimator(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setGeometry(9, 26, 22, 33);
    // The same picture as the main window's mascot.
    RxGIFAnimator1->load(resources::kMascotGif);

    Shape2 = makeShape(this, "Shape2", {44, 29, 8, 8});
    Shape3 = makeShape(this, "Shape3", {54, 22, 13, 12});
    Shape4 = makeShape(this, "Shape4", {38, 37, 6, 6});

    BitBtn1 = new QPushButton(QStringLiteral("B&of !"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(41, 58, 64, 23);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    // The button is the only control that takes the focus.
    for (QWidget* w : {static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(RxGIFAnimator1), static_cast<QWidget*>(Shape2),
                       static_cast<QWidget*>(Shape3), static_cast<QWidget*>(Shape4)})
        w->setFocusPolicy(Qt::NoFocus);
    BitBtn1->setFocus();
    fitFonts();

    // Key preview: the window sees key presses before its button.
    new widgets::KeyPreview(this, [this](QKeyEvent* key) {
        FormKeyDown(key->key(), key->modifiers());
        return key->key() == Qt::Key_Escape;
    });

    // For screen readers, in French like the rest of the window.
    setAccessibleName(QStringLiteral("Vevar"));
    setAccessibleDescription(QStringLiteral("Le ver de Zolvar dit : Ouille !"));
    RxGIFAnimator1->setAccessibleName(QStringLiteral("Ver"));
    RxGIFAnimator1->setAccessibleDescription(QStringLiteral("Le ver de Zolvar, animé"));
    BitBtn1->setAccessibleName(QStringLiteral("Bof !"));
    BitBtn1->setAccessibleDescription(QStringLiteral("Ferme la fenêtre"));
}

void TForm4::fitFonts(const QFont& face) {
    const int height =
        widgets::fittingHeight(kPolice,
                               {{Label1->text(), Label1->size(), false, true},
                                {BitBtn1->text(), widgets::textRoom(BitBtn1), false, true}},
                               face);
    setFont(widgets::classicFont(height, false, face));
}

void TForm4::FormClose() {
    RxGIFAnimator1->setAnimate(false);
}

void TForm4::FormKeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape)
        reject();
}

void TForm4::done(int result) {
    FormClose();
    widgets::hideDialog(this, result);
}
