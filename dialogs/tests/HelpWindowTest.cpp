// The help window: colours, text, picture and the keys that close it.
#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/tests/ModalDriver.h"
#include "tests/support/Fakes.h"
#include "tests/support/FontFaces.h"
#include "tests/support/LayoutChecks.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

// Checks the help window's geometry, colours and text as they stand after construction, then its
// behaviour while open, and last two pictures. A test that opens the window hands a ModalDriver
// its action before calling exec(), because exec() returns only once that action has closed the
// window. Values seen inside the action are kept in locals and judged afterwards. The same window
// is opened several times within a test, so what one opening leaves behind is there for the next.
// The picture tests need no window and compare sets of distinct pixel values.
class HelpWindow : public fakes::PlatformFixture {
  protected:
    // googletest builds the fixture anew for each TEST_F, so a test never sees the scroll position
    // or focus that another one left.
    TForm2 help;
};

// The help's font height and the width of its lines are measured in the
// layout's own face: without it they come out a few pixels off, so the face
// missing is said first.
TEST_F(HelpWindow, LayoutHoldsTogether) {
    fonts::expectInstalled(fonts::kLiberationSans);
    EXPECT_EQ(help.size(), QSize(277, 273));
    EXPECT_EQ(windowCaption(&help), QStringLiteral("Aide de Zolvar"));
    EXPECT_FALSE(help.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(help.windowFlags() & Qt::WindowSystemMenuHint);
    // Equal minimum and maximum sizes are how a fixed size shows in Qt: no resize can then change
    // the layout checked here.
    EXPECT_EQ(help.minimumSize(), help.maximumSize());
    // The memo over the button strip, the two filling the window.
    layout::expectInside({help.MoAide, help.Panel1});
    layout::expectApart({help.MoAide, help.Panel1});
    // united() gives the smallest rectangle around both. As the two also lie inside the window
    // without overlapping, they reach all four of its edges.
    EXPECT_EQ(help.MoAide->geometry().united(help.Panel1->geometry()), help.rect());
    EXPECT_LT(help.MoAide->y(), help.Panel1->y());
    // In the strip, OK in the middle and the picture at the right.
    EXPECT_EQ(help.BtnOk->parentWidget(), help.Panel1);
    EXPECT_EQ(help.Image1->parentWidget(), help.Panel1);
    layout::expectInside({help.BtnOk, help.Image1});
    layout::expectApart({help.BtnOk, help.Image1});
    // QRect::center() is made of whole pixels, so an even width loses half a pixel; the tolerance
    // of 1 absorbs that rounding.
    EXPECT_NEAR(help.BtnOk->geometry().center().x(), help.Panel1->rect().center().x(), 1);
    EXPECT_GT(help.Image1->x(), help.BtnOk->geometry().right());
    EXPECT_EQ(help.BtnOk->text(), QStringLiteral("OK"));
    EXPECT_TRUE(help.BtnOk->isDefault());
    // Tab goes from the strip's button to the memo.
    layout::expectTabOrder({help.BtnOk, help.MoAide});

    EXPECT_TRUE(help.MoAide->isReadOnly());
    EXPECT_EQ(help.MoAide->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(help.MoAide->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(help.MoAide->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(help.MoAide->font().pixelSize(), 13);
}

TEST_F(HelpWindow, TextHasItsParagraphsAndLinesAndFitsTheMemo) {
    fonts::expectInstalled(fonts::kLiberationSans);
    const QString text = help.MoAide->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 83);
    // toPlainText() also turns a line separator inside a block into a newline. The same count for
    // blocks and lines shows that each line is a paragraph of its own.
    EXPECT_EQ(help.MoAide->document()->blockCount(), 83);
    // Seventeen parts mean sixteen separators. Since three newlines in a row are ruled out next,
    // each separator is exactly one empty line: of the 83 lines, 16 are empty and 67 hold text.
    EXPECT_EQ(text.split(QStringLiteral("\n\n")).size(), 17);
    EXPECT_FALSE(text.contains(QStringLiteral("\n\n\n")));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("ZOLVAR")));
    EXPECT_TRUE(text.contains(QStringLiteral("« Nous sommes le »")));
    EXPECT_TRUE(text.contains(QStringLiteral("01/04/2001")));
    EXPECT_TRUE(text.contains(QStringLiteral("F1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Maj+F10")));
    EXPECT_TRUE(text.contains(QStringLiteral("1800")));
    // Counted from the end: with 83 lines this is index 79. Adding or removing a line in the
    // closing block moves it.
    EXPECT_EQ(lines.at(lines.size() - 4), QStringLiteral("Page personnelle : "));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("E-mail : ")));

    // Every hard line fits within the memo beside its scroll bar, so that
    // none is broken again.
    help.show();
    const QFontMetrics metrics(help.MoAide->font());
    // The viewport already leaves out the scroll bar, which is always shown; the document's margin
    // is taken off once for each side.
    const int room =
        help.MoAide->viewport()->width() - 2 * int(help.MoAide->document()->documentMargin());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString();
    help.hide();
}

