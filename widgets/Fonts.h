// The windows' sans-serif face and the choice of its height, measured so
// that every text of the layout fits the box the layout gives it.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <vector>

class QLineEdit;
class QPushButton;

namespace widgets {

// "MS Sans Serif" is not on this desktop: the layout is drawn for the
// metrics of Liberation Sans, and any other sans-serif the system falls back
// to stands in, at the height fittingHeight chooses.
QFont classicFace();
QFont classicFont(int pixelHeight, bool bold = false, const QFont& face = classicFace());

// The default font of Qt's own boxes, menus and tooltips: the windows' face
// at the size of the platform's default font. fontconfig's "sans-serif"
// may be no sans-serif at all: with only the Liberation fonts, it is
// Liberation Mono.
QFont applicationFont(const QFont& platformFont);

// One text of the layout and the room its control leaves it. A room's width
// or height of 0 is no limit (a banner that scrolls its text through).
struct DesignText {
    QString text; // an "&" marks a mnemonic, "\n" breaks a line
    QSize room;
    bool bold = false;
    bool centred = false; // centred in the room, else from its left edge
    // Stands for every text of a date field (dateFieldTexts) instead of
    // `text`: measured as the empty mask and the date of the widest digit,
    // with the ink of every digit, rather than as eleven texts, each of
    // which costs a shaping at start.
    bool anyDate = false;
};

// A date field's texts in its room, as one design text.
inline DesignText anyDateIn(QSize room, bool bold = false) {
    return {QString(), room, bold, false, true};
}

// Whether `font` (bold as the text asks) draws the text inside its room,
// placed as its control places it: vertically centred, its ink within the
// room's height; centred, its ink within the room's width; from the left
// edge, its advance within the room's width (a line edit scrolls a wider
// text, a memo breaks a wider line).
bool textFits(const QFont& font, const DesignText& text);

// The desktop scale factors at which the font tests draw every text of
// every window in the layout's face at its design height. Not 2: unhinted
// there, the banner's glyphs stand taller than its box at 24 pixels.
inline constexpr double kProvenScaleFactors[] = {1.0, 1.25, 1.5};

// Whether `face` is the layout's own face in the style and at a scale
// factor where the font tests prove the design heights fit every box, and
// the texts are the source texts: the windows then take them without
// measuring a text.
bool designHeightsFit(const QFont& face);

// The height the windows' texts get in `face`: the design height where
// designHeightsFit, else measuredHeight.
int fittingHeight(int designHeight, const std::vector<DesignText>& texts,
                  const QFont& face = classicFace());

// The largest pixel height, from `designHeight` down to the smallest
// readable one, at which `face` draws every text inside its room; the
// smallest when none fits. A wider face than the layout's gets a smaller
// height instead of cut texts.
int measuredHeight(int designHeight, const std::vector<DesignText>& texts,
                   const QFont& face = classicFace());

// The room each kind of control leaves its text, by its style: a line
// edit's text area (less the cursor's room), a push button's face inside
// its margins.
QSize textRoom(const QLineEdit* field);
QSize textRoom(const QPushButton* button);

// The texts a date field shows: the empty mask and a date of each digit, so
// that any date fits.
QStringList dateFieldTexts();

} // namespace widgets
