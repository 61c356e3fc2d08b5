// Loading the tests' font faces from their files.
#include "tests/support/FontFaces.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QString>
#include <gtest/gtest.h>

namespace fonts {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Face;
// otherwise failures would show the struct's raw bytes.
void PrintTo(const Face& face, std::ostream* out) {
    *out << face.family;
}

std::string caseName(const Face& face) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in parameter names: "DejaVu Sans
    // Mono" gives "DejaVuSansMono".
    for (const char* c = face.family; *c; ++c)
        if (*c != ' ')
            name += *c;
    return name;
}

namespace {

bool filesThere(const Face& face) {
    return QFileInfo::exists(QString::fromUtf8(face.regular)) &&
           QFileInfo::exists(QString::fromUtf8(face.bold));
}

bool offeredByFontconfig(const Face& face) {
    return QFontDatabase::families().contains(QString::fromUtf8(face.family));
}

} // namespace

bool expectInstalled(const Face& face) {
    if (filesThere(face) || offeredByFontconfig(face))
        return true;
    // EXPECT rather than ASSERT, so that two missing files give two failures, each naming its
    // path.
    for (const char* file : {face.regular, face.bold})
        EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(file)))
            << face.family << ": font file " << file << " is missing: install the Debian package "
            << face.package << " (scripts/deps.sh lists it)";
    return false;
}

QFont loadFace(const Face& face) {
    // The result can be dropped: a missing face has already failed the test, which still gets a
    // font back.
    expectInstalled(face);
    // A face known only to fontconfig has no files at these paths, and loading them would add
    // false failures.
    if (filesThere(face)) {
        for (const char* file : {face.regular, face.bold})
            EXPECT_NE(QFontDatabase::addApplicationFont(QString::fromUtf8(file)), -1)
                << "font file " << file << " cannot be loaded";
    }
    QFont font;
    font.setFamilies({QString::fromUtf8(face.family)});
    return font;
}

} // namespace fonts
