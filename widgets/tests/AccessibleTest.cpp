// What screen readers read of the stand-in controls, through the accessible
// interfaces as an assistive tool reads them: line edits read in full (one
// attribute run over the whole text), the clock named by its time, the
// date field's caret waiting where Tab puts it, and when a tooltip is added
// to a description.
#include "widgets/Accessible.h"
#include "tests/support/Fakes.h"
#include "tests/support/FontFaces.h"
#include "tests/support/ScaleFactor.h"
#include "tests/support/ScreenReader.h"
#include "widgets/AnalogClock.h"
#include "widgets/MaskEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QValidator>
#include <QWidget>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using widgets::AnalogClock;
using widgets::MaskEdit;

class Accessible : public fakes::PlatformFixture {
  protected:
    void SetUp() override {
        fakes::PlatformFixture::SetUp();
        widgets::installAccessibleFactory();
        clock.set(QDate(2026, 12, 16), QTime(12, 0));
    }
};

struct Run {
    int start;
    int end;
    QString attributes;
};

Run runAt(QAccessibleTextInterface* text, int offset) {
    Run run{-1, -1, {}};
    run.attributes = text->attributes(offset, &run.start, &run.end);
    return run;
}

// A screen reader builds the line it says from the attribute runs: every
// offset must fall in a run that covers the whole text, or the last
// character is lost ("01/04/200").
void expectReadInFull(QWidget* edit, const QString& whole) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    EXPECT_EQ(iface->text(QAccessible::Value), whole);
    for (int offset = 0; offset < whole.size(); ++offset) {
        const Run run = runAt(text, offset);
        EXPECT_EQ(run.start, 0) << offset;
        EXPECT_EQ(run.end, whole.size()) << offset;
        EXPECT_TRUE(run.attributes.isEmpty()) << offset;
    }
    // The line as Orca asks for it, from the caret (-2) or any offset.
    int start = -1, end = -1;
    EXPECT_EQ(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), whole);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, whole.size());
    EXPECT_EQ(text->textAtOffset(-2, QAccessible::LineBoundary, &start, &end), whole);
    // What it edits.
    EXPECT_TRUE(iface->editableTextInterface());
    EXPECT_TRUE(iface->state().editable);
    EXPECT_TRUE(iface->state().selectableText);
}

TEST_F(Accessible, DateFieldsAndLineEditsAreReadInFull) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* date = new MaskEdit(&window);
    auto* plain = new QLineEdit(QStringLiteral("Mon compte"), &window);
    layout->addWidget(date);
    layout->addWidget(plain);
    date->setDateText(QStringLiteral("01/04/2001"));
    window.show();

    expectReadInFull(date, QStringLiteral("01/04/2001"));
    expectReadInFull(plain, QStringLiteral("Mon compte"));

    // An unfilled date reads as shown, its blanks included.
    date->setDateText(QString());
    expectReadInFull(date, QStringLiteral("__/__/____"));
}

// Where each character is, for Orca's mouse review and a braille display's
// cursor routing: every pixel of a character's rectangle leads back to that
// character, the rectangles stand side by side, and each is where the field
// draws its character, in each face a desktop brings and at each usual
// scale factor.
struct PlacesCase {
    fonts::Face face;
    double factor;
};

void PrintTo(const PlacesCase& c, std::ostream* out) {
    *out << c.face.family << " at " << c.factor;
}

class CharacterPlaces : public Accessible, public ::testing::WithParamInterface<PlacesCase> {};

QRect localRect(const QWidget* field, QAccessibleTextInterface* text, int offset) {
    return text->characterRect(offset).translated(-field->mapToGlobal(QPoint(0, 0)));
}

