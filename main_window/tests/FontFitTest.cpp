// Every text of the four windows inside its box, in each sans-serif face the
// system may give them and in each language.
#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "main_window/tests/MainWindowFixture.h"
#include "tests/support/FontFaces.h"
#include "tests/support/ScaleFactor.h"
#include "translations/Language.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <iterator>
#include <ostream>
#include <vector>

namespace {

using widgets::DesignText;

using fonts::Face;
using fonts::kFaces;
using fonts::loadFace;

// How many pixels of the text's ink, drawn as its control draws it (centred
// vertically, from the left or centred), fall outside its room: the glyphs
// rendered, not measured. Ink may stand `sideMargin` pixels beside the
// room: a line edit's text has that margin on each side within its frame.
int inkOutside(const QFont& font, const DesignText& text, int sideMargin = 0) {
    constexpr int pad = 24;
    const QSize room(text.room.width() > 0 ? text.room.width() : 2000,
                     text.room.height() > 0 ? text.room.height() : 200);
    // Drawn at the scale factor the test runs at, as the windows are.
    const qreal ratio = qGuiApp->devicePixelRatio();
    QImage image((room + QSize(2 * pad, 2 * pad)) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QFont drawn = font;
        drawn.setBold(text.bold);
        painter.setFont(drawn);
        painter.setPen(Qt::black);
        const int align = (text.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        painter.drawText(QRect(QPoint(pad, pad), room),
                         align | Qt::TextDontClip | Qt::TextShowMnemonic, text.text);
    }
    // The room in the image's pixels: [left, right) and [top, bottom).
    const QRectF inside(QPointF(pad - sideMargin, pad) * ratio,
                        QSizeF(room + QSize(2 * sideMargin, 0)) * ratio);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool limited =
                (text.room.width() > 0 && (x < inside.left() || x >= inside.right())) ||
                (text.room.height() > 0 && (y < inside.top() || y >= inside.bottom()));
            // Less than half a pixel's cover is an edge's shading, not a cut.
            if (limited && qAlpha(image.pixel(x, y)) > 127)
                ++outside;
        }
    return outside;
}

#define EXPECT_INSIDE(font, ...) EXPECT_INSIDE_BY(0, font, __VA_ARGS__)
// A line edit's text: a glyph's overhang (the underscore's, at a scale
// factor of 2) falls into its two-pixel margin.
#define EXPECT_INSIDE_FIELD(font, ...) EXPECT_INSIDE_BY(2, font, __VA_ARGS__)
#define EXPECT_INSIDE_BY(margin, font, ...)                                                        \
    do {                                                                                           \
        const DesignText design_{__VA_ARGS__};                                                     \
        EXPECT_EQ(inkOutside(font, design_, margin), 0)                                            \
            << '"' << design_.text.toStdString() << "\" in " << design_.room.width() << "x"        \
            << design_.room.height() << " at " << QFontInfo(font).pixelSize() << " px "            \
            << QFontInfo(font).family().toStdString();                                             \
    } while (false)

// A date field shows its whole text from the first character: a line edit
// scrolls a text too wide for it so that the cursor at its end stays in
// sight, and the first digits leave the field.
void expectWholeInField(QLineEdit* field, const QString& text) {
    field->setText(text);
    field->home(false);
    field->grab();
    const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    field->end(false);
    field->grab();
    const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    const int advance = QFontMetrics(field->font()).horizontalAdvance(text);
    EXPECT_GE(end - start, advance - 1)
        << text.toStdString() << " scrolled in " << field->objectName().toStdString() << " at "
        << field->font().pixelSize() << " px " << QFontInfo(field->font()).family().toStdString();
}

// A face loaded from its files, the one asked for and no stand-in.
QFont loadedFace(const Face& face) {
    QFont loaded = loadFace(face);
    EXPECT_EQ(QFontInfo(widgets::classicFont(13, false, loaded)).family(),
              QString::fromUtf8(face.family))
        << "the face did not load";
    return loaded;
}

// Each face at each desktop scale factor in each language (a test at
// another factor than its program's is run again alone at that factor;
// `atScale` is false in the program that ran it).
struct FitCase {
    Face face;
    double factor;
    const char* locale;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.face.family << " at " << c.factor << " in " << c.locale;
}

// A text of the main window in the language installed.
QString tr1(const char* source, int n = -1) {
    return QCoreApplication::translate("TForm1", source, nullptr, n);
}

class FontFit : public MainWindowFixture, public ::testing::WithParamInterface<FitCase> {
  protected:
    void SetUp() override {
        translations::install(QLocale(QString::fromLatin1(GetParam().locale)));
        MainWindowFixture::SetUp();
        atScale = scaling::runsAt(GetParam().factor);
        if (atScale)
            face = loadedFace(GetParam().face);
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        translations::install(QLocale(QLocale::French, QLocale::France));
    }
    bool atScale = false;
    QFont face;
};

TEST_P(FontFit, MainWindowTextsFitTheirBoxes) {
    if (!atScale)
        return;
    form->fitFonts(face);
    for (const QString& caption : {tr1("Nous sommes le"), tr1("Autre date : ")}) {
        form->Label2->setCaption(caption);
        EXPECT_LE(form->Label2->width(), kPlaceLabel2.width()) << caption.toStdString();
        EXPECT_INSIDE(form->Label2->font(), caption, kPlaceLabel2.size());
    }
    EXPECT_LE(form->Label3->width(), kPlaceLabel3.width());
    EXPECT_INSIDE(form->Label3->font(), form->Label3->text(), kPlaceLabel3.size(), true);

    for (widgets::MaskEdit* field : {form->MsqDate, form->MsqDepart})
        for (const QString& date : widgets::dateFieldTexts()) {
            expectWholeInField(field, date);
            EXPECT_INSIDE_FIELD(field->font(), date, widgets::textRoom(field),
                                field->font().bold());
        }
    EXPECT_TRUE(form->MsqDepart->font().bold());
    EXPECT_EQ(form->MsqDepart->font().pixelSize(), form->font().pixelSize());

    for (QPushButton* button : {form->Button1, form->Button2})
        EXPECT_INSIDE(button->font(), button->text(), widgets::textRoom(button), false, true);

    // The banner's text scrolls through it: only its height must fit.
    for (const QString& message : {tr1("Nombre de jours avant le jour J = %1 ...", 1234).arg(1234),
                                   tr1("Nombre de jour avant le jour J = %1 ...", 1).arg(1)})
        EXPECT_INSIDE(form->defil->font(), message, QSize(0, form->defil->captionRect().height()),
                      true);
}

// A date field's texts measured as one design text decide as the eleven
// texts measured one by one, at every height and around every width where
// the answer turns.
class AnyDate : public MainWindowFixture, public ::testing::WithParamInterface<Face> {};

TEST_P(AnyDate, DecidesAsEveryDateText) {
    const QFont face = loadedFace(GetParam());
    for (const bool bold : {false, true})
        for (int pixels = 8; pixels <= 24; ++pixels) {
            const QFont font = widgets::classicFont(pixels, false, face);
            for (int width = 40; width <= 180; ++width)
                for (const int height : {pixels - 2, pixels, pixels + 4}) {
                    const QSize room(width, height);
                    bool every = true;
                    for (const QString& date : widgets::dateFieldTexts())
                        every = every && widgets::textFits(font, {date, room, bold});
                    ASSERT_EQ(widgets::textFits(font, widgets::anyDateIn(room, bold)), every)
                        << pixels << " px" << (bold ? " bold" : "") << " in " << width << "x"
                        << height;
                }
        }
}

TEST_P(FontFit, VevarTextsFitTheirBoxes) {
    if (!atScale)
        return;
    TForm4 vevar(form.get());
    vevar.fitFonts(face);
    EXPECT_INSIDE(vevar.Label1->font(), vevar.Label1->text(), QSize(40, 16), false, true);
    EXPECT_INSIDE(vevar.BitBtn1->font(), vevar.BitBtn1->text(), widgets::textRoom(vevar.BitBtn1),
                  false, true);
}

TEST_P(FontFit, HelpLinesStayWholeLines) {
    if (!atScale)
        return;
    TForm2 help(form.get());
    help.fitFonts(face);
    help.show();
    // Qt's own layout of the memo: each line of the text is one line on
    // screen, none broken again.
    QCoreApplication::processEvents();
    QAbstractTextDocumentLayout* layout = help.MoAide->document()->documentLayout();
    for (QTextBlock block = help.MoAide->document()->begin(); block.isValid();
         block = block.next()) {
        // Asking for its place lays the block out.
        layout->blockBoundingRect(block);
        EXPECT_EQ(block.layout()->lineCount(), 1)
            << block.text().toStdString() << " at " << help.MoAide->font().pixelSize() << " px";
    }
    EXPECT_INSIDE(help.BtnOk->font(), help.BtnOk->text(), widgets::textRoom(help.BtnOk), false,
                  true);
    help.hide();
}

TEST_P(FontFit, InputBoxPromptsStayAboveTheField) {
    if (!atScale)
        return;
    TBtnBottomDlg box(form.get());
    box.fitFonts(face);
    for (const QString& prompt :
         {promptWithLimit(tr1("Entrez un libellé pour la date :"), kLabelLimit),
          promptWithLimit(tr1("Entrez un titre pour la fenêtre :"), kTitleLimit)}) {
        box.setPrompt(prompt);
        EXPECT_LE(box.LblSaisie->geometry().bottom(), box.TxtSaisie->y()) << prompt.toStdString();
        // Inside the frame's two-pixel edge.
        EXPECT_LE(box.LblSaisie->geometry().right(), box.Bevel1->geometry().right() - 2)
            << prompt.toStdString();
        EXPECT_INSIDE(box.font(), prompt,
                      QSize(box.Bevel1->geometry().right() - 1 - box.LblSaisie->x(),
                            box.TxtSaisie->y() - box.LblSaisie->y()));
        for (QPushButton* button : {box.BtOK, box.BtAnnul})
            EXPECT_INSIDE(button->font(), button->text(), widgets::textRoom(button), false, true);
    }
}

std::vector<FitCase> fitCases() {
    std::vector<FitCase> cases;
    for (const char* locale : {"fr_FR", "en_US"})
        for (const Face& face : kFaces)
            for (const double factor : scaling::kDesktopFactors)
                cases.push_back({face, factor, locale});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachFaceAndScale, FontFit, ::testing::ValuesIn(fitCases()),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                             return fonts::caseName(info.param.face) + "_" +
                                    scaling::caseName(info.param.factor) + "_" + info.param.locale;
                         });

