// Day numbers of the proleptic Gregorian calendar and validation of date texts.
// Pure C++: no Qt, no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quantiem {

struct Date {
    int32_t year = 1;
    int32_t month = 1; // 1..12
    int32_t day = 1;   // 1..31
    friend bool operator==(const Date&, const Date&) = default;
};

// The first year a date text may name: readDateText refuses earlier ones, and
// Esc in the main window raises them to it.
inline constexpr int32_t kFirstYear = 1800;

// Month lengths January..December in a common year.
extern const std::array<int32_t, 12> JoursParMois;

bool Bissextile(int32_t year);

// Days from 1 January of year 1 to 1 January of `year`.
int32_t JoursAvantAnnee(int32_t year);

// Day number of a date: 1 January of year 1 is day 1.
int32_t Quantieme(const Date& date);

// The days from one date to another: negative when `to` comes first.
int32_t daysBetween(const Date& from, const Date& to);

// Length of a month, February of a leap year counted as 29.
int32_t daysInMonth(int32_t year, int32_t month);

// Reads a ten-character "dd/mm/yyyy" text (with `separator` in place of "/")
// into a date that exists; nothing when the text names no date.
std::optional<Date> parseDate(std::string_view text, char separator = '/');

// Writes a date as "dd/mm/yyyy" with the given separator.
std::string formatDate(const Date& date, char separator = '/');

// Whether readDateText finds a date in the text: the fuzzer's and the
// tests' question; the program reads the date itself.
bool DateValide(std::string_view text, char separator = '/');

// Reads a date field's text once: its date when the text is an acceptable
// date (no unfilled position, a year of kFirstYear or later, a day that
// exists), nothing otherwise.
std::optional<Date> readDateText(std::string_view text, char separator = '/');

// Reads positions 7 to 10 of a date text as a number, or nothing when they
// are not four digits.
std::optional<int32_t> yearOfText(std::string_view text);

} // namespace Quantiem
