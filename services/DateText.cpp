// Dates to and from the locale's short date text, day first.
#include "DateText.h"

#include <QLocale>

namespace services {

QChar dateSeparator() {
    // The first character of the short format that is no letter of a
    // pattern: "/" for "dd/MM/yyyy", "." for "dd.MM.yy", "-" for ISO.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (QChar c : format) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace())
            return c;
    }
    return QLatin1Char('/');
}

namespace {
char separatorByte() {
    const QChar sep = dateSeparator();
    return sep.unicode() < 128 ? char(sep.unicode()) : '/';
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
