// The user's language: Zolvar's translation and Qt's own texts chosen from
// the interface languages, French where none is translated.
#pragma once

#include <QLocale>
#include <QString>

namespace translations {

// Zolvar's own language: its source texts, and the one chosen when no
// interface language of the user's has a translation.
inline const QString kSourceLanguage = QStringLiteral("fr");

// Installs Zolvar's translation and Qt's own texts for the first of
// `locale`'s interface languages that Zolvar is translated into, or for
// French; replaces what an earlier call installed. Returns the language.
QString install(const QLocale& locale);

// The language installed last; French before any.
QString language();

// The help window's text in that language.
QString helpTextPath();

} // namespace translations