// An equivalence of two measurements, whatever the scale factor.
INSTANTIATE_TEST_SUITE_P(EachFace, AnyDate, ::testing::ValuesIn(kFaces),
                         [](const ::testing::TestParamInfo<Face>& info) {
                             return fonts::caseName(info.param);
                         });

// The layout's own face keeps the layout's heights; a wider one is made
// smaller rather than cut.
class FontHeights : public MainWindowFixture {};

// At the scale factor of 1: at others glyphs are drawn unhinted, a little
// taller, and DejaVu's banner takes a pixel less (FontFit checks there that
// nothing is cut).
TEST_F(FontHeights, DesignHeightsWithLiberationSmallerWithDejaVu) {
    if (!scaling::runsAt(1.0))
        return;
    const QFont liberation = loadFace(fonts::kLiberationSans);
    const QFont dejavu = loadFace(fonts::kDejaVuSans);
    TForm4 vevar(form.get());
    TForm2 help(form.get());
    TBtnBottomDlg box(form.get());
    struct Heights {
        int main, banner, vevar, help, box;
    };
    auto heights = [&](const QFont& face) {
        form->fitFonts(face);
        vevar.fitFonts(face);
        help.fitFonts(face);
        box.fitFonts(face);
        return Heights{form->font().pixelSize(), form->defil->font().pixelSize(),
                       vevar.font().pixelSize(), help.MoAide->font().pixelSize(),
                       box.font().pixelSize()};
    };
    const Heights l = heights(liberation);
    EXPECT_EQ(l.main, 13);
    EXPECT_EQ(l.banner, 24);
    EXPECT_EQ(l.vevar, 13);
    EXPECT_EQ(l.help, 13);
    EXPECT_EQ(l.box, 11);
    const Heights d = heights(dejavu);
    // The bold "01/04/2001" and "Ouille !" are too wide at 13 pixels.
    EXPECT_LT(d.main, 13);
    EXPECT_LT(d.vevar, 13);
    EXPECT_EQ(d.banner, 24);
}