// Where the field draws a character, in its coordinates, [left, right): the
// columns its highlight covers when it alone is selected. (A glyph's own
// ink may reach past its place, and is clipped there once a neighbour is
// selected.)
std::tuple<double, double, double> drawnColumns(QLineEdit* field, int offset) {
    const int cursor = field->cursorPosition();
    field->setSelection(offset, 1);
    const QImage selected = field->grab().toImage();
    field->deselect();
    field->setCursorPosition(cursor);
    const QPalette& palette = field->palette();
    const QRgb highlights[] = {palette.color(QPalette::Active, QPalette::Highlight).rgb(),
                               palette.color(QPalette::Inactive, QPalette::Highlight).rgb()};
    int first = selected.width(), last = -1;
    for (int y = 0; y < selected.height(); ++y)
        for (int x = 0; x < selected.width(); ++x)
            if (std::find(std::begin(highlights), std::end(highlights), selected.pixel(x, y)) !=
                std::end(highlights)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    const double ratio = selected.devicePixelRatio();
    return {first / ratio, (last + 1) / ratio, ratio};
}

// Each character of the field's text as the field shows it now.
void expectPlaces(QLineEdit* field) {
    field->grab(); // lays the text out and scrolls it, as painting does
    const QString shown = field->displayText();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(field)->textInterface();
    const QPoint origin = field->mapToGlobal(QPoint(0, 0));
    for (int offset = 0; offset < shown.size(); ++offset) {
        SCOPED_TRACE(QStringLiteral("character %1 of \"%2\"").arg(offset).arg(shown).toStdString());
        const QRect rect = localRect(field, text, offset);
        ASSERT_GT(rect.width(), 0);
        ASSERT_GT(rect.height(), 0);
        if (offset > 0) {
            EXPECT_EQ(rect.left(), localRect(field, text, offset - 1).right() + 1);
        }
        for (int x = rect.left(); x <= rect.right(); ++x)
            for (const int y : {rect.top(), rect.center().y(), rect.bottom()})
                ASSERT_EQ(text->offsetAtPoint(origin + QPoint(x, y)), offset) << x << "," << y;
        // Those in sight are where they are drawn: to a logical pixel, the
        // rectangles' unit, and a device pixel, the drawing's.
        if (rect.left() < 0 || rect.right() >= field->width())
            continue;
        const auto [left, right, ratio] = drawnColumns(field, offset);
        ASSERT_LT(left, right) << "not drawn";
        const double slack = 1.0 + 1.0 / ratio;
        EXPECT_NEAR(left, rect.left(), slack);
        EXPECT_NEAR(right, rect.right() + 1, slack);
    }
    // Off the text, no character.
    const QRect firstRect = localRect(field, text, 0);
    const QRect lastRect = localRect(field, text, int(shown.size()) - 1);
    if (firstRect.left() > 0) {
        EXPECT_EQ(
            text->offsetAtPoint(origin + QPoint(firstRect.left() - 1, firstRect.center().y())), -1);
    }
    if (lastRect.right() + 1 < field->width()) {
        EXPECT_EQ(text->offsetAtPoint(origin + QPoint(lastRect.right() + 1, lastRect.center().y())),
                  -1);
    }
    EXPECT_TRUE(text->characterRect(int(shown.size())).isNull());
}

TEST_P(CharacterPlaces, EachCharactersRectangleIsWhereItIsDrawnAndLeadsBackToIt) {
    if (!scaling::runsAt(GetParam().factor))
        return;
    const QFont face = fonts::loadFace(GetParam().face);
    QWidget window;
    auto* date = new MaskEdit(&window);
    auto* plain = new QLineEdit(&window);
    date->setGeometry(10, 10, 160, 24);
    plain->setGeometry(10, 40, 60, 24);
    window.resize(180, 80);
    window.show();

    for (const int pixels : {11, 13})
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(std::to_string(pixels) + (bold ? " px bold" : " px"));
            QFont font = face;
            font.setPixelSize(pixels);
            font.setBold(bold);
            ASSERT_EQ(QFontInfo(font).family(), QString::fromUtf8(GetParam().face.family));
            date->setFont(font);
            for (const char* shown : {"15/06/2030", "01/04/2001", ""}) {
                date->setDateText(QString::fromLatin1(shown));
                expectPlaces(date);
            }
        }

    // A text wider than its field, scrolled to show its end: the rectangles
    // follow it.
    QFont font = face;
    font.setPixelSize(13);
    plain->setFont(font);
    plain->setText(QStringLiteral("Date prévue pour la Retraite"));
    plain->end(false);
    expectPlaces(plain);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(plain)->textInterface();
    EXPECT_LT(localRect(plain, text, 0).left(), 0) << "not scrolled";
}

