// The main window's dialog actions: the two caption edits and the help.
#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "dialogs/tests/ModalDriver.h"
#include "main_window/tests/MainWindowFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

class Dialogs : public MainWindowFixture {
  protected:
    // Builds the help and the edit box in advance as children of the form, so a test can reach
    // their fields before an opening. The records are cleared last, which leaves a test with only
    // the switches and boxes it causes itself.
    void SetUp() override {
        MainWindowFixture::SetUp();
        Form2 = new TForm2(form.get());
        BtnBottomDlg = new TBtnBottomDlg(form.get());
        topmost.switches.clear();
        boxes.shown.clear();
    }
    // The dialogs belong to the form, which deletes them as its children, so they are not deleted
    // here. The globals are cleared because they would otherwise still point at the deleted
    // windows when the next test starts.
    void TearDown() override {
        Form2 = nullptr;
        BtnBottomDlg = nullptr;
        Form4 = nullptr;
        MainWindowFixture::TearDown();
    }

    // Opens the label or title edit, lets `user` act in the box, and returns
    // the box's caption as shown.
    QString editWith(void (TForm1::*edit)(), const std::function<void(TBtnBottomDlg*)>& user) {
        QString caption;
        // The edit doesn't return until the box is closed, so the driver has to be in place before
        // the call and `user` has to close the box. The caption is read first, while the box is
        // sure to be open.
        ModalDriver driver([&](QDialog*) {
            caption = windowCaption(BtnBottomDlg);
            user(BtnBottomDlg);
        });
        (form.get()->*edit)();
        EXPECT_FALSE(driver.leftOpen);
        return caption;
    }

    // The old text is deleted by a key of its own because `text` may be empty: typing nothing over
    // a selection would leave the old text in place. The closing key goes to the field, as it
    // would from a user who has just typed.
    static void type(TBtnBottomDlg* box, const QString& text, Qt::Key close) {
        box->TxtSaisie->selectAll();
        QTest::keyClick(box->TxtSaisie, Qt::Key_Delete);
        typeText(box->TxtSaisie, text);
        QTest::keyClick(box->TxtSaisie, close);
    }
};

// The label edit and the title edit: the same box over the old text, each
// with its caption, prompt and limit, and a confirmed text where it belongs.
struct CaptionEditCase {
    const char* name;
    // The handler that opens the box, called directly on the form.
    void (TForm1::*edit)();
    QString typed;
    QString boxCaption;
    QString shownText;
    QString prompt;
    // In characters, for typed text; a stored text may be longer.
    int limit;
    QString label3; // the texts after the edit
    // The title is shown in Label1 as well as in the window caption, so a title edit has to change
    // both.
    QString label1;
    QString windowCaption;
};

// Found by GoogleTest through the type of its argument; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const CaptionEditCase& c, std::ostream* out) {
    *out << c.name;
}

class CaptionEdits : public Dialogs, public ::testing::WithParamInterface<CaptionEditCase> {};

TEST_P(CaptionEdits, ShowTheBoxOverTheOldTextAndConfirm) {
    const CaptionEditCase& c = GetParam();
    QString shownText, prompt;
    int limit = 0;
    // Starts as true, the value the test doesn't want, so the check below also fails if the box
    // never opened.
    bool topmostWhileOpen = true;
    const QString caption = editWith(c.edit, [&](TBtnBottomDlg* box) {
        // The field, the prompt and the limit are copied while the box is open and before anything
        // is typed, since typing replaces the text.
        shownText = box->TxtSaisie->text();
        prompt = box->LblSaisie->text();
        limit = box->TxtSaisie->limit();
        topmostWhileOpen = topmost.state;
        type(box, c.typed, Qt::Key_Return);
    });
    EXPECT_EQ(caption, c.boxCaption);
    EXPECT_EQ(shownText, c.shownText);
    EXPECT_EQ(prompt, c.prompt);
    EXPECT_EQ(limit, c.limit);
    EXPECT_FALSE(topmostWhileOpen);
    // Both labels and the caption are checked in both cases: an edit must change its own text and
    // leave the other one alone.
    EXPECT_EQ(form->Label3->text(), c.label3);
    EXPECT_EQ(form->Label1->text(), c.label1);
    EXPECT_EQ(windowCaption(form.get()), c.windowCaption);
    EXPECT_EQ(topmost.switches, (std::vector<bool>{false, true}));
}

