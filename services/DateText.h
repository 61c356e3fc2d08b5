// Dates as the user's locale writes them, always day, month, year.
#pragma once

#include "calendar/Quantiem.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace services {

// The separator of a date field for `locale`: the first mark of its short
// date format ("/" in French, "." in German, "-" in Dutch), skipping the
// invisible direction marks of Arabic formats. Only a visible ASCII mark
// that the mask, the parsing and the settings file can all hold is taken;
// any other, or a format with none, gives "/".
QChar dateSeparator(const QLocale& locale);
// The separator for the default locale, the one every field uses.
QChar dateSeparator();

// "dd/mm/yyyy" with the locale's separator.
QString formatShortDate(const QDate& date);

// "dddd, dd/mm/yyyy": the locale's long day name, in lower case (A to Z only).
QString formatHintDate(const QDateTime& moment);

// Reads the text of a date field once, with the locale's separator: its date
// when Quantiem::readDateText accepts it, nothing otherwise.
std::optional<Quantiem::Date> readDateText(const QString& text);

// The calendar's date of a day.
Quantiem::Date calendarDate(const QDate& date);

// A day name or date text lowered as the program always did: only A to Z.
QString lowerAsciiLetters(QString text);

} // namespace services