std::vector<PlacesCase> desktopCases() {
    std::vector<PlacesCase> cases;
    for (const fonts::Face& face : fonts::kDesktopFaces)
        for (const double factor : scaling::kDesktopFactors)
            cases.push_back({face, factor});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachFaceAndScale, CharacterPlaces, ::testing::ValuesIn(desktopCases()),
                         [](const ::testing::TestParamInfo<PlacesCase>& info) {
                             return fonts::caseName(info.param.face) + "_" +
                                    scaling::caseName(info.param.factor);
                         });

TEST_F(Accessible, EditsThroughTheInterfaceKeepTheFieldsRules) {
    QLineEdit edit(QStringLiteral("abc"));
    edit.setMaxLength(5);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&edit);
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_TRUE(editable);
    editable->insertText(3, QStringLiteral("de"));
    EXPECT_EQ(edit.text(), QStringLiteral("abcde"));
    editable->deleteText(0, 2);
    EXPECT_EQ(edit.text(), QStringLiteral("cde"));
    editable->replaceText(0, 1, QStringLiteral("C"));
    EXPECT_EQ(edit.text(), QStringLiteral("Cde"));

    // A validator's refusal stands.
    edit.setValidator(new QIntValidator(0, 99, &edit));
    edit.setText(QStringLiteral("12"));
    iface->setText(QAccessible::Value, QStringLiteral("abc"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    iface->setText(QAccessible::Value, QStringLiteral("42"));
    EXPECT_EQ(edit.text(), QStringLiteral("42"));

    // Read-only and password fields say so.
    edit.setReadOnly(true);
    edit.setEchoMode(QLineEdit::Password);
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().passwordEdit);
    EXPECT_NE(iface->text(QAccessible::Value), QStringLiteral("42"));
}