// The last argument names the cases "Label" and "Title" in the test output in place of 0 and 1.
// The old label is exactly 30 characters long, so it just fills its limit.
INSTANTIATE_TEST_SUITE_P(
    LabelAndTitle, CaptionEdits,
    ::testing::Values(
        CaptionEditCase{
            .name = "Label",
            .edit = &TForm1::Label3DblClick,
            .typed = QStringLiteral("Départ en vacances :"),
            .boxCaption = QStringLiteral("Saisie du libellé date"),
            .shownText = QStringLiteral("Date prévue pour la Retraite :"),
            .prompt = QStringLiteral("Entrez un libellé pour la date :\n(30 caractères maximum)."),
            .limit = 30,
            .label3 = QStringLiteral("Départ en vacances :"),
            .label1 = QStringLiteral("Zolvar !"),
            .windowCaption = QStringLiteral("Zolvar !")},
        CaptionEditCase{
            .name = "Title",
            .edit = &TForm1::FormDblClick,
            .typed = QStringLiteral("Compte à rebours"),
            .boxCaption = QStringLiteral("Saisie du titre de la fenêtre"),
            .shownText = QStringLiteral("Zolvar !"),
            .prompt = QStringLiteral("Entrez un titre pour la fenêtre :\n(25 caractères maximum)."),
            .limit = 25,
            .label3 = QStringLiteral("Date prévue pour la Retraite :"),
            .label1 = QStringLiteral("Compte à rebours"),
            .windowCaption = QStringLiteral("Compte à rebours")}),
    [](const ::testing::TestParamInfo<CaptionEditCase>& info) { return info.param.name; });

struct Confirmed {
    QString typed;
    Qt::Key key;
    QString label;
    QString title;
};

// Only the ends are trimmed: "deux  mots " loses its last space and keeps the two in the middle. A
// text with nothing left after trimming gives the default, which is the one point where the label
// and the title differ.
TEST_F(Dialogs, ConfirmedTextIsTrimmedAndBlankMeansDefault) {
    const Confirmed cases[] = {
        {"   ", Qt::Key_Return, "Date prévue pour la Retraite :", "Zolvar !"},
        {"", Qt::Key_Return, "Date prévue pour la Retraite :", "Zolvar !"},
        {"  Noël  ", Qt::Key_Return, "Noël", "Noël"},
        {"deux  mots ", Qt::Key_Enter, "deux  mots", "deux  mots"},
        {"<b>x</b><img src=x>", Qt::Key_Return, "<b>x</b><img src=x>", "<b>x</b><img src=x>"},
        {"[*] 100 %", Qt::Key_Return, "[*] 100 %", "[*] 100 %"},
    };
    for (const Confirmed& c : cases) {
        // Without this, the cases that expect the default label could pass with an edit that
        // changes nothing.
        form->Label3->setCaption(QStringLiteral("avant"));
        editWith(&TForm1::Label3DblClick, [&](TBtnBottomDlg* b) { type(b, c.typed, c.key); });
        EXPECT_EQ(form->Label3->text(), c.label);
        EXPECT_EQ(form->Label3->textFormat(), Qt::PlainText);

        editWith(&TForm1::FormDblClick, [&](TBtnBottomDlg* b) { type(b, c.typed, c.key); });
        EXPECT_EQ(form->Label1->text(), c.title);
        // Qt takes "[*]" in a window title as the place of its modified mark and doesn't show it
        // as text. The caption is therefore read back through windowCaption and then from the
        // native window, where "[*] 100 %" has to arrive whole.
        EXPECT_EQ(windowCaption(form.get()), c.title);
        // The caption bar shows the text as typed, never as markup or mark.
        ASSERT_NE(form->windowHandle(), nullptr);
        EXPECT_EQ(form->windowHandle()->title(), c.title);
    }
}

