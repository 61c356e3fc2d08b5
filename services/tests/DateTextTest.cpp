// Date texts: parsing and formatting in the user's locale.
#include "services/DateText.h"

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

// Locales whose short date is not digits and one plain separator: year
// first, blanks and trailing dots, quoted words, right-to-left marks. The
// separator is read from the locale given, whatever the default one.
TEST(DateText, EachLocaleGivesItsVisibleSeparator) {
    struct Case {
        const char* locale;
        const char* format; // Qt's short format, for the reader
        char separator;
    };
    const Case cases[] = {
        {"fr_FR", "dd/MM/yyyy", '/'},
        {"en_US", "M/d/yy", '/'},
        {"de_DE", "dd.MM.yy", '.'},
        {"nl_NL", "dd-MM-yyyy", '-'},
        {"tr_TR", "d.MM.yyyy", '.'},
        {"he_IL", "d.M.yyyy", '.'},
        {"hu_HU", "yyyy. MM. dd.", '.'},
        {"ko_KR", "yy. M. d.", '.'},
        {"ja_JP", "yyyy/MM/dd", '/'},
        {"zh_CN", "yyyy/M/d", '/'},
        {"fa_IR", "yyyy/M/d", '/'},
        {"sv_SE", "yyyy-MM-dd", '-'},
        {"bg_BG", "d.MM.yy 'г'.", '.'},
        {"ar_EG", "d\u200f/M\u200f/yyyy", '/'},
        {"ar_SA", "d\u200f/M\u200f/yyyy", '/'},
        {"C", "d MMM yyyy", '/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(locale.dateFormat(QLocale::ShortFormat), QString::fromUtf8(c.format));
        EXPECT_EQ(dateSeparator(locale), QLatin1Char(c.separator));
    }
}

// Every locale Qt knows, and so every name LANG or LC_ALL can give: the
// separator is one visible ASCII mark, and a date written with it, in Latin
// digits, reads back as the same date.
TEST(DateText, EveryLocaleReadsTheDatesItWrites) {
    const QDate day(2026, 12, 16);
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        SCOPED_TRACE(locale.name().toStdString());
        const QChar sep = dateSeparator(locale);
        EXPECT_TRUE(sep.unicode() > 0x20 && sep.unicode() < 0x7f && !sep.isLetterOrNumber() &&
                    sep != QLatin1Char('_'))
            << int(sep.unicode());
        QLocale::setDefault(locale);
        const QString text = formatShortDate(day);
        EXPECT_EQ(text,
                  QStringLiteral("16") + sep + QStringLiteral("12") + sep + QStringLiteral("2026"));
        EXPECT_EQ(readDateText(text), calendarDate(day));
    }
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}
