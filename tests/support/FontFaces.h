// The font faces the tests measure texts with, each with its files and the
// Debian package that installs them, so that a missing face is named as such
// rather than seen as a text a few pixels too wide.
#pragma once

#include <QFont>
#include <ostream>
#include <string>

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

// What GNOME and Plasma desktops bring, fontconfig's first sans-serif once
// installed.
inline constexpr Face kNotoSans{"Noto Sans", "fonts-noto-core",
                                "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                                "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"};
// GNOME's own interface face until GNOME 48.
inline constexpr Face kCantarell{"Cantarell", "fonts-cantarell",
                                 "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                 "/usr/share/fonts/opentype/cantarell/Cantarell-Bold.otf"};

// The sans-serif faces of the desktops Zolvar runs on.
inline constexpr Face kDesktopFaces[] = {kLiberationSans, kDejaVuSans, kNotoSans, kCantarell};
// Those and the widest fallback.
inline constexpr Face kFaces[] = {kLiberationSans, kDejaVuSans, kNotoSans, kCantarell,
                                  kDejaVuSansMono};

void PrintTo(const Face& face, std::ostream* out);
// The family without its blanks, for a test case's name: "NotoSans".
std::string caseName(const Face& face);

// Whether the face's files are installed, or fontconfig already offers the
// family under that very name (from another folder, or a private
// configuration's); a missing face fails the test with the face and the
// package to install.
bool expectInstalled(const Face& face);

// The face loaded from its files, so that nothing else can stand in for it.
QFont loadFace(const Face& face);

} // namespace fonts
