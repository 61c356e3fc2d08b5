// The date field in every locale: its mask, what typing gives and the
// parsing of the date texts agree.
#include "widgets/MaskEdit.h"
#include "services/DateText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTest>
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