// Tab into a masked field puts the caret on its first digit; Qt says so to
// screen readers before it says that the field has the focus, and Orca then
// says nothing of the field. The caret waits there already.
TEST_F(Accessible, TheDateFieldsCaretWaitsWhereTabPutsIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* date = new MaskEdit(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(date);
    layout->addWidget(after);
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    QCoreApplication::processEvents();

    date->setDateText(QStringLiteral("01/04/2001"));
    EXPECT_EQ(date->cursorPosition(), 0);

    QSignalSpy moved(date, &QLineEdit::cursorPositionChanged);
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(date->hasFocus());
    EXPECT_EQ(moved.count(), 0) << "the caret moved as the field got the focus by Tab";

    // Typed somewhere, then left by Tab: it waits at the start again.
    QTest::keyClick(date, Qt::Key_End);
    EXPECT_EQ(date->cursorPosition(), 10);
    QTest::keyClick(date, Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    EXPECT_EQ(date->cursorPosition(), 0);
    moved.clear();
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(date->hasFocus());
    EXPECT_EQ(moved.count(), 0) << "the caret moved as the field got the focus by Shift+Tab";

    // With the focus the caret stays where the program's text leaves it.
    date->setCursorPosition(4);
    date->setDateText(QStringLiteral("15/06/2030"));
    EXPECT_NE(date->cursorPosition(), 0);
}

TEST_F(Accessible, TheClockIsNamedByItsTimeInWordsSpeechReadsWell) {
    AnalogClock face;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&face);
    ASSERT_TRUE(iface->textInterface());
    const auto name = [&] { return iface->text(QAccessible::Name); };
    const auto text = [&] {
        return iface->textInterface()->text(0, iface->textInterface()->characterCount());
    };
    EXPECT_EQ(name(), QStringLiteral("12 heures"));
    EXPECT_EQ(text(), name());
    clock.advance(61 * 1000);
    face.secondTimer().trigger();
    EXPECT_EQ(name(), QStringLiteral("12 heures 01"));
    EXPECT_EQ(text(), name());
    // Attributes cover the whole text, as for the fields.
    int start = -1, end = -1;
    iface->textInterface()->attributes(5, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, name().size());

    struct Case {
        QTime time;
        const char* spoken;
    };
    const Case cases[] = {
        {QTime(14, 5), "14 heures 05"},  {QTime(9, 30), "9 heures 30"},
        {QTime(1, 0), "1 heure"},        {QTime(0, 7), "0 heure 07"},
        {QTime(23, 59), "23 heures 59"}, {QTime(2, 0, 59), "2 heures"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnalogClock::spokenTime(c.time), QString::fromUtf8(c.spoken))
            << c.time.toString().toStdString();
    // No "h", which speech reads as the letter.
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_FALSE(AnalogClock::spokenTime(QTime(hour, 5)).contains(QStringLiteral(" h ")));

    // A name set by the program would win, as for any control.
    face.setAccessibleName(QStringLiteral("Pendule"));
    EXPECT_EQ(name(), QStringLiteral("Pendule"));
}

TEST_F(Accessible, ATooltipIsAddedOnlyWhenItSaysSomethingNew) {
    using widgets::tooltipAddsToDescription;
    // The name says it already.
    EXPECT_FALSE(tooltipAddsToDescription(QStringLiteral("Quitter"), QStringLiteral("Quitter"),
                                          QStringLiteral("Ferme Zolvar")));
    // Case, quotes, accents and short words aside.
    EXPECT_FALSE(tooltipAddsToDescription(QStringLiteral("Date du jour 'J'"),
                                          QStringLiteral("Date du jour J"), QString()));
    EXPECT_FALSE(tooltipAddsToDescription(QStringLiteral("DÉFAUT : à chaque lancement."),
                                          QStringLiteral("Date"),
                                          QStringLiteral("par defaut, a chaque lancement")));
    // A word more is news, short words too in a tooltip made of them.
    EXPECT_TRUE(tooltipAddsToDescription(QStringLiteral("Youpi !!!"), QStringLiteral("Mascotte"),
                                         QStringLiteral("Ver animé")));
    EXPECT_TRUE(tooltipAddsToDescription(QStringLiteral("Hé ho !"), QStringLiteral("Mascotte"),
                                         QStringLiteral("Ver animé")));
    EXPECT_FALSE(tooltipAddsToDescription(QStringLiteral("Hé ho !"), QStringLiteral("Mascotte"),
                                          QStringLiteral("Il dit : hé, ho.")));
    EXPECT_TRUE(tooltipAddsToDescription(QStringLiteral("mercredi, 16/12/2026"),
                                         QStringLiteral("Zolvar !"),
                                         QStringLiteral("Compte les jours")));

    // As a description keeps it: weighed once a screen reader is there.
    QWidget widget;
    widget.setToolTip(QStringLiteral("Quitter"));
    widget.setAccessibleName(QStringLiteral("Quitter"));
    widgets::describeWithTooltip(&widget, QStringLiteral("Ferme Zolvar"));
    EXPECT_EQ(widget.accessibleDescription(), QStringLiteral("Ferme Zolvar"));
    widget.setToolTip(QStringLiteral("Quitter\nsans attendre"));
    EXPECT_EQ(widget.accessibleDescription(), QStringLiteral("Ferme Zolvar"));
    const ScreenReaderActive reader;
    EXPECT_EQ(widget.accessibleDescription(),
              QStringLiteral("Ferme Zolvar. Info-bulle : Quitter sans attendre"));
    widget.setToolTip(QStringLiteral("Quitter"));
    EXPECT_EQ(widget.accessibleDescription(), QStringLiteral("Ferme Zolvar"));
}

// What only assistive tools read is made when one is there: at once, or at
// its first activation, and not for a widget gone meanwhile.
TEST_F(Accessible, ScreenReaderSetUpWaitsForAnAssistiveTool) {
    int early = 0, gone = 0, late = 0;
    {
        QObject owner;
        widgets::whenAssistiveToolActive(&owner, [&] { ++gone; });
    }
    QObject owner;
    widgets::whenAssistiveToolActive(&owner, [&] { ++early; });
    EXPECT_EQ(early, 0);
    {
        const ScreenReaderActive reader;
        EXPECT_EQ(early, 1);
        widgets::whenAssistiveToolActive(&owner, [&] { ++late; });
        EXPECT_EQ(late, 1);
    }
    // Once each, through another activation.
    const ScreenReaderActive again;
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(gone, 0);
}

// A dialog's news is a notification holding one label, as the main
// window's count is: Orca speaks it, and builds its braille message and its
// history from the label.
TEST_F(Accessible, ADialogsNewsIsANotificationHoldingOneLabel) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_EQ(box->childCount(), 1);
    EXPECT_TRUE(widgets::dialogNews(&dialog).isEmpty());

    for (const QString& message : {QStringLiteral("Limite de 30 caractères atteinte."),
                                   QStringLiteral("Limite de 25 caractères atteinte.")}) {
        widgets::announceInDialog(edit, message);
        EXPECT_EQ(widgets::dialogNews(&dialog), message);
        ASSERT_EQ(box->childCount(), 2);
        QAccessibleInterface* news = box->child(1);
        EXPECT_EQ(news->role(), QAccessible::Notification);
        // Listed by the dialog, for its braille line, but standing on its
        // own, so that Orca does not say the dialog and its labels first.
        EXPECT_EQ(news->parent(), QAccessible::queryAccessibleInterface(qApp));
        EXPECT_EQ(news->window(), dialog.windowHandle());
        EXPECT_EQ(box->indexOfChild(news), 1);
        EXPECT_TRUE(news->text(QAccessible::Name).isEmpty());
        ASSERT_EQ(news->childCount(), 1);
        EXPECT_EQ(news->child(0)->role(), QAccessible::StaticText);
        EXPECT_EQ(news->child(0)->text(QAccessible::Name), message);
        EXPECT_TRUE(widgets::dialogNewsShown(&dialog));
        EXPECT_FALSE(news->state().invisible);
        EXPECT_FALSE(news->child(0)->state().invisible);
        // Withdrawn once it no longer holds: hidden, label and all, until
        // the next news.
        widgets::withdrawFromDialog(edit);
        EXPECT_FALSE(widgets::dialogNewsShown(&dialog));
        EXPECT_TRUE(news->state().invisible);
        EXPECT_TRUE(news->child(0)->state().invisible);
        EXPECT_EQ(box->child(1), news);
    }
    // Outside a dialog: nothing.
    QLineEdit alone;
    widgets::announceInDialog(&alone, QStringLiteral("Limite de 30 caractères atteinte."));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&alone)->childCount(), 0);
}

} // namespace

