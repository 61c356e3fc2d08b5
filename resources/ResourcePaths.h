// Where the program's built-in pictures and texts sit among Qt's resources.
#pragma once

#include <QString>

namespace resources {

// The mascot's animation, shown by the main window and the "about" window.
inline const QString kMascotGif = QStringLiteral(":/mascot/zolvar.gif");
// The help window's picture, and the main window's help button.
inline const QString kHelpPicture = QStringLiteral(":/pictures/help_picture.xpm");
inline const QString kHelpButton = QStringLiteral(":/pictures/help_button.xpm");
// Qt's own English and French texts, built in where Qt's are not installed
// (Windows).
inline const QString kQtTranslations = QStringLiteral(":/qt-translations");

} // namespace resources