TEST_F(HelpWindow, TypingDoesNotChangeTheText) {
    const QString before = help.MoAide->toPlainText();
    help.MoAide->setFocus();
    typeText(help.MoAide, QStringLiteral("abc"));
    QTest::keyClick(help.MoAide, Qt::Key_Delete);
    QTest::keyClick(help.MoAide, Qt::Key_Backspace);
    EXPECT_EQ(help.MoAide->toPlainText(), before);
}

TEST_F(HelpWindow, OkGivesOneAndEscFromAnywhereGivesTwo) {
    struct Case {
        const char* name;
        // Run while exec() is blocking; it has to close the window, or exec() would not come back
        // by itself.
        std::function<void(TForm2*)> close;
        int result;
    };
    const Case cases[] = {
        {"click on OK", [](TForm2* h) { h->BtnOk->click(); }, kModalOk},
        {"Enter on OK", [](TForm2* h) { QTest::keyClick(h->BtnOk, Qt::Key_Return); }, kModalOk},
        {"Esc on OK", [](TForm2* h) { QTest::keyClick(h->BtnOk, Qt::Key_Escape); }, kModalCancel},
        {"Esc in the memo",
         [](TForm2* h) {
             // The window opens with OK focused, so the memo must be given the focus first. Shift
             // is held to show that Escape closes with a modifier too.
             h->MoAide->setFocus();
             QTest::keyClick(h->MoAide, Qt::Key_Escape, Qt::ShiftModifier);
         },
         kModalCancel},
    };
    for (const Case& c : cases) {
        QWidget* focused = nullptr;
        ModalDriver driver([&](QDialog* d) {
            // The application's focus widget means something only once the window is active, so
            // the focus is read after this wait and before the window closes.
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            focused = QApplication::focusWidget();
            c.close(&help);
        });
        EXPECT_EQ(help.exec(), c.result) << c.name;
        activateAnotherWindow();
        EXPECT_FALSE(driver.leftOpen) << c.name;
        EXPECT_EQ(focused, help.BtnOk) << c.name;
    }
}

TEST_F(HelpWindow, MemoKeepsItsScrollPositionBetweenOpenings) {
    // No scroll bar position here is negative, so if the second action never ran, the final
    // comparison would fail.
    int position = -1;
    {
        // The block ends this driver's life before the next one is made, so each opening has one
        // driver only.
        ModalDriver driver([&](QDialog* d) {
            help.MoAide->verticalScrollBar()->setValue(20);
            d->done(kModalOk);
        });
        help.exec();
    }
    {
        ModalDriver driver([&](QDialog* d) {
            position = help.MoAide->verticalScrollBar()->value();
            d->done(kModalOk);
        });
        help.exec();
    }
    EXPECT_EQ(position, 20);
}

namespace {
// Reads pixel by pixel, whatever the image's format. Alpha is part of each value, so the same
// colour at two opacities counts twice.
QSet<QRgb> colours(const QImage& image) {
    QSet<QRgb> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            found.insert(image.pixel(x, y));
    return found;
}
} // namespace

TEST(Pictures, HelpPictureIs32By32In16OpaqueColoursOnSilver) {
    const QImage image(TForm2::picturePath());
    // An assertion that stops the test: a picture that did not load has no pixels to judge.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    const QSet<QRgb> found = colours(image.convertToFormat(QImage::Format_ARGB32));
    EXPECT_LE(found.size(), 16);
    for (QRgb c : found)
        EXPECT_EQ(qAlpha(c), 255);
    EXPECT_EQ(QColor(image.pixel(31, 0)), QColor(192, 192, 192));
    // QColor::rgb() gives a value with alpha 255, which matches the set because its pixels were
    // just found opaque.
    for (QColor c : {QColor(0, 0, 255), QColor(0, 255, 255), QColor(0, 255, 0), QColor(255, 0, 255),
                     QColor(0, 0, 0)})
        EXPECT_TRUE(found.contains(c.rgb())) << c.name().toStdString();
}

TEST(Pictures, HelpButtonPictureIs16By13) {
    const QImage image(QStringLiteral(":/pictures/help_button.xpm"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 13));
    EXPECT_LE(colours(image).size(), 16);
}
