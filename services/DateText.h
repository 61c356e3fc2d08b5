// Dates as the user's locale writes them, always day, month, year.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace services {

// The locale's date separator ("/" in French).
QChar dateSeparator();

// "dd/mm/yyyy" with the locale's separator.
QString formatShortDate(const QDate& date);

// "dddd, dd/mm/yyyy": the locale's long day name, in lower case (A to Z only).
QString formatHintDate(const QDateTime& moment);

// Reads a date text of a date field; nothing when it names no date.
std::optional<QDate> parseDateText(const QString& text);

// DateValide with the locale's separator.
bool dateTextValid(const QString& text);

// A day name or date text lowered as the program always did: only A to Z.
QString lowerAsciiLetters(QString text);

} // namespace services
