// The date field in every locale: its mask, what typing gives and the
// parsing of the date texts agree.
#include "widgets/MaskEdit.h"
#include "services/DateText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

TEST(MaskEdit, EveryLocaleTakesTypedDatesThatAreValid) {
    const QDate day(2026, 12, 16);
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const QChar sep = services::dateSeparator();
        widgets::MaskEdit field;
        EXPECT_EQ(field.Text(),
                  QStringLiteral("__") + sep + QStringLiteral("__") + sep + QStringLiteral("____"));
        // Typed digits fill the day, the month and the year, in that order.
        QTest::keyClicks(&field, QStringLiteral("16122026"));
        EXPECT_EQ(field.Text(), services::formatShortDate(day));
        EXPECT_EQ(field.date(), services::calendarDate(day));
        // A text the program writes is shown as it is.
        field.setDateText(services::formatShortDate(QDate(2001, 4, 1)));
        EXPECT_EQ(field.date(), (Quantiem::Date{2001, 4, 1})) << field.Text().toStdString();
    }
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

// The keyboards of Arabic and Persian type their own digits, which the mask
// takes: typed or set, they stand as Latin digits, the only ones a date text
// is read with.
TEST(MaskEdit, DigitsOfEveryScriptBecomeLatin) {
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    widgets::MaskEdit field;
    for (const QChar c : QStringLiteral("١٦١٢۲۰۲٦")) { // Arabic-Indic, then Persian
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&field, &press);
    }
    EXPECT_EQ(field.Text(), QStringLiteral("16/12/2026"));
    field.setDateText(QStringLiteral("०१/०४/२००१")); // Devanagari
    EXPECT_EQ(field.Text(), QStringLiteral("01/04/2001"));
    EXPECT_EQ(field.date(), (Quantiem::Date{2001, 4, 1}));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

namespace {

// Each code point of `text` as one key press, as X11 gives a character
// beyond 16 bits: one event, two QChars.
void typeByKeys(widgets::MaskEdit& field, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                        QString::fromUcs4(&c, 1));
        QApplication::sendEvent(&field, &press);
    }
}

void typeByInputMethod(widgets::MaskEdit& field, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(&field, &commit);
}

void pasteByKey(widgets::MaskEdit& field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
}

void pasteFromMenu(widgets::MaskEdit& field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(2, 2), field.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&field, &open);
    QMenu* menu = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMenu*>(widget); found && found->isVisible())
            menu = found;
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            action->trigger();
    menu->close();
}

void drop(widgets::MaskEdit& field, const QString& text) {
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &enter);
    QDropEvent dropped(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &dropped);
}

struct Way {
    const char* name;
    std::function<void(widgets::MaskEdit&, const QString&)> enter;
};

const Way Ways[] = {
    {"typed", typeByKeys},
    {"typed through an input method", typeByInputMethod},
    {"pasted with Ctrl+V", pasteByKey},
    {"pasted from the field's menu", pasteFromMenu},
    {"dropped", drop},
};

} // namespace

// A decimal digit of any script, in or beyond 16 bits, becomes its Latin
// digit; any other number character is left out, typed or pasted, and what
// follows it takes its own place: nothing reaches the field that no date
// reads (superscripts and circled digits passed the mask, and the date was
// then refused at every close).
TEST(MaskEdit, OnlyDecimalDigitsOfAnyScriptAreTaken) {
    const QString expected = QStringLiteral("15/06/2031");
    const struct {
        const char* name;
        QString text;
    } dates[] = {
        {"Arabic-Indic", QStringLiteral("١٥٠٦٢٠٣١")},
        {"Persian", QStringLiteral("۱۵۰۶۲۰۳۱")},
        {"Devanagari", QStringLiteral("१५०६२०३१")},
        {"N'Ko", QStringLiteral("߁߅߀߆߂߀߃߁")},
        {"fullwidth", QStringLiteral("１５０６２０３１")},
        {"mathematical bold, beyond 16 bits", QStringLiteral("𝟏𝟓𝟎𝟔𝟐𝟎𝟑𝟏")},
        // Each of these number characters stands in the date and is left out.
        {"superscripts", QStringLiteral("1¹5⁵0⁰6⁶2²0³3⁴1")},
        {"circled digits", QStringLiteral("1①5⑤0⑥620⑳31")},
        {"Roman numerals", QStringLiteral("Ⅻ15ⅵ06203ⅰ1")},
        {"fractions", QStringLiteral("1½5062¾031⅞")},
        {"a number beyond 16 bits that is no digit", QStringLiteral("1𐄇5062031𝍠")},
    };
    for (const Way& way : Ways) {
        for (const auto& date : dates) {
            SCOPED_TRACE(std::string(way.name) + ", " + date.name);
            QWidget window;
            widgets::MaskEdit& field = *new widgets::MaskEdit(&window);
            way.enter(field, date.text);
            EXPECT_EQ(field.Text(), expected);
            EXPECT_EQ(field.date(), (Quantiem::Date{2031, 6, 15}));
        }
    }
    // A number character alone is refused, as a letter is.
    widgets::MaskEdit field;
    typeByKeys(field, QStringLiteral("¹①Ⅻ½a"));
    EXPECT_EQ(field.Text(), QStringLiteral("__/__/____"));
    EXPECT_EQ(field.cursorPosition(), 0);
    // The program's texts (a stored date) are taken the same way.
    field.setDateText(QStringLiteral("¹𝟏5/06/2031"));
    EXPECT_EQ(field.Text(), expected);
}

// Arabic of Egypt writes its short date with a right-to-left mark before
// each "/": pasted over a date, it took the mask's places and shifted the
// month and the year (15/04/0620). Every invisible format character is left
// out before the mask places the rest.
TEST(MaskEdit, DirectionMarksArePassedOver) {
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    const QString marked[] = {
        QStringLiteral("15\u200F/06\u200F/2031"),
        QStringLiteral("\u200E15/\u061C06/2031\u200E"),
        QStringLiteral("\u206615\u2067/06\u2068/2031\u2069"),
        QStringLiteral("١٥\u200F/٠٦\u200F/٢٠٣١"),
    };
    for (const Way& way : Ways) {
        for (const QString& text : marked) {
            SCOPED_TRACE(std::string(way.name) + ", " + text.toStdString());
            QWidget window;
            widgets::MaskEdit& field = *new widgets::MaskEdit(&window);
            field.setDateText(QStringLiteral("01/04/2001"));
            field.setFocus();
            field.setCursorPosition(0);
            way.enter(field, text);
            EXPECT_EQ(field.Text(), QStringLiteral("15/06/2031"));
        }
    }
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}
