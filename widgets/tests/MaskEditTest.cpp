// The date field in every locale: its mask, what typing gives and the
// parsing of the date texts agree.
#include "DateText.h"
#include "MaskEdit.h"

#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

TEST(MaskEdit, EveryLocaleTakesTypedDatesThatAreValid) {
    const QDate day(2026, 12, 16);
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const QChar sep = services::dateSeparator();
        widgets::MaskEdit field;
        EXPECT_EQ(field.Text(), QStringLiteral("__") + sep + QStringLiteral("__") + sep +
                                    QStringLiteral("____"));
        // Typed digits fill the day, the month and the year, in that order.
        QTest::keyClicks(&field, QStringLiteral("16122026"));
        EXPECT_EQ(field.Text(), services::formatShortDate(day));
        EXPECT_EQ(services::parseDateText(field.Text()), day);
        // A text the program writes is shown as it is.
        field.setDateText(services::formatShortDate(QDate(2001, 4, 1)));
        EXPECT_TRUE(services::dateTextValid(field.Text())) << field.Text().toStdString();
    }
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}
