// Readable failure messages for Qt values in GoogleTest.
#pragma once

#include <QColor>
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// Qt's types are global, so these overloads are too, for GoogleTest's lookup to find them. The
// quotes make an empty string visible.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// {"a", "b"} prints as [a | b]; an empty list and a list of one empty string both print as [].
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
// Alpha is left out: colours differing only in it print alike.
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << "rgb(" << c.red() << ',' << c.green() << ',' << c.blue() << ')';
}
// An invalid date prints as nothing.
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << d.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << '(' << p.x() << ',' << p.y() << ')';
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
