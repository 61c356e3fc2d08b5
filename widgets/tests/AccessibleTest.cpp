// What screen readers read of the stand-in controls, through the accessible
// interfaces as an assistive tool reads them: line edits read in full (one
// attribute run over the whole text), the clock named by its time, the
// date field's caret waiting where Tab puts it, and when a tooltip is added
// to a description.
#include "Accessible.h"
#include "AnalogClock.h"
#include "Fakes.h"
#include "MaskEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QValidator>
#include <QWidget>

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

    // Characters are placed side by side, left to right, on the field.
    date->setDateText(QStringLiteral("15/06/2030"));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(date)->textInterface();
    const QRect first = text->characterRect(0);
    const QRect second = text->characterRect(1);
    EXPECT_GT(first.width(), 0);
    EXPECT_EQ(second.left(), first.left() + first.width());
    EXPECT_TRUE(date->rect().translated(date->mapToGlobal(QPoint(0, 0))).contains(first.center()));
    EXPECT_EQ(text->offsetAtPoint(QPoint(second.left() + 1, second.center().y())), 1);
    EXPECT_TRUE(text->characterRect(10).isNull());
}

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

    // As a description keeps it.
    QWidget widget;
    widget.setToolTip(QStringLiteral("Quitter"));
    widget.setAccessibleName(QStringLiteral("Quitter"));
    widgets::describeWithTooltip(&widget, QStringLiteral("Ferme Zolvar"));
    EXPECT_EQ(widget.accessibleDescription(), QStringLiteral("Ferme Zolvar"));
    widget.setToolTip(QStringLiteral("Quitter\nsans attendre"));
    EXPECT_EQ(widget.accessibleDescription(),
              QStringLiteral("Ferme Zolvar. Info-bulle : Quitter sans attendre"));
}

} // namespace
