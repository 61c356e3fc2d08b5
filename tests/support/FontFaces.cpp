// Loading the tests' font faces from their files.
#include "FontFaces.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QString>
#include <gtest/gtest.h>

namespace fonts {

void PrintTo(const Face& face, std::ostream* out) {
    *out << face.family;
}

bool expectInstalled(const Face& face) {
    bool installed = true;
    for (const char* file : {face.regular, face.bold}) {
        const bool found = QFileInfo::exists(QString::fromUtf8(file));
        EXPECT_TRUE(found) << face.family << ": font file " << file
                           << " is missing: install the Debian package " << face.package
                           << " (scripts/deps.sh lists it)";
        installed = installed && found;
    }
    return installed;
}

QFont loadFace(const Face& face) {
    expectInstalled(face);
    for (const char* file : {face.regular, face.bold})
        EXPECT_NE(QFontDatabase::addApplicationFont(QString::fromUtf8(file)), -1)
            << "font file " << file << " cannot be loaded";
    QFont font;
    font.setFamilies({QString::fromUtf8(face.family)});
    return font;
}

} // namespace fonts
