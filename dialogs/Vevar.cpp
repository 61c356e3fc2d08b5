// The Vevar window: the animated worm and its one button.
#include "dialogs/Vevar.h"

#include "resources/ResourcePaths.h"
#include "widgets/Colours.h"
#include "widgets/ControlTable.h"
#include "widgets/KeyPreview.h"
#include "widgets/TitleBar.h"

#include <QKeyEvent>

namespace {

using widgets::clAqua;
using widgets::clBlue;
using widgets::clYellow;

constexpr int kPolice = 13;

const QString kTitle = QStringLiteral("Vevar");
// What the worm says in its bubble.
const char* const kOuch = QT_TRANSLATE_NOOP("TForm4", "Ouille !");

// The controls, in the order they are drawn: the bubble, its text, the
// worm, then the trail of circles joining them; the button is the only one
// that takes the focus. The shapes only draw, and screen readers are not
// shown them.
using widgets::made;
const widgets::Control<TForm4> kControls[] = {
    {.make = made<&TForm4::Shape1>, .name = "Shape1", .place = {69, 4, 65, 34}, .focusable = false},
    {.make = made<&TForm4::Label1>,
     .name = "Label1",
     .place = {81, 13, 40, 16},
     .caption = kOuch,
     .focusable = false},
    {.make = made<&TForm4::RxGIFAnimator1>,
     .name = "RxGIFAnimator1",
     .place = {9, 26, 22, 33},
     .accessibleName = QT_TRANSLATE_NOOP("TForm4", "Ver"),
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm4", "Le ver de Zolvar, animé"),
     .focusable = false},
    {.make = made<&TForm4::Shape2>, .name = "Shape2", .place = {44, 29, 8, 8}, .focusable = false},
    {.make = made<&TForm4::Shape3>,
     .name = "Shape3",
     .place = {54, 22, 13, 12},
     .focusable = false},
    {.make = made<&TForm4::Shape4>, .name = "Shape4", .place = {38, 37, 6, 6}, .focusable = false},
    {.make = made<&TForm4::BitBtn1>,
     .name = "BitBtn1",
     .place = {41, 58, 64, 23},
     .caption = QT_TRANSLATE_NOOP("TForm4", "B&of !"),
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm4", "Ferme la fenêtre")},
};

} // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form4"));
    widgets::showTitleBarOnly(this);
    setWindowTitle(kTitle);
    // For screen readers, in the language of the rest of the window.
    setAccessibleName(kTitle);
    setAccessibleDescription(tr("Le ver de Zolvar dit : %1").arg(tr(kOuch)));
    setFixedSize(145, 87);
    move(435, 218);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, clAqua);
    palette.setColor(QPalette::WindowText, clBlue);
    palette.setColor(QPalette::ButtonText, clBlue);
    setPalette(palette);
    setAutoFillBackground(true);

    widgets::makeControls<TForm4>(this, kControls);
    for (widgets::Shape* shape : {Shape1, Shape2, Shape3, Shape4})
        shape->setBrushColor(clYellow);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::Window, clYellow);
    Label1->setPalette(labelPalette);
    Label1->setAutoFillBackground(true);
    // The same picture as the main window's mascot.
    RxGIFAnimator1->load(resources::kMascotGif);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    BitBtn1->setFocus();
    fitFonts();

    // Key preview: the window sees key presses before its button.
    new widgets::KeyPreview(this, [this](QKeyEvent* key) {
        FormKeyDown(key->key(), key->modifiers());
        return key->key() == Qt::Key_Escape;
    });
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
