// Day numbers and date-text validation of the Gregorian calendar.
#include "calendar/Quantiem.h"

#include <cstdio>

namespace Quantiem {

// Turns dates into day numbers and date texts into dates that exist, with no state of its own. A
// day number sums the days before the year, the whole months before the month and the day, so
// subtracting two gives a span. Texts pass through readDateText, which refuses unfilled positions
// and early years before parseDate checks layout and calendar; DateValide keeps only the verdict.
const std::array<int32_t, 12> JoursParMois = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool Bissextile(int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t JoursAvantAnnee(int32_t year) {
    // Trunc(n * 365.25) - Trunc(n * 0.01) + Trunc(n * 0.0025), done in exact
    // integers: n * 365.25 == n * 1461 / 4, and C++ division truncates toward
    // zero like Trunc, so whole products never lose a day to rounding.
    const int64_t n = int64_t{year} - 1;
    // For year 2001, n is 2000: 730500 - 20 + 5 = 730485 days. The 64-bit n keeps the product by
    // 1461 from overflowing.
    return static_cast<int32_t>(n * 1461 / 4 - n / 100 + n / 400);
}

int32_t daysInMonth(int32_t year, int32_t month) {
    // Also keeps the table index below within 0..11.
    if (month < 1 || month > 12)
        return 0;
    return JoursParMois[static_cast<size_t>(month - 1)] + (month == 2 && Bissextile(year) ? 1 : 0);
}

int32_t Quantieme(const Date& date) {
    int32_t total = JoursAvantAnnee(date.year) + date.day;
    // The date is not validated: a day past the month's end simply counts on into the next month.
    for (int32_t i = 1; i < date.month && i <= 12; ++i)
        total += daysInMonth(date.year, i);
    return total;
}

int32_t daysBetween(const Date& from, const Date& to) {
    return Quantieme(to) - Quantieme(from);
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<int32_t> digits(std::string_view text, size_t from, size_t count) {
    int32_t value = 0;
    for (size_t i = from; i < from + count; ++i) {
        // Signs and spaces are refused too, and a text that ends early gives nothing.
        if (i >= text.size() || !isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<int32_t> yearOfText(std::string_view text) {
    return digits(text, 6, 4);
}

std::optional<Date> parseDate(std::string_view text, char separator) {
    if (text.size() != 10 || text[2] != separator || text[5] != separator)
        return std::nullopt;
    const auto day = digits(text, 0, 2);
    const auto month = digits(text, 3, 2);
    const auto year = digits(text, 6, 4);
    // The month's range is tested before its length is asked for.
    if (!day || !month || !year || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
        *day > daysInMonth(*year, *month))
        return std::nullopt;
    return Date{*year, *month, *day};
}

std::string formatDate(const Date& date, char separator) {
    char buffer[32];
    // The widths are minimums: year 12000 makes eleven characters, which parseDate refuses.
    std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%04d", static_cast<int>(date.day), separator,
                  static_cast<int>(date.month), separator, static_cast<int>(date.year));
    return buffer;
}

std::optional<Date> readDateText(std::string_view text, char separator) {
    if (text.find('_') != std::string_view::npos)
        return std::nullopt;
    const auto year = yearOfText(text);
    // The lower bound is applied here alone; parseDate accepts any year from 1.
    if (!year || *year < kFirstYear)
        return std::nullopt;
    return parseDate(text, separator);
}

bool DateValide(std::string_view text, char separator) {
    return readDateText(text, separator).has_value();
}

} // namespace Quantiem
