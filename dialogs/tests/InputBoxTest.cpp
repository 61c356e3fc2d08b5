// The input box: its buttons and keys, and the limit and code page of its field.
#include "dialogs/Unit3.h"
#include "dialogs/tests/ModalDriver.h"
#include "tests/support/Fakes.h"
#include "tests/support/LayoutChecks.h"
#include "tests/support/QtPrinters.h"
#include "widgets/Accessible.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Drives the input box through its modal life, then its limited field alone, then the two
// together. The box's tests act from a ModalDriver while exec() blocks, except the last, which
// shows the box without a modal loop. The field's tests set the limit and a stored text first,
// then type or paste, because only changes made by the user are measured against the limit.
// Messages about lost characters come after a delay, so those tests wait longer than
// kLossTellDelay before reading them. Pastes go through the application's clipboard, which is
// filled just before it is used.
class InputBox : public fakes::PlatformFixture {
  protected:
    TBtnBottomDlg box;
};

TEST_F(InputBox, LayoutHoldsTogether) {
    EXPECT_EQ(box.size(), QSize(317, 140));
    EXPECT_EQ(windowCaption(&box), QStringLiteral("Boîte de saisie"));
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    // Read before setPrompt(), which may choose another height to fit the prompt.
    EXPECT_EQ(box.font().pixelSize(), 11);

    // The prompt sizes its label: the longer of the two.
    box.setPrompt(
        promptWithLimit(QStringLiteral("Entrez un titre pour la fenêtre :"), kTitleLimit));
    layout::expectInside({box.Bevel1, box.LblSaisie, box.TxtSaisie, box.BtOK, box.BtAnnul});
    // The prompt over its field in the frame; the buttons side by side
    // below it, centred under it.
    layout::expectWithin(box.LblSaisie, box.Bevel1);
    layout::expectWithin(box.TxtSaisie, box.Bevel1);
    EXPECT_LE(box.LblSaisie->geometry().bottom(), box.TxtSaisie->y());
    layout::expectApart({box.Bevel1, box.BtOK, box.BtAnnul});
    EXPECT_GT(box.BtOK->y(), box.Bevel1->geometry().bottom());
    EXPECT_EQ(box.BtOK->geometry().top(), box.BtAnnul->geometry().top());
    EXPECT_EQ(box.BtOK->size(), box.BtAnnul->size());
    EXPECT_LT(box.BtOK->geometry().right(), box.BtAnnul->x());
    // QRect::right() is the last column inside the button, hence the + 1. With BtOK at 70 and
    // BtAnnul ending at 246, the centre is (70 + 246 + 1) / 2 = 158.
    const int buttonsCentre = (box.BtOK->x() + box.BtAnnul->geometry().right() + 1) / 2;
    EXPECT_NEAR(buttonsCentre, box.Bevel1->geometry().center().x(), 1);

    EXPECT_EQ(box.BtOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(box.BtAnnul->text(), QStringLiteral("&Annuler"));
    EXPECT_EQ(box.BtOK->toolTip(), QStringLiteral("Valide la saisie"));
    EXPECT_EQ(box.BtAnnul->toolTip(), QStringLiteral("Annule la saisie"));
    EXPECT_TRUE(box.BtOK->isDefault());
    EXPECT_EQ(box.LblSaisie->textFormat(), Qt::PlainText);

    // The order starts at OK although the box opens with the focus in the field: the first focus
    // is set at activation, not by the tab order.
    layout::expectTabOrder({box.BtOK, box.BtAnnul, box.TxtSaisie});
}

TEST_F(InputBox, PromptOfTwoLinesIsShownWhole) {
    box.setPrompt(QStringLiteral("Entrez un titre pour la fenêtre :\n(25 caractères maximum)."));
    // Taken after setPrompt(), so that the lines are measured in the font the label ended up with.
    const QFontMetrics metrics(box.LblSaisie->font());
    EXPECT_GE(box.LblSaisie->height(), 2 * metrics.height());
    EXPECT_GE(box.LblSaisie->width(),
              metrics.horizontalAdvance(QStringLiteral("Entrez un titre pour la fenêtre :")));
    // It stays within the frame around prompt and field.
    EXPECT_LE(box.LblSaisie->geometry().bottom(), box.TxtSaisie->y());
}

struct Closing {
    const char* name;
    // Called while exec() is blocking; each one must end the modal loop by its own route.
    std::function<void(TBtnBottomDlg*)> close;
    int result;
};

// Cancel is 2 here, whereas QDialog::Rejected is 0. The last four ways therefore pass only if they
// go through the box's own result, not Qt's default.
TEST_F(InputBox, ModalResultIsOneForOkAndTwoForEveryOtherWay) {
    const Closing closings[] = {
        {"OK button", [](TBtnBottomDlg* b) { b->BtOK->click(); }, kModalOk},
        {"Enter in the field",
         [](TBtnBottomDlg* b) { QTest::keyClick(b->TxtSaisie, Qt::Key_Return); }, kModalOk},
        {"Alt+O", [](TBtnBottomDlg* b) { QTest::keyClick(b, Qt::Key_O, Qt::AltModifier); },
         kModalOk},
        {"Annuler button", [](TBtnBottomDlg* b) { b->BtAnnul->click(); }, kModalCancel},
        {"Esc in the field",
         [](TBtnBottomDlg* b) { QTest::keyClick(b->TxtSaisie, Qt::Key_Escape); }, kModalCancel},
        {"Alt+A", [](TBtnBottomDlg* b) { QTest::keyClick(b, Qt::Key_A, Qt::AltModifier); },
         kModalCancel},
        {"close command", [](TBtnBottomDlg* b) { b->close(); }, kModalCancel},
    };
    for (const Closing& c : closings) {
        ModalDriver driver([&](QDialog*) { c.close(&box); });
        EXPECT_EQ(box.exec(), c.result) << c.name;
        // Exactly one run shows that the action met an open box, and that the result belongs to
        // this closing and not to an earlier one.
        EXPECT_EQ(driver.runs, 1) << c.name;
        EXPECT_FALSE(driver.leftOpen) << c.name;
        // Closing only hides the box; the same object is opened again for the next of the seven
        // ways.
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(InputBox, FocusGoesToTheFieldAtEveryOpening) {
    // Twice, because the first opening could pass on the state left by construction; the second
    // starts from a box already used and closed.
    for (int opening = 0; opening < 2; ++opening) {
        // An old text is needed to see that opening selects it: otherwise the typed word would be
        // added to it.
        box.TxtSaisie->setStoredText(QStringLiteral("ancien"));
        QWidget* focused = nullptr;
        ModalDriver driver([&](QDialog* d) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            focused = QApplication::focusWidget();
            // Typing at once replaces the old text.
            typeText(box.TxtSaisie, QStringLiteral("neuf"));
            d->done(kModalOk);
        });
        // Leave the focus elsewhere, as the previous use might have.
        box.BtAnnul->setFocus();
        box.exec();
        activateAnotherWindow();
        EXPECT_EQ(focused, box.TxtSaisie);
        EXPECT_EQ(box.TxtSaisie->text(), QStringLiteral("neuf"));
    }
}

class LimitedField : public fakes::PlatformFixture {
  protected:
    LimitedLineEdit field;
};

TEST_F(LimitedField, TypingStopsAtTheLimit) {
    // The limits of the label and of the title. Of the forty keys, 10 are refused in the first
    // round and 15 in the second.
    for (int limit : {30, 25}) {
        field.setStoredText(QString());
        field.setLimit(limit);
        typeText(&field, QString(40, QLatin1Char('x')));
        EXPECT_EQ(field.text().size(), limit);
    }
}

TEST_F(LimitedField, LongerStoredTextIsKeptWholeAndMayOnlyShrink) {
    // 47 characters, well past the limit of 30 set below, so that even after a deletion the text
    // is still too long.
    const QString stored = QStringLiteral("Un libellé bien plus long que trente caractères");
    field.setLimit(30);
    field.setStoredText(stored);
    EXPECT_EQ(field.text(), stored);

    // The refused key must leave the cursor at 2 as well: the Backspace that follows is expected
    // to remove the second character.
    field.setCursorPosition(2);
    QTest::keyClick(&field, Qt::Key_Z);
    EXPECT_EQ(field.text(), stored);

    QTest::keyClick(&field, Qt::Key_Backspace);
    // 46 characters are still over the limit, but the change added nothing, so it is accepted.
    EXPECT_EQ(field.text(), stored.left(1) + stored.mid(2));

    // Undo brings the stored text back; typing still cannot lengthen it.
    field.undo();
    // Going from 46 back to 47 characters looks like an insertion past the limit. It is let
    // through because the field has already held this text since it was last set.
    EXPECT_EQ(field.text(), stored);
    field.setCursorPosition(0);
    QTest::keyClick(&field, Qt::Key_Z);
    EXPECT_EQ(field.text(), stored);

    // With everything selected, the first key replaces all 47 characters by one, so there is room
    // again for the rest of the word.
    field.selectAll();
    typeText(&field, QStringLiteral("court"));
    EXPECT_EQ(field.text(), QStringLiteral("court"));
}

TEST_F(LimitedField, PasteInsertsTheFirstCharactersThatFit) {
    struct Case {
        const char* name;
        int limit;
        QString before;
        int from, selected; // where the paste goes and what it replaces
        QString pasted;
        QString after;
        int cursor;
    };
    // 31 characters, one more than the label's limit, and all different, so that the result shows
    // which ones were kept.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz01234");
    const QString c40(40, QLatin1Char('c'));
    // The room is the limit less what stays. In the middle of "Zolvar" it is 25 - 6 = 19, so the
    // cursor ends at 3 + 19 = 22; over three selected characters it is 25 - 3 = 22. Unstorable
    // characters go before the cut: "a中b→cdef" under 5 gives "abcde", where cutting first would
    // leave only "abc".
    const Case cases[] = {
        {"fits whole", 25, "Zolvar", 6, 0, " !", "Zolvar !", 8},
        {"31 into an empty label field", 30, "", 0, 0, letters, letters.left(30), 30},
        {"at the end", 25, "Zolvar", 6, 0, QString(20, 'y'), "Zolvar" + QString(19, 'y'), 25},
        {"in the middle", 25, "Zolvar", 3, 0, letters, "Zol" + letters.left(19) + "var", 22},
        {"over a selection", 25, "Zolvar", 0, 3, letters, letters.left(22) + "var", 22},
        {"refused characters dropped first", 5, "", 0, 0, QString::fromUtf8("a中b→cdef"), "abcde",
         5},
        {"a full field takes nothing", 6, "Zolvar", 3, 0, "x", "Zolvar", 3},
        {"nothing storable takes nothing", 25, "Zolvar", 6, 0, QString::fromUtf8("中文"), "Zolvar",
         6},
        {"a longer stored text takes nothing", 30, c40, 5, 0, "x", c40, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.setLimit(c.limit);
        field.setStoredText(c.before);
        field.setSelection(c.from, c.selected);
        // Without a selection, the paste must go in at `from`, not at the end where setting the
        // text may leave the cursor.
        if (!c.selected)
            field.setCursorPosition(c.from);
        QGuiApplication::clipboard()->setText(c.pasted);
        field.paste();
        EXPECT_EQ(field.text(), c.after);
        // The cursor follows the characters that got in, not the length of the clipboard's text.
        EXPECT_EQ(field.cursorPosition(), c.cursor);
    }
}

// The rule is a static function of two texts and a limit, so it is tested without a field.
TEST(InsertionAllowed, JudgesWhatIsAddedOnly) {
    struct Case {
        QString current, next;
        int limit;
        bool allowed;
    };
    const QString c30(30, QLatin1Char('c'));
    const QString c40(40, QLatin1Char('c'));
    // Replacing one character of 40 is refused though the length stays the same, because something
    // is added and the result exceeds 30. From "aa" to "aaa", the common start and the common end
    // are two characters each and overlap; the added part must still be found as one character.
    const Case cases[] = {
        {"", "abc", 3, true},
        {"abc", "abcd", 3, false},
        {c30, c30 + "d", 30, false},
        {c40, c40.left(39), 30, true},                      // deleting
        {c40, c40.left(10) + "x" + c40.mid(11), 30, false}, // replacing one
        {c40, "x", 30, true},                               // replacing all
        {"aa", "aaa", 3, true},
        {"Zolvar", QString::fromUtf8("Zolvar é€œ"), 25, true},
        {"Zolvar", QString::fromUtf8("Zolvar 中"), 25, false},
        {"Zolvar", "Zol\nvar", 25, false},
        // A character the field already held is not judged again.
        {QString::fromUtf8("中文"), QString::fromUtf8("中文x"), 25, true},
        {QString::fromUtf8("中文"), QString::fromUtf8("中"), 25, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitedLineEdit::insertionAllowed(c.current, c.next, c.limit), c.allowed)
            << c.current.toStdString() << " -> " << c.next.toStdString();
}

TEST_F(LimitedField, CharactersTheSettingsFileCannotHoldAreRefused) {
    field.setLimit(30);
    field.setStoredText(QString());
    // "€" and "œ" are in Windows-1252 but not in Latin-1, so a check for Latin-1 alone would
    // wrongly refuse them.
    typeText(&field, QString::fromUtf8("été€"));
    typeText(&field, QString::fromUtf8("中"));
    typeText(&field, QString::fromUtf8("œ"));
    // Five characters are far below 30, so only storability can have kept one out; the refusal
    // does not stop the next key either.
    EXPECT_EQ(field.text(), QString::fromUtf8("été€œ"));
}

// A screen-reader user hears, once per attempt, that typed or pasted
// characters did not get in; Orca only echoes the keys.
TEST_F(LimitedField, CharactersThatDoNotGetInAreToldOncePerAttempt) {
    const QString limitReached = QStringLiteral("Limite de 30 caractères atteinte.");
    const QString leftOut =
        QStringLiteral("Caractères laissés de côté : ils ne peuvent pas être enregistrés.");
    QSignalSpy told(&field, &LimitedLineEdit::charactersLost);
    // Waits out the delay, collects the messages and empties the spy, so that each call returns
    // only what was told since the previous one.
    const auto toldSince = [&] {
        QTest::qWait(LimitedLineEdit::kLossTellDelay + 100);
        QStringList messages;
        for (const QList<QVariant>& args : told)
            messages << args.at(0).toString();
        told.clear();
        return messages;
    };
    field.setLimit(30);
    field.setStoredText(QString());

    // Ten keys past the limit: one attempt, told once.
    typeText(&field, QString(40, QLatin1Char('x')));
    EXPECT_EQ(toldSince(), QStringList{limitReached});
    // A key rubbed out and two typed: a new attempt.
    QTest::keyClick(&field, Qt::Key_Backspace);
    typeText(&field, QStringLiteral("yz"));
    // Backspace leaves 29 characters, so "y" makes 30 and only "z" is refused. As the text has
    // changed meanwhile, the same message is due again.
    EXPECT_EQ(field.text(), QString(29, QLatin1Char('x')) + QLatin1Char('y'));
    EXPECT_EQ(toldSince(), QStringList{limitReached});

    struct Case {
        const char* name;
        int limit;
        QString pasted;
        QString after;
        QStringList said;
    };
    // The spaces around dropped characters stay, hence four in a row before "fin". When both rules
    // take something, the limit is told first, then the characters left out, in one message.
    const Case cases[] = {
        {"fits whole", 30, "Zolvar !", "Zolvar !", {}},
        {"characters left out",
         30,
         QString::fromUtf8("Prix 10 € ✓ 日本 😀 fin"),
         QString::fromUtf8("Prix 10 €    fin"),
         {leftOut}},
        {"cut at the limit",
         25,
         QString(26, QLatin1Char('a')),
         QString(25, QLatin1Char('a')),
         {QStringLiteral("Limite de 25 caractères atteinte.")}},
        {"both",
         30,
         QString::fromUtf8("中") + QString(31, QLatin1Char('b')),
         QString(30, QLatin1Char('b')),
         {limitReached + QLatin1Char(' ') + leftOut}},
        {"nothing gets in", 30, QString::fromUtf8("日本"), QString(), {leftOut}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.setLimit(c.limit);
        field.setStoredText(QString());
        QGuiApplication::clipboard()->setText(c.pasted);
        field.paste();
        EXPECT_EQ(field.text(), c.after);
        // The wait inside toldSince() also keeps a late message of this case from being counted in
        // the next.
        EXPECT_EQ(toldSince(), c.said);
    }
    // The same refused paste again, the text unchanged: the same attempt.
    field.paste();
    // This relies on the last case of the table: its text is still on the clipboard and the field
    // is still empty. Another last case would change what is pasted here.
    EXPECT_EQ(toldSince(), QStringList());
}

// In the box, the message is the box's news, which a screen reader says
// wherever the focus is, and shows on its braille line while it holds: until
// a change of the text gets in.
TEST_F(InputBox, WhatDidNotGetInIsTheBoxsNewsWhileItHolds) {
    box.show();
    // The keys typed below need an active window, and events are processed next so that the
    // activation takes effect before the first of them.
    QApplication::setActiveWindow(&box);
    QCoreApplication::processEvents();
    LimitedLineEdit* field = box.TxtSaisie;
    field->setLimit(kTitleLimit);
    // Brings the box to the same starting point for each case: a full field of 25 characters, one
    // refused key, and the message told and shown.
    const auto pastTheLimit = [&] {
        field->setStoredText(QString(25, QLatin1Char('x')));
        field->setCursorPosition(25);
        typeText(field, QStringLiteral("y"));
        QTest::qWait(LimitedLineEdit::kLossTellDelay + 100);
        EXPECT_EQ(widgets::dialogNews(&box), QStringLiteral("Limite de 25 caractères atteinte."));
        EXPECT_TRUE(widgets::dialogNewsShown(&box));
    };
    const auto paste = [&](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        field->paste();
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        // Whether the message is still shown after the change: yes when the text stayed the same,
        // no when a change got in.
        bool holds;
    };
    const Case cases[] = {
        {"a refused key", [&] { typeText(field, QStringLiteral("z")); }, true},
        {"a refused paste", [&] { paste(QStringLiteral("abc")); }, true},
        {"a deletion", [&] { QTest::keyClick(field, Qt::Key_Backspace); }, false},
        {"an accepted key",
         [&] {
             // The field is full, so a key gets in only by replacing a character: one selected,
             // one typed, still 25.
             field->setSelection(0, 1);
             typeText(field, QStringLiteral("a"));
         },
         false},
        {"a paste within the limit",
         [&] {
             // Three characters make way for three, which keeps the text at 25 and loses nothing.
             field->setSelection(0, 3);
             paste(QStringLiteral("abc"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pastTheLimit();
        c.change();
        // Waits even where nothing should be told, so that a message arriving late would be
        // noticed.
        QTest::qWait(LimitedLineEdit::kLossTellDelay + 100);
        EXPECT_EQ(widgets::dialogNewsShown(&box), c.holds);
    }
    // A paste cut at the limit: a new attempt, told and shown again.
    pastTheLimit();
    // One character makes way for three: the room is 1, so "a" gets in while "b" and "c" are lost.
    // The text changes and characters are lost in the same paste.
    field->setSelection(0, 1);
    paste(QStringLiteral("abc"));
    EXPECT_EQ(field->text(), QStringLiteral("a") + QString(24, QLatin1Char('x')));
    QTest::qWait(LimitedLineEdit::kLossTellDelay + 100);
    EXPECT_TRUE(widgets::dialogNewsShown(&box));
}

// Starting from an empty text, the whole character counts as inserted, and a single one is far
// below the limit, so only storability decides.
TEST(StorableCharacters, AFieldTakesWhatTheSettingsFileCanKeepOnly) {
    // The five bytes Windows-1252 leaves undefined read as the C1 controls
    // of the same value, and write back as those bytes: they can be stored.
    for (const char* ok : {"a", "é", "Ç", "€", "œ", "Ÿ", "…", "’", "ÿ", "\t", " ", "\u0081",
                           "\u008d", "\u008f", "\u0090", "\u009d"})
        EXPECT_TRUE(LimitedLineEdit::insertionAllowed({}, QString::fromUtf8(ok), kLabelLimit))
            << ok;
    // U+0080 and U+0099 are refused because Windows-1252 uses those byte values for "€" and "™",
    // so they would come back as other characters. The last value is half of a surrogate pair.
    // Going through QChar makes the null a string of one character instead of an empty one.
    for (char16_t bad :
         {u'\n', u'\r', u'\0', u'\u0080', u'\u0099', u'\u0100', u'\u4e2d', u'\u20ad', u'\xd83d'})
        EXPECT_FALSE(LimitedLineEdit::insertionAllowed({}, QString(QChar(bad)), kLabelLimit))
            << int(bad);
}