TEST_F(Dialogs, CancelRestoresTheOldTextExactly) {
    // Three ways out that must all count as a cancel: Escape in the field, the Annuler button, and
    // closing the window itself.
    const std::function<void(TBtnBottomDlg*)> cancels[] = {
        [](TBtnBottomDlg* b) { type(b, QStringLiteral("autre"), Qt::Key_Escape); },
        [](TBtnBottomDlg* b) {
            typeText(b->TxtSaisie, QStringLiteral("autre"));
            b->BtAnnul->click();
        },
        [](TBtnBottomDlg* b) {
            typeText(b->TxtSaisie, QStringLiteral("autre"));
            b->close();
        },
    };
    // Both old texts have spaces or a tab at their ends, which a confirm would trim. A cancel that
    // wrote the text back by the confirming path would show here.
    const QString oldLabel = QStringLiteral("  Ancien libellé\t");
    const QString oldTitle = QStringLiteral(" [*]Ancien titre ");
    for (const auto& cancel : cancels) {
        form->Label3->setCaption(oldLabel);
        form->Label1->setCaption(oldTitle);
        // The title is kept in two places, and setting Label1 doesn't set the caption, so the test
        // sets both.
        setWindowCaption(form.get(), oldTitle);
        editWith(&TForm1::Label3DblClick, cancel);
        editWith(&TForm1::FormDblClick, cancel);
        EXPECT_EQ(form->Label3->text(), oldLabel);
        EXPECT_EQ(form->Label1->text(), oldTitle);
        EXPECT_EQ(windowCaption(form.get()), oldTitle);
        EXPECT_TRUE(topmost.state);
    }
}

TEST_F(Dialogs, OtherModalResultChangesNothing) {
    form->Label3->setCaption(QStringLiteral("libellé"));
    editWith(&TForm1::Label3DblClick, [](TBtnBottomDlg* b) {
        // The text is put in without keystrokes and the box ended with 0, by neither of its
        // buttons. The changed field must not reach the label, but the window still goes back on
        // top.
        b->TxtSaisie->setStoredText(QStringLiteral("autre"));
        b->done(0);
    });
    EXPECT_EQ(form->Label3->text(), QStringLiteral("libellé"));
    EXPECT_TRUE(topmost.state);
}

TEST_F(Dialogs, TypingStopsAtTheLimitButAStoredLongerTextIsKept) {
    editWith(&TForm1::Label3DblClick,
             [](TBtnBottomDlg* b) { type(b, QString(40, QLatin1Char('L')), Qt::Key_Return); });
    EXPECT_EQ(form->Label3->text(), QString(30, QLatin1Char('L')));
    editWith(&TForm1::FormDblClick,
             [](TBtnBottomDlg* b) { type(b, QString(40, QLatin1Char('T')), Qt::Key_Return); });
    EXPECT_EQ(windowCaption(form.get()), QString(25, QLatin1Char('T')));

    // A text read from the settings file may be longer: shown whole, kept
    // trimmed when confirmed.
    const QString stored = QStringLiteral("Un libellé lu dans le fichier, bien trop long  ");
    // 47 characters, 45 without the two spaces at the end, against a limit of 30 for typing.
    form->Label3->setCaption(stored);
    QString shown;
    editWith(&TForm1::Label3DblClick, [&](TBtnBottomDlg* b) {
        shown = b->TxtSaisie->text();
        // Moves the cursor to the end and drops the selection. Keys typed over a selected text
        // would replace it, whereas here "xyz" would be appended and must be refused because the
        // text is already past the limit.
        b->TxtSaisie->end(false);
        typeText(b->TxtSaisie, QStringLiteral("xyz"));
        QTest::keyClick(b->TxtSaisie, Qt::Key_Return);
    });
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(form->Label3->text(), stored.trimmed());
}

