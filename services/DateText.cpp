// Dates to and from the locale's short date text, day first.
#include "services/DateText.h"

#include <QLocale>

namespace services {

namespace {
// A mark every part of a date's way can hold: the field's mask (where "_"
// is the blank and ";" ends the mask), the settings file (Windows-1252)
// and the calendar's one-byte separator.
bool holdableSeparator(QChar c) {
    const char16_t u = c.unicode();
    return u > 0x20 && u < 0x7f && !c.isLetterOrNumber() && u != u'_' && u != u';' && u != u'\\';
}
} // namespace

QChar dateSeparator(const QLocale& locale) {
    // Letters of the pattern, quotes, blanks and format marks (the U+200F
    // around the "/" of Arabic formats) are no separator.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (QChar c : format) {
        if (c.isLetter() || c == QLatin1Char('\'') || c.isSpace() ||
            c.category() == QChar::Other_Format)
            continue;
        return holdableSeparator(c) ? c : QLatin1Char('/');
    }
    return QLatin1Char('/');
}

QChar dateSeparator() {
    return dateSeparator(QLocale());
}

namespace {
// The separator as the calendar's one byte: always ASCII.
char separatorByte() {
    return char(dateSeparator().unicode());
}
} // namespace

QString formatShortDate(const QDate& date) {
    return QString::fromStdString(Quantiem::formatDate(calendarDate(date), separatorByte()));
}

QString lowerAsciiLetters(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return text;
}

QString formatHintDate(const QDateTime& moment) {
    const QDate date = moment.date();
    return lowerAsciiLetters(QLocale().dayName(date.dayOfWeek(), QLocale::LongFormat) +
                             QStringLiteral(", ") + formatShortDate(date));
}

std::optional<Quantiem::Date> readDateText(const QString& text) {
    return Quantiem::readDateText(text.toStdString(), separatorByte());
}

Quantiem::Date calendarDate(const QDate& date) {
    return {date.year(), date.month(), date.day()};
}

} // namespace services
