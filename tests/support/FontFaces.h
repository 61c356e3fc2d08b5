// The font faces the tests measure texts with, each with its files and the
// Debian package that installs them, so that a missing face is named as such
// rather than seen as a text a few pixels too wide.
#pragma once

#include <QFont>
#include <ostream>

namespace fonts {

struct Face {
    const char* family;
    const char* package;
    const char* regular;
    const char* bold;
};

// The face the layout is drawn for.
inline constexpr Face kLiberationSans{
    "Liberation Sans", "fonts-liberation2",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"};
// What fontconfig gives a fresh Debian without Liberation.
inline constexpr Face kDejaVuSans{"DejaVu Sans", "fonts-dejavu-core",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
// Wider than any sans-serif: stands for whatever face a system falls back
// to.
inline constexpr Face kDejaVuSansMono{"DejaVu Sans Mono", "fonts-dejavu-core",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"};

inline constexpr Face kFaces[] = {kLiberationSans, kDejaVuSans, kDejaVuSansMono};

void PrintTo(const Face& face, std::ostream* out);

// Whether the face's files are installed; a missing one fails the test with
// the face and the package to install.
bool expectInstalled(const Face& face);

// The face loaded from its files, so that nothing else can stand in for it.
QFont loadFace(const Face& face);

} // namespace fonts