TEST_F(Dialogs, EachEditCentresTheBoxOnItsFirstUseOnly) {
    auto centreOf = [](const QWidget* w) { return w->frameGeometry().center(); };
    // Returns where the box stood while it was open, taken before the cancel closes it. Cancelling
    // leaves the texts alone, so the openings differ in position only.
    auto openAndClose = [&](void (TForm1::*edit)()) {
        QPoint at;
        editWith(edit, [&](TBtnBottomDlg* b) {
            at = b->frameGeometry().topLeft();
            b->BtAnnul->click();
        });
        return at;
    };
    form->move(200, 150);
    const QPoint first = openAndClose(&TForm1::Label3DblClick);
    // The two edits share one box but have a flag each: the first label edit uses up its own and
    // leaves the title's set, so the first title edit will centre the box again.
    EXPECT_FALSE(PremierLibelle);
    EXPECT_TRUE(PremierTitre);
    // Two pixels are allowed in all, across and down together, because the centre of an even width
    // or height is rounded.
    EXPECT_LE((centreOf(BtnBottomDlg) - centreOf(form.get())).manhattanLength(), 2);

    // The user moves the box and the main window: the next label edit opens
    // the box where it was left.
    BtnBottomDlg->move(first + QPoint(60, 40));
    form->move(400, 300);
    EXPECT_EQ(openAndClose(&TForm1::Label3DblClick), first + QPoint(60, 40));

    // The first title edit centres it again over the main window's new place.
    openAndClose(&TForm1::FormDblClick);
    EXPECT_FALSE(PremierTitre);
    EXPECT_LE((centreOf(BtnBottomDlg) - centreOf(form.get())).manhattanLength(), 2);

    // Both flags are used up by now, so the box stays at this place for either edit.
    BtnBottomDlg->move(10, 20);
    EXPECT_EQ(openAndClose(&TForm1::FormDblClick), QPoint(10, 20));
    EXPECT_EQ(openAndClose(&TForm1::Label3DblClick), QPoint(10, 20));
}

TEST_F(Dialogs, InvalidDateOpensNothingAndLeavesTheWindowNotTopmost) {
    struct Action {
        void (TForm1::*handler)();
        // The flag that says the first opening is still to come. A refused action must leave it
        // set, or the first real opening would not be centred.
        bool* flag;
    };
    const Action actions[] = {{&TForm1::Label3DblClick, &PremierLibelle},
                              {&TForm1::FormDblClick, &PremierTitre},
                              {&TForm1::BitBtn1Click, &PremiereAide}};
    for (const Action& action : actions) {
        setDates(QStringLiteral("14/12/2000"), QStringLiteral("31/04/2001"));
        // Cleared after the dates are set, so that switches and boxes from setting them are not
        // counted against the action.
        topmost.switches.clear();
        boxes.shown.clear();
        const QString label = form->Label3->text();
        // Not expected to run. If a dialog did open, it would be closed and counted, and the test
        // would fail instead of hanging.
        ModalDriver driver([](QDialog* d) { d->done(kModalOk); });
        (form.get()->*action.handler)();
        QCoreApplication::processEvents();
        EXPECT_EQ(driver.runs, 0);
        EXPECT_TRUE(*action.flag);
        EXPECT_FALSE(topmost.state);
        // Switched off before the date is checked and not on again: a single false, where a dialog
        // that opens gives false, then true.
        EXPECT_EQ(topmost.switches, std::vector<bool>{false});
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("31/04/2001 n'est pas une date valide"));
        EXPECT_EQ(form->Label3->text(), label);
    }
}

