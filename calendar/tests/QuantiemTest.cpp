// Day numbers and date-text validation, checked against std::chrono over every date.
#include "calendar/Quantiem.h"

#include <cctype>
#include <chrono>
#include <gtest/gtest.h>
#include <string>

using namespace Quantiem;
namespace chr = std::chrono;

namespace {
// Proleptic Gregorian ordinal by the standard library's own calendar:
// 0001-01-01 is day 1.
int32_t ordinal(int y, unsigned m, unsigned d) {
    const auto origin = chr::sys_days{chr::year{1} / chr::January / 1};
    const auto day = chr::sys_days{chr::year{y} / chr::month{m} / chr::day{d}};
    // The difference is 0 on the origin itself, hence the added 1.
    return static_cast<int32_t>((day - origin).count()) + 1;
}
} // namespace

TEST(Bissextile, CenturyRule) {
    // 1800, 1900 and 2100 divide by 100 but not by 400; 2001 and 2002 already fail the division by
    // 4.
    for (int y : {1800, 1900, 2100, 2001, 2002})
        EXPECT_FALSE(Bissextile(y)) << y;
    for (int y : {1600, 2000, 2004, 2400})
        EXPECT_TRUE(Bissextile(y)) << y;
}

TEST(JoursAvantAnnee, EveryYearMatchesTheCalendarCount) {
    EXPECT_EQ(JoursAvantAnnee(1), 0);
    EXPECT_EQ(JoursAvantAnnee(2), 365);
    // The ordinal of 1 January counts that day as well, so one is taken off to leave the days
    // before the year. ASSERT stops at the first wrong year instead of reporting thousands.
    for (int y = 1; y <= 9999; ++y)
        ASSERT_EQ(JoursAvantAnnee(y), ordinal(y, 1, 1) - 1) << "year " << y;
}

TEST(Quantieme, EveryDateFrom1800To9999IsItsOrdinal) {
    const auto first = chr::sys_days{chr::year{1800} / chr::January / 1};
    const auto last = chr::sys_days{chr::year{9999} / chr::December / 31};
    const int32_t firstOrdinal = ordinal(1800, 1, 1);
    // Steps through real days, so each 29 February is met and no impossible date is built. The
    // expected number is the first ordinal plus the days walked, which also proves that
    // consecutive dates differ by exactly one.
    for (auto day = first; day <= last; day += chr::days{1}) {
        const chr::year_month_day ymd{day};
        const Date date{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
        ASSERT_EQ(Quantieme(date), firstOrdinal + (day - first).count())
            << date.day << "/" << date.month << "/" << date.year;
    }
}

TEST(daysBetween, AcrossFebruaryAndYearsAndBackwards) {
    EXPECT_EQ(daysBetween({2000, 2, 28}, {2000, 3, 1}), 2);
    // 1900 is a common year, so 1 March directly follows 28 February; in 2000 the leap day lies
    // between them.
    EXPECT_EQ(daysBetween({1900, 2, 28}, {1900, 3, 1}), 1);
    EXPECT_EQ(daysBetween({2000, 12, 31}, {2001, 1, 1}), 1);
    EXPECT_EQ(daysBetween({2000, 12, 14}, {2000, 12, 11}), -3);
    EXPECT_EQ(daysBetween({2000, 12, 14}, {2000, 12, 14}), 0);
    // 31 December 9999 is day 3652059 and 1 January 1800 is day 657072; their difference excludes
    // the starting day.
    EXPECT_EQ(daysBetween({kFirstYear, 1, 1}, {9999, 12, 31}), 2994987);
}

struct DateCase {
    const char* text;
    bool valid;
};

// Failures and ctest names show the text itself, e.g.
// "Texts/DateValidityTable.Decides/invalid_31_04_2001".
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" " << (c.valid ? "valid" : "invalid");
}

// Test names may hold only letters, digits and underscores, so other characters become
// underscores. The index keeps names unique when two texts differ only in punctuation:
// "31/04/2001", at index 6, gives "invalid_31_04_2001_6".
std::string dateCaseName(const ::testing::TestParamInfo<DateCase>& info) {
    std::string name = info.param.valid ? "valid_" : "invalid_";
    // The cast matters because isalnum is undefined for negative char values.
    for (const char* p = info.param.text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(info.index);
}

class DateValidityTable : public ::testing::TestWithParam<DateCase> {};

// Runs once for each row of the table below, with the default "/" separator.
TEST_P(DateValidityTable, Decides) {
    const DateCase& c = GetParam();
    EXPECT_EQ(DateValide(c.text), c.valid) << c.text;
    // Reading a text once gives the same verdict, and the date it names.
    const auto date = readDateText(c.text);
    ASSERT_EQ(date.has_value(), c.valid) << c.text;
    if (date) {
        // Writing the date back must restore the text exactly, which would expose a swapped day
        // and month that the verdict alone could miss, as in "01/04/2001".
        EXPECT_EQ(formatDate(*date), c.text);
    }
}

// Rows sit on both sides of each rule: 1800 against 1799 for the first year, 29 February in 2000
// against 1900 for the leap day. "01/04/-001" has the right length and separators, so only the
// digit test refuses it, while "01/04/2001 " falls on its length alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateValidityTable,
    ::testing::Values(
        DateCase{"01/04/2001", true}, DateCase{"01/01/1800", true}, DateCase{"29/02/2000", true},
        DateCase{"31/12/9999", true}, DateCase{"31/12/1799", false}, DateCase{"29/02/1900", false},
        DateCase{"31/04/2001", false}, DateCase{"00/04/2001", false}, DateCase{"12/13/2001", false},
        DateCase{"01/00/2001", false}, DateCase{"32/01/2001", false}, DateCase{"__/__/____", false},
        DateCase{"0_/04/2001", false}, DateCase{"01/04/200_", false}, DateCase{"01/0_/2001", false},
        DateCase{"01/04/20a1", false}, DateCase{"01/04/abcd", false},
        DateCase{"01/04/ 2001", false}, DateCase{"01.04.2001", false}, DateCase{"", false},
        DateCase{"1/4/2001", false}, DateCase{"01/04/2001 ", false}, DateCase{"01/04/-001", false}),
    dateCaseName);

TEST(DateValide, FollowsTheLocaleSeparator) {
    EXPECT_TRUE(DateValide("01.04.2001", '.'));
    // A text with the default separator fails once another is asked for: the separator must match
    // exactly.
    EXPECT_FALSE(DateValide("01/04/2001", '.'));
    // The parentheses around the Date keep the macro from taking the commas inside the braces as
    // argument separators.
    EXPECT_EQ(readDateText("01.04.2001", '.'), (Date{2001, 4, 1}));
    EXPECT_EQ(readDateText("01/04/2001", '.'), std::nullopt);
}

TEST(formatDate, PadsDayMonthAndYear) {
    EXPECT_EQ(formatDate({2001, 4, 1}), "01/04/2001");
    // Date lists the year first, the text the day first; day 9 gains its leading zero.
    EXPECT_EQ(formatDate({1800, 12, 9}, '.'), "09.12.1800");
    // 1750 lies before kFirstYear and still parses, because that bound belongs to readDateText.
    EXPECT_EQ(parseDate("15/08/1750"), (Date{1750, 8, 15}));
}
