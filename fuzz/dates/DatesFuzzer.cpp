// Arbitrary date texts through the validation, the Esc correction and the
// day count, checked against std::chrono as an independent calendar.
#include "calendar/Quantiem.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace chr = std::chrono;

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

int number(std::string_view text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The date a text names, read the plain way, whatever its year.
std::optional<chr::year_month_day> oracleDate(std::string_view text, char separator) {
    if (text.size() != 10 || text[2] != separator || text[5] != separator)
        return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!digit(text[i]))
            return std::nullopt;
    const chr::year_month_day date{chr::year{number(text, 6, 4)},
                                   chr::month{unsigned(number(text, 3, 2))},
                                   chr::day{unsigned(number(text, 0, 2))}};
    if (!date.ok() || date.year() < chr::year{1})
        return std::nullopt;
    return date;
}

// Valid means a real date from 01/01/1800 to 31/12/9999.
bool oracleValid(std::string_view text, char separator) {
    const auto date = oracleDate(text, separator);
    return date && date->year() >= chr::year{1800} && date->year() <= chr::year{9999};
}

// Day 1 is 1 January of year 1, as the program counts.
long oracleDayNumber(const chr::year_month_day& date) {
    static const chr::sys_days first{chr::year{1} / chr::January / 1};
    return (chr::sys_days{date} - first).count() + 1;
}

// One text on its own: validation, reading, writing back, Esc.
void checkText(std::string_view text, char separator) {
    const bool valid = Quantiem::DateValide(text, separator);
    check(valid == oracleValid(text, separator));

    const auto read = Quantiem::parseDate(text, separator);
    const auto expected = oracleDate(text, separator);
    check(read.has_value() == expected.has_value());
    if (read) {
        check(read->year == int(expected->year()) &&
              read->month == int(unsigned(expected->month())) &&
              read->day == int(unsigned(expected->day())));
        check(Quantiem::formatDate(*read, separator) == text);
        check(Quantiem::Quantieme(*read) == oracleDayNumber(*expected));
    }

    // Esc: a text without "_" whose year positions read below 1800 gets
    // 1800 there, day and month kept; anything else is left alone.
    if (text.find('_') != std::string_view::npos)
        return;
    const auto year = Quantiem::yearOfText(text);
    if (!year || *year >= 1800)
        return;
    check(text.size() >= 10);
    const std::string corrected = std::string(text.substr(0, 6)) + "1800";
    check(Quantiem::yearOfText(corrected) == 1800);
    // Valid afterwards exactly when day and month exist in 1800 (so never
    // 29/02, 1800 being no leap year).
    check(Quantiem::DateValide(corrected, separator) == oracleValid(corrected, separator));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);

    // The whole input as one text, then two ten-character texts: the date
    // of origin and the target of the refresh.
    for (char separator : {'/', '.', '-'})
        checkText(input, separator);
    if (size < 20)
        return 0;
    const std::string_view origin = input.substr(0, 10);
    const std::string_view target = input.substr(10, 10);
    checkText(origin, '/');
    checkText(target, '/');

    // The refresh counts days only between two valid texts.
    if (!Quantiem::DateValide(origin) || !Quantiem::DateValide(target))
        return 0;
    const auto from = Quantiem::parseDate(origin);
    const auto to = Quantiem::parseDate(target);
    check(from && to);
    const long days = long(Quantiem::Quantieme(*to)) - long(Quantiem::Quantieme(*from));
    const auto oracleFrom = *oracleDate(origin, '/');
    const auto oracleTo = *oracleDate(target, '/');
    check(days == (chr::sys_days{oracleTo} - chr::sys_days{oracleFrom}).count());
    return 0;
}