namespace {

// Qt's AT-SPI bridge waits 100 ms for the screen reader's answer, and
// when it gives up sends on every key it holds; a keypad Enter sent on then
// may have been the reader's (Orca's where-am-I).
TEST(ScreenReaderKeys, OnlyAKeypadEnterSentOnLateIsLeftToTheScreenReader) {
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool spontaneous;
        qint64 waited;
        bool gaveUp;
        bool dropped;
    };
    const Case cases[] = {
        {Qt::Key_Enter, keypad, false, 100, true, true},
        {Qt::Key_Enter, keypad, false, 2000, false, true}, // its own answer lost
        {Qt::Key_Enter, keypad, false, 30, true, true},    // sent on with an earlier key
        {Qt::Key_Enter, keypad, false, 99, false, false},  // answered in time: not taken
        {Qt::Key_Enter, keypad, true, 500, true, false},   // no bridge between
        {Qt::Key_Enter, keypad, false, -1, true, false},   // not from the X server
        {Qt::Key_Return, {}, false, 500, true, false},     // the main keyboard's
        {Qt::Key_Enter, {}, false, 500, true, false},      // not on the keypad
        {Qt::Key_Home, keypad, false, 500, true, false},   // flat review: harmless
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            widgets::leftToScreenReader(c.key, c.modifiers, c.spontaneous, c.waited, c.gaveUp),
            c.dropped)
            << c.key << " " << c.spontaneous << " " << c.waited << " " << c.gaveUp;
}

} // namespace