TEST_F(Dialogs, HelpOpensCentredOnceAndPutsTheWindowBackOnTop) {
    form->move(300, 250);
    bool wasTopmost = true;
    QPoint at;
    // Takes the way of opening as an argument, so the button's click and the direct call of its
    // handler go through the same checks.
    auto openHelp = [&](const std::function<void()>& open) {
        ModalDriver driver([&](QDialog* d) {
            EXPECT_EQ(d, Form2);
            wasTopmost = topmost.state;
            at = d->frameGeometry().topLeft();
            QTest::keyClick(Form2->MoAide, Qt::Key_Escape);
        });
        open();
        EXPECT_EQ(driver.runs, 1);
        EXPECT_FALSE(driver.leftOpen);
    };
    openHelp([&] { form->BitBtn1->click(); });
    EXPECT_FALSE(wasTopmost);
    EXPECT_TRUE(topmost.state);
    EXPECT_FALSE(PremiereAide);
    // Kept from before the main window moves: the second opening is measured against this old
    // centre, not against the new place.
    const QPoint centre = form->frameGeometry().center();
    EXPECT_LE((Form2->frameGeometry().center() - centre).manhattanLength(), 2);

    // Later openings leave the window where it was, wherever the main one is.
    form->move(20, 30);
    openHelp([&] { form->BitBtn1Click(); });
    EXPECT_EQ(at, Form2->frameGeometry().topLeft());
    EXPECT_LE((Form2->frameGeometry().center() - centre).manhattanLength(), 2);
}

// The program builds the three dialogs on their first opening, not at
// start-up: each first opening builds its window, owned by the main window
// and centred over it, and later openings reuse it.
TEST_F(Dialogs, EachDialogIsBuiltOnItsFirstOpeningCentredAndThenReused) {
    // Undoes the set-up's building, to start as the program does. A deleted child leaves its
    // parent's list, so the form won't delete it again, but the globals keep their old addresses
    // until they are cleared.
    delete Form2;
    delete BtnBottomDlg;
    Form2 = nullptr;
    BtnBottomDlg = nullptr;
    Form4 = nullptr;
    form->move(300, 250);
    struct Opening {
        const char* name;
        void (TForm1::*open)();
        // Reads the global afresh at each call. A pointer copied into the table would stay null,
        // as the window is built only during the loop.
        QDialog* (*window)();
    };
    const Opening openings[] = {
        {"help", &TForm1::BitBtn1Click, [] { return static_cast<QDialog*>(Form2); }},
        {"label edit", &TForm1::Label3DblClick, [] { return static_cast<QDialog*>(BtnBottomDlg); }},
        {"Vevar", &TForm1::RxGIFAnimator1DblClick, [] { return static_cast<QDialog*>(Form4); }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        EXPECT_EQ(opening.window(), nullptr);
        QDialog* shown = nullptr;
        // The first pass starts with no window and has to build one; the second finds the global
        // already set.
        for (int time = 0; time < 2; ++time) {
            ModalDriver driver([&](QDialog* d) {
                shown = d;
                d->done(0);
            });
            (form.get()->*opening.open)();
            ASSERT_EQ(driver.runs, 1);
            ASSERT_NE(opening.window(), nullptr);
            EXPECT_EQ(shown, opening.window());
            EXPECT_EQ(opening.window()->parentWidget(), form.get());
            EXPECT_LE((opening.window()->frameGeometry().center() - form->frameGeometry().center())
                          .manhattanLength(),
                      2);
        }
    }
    Form4 = nullptr; // owned by the main window
}

TEST_F(Dialogs, F1OpensTheHelpWhateverModifiersAreHeld) {
    const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                               Qt::ControlModifier,
                                               Qt::ShiftModifier | Qt::ControlModifier};
    for (Qt::KeyboardModifiers held : modifiers) {
        // The main window is active again once the help has closed.
        showActive();
        topmost.switches.clear();
        ModalDriver driver([](QDialog* d) { d->done(kModalOk); });
        // Keys go to the focused control; the window sees them first.
        QWidget* focused = QApplication::focusWidget();
        // With no focus, or with the focus in another window, a key sent there would not pass
        // through the form, so the form gets it directly.
        QWidget* target = focused && focused->window() == form.get() ? focused : form.get();
        QTest::keyClick(target, Qt::Key_F1, held);
        EXPECT_EQ(driver.runs, 1) << int(held);
        EXPECT_EQ(topmost.switches, (std::vector<bool>{false, true}));
    }
}

