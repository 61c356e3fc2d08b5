// The help window: its text and picture, closed by OK, Esc or F1.
#include "dialogs/Aide.h"

#include "dialogs/Unit3.h"
#include "resources/ResourcePaths.h"
#include "translations/Language.h"
#include "widgets/Colours.h"
#include "widgets/ControlTable.h"
#include "widgets/KeyPreview.h"
#include "widgets/TitleBar.h"

#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtMath>

namespace {

constexpr int kPolice = 13;

// The controls, in the window's order: the memo above a strip that holds
// the button and the picture. Screen readers say "lecture seule" of the
// memo themselves.
using widgets::made;
const widgets::Control<TForm2> kControls[] = {
    {.make = made<&TForm2::Panel1>, .name = "Panel1", .place = {0, 235, 277, 38}},
    {.make = made<&TForm2::MoAide>,
     .name = "MoAide",
     .place = {0, 0, 277, 235},
     .accessibleName = QT_TRANSLATE_NOOP("TForm2", "Texte de l'aide"),
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm2", "Mode d'emploi de Zolvar")},
    {.make = made<&TForm2::BtnOk, QPushButton, &TForm2::Panel1>,
     .name = "BtnOk",
     .place = {94, 7, 89, 23},
     .caption = QT_TRANSLATE_NOOP("TForm2", "OK"),
     .accessibleDescription = QT_TRANSLATE_NOOP("TForm2", "Ferme l'aide")},
    {.make = made<&TForm2::Image1, QLabel, &TForm2::Panel1>,
     .name = "Image1",
     .place = {241, 3, 32, 32},
     .accessibleName = QT_TRANSLATE_NOOP("TForm2", "Emblème de Zolvar")},
};

QString readHelpText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The file ends its last line; the memo would show an empty line more.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form2"));
    widgets::showTitleBarOnly(this);
    const QString title = tr("Aide de Zolvar");
    setWindowCaption(this, title);
    // For screen readers, in the language of the rest of the window.
    setAccessibleName(title);
    // Said as the window opens, the focus on OK: where the text is and how
    // to read it.
    setAccessibleDescription(tr("Tab mène au texte de l'aide, à lire avec les flèches."));
    setFixedSize(277, 273);
    move(281, 136);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    setPalette(palette);

    widgets::makeControls<TForm2>(this, kControls);
    Panel1->setColor(palette.color(QPalette::Button));
    Panel1->setBevels(widgets::BevelStyle::Raised, widgets::BevelStyle::None);
    MoAide->setReadOnly(true);
    MoAide->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    MoAide->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MoAide->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MoAide->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette memo = MoAide->palette();
    memo.setColor(QPalette::Base, widgets::clYellow);
    memo.setColor(QPalette::Text, widgets::clBlue);
    MoAide->setPalette(memo);
    MoAide->setPlainText(readHelpText(helpTextPath()));
    MoAide->verticalScrollBar()->setAccessibleName(tr("Défilement de l'aide"));
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &TForm2::accept);
    // No format guessing: it would load every image plugin at start-up.
    QImageReader pictureReader(picturePath(), "xpm");
    pictureReader.setAutoDetectImageFormat(false);
    Image1->setPixmap(QPixmap::fromImage(pictureReader.read()));

    fitFonts();

    // The strip comes first in the tab order, the memo second.
    setTabOrder(BtnOk, MoAide);

    // Key preview: the window sees the keys of all its controls first.
    new widgets::KeyPreview(this, [this](QKeyEvent* key) {
        const bool wasVisible = isVisible();
        FormKeyDown(key->key(), key->modifiers());
        // Once the window has closed the key has nothing left to do.
        return wasVisible && !isVisible();
    });
}

void TForm2::fitFonts(const QFont& face) {
    // The memo's text width: beside its scroll bar, inside its frame and the
    // document's margins, less the cursor's room at a line's end.
    const int lineWidth = MoAide->width() - 2 * MoAide->frameWidth() -
                          MoAide->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                       MoAide->verticalScrollBar()) -
                          2 * qCeil(MoAide->document()->documentMargin()) - 1;
    std::vector<widgets::DesignText> texts{{BtnOk->text(), widgets::textRoom(BtnOk), false, true}};
    // The memo shows an "&" as it is.
    const QString text = MoAide->toPlainText().replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (const QString& line : text.split(QLatin1Char('\n')))
        texts.push_back({line, {lineWidth, 0}});
    const int height = widgets::fittingHeight(kPolice, texts, face);
    setFont(widgets::classicFont(height, false, face));
    MoAide->setFont(widgets::classicFont(height, false, face));
}

QString TForm2::helpTextPath() {
    return translations::helpTextPath();
}

QString TForm2::picturePath() {
    return resources::kHelpPicture;
}

void TForm2::FormShow() {
    BtnOk->setFocus(Qt::OtherFocusReason);
}

void TForm2::FormKeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Escape)
        reject();
}

void TForm2::accept() {
    done(kModalOk);
}

void TForm2::reject() {
    done(kModalCancel);
}

void TForm2::done(int result) {
    widgets::hideDialog(this, result);
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}
