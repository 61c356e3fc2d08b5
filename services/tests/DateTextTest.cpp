// Date texts: parsing and formatting in the user's locale.
#include "DateText.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace services;

TEST(DateText, FrenchWritesDayMonthYearWithSlashes) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(dateSeparator(), QLatin1Char('/'));
    EXPECT_EQ(formatShortDate(QDate(2000, 12, 14)), QStringLiteral("14/12/2000"));
    EXPECT_EQ(formatHintDate(QDateTime(QDate(2000, 12, 14), QTime(23, 59))),
              QStringLiteral("jeudi, 14/12/2000"));
    EXPECT_EQ(readDateText(QStringLiteral("29/02/2000")), calendarDate(QDate(2000, 2, 29)));
    EXPECT_EQ(readDateText(QStringLiteral("29/02/1900")), std::nullopt);
}

TEST(DateText, MonthFirstLocaleStillWritesDayFirst) {
    // An American locale orders month first; the program's own texts must
    // keep naming the same day.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(formatShortDate(QDate(2001, 4, 13)), QStringLiteral("13/04/2001"));
    EXPECT_EQ(readDateText(formatShortDate(QDate(2001, 4, 13))), (Quantiem::Date{2001, 4, 13}));
    EXPECT_EQ(formatHintDate(QDateTime(QDate(2001, 4, 13), QTime(8, 0))),
              QStringLiteral("friday, 13/04/2001"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

TEST(DateText, LowersOnlyAsciiLetters) {
    EXPECT_EQ(lowerAsciiLetters(QStringLiteral("ÉTÉ Jeudi")), QStringLiteral("ÉtÉ jeudi"));
}