TEST_F(Dialogs, DoubleClickStartsTheEditOfWhatIsUnderTheMouse) {
    showActive();
    struct Place {
        const char* name;
        QWidget* widget;
        QPoint point;
        QString expectedCaption; // empty: no box
    };
    // Qt hands a mouse event that a widget ignores on to its parent. A double click that Label2 or
    // the banner let through would reach the form and open the title edit, which the cases with an
    // empty caption rule out.
    const Place places[] = {
        {"Label3", form->Label3, QPoint(5, 5), QStringLiteral("Saisie du libellé date")},
        {"background", form.get(), QPoint(230, 12),
         QStringLiteral("Saisie du titre de la fenêtre")},
        {"Button1", form->Button1, QPoint(5, 5), QString()},
        {"banner", form->defil, QPoint(5, 5), QString()},
        {"Label2", form->Label2, QPoint(3, 3), QString()},
    };
    for (const Place& p : places) {
        // A list and not a single text, so that two boxes opened by one double click fail as well.
        QStringList captions;
        ModalDriver driver([&](QDialog* d) {
            captions << windowCaption(d);
            d->done(kModalCancel);
        });
        QTest::mouseDClick(p.widget, Qt::LeftButton, {}, p.point);
        QCoreApplication::processEvents();
        if (p.expectedCaption.isEmpty())
            EXPECT_TRUE(captions.isEmpty()) << p.name;
        else
            EXPECT_EQ(captions, QStringList{p.expectedCaption}) << p.name;
    }
}