// The layout's face takes its design heights unmeasured only where the
// tests above draw every text at them: in Fusion, at the scale factors
// kProvenScaleFactors lists. Elsewhere, and in any other face, texts are
// measured.
const std::vector<DesignText> kFitsNowhere{{QStringLiteral("Nombre de jours"), QSize(10, 4)}};

TEST_F(FontHeights, TheDesignFaceIsMeasuredOnlyOutsideTheProvenStyle) {
    if (!scaling::runsAt(1.0))
        return;
    const QFont liberation = loadFace(fonts::kLiberationSans);
    // As on X11; a Windows copy starts in another style.
    QApplication::setStyle(QStringLiteral("fusion"));
    EXPECT_TRUE(widgets::designHeightsFit(liberation));
    EXPECT_EQ(widgets::fittingHeight(13, kFitsNowhere, liberation), 13);
    EXPECT_EQ(widgets::measuredHeight(13, kFitsNowhere, liberation), 8);
    EXPECT_EQ(widgets::fittingHeight(13, kFitsNowhere, loadFace(fonts::kDejaVuSans)), 8);
    QApplication::setStyle(QStringLiteral("windows"));
    EXPECT_EQ(widgets::fittingHeight(13, kFitsNowhere, liberation), 8);
    QApplication::setStyle(QStringLiteral("fusion"));
    EXPECT_EQ(widgets::fittingHeight(13, kFitsNowhere, liberation), 13);
}

TEST_F(FontHeights, TheDesignFaceIsMeasuredAtAnUnprovenScaleFactor) {
    if (!scaling::runsAt(1.75))
        return;
    EXPECT_EQ(widgets::fittingHeight(13, kFitsNowhere, loadFace(fonts::kLiberationSans)), 8);
}

// Each factor the design heights are trusted at is one FontFit draws at.
TEST(ProvenScaleFactors, AreAmongTheTestedOnes) {
    for (const double factor : widgets::kProvenScaleFactors)
        EXPECT_NE(std::find(std::begin(scaling::kDesktopFactors),
                            std::end(scaling::kDesktopFactors), factor),
                  std::end(scaling::kDesktopFactors))
            << factor;
}

} // namespace
