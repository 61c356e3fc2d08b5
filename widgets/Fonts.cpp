// Measuring the layout's texts against their boxes to choose the font height.
#include "widgets/Fonts.h"

#include "services/DateText.h"
#include "translations/Language.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <algorithm>
#include <iterator>

namespace widgets {

namespace {

// Silent unless QT_LOGGING_RULES turns it on: the face and heights the
// fitting chose, and why it measured or not.
Q_LOGGING_CATEGORY(lcFonts, "zolvar.fonts", QtWarningMsg)

// The face the layout is drawn for.
const QString kDesignFamily = QStringLiteral("Liberation Sans");

// The style whose boxes the font tests measure the design heights in.
const QString kProvenStyle = QStringLiteral("fusion");

// Below this height a text is hard to read; a face so wide that even this
// does not fit is shown at it all the same.
constexpr int kSmallestHeight = 8;

// The edge of a glyph may stand this far over its room, in the screen's
// pixels: less than half a pixel shows as a fainter edge pixel, not as a
// cut.
constexpr qreal kTolerance = 0.5;

// kTolerance in the layout's pixels: at a scale factor of 2 half a layout
// pixel is a whole screen pixel, a cut row of ink.
qreal tolerance() {
    return kTolerance / (qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

// A line edit keeps this many pixels free on each side of its text, and
// one more beside the cursor (QLineEdit's own margins).
constexpr int kLineEditMargin = 2;

// The text as drawn: "&x" shows "x", "&&" shows "&".
QString shownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// Whether the text shows a shortcut's underline (an "&" before a letter).
bool underlined(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) != QLatin1Char('&'))
                return true;
            ++i;
        }
    }
    return false;
}

// A date field's text before any digit is typed.
QString emptyDate() {
    const QChar sep = services::dateSeparator();
    return QStringLiteral("__") + sep + QStringLiteral("__") + sep + QStringLiteral("____");
}

// Every date a field may show fits when the mask and the date written with
// the widest digit fit, and the ink of every digit and the separator fits
// the room's height: a date's advance is the sum of its characters'.
bool dateFits(const QFont& font, const DesignText& design) {
    QFont drawn = font;
    drawn.setBold(design.bold);
    const QFontMetricsF metrics(drawn);
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    const QChar sep = services::dateSeparator();
    const QString two(2, widest);
    DesignText text = design;
    text.anyDate = false;
    text.text = QStringLiteral("0123456789") + sep;
    text.room.setWidth(0);
    if (!textFits(font, text))
        return false;
    text.room = design.room;
    for (const QString& shown : {emptyDate(), two + sep + two + sep + two + two}) {
        text.text = shown;
        if (!textFits(font, text))
            return false;
    }
    return true;
}

} // namespace

QFont classicFace() {
    // One family chosen here rather than a list of them: with a list Qt
    // sorts fontconfig's fallbacks a second time at the first text drawn,
    // a cost paid at every start.
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {kDesignFamily, QStringLiteral("DejaVu Sans")})
        if (installed.contains(family))
            return QFont(family);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont classicFont(int pixelHeight, bool bold, const QFont& face) {
    QFont font = face;
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont applicationFont(const QFont& platformFont) {
    QFont font = classicFace();
    if (platformFont.pixelSize() > 0)
        font.setPixelSize(platformFont.pixelSize());
    else
        font.setPointSizeF(platformFont.pointSizeF());
    return font;
}

bool textFits(const QFont& font, const DesignText& design) {
    if (design.anyDate)
        return dateFits(font, design);
    QFont drawn = font;
    drawn.setBold(design.bold);
    const QFontMetricsF metrics(drawn);
    const QStringList lines = shownText(design.text).split(QLatin1Char('\n'));
    const qreal width = design.room.width();
    const qreal height = design.room.height();
    // Lines stand one line spacing apart, the block centred in the room.
    const qreal block = metrics.height() + metrics.lineSpacing() * qreal(lines.size() - 1);
    const qreal top = (height - block) / 2;
    const qreal slack = tolerance();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qreal advance = metrics.horizontalAdvance(line);
        QRectF ink = metrics.tightBoundingRect(line);
        // A shortcut's letter is underlined below the baseline, lower than
        // the ink of a line without descenders; the line is drawn on whole
        // pixels, up to one lower than its place.
        if (underlined(design.text))
            ink.setBottom(qMax(ink.bottom(), metrics.underlinePos() + metrics.lineWidth() + 1));
        // From the left edge the advance decides, as it decides a line edit's
        // scrolling and a memo's wrapping; a glyph's overhang falls into the
        // control's margin. Centred, the ink must stay within the room.
        if (width > 0 && !design.centred && advance > width)
            return false;
        if (width > 0 && design.centred) {
            const qreal left = (width - advance) / 2;
            if (left + ink.left() < -slack || left + ink.right() > width + slack)
                return false;
        }
        if (height > 0) {
            const qreal baseline = top + metrics.ascent() + metrics.lineSpacing() * qreal(i);
            if (baseline + ink.top() < -slack || baseline + ink.bottom() > height + slack)
                return false;
        }
    }
    return true;
}

bool designHeightsFit(const QFont& face) {
    // The tests prove the source texts only: a translation is measured.
    if (translations::language() != translations::kSourceLanguage ||
        face.family() != kDesignFamily || !qobject_cast<QApplication*>(qApp) ||
        QApplication::style()->name().compare(kProvenStyle, Qt::CaseInsensitive) != 0)
        return false;
    const qreal ratio = qGuiApp->devicePixelRatio();
    return std::any_of(std::begin(kProvenScaleFactors), std::end(kProvenScaleFactors),
                       [ratio](double factor) { return qFuzzyCompare(ratio, factor); });
}

int fittingHeight(int designHeight, const std::vector<DesignText>& texts, const QFont& face) {
    if (designHeightsFit(face)) {
        qCInfo(lcFonts) << "face" << face.family() << "(" << QFontInfo(face).family() << "): height"
                        << designHeight
                        << "as designed, not measured: a proven face, style and scale";
        return designHeight;
    }
    const int height = measuredHeight(designHeight, texts, face);
    qCInfo(lcFonts) << "face" << face.family() << "(" << QFontInfo(face).family() << "): height"
                    << height << "measured for design height" << designHeight;
    return height;
}

int measuredHeight(int designHeight, const std::vector<DesignText>& texts, const QFont& face) {
    for (int height = designHeight; height > kSmallestHeight; --height) {
        const QFont font = classicFont(height, false, face);
        bool all = true;
        for (const DesignText& text : texts)
            all = all && textFits(font, text);
        if (all)
            return height;
    }
    return qMin(designHeight, kSmallestHeight);
}

QSize textRoom(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect area = field->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                           .marginsRemoved(field->textMargins());
    // A text wider than its area less the cursor's room is scrolled, and
    // its first characters leave the field.
    const int cursor = field->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, field);
    return {area.width() - 2 * kLineEditMargin - 1 - cursor, area.height()};
}

QSize textRoom(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    // Measured around contents larger than any button, so that a style's
    // smallest button size does not count as margins.
    const QSize large(1000, 1000);
    const QSize chrome =
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, large, button) - large;
    return button->size() - chrome;
}

QStringList dateFieldTexts() {
    const QChar sep = services::dateSeparator();
    QStringList texts{emptyDate()};
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QString two(2, QLatin1Char(digit));
        texts += two + sep + two + sep + two + two;
    }
    return texts;
}

} // namespace widgets