// A button's underlined letter pressed alone clicks that button while a
// button of its window has the focus, as Alt and the letter do; in a text
// field the letter is only typed.
TEST_F(Dialogs, UnderlinedLetterAloneClicksItsButtonWhileAButtonHasTheFocus) {
    Form4 = new TForm4(form.get());
    QObject context;
    QStringList clicked;
    // The dialogs are children of the form, so their buttons are found too, but only because Form4
    // was built just above. The connections end with `context`, before the form is torn down, so
    // no later click can reach the local list.
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
        QObject::connect(button, &QAbstractButton::clicked, &context,
                         [&clicked, button] { clicked << button->objectName(); });
    // Emptied so that the "o" typed in the field by one case is all it holds at the end.
    BtnBottomDlg->TxtSaisie->setStoredText(QString());

    struct Case {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        QString expected; // the button clicked; empty: none
    };
    // The letter picks the button, not the focus: "a" on Quitter or on the help button clicks
    // Actualiser. The "q" case clicks Quitter and is the last one on the main window; those after
    // it use the dialogs.
    const Case cases[] = {
        {"a on Actualiser", form->Button1, Qt::Key_A, {}, "Button1"},
        {"A with Shift on Quitter", form->Button2, Qt::Key_A, Qt::ShiftModifier, "Button1"},
        {"a on the help button", form->BitBtn1, Qt::Key_A, {}, "Button1"},
        {"Ctrl+A on Actualiser", form->Button1, Qt::Key_A, Qt::ControlModifier, ""},
        {"a letter no button has", form->Button1, Qt::Key_Z, {}, ""},
        {"a in a date field", form->MsqDate, Qt::Key_A, {}, ""},
        {"q on Actualiser", form->Button1, Qt::Key_Q, {}, "Button2"},
        {"o on Annuler", BtnBottomDlg->BtAnnul, Qt::Key_O, {}, "BtOK"},
        {"a on OK", BtnBottomDlg->BtOK, Qt::Key_A, {}, "BtAnnul"},
        {"o in the input field", BtnBottomDlg->TxtSaisie, Qt::Key_O, {}, ""},
        {"o on Bof", Form4->BitBtn1, Qt::Key_O, {}, "BitBtn1"},
        {"x on Bof", Form4->BitBtn1, Qt::Key_X, {}, ""},
        {"o on the help window's OK", Form2->BtnOk, Qt::Key_O, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        // A key reaches a widget only with the focus, and the focus needs a shown, active window,
        // so all three are set up for each case and the result is asserted before the key is sent.
        QWidget* window = c.focus->window();
        window->show();
        QApplication::setActiveWindow(window);
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        QTest::keyClick(c.focus, c.key, c.held);
        // Since a button goes down before it clicks, an empty list alone would prove little at
        // this moment. No button may be down either, which rules out a click still on its way.
        if (c.expected.isEmpty()) {
            for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
                EXPECT_FALSE(button->isDown()) << button->objectName().toStdString();
            QCoreApplication::processEvents();
            EXPECT_TRUE(clicked.isEmpty()) << clicked.join(' ').toStdString();
        } else {
            // The button shows itself pressed a moment before it clicks.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }, 2000));
            EXPECT_EQ(clicked, QStringList{c.expected});
        }
        for (QWidget* dialog : {static_cast<QWidget*>(Form2), static_cast<QWidget*>(BtnBottomDlg),
                                static_cast<QWidget*>(Form4)})
            dialog->hide();
    }
    EXPECT_EQ(BtnBottomDlg->TxtSaisie->text(), QStringLiteral("o"));
    EXPECT_EQ(exitCodes, std::vector<int>{0}) << "q clicked Quitter";
}

TEST_F(Dialogs, HelpButtonShowsAFocusMarkWhenTabbedTo) {
    showActive();
    // The picture without the mark is taken while the neighbouring button has the focus, so that
    // one Tab is the only change between the two pictures.
    form->Button2->setFocus();
    const QImage without = form->BitBtn1->grab().toImage();
    QTest::keyClick(form->Button2, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->BitBtn1);
    const QImage with = form->BitBtn1->grab().toImage();
    ASSERT_EQ(with.size(), without.size());
    // A dotted rectangle along the edge; the picture inside stays as it was.
    int marked = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == with.width() - 1 || y == with.height() - 1;
            if (!edge)
                EXPECT_EQ(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
            else if (with.pixel(x, y) != without.pixel(x, y))
                ++marked;
        }
    }
    // The four corners belong to two sides each and are taken off once: 10 by 6 gives 2 * 16 - 4 =
    // 28.
    const int edgePixels = 2 * (with.width() + with.height()) - 4;
    // Dots on every other pixel change about half of the edge. For 28 edge pixels 9 to 16 may
    // differ: a solid line would exceed that, and the lower bound leaves room for dots that fall
    // on pixels of their own colour.
    EXPECT_GE(marked, edgePixels / 3);
    EXPECT_LE(marked, edgePixels / 2 + 2);
}

// Some window managers offer minimise for every window and take the main
// window along; a secondary window has no minimise, so both come back.
TEST_F(Dialogs, MinimisedSecondaryWindowComesBackWithTheMainWindow) {
    Form4 = new TForm4(form.get());
    showActive();
    for (QWidget* dialog : {static_cast<QWidget*>(Form2), static_cast<QWidget*>(BtnBottomDlg),
                            static_cast<QWidget*>(Form4)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        // The main window is minimised first and the dialog after it, to give the state such a
        // window manager leaves behind.
        form->setWindowState(Qt::WindowMinimized);
        dialog->setWindowState(Qt::WindowMinimized);
        // The return may come through later events, so it is waited for, up to two seconds, before
        // the main window is checked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isMinimized(); }, 2000));
        EXPECT_FALSE(form->isMinimized());
        EXPECT_TRUE(dialog->isVisible());
        dialog->hide();
    }
    // The main window alone keeps its minimise.
    form->setWindowState(Qt::WindowMinimized);
    // Gives a mistaken return the chance to happen before the state is read. The dialogs are all
    // hidden by now, so nothing should bring the window back.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isMinimized());
}
