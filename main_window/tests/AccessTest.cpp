// The main window without a mouse and through a screen reader: the keyboard
// menu and its first entry, Enter on the buttons, the accessible actions,
// descriptions that carry the tooltips that say more, the window's
// description heard once, and what is announced after a refresh.
#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "dialogs/tests/ModalDriver.h"
#include "main_window/Unit1Access.h"
#include "main_window/tests/MainWindowFixture.h"
#include "tests/support/ScreenReader.h"
#include "widgets/Accessible.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

QAccessibleActionInterface* actionsOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->actionInterface();
}

} // namespace

class Access : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Form2 = new TForm2(form.get());
        BtnBottomDlg = new TBtnBottomDlg(form.get());
        Form4 = new TForm4(form.get());
        boxes.shown.clear();
        showActive();
    }
    void TearDown() override {
        Form2 = nullptr;
        BtnBottomDlg = nullptr;
        Form4 = nullptr;
        MainWindowFixture::TearDown();
    }

    // Presses a key in `widget` and returns the entries of the popup menu it
    // opens, choosing the entry `choose` (none: Escape).
    QStringList menuAfter(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers,
                          const QString& choose = {}) {
        QStringList entries;
        // Ends with this call, whether a menu came or not.
        QTimer inMenu;
        inMenu.setSingleShot(true);
        QObject::connect(&inMenu, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                entries << action->text();
                if (action->text() == choose)
                    chosen = action;
            }
            if (chosen)
                menu->setActiveAction(chosen);
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        inMenu.start(0);
        widget->setFocus();
        QTest::keyClick(widget, key, modifiers);
        return entries;
    }

    // The captions of the modal windows that `action` opens, each closed at once.
    QStringList windowsOpenedBy(const std::function<void()>& action) {
        QStringList captions;
        ModalDriver driver([&](QDialog* d) {
            captions << windowCaption(d);
            d->done(kModalCancel);
        });
        action();
        // Accessible actions run once the tool has had its answer.
        QDeadlineTimer deadline(2000);
        while (captions.isEmpty() && boxes.shown.empty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return captions;
    }
};

TEST_F(Access, MenuKeyAndShiftF10OfferTheDoubleClickFeatures) {
    const QStringList expected{QStringLiteral("Modifier le &libellé"),
                               QStringLiteral("Modifier le &titre"),
                               QStringLiteral("Ouvrir &Vevar")};
    EXPECT_EQ(featureMenuEntries(), expected);
    struct Case {
        const char* name;
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"Menu in the target date", form->MsqDepart, Qt::Key_Menu, Qt::NoModifier},
        {"Shift+F10 on Actualiser", form->Button1, Qt::Key_F10, Qt::ShiftModifier},
        {"Menu on ?", form->BitBtn1, Qt::Key_Menu, Qt::NoModifier},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuAfter(c.focus, c.key, c.modifiers), expected) << c.name;
    // A plain F10 opens nothing.
    EXPECT_TRUE(menuAfter(form->Button1, Qt::Key_F10, Qt::NoModifier).isEmpty());

    // An entry does what the double-click does.
    struct Choice {
        QString entry;
        QString caption;
    };
    const Choice choices[] = {
        {expected[0], QStringLiteral("Saisie du libellé date")},
        {expected[1], QStringLiteral("Saisie du titre de la fenêtre")},
        {expected[2], QStringLiteral("Vevar")},
    };
    for (const Choice& c : choices) {
        const QStringList opened =
            windowsOpenedBy([&] { menuAfter(form->MsqDepart, Qt::Key_Menu, {}, c.entry); });
        EXPECT_EQ(opened, QStringList{c.caption}) << c.entry.toStdString();
    }
}

TEST_F(Access, EnterAndKeypadEnterPressTheFocusedButton) {
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        setDates(QStringLiteral("14/12/2000"), QStringLiteral("15/12/2000"));
        form->Button1->setFocus();
        QTest::keyClick(form->Button1, key, modifiers);
        EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jour avant le jour J = 1 ...")) << key;
        setDates(QStringLiteral("14/12/2000"), QStringLiteral("24/12/2000"));
        QTest::keyClick(form->Button1, key, modifiers);
        EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 10 ...")) << key;

        form->BitBtn1->setFocus();
        EXPECT_EQ(windowsOpenedBy([&] { QTest::keyClick(form->BitBtn1, key, modifiers); }),
                  QStringList{QStringLiteral("Aide de Zolvar")})
            << key;
    }
    // On Quitter it closes the window.
    form->Button2->setFocus();
    QTest::keyClick(form->Button2, Qt::Key_Return);
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

TEST_F(Access, AccessibleActionsDoWhatTheDoubleClickDoesGuardIncluded) {
    struct Case {
        QWidget* widget;
        QString action;
        QString caption;
    };
    const Case cases[] = {
        {form->Label3, QStringLiteral("Modifier le libellé"),
         QStringLiteral("Saisie du libellé date")},
        {form.get(), QStringLiteral("Modifier le titre"),
         QStringLiteral("Saisie du titre de la fenêtre")},
        {form->RxGIFAnimator1, QStringLiteral("Ouvrir Vevar"), QStringLiteral("Vevar")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(actionsOf(c.widget)->actionNames().contains(c.action));
        EXPECT_EQ(windowsOpenedBy([&] { actionsOf(c.widget)->doAction(c.action); }),
                  QStringList{c.caption});
    }
    // With an invalid date only the report comes.
    form->MsqDepart->setDateText(QStringLiteral("31/04/2031"));
    for (const Case& c : cases) {
        boxes.shown.clear();
        EXPECT_TRUE(windowsOpenedBy([&] { actionsOf(c.widget)->doAction(c.action); }).isEmpty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("31/04/2031 n'est pas une date valide"));
    }
}

TEST_F(Access, DescriptionsCarryATooltipThatSaysMore) {
    const ScreenReaderActive reader;
    setDates(QStringLiteral("14/12/2000"), QStringLiteral("15/12/2000"));
    form->Button1Click();
    EXPECT_TRUE(form->RxGIFAnimator1->accessibleDescription().endsWith(
        QStringLiteral("Info-bulle : Youpi !!!")));
    random.script.push_back(2);
    form->Timer2->trigger();
    EXPECT_TRUE(form->RxGIFAnimator1->accessibleDescription().endsWith(
        QStringLiteral("Info-bulle : Hé ho !")))
        << form->RxGIFAnimator1->accessibleDescription().toStdString();
    EXPECT_TRUE(form->RxGIFAnimator1->accessibleDescription().startsWith(
        QStringLiteral("Ver animé qui change de place")));

    // The window's hint names today; its lines become one sentence.
    EXPECT_FALSE(form->toolTip().isEmpty());
    EXPECT_TRUE(form->accessibleDescription().endsWith(form->toolTip().simplified()));

    // Where a description says all its tooltip says, the tooltip is not
    // said again; no control loses what its tooltip tells.
    EXPECT_EQ(form->Button2->accessibleDescription(), QStringLiteral("Ferme Zolvar"));
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->MsqDate, form->MsqDepart, form->Label3, form->Button1, form->Button2,
             form->BitBtn1, form->AnalogClock1}) {
        const QString description = control->accessibleDescription();
        EXPECT_FALSE(description.contains(QStringLiteral("Info-bulle")))
            << control->objectName().toStdString() << ": " << description.toStdString();
        EXPECT_FALSE(widgets::tooltipAddsToDescription(
            control->toolTip(),
            QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), description))
            << control->objectName().toStdString();
    }
}

// Without a screen reader no tooltip is weighed; one started later hears
// the descriptions as one running from the start, the window's included,
// however long the window has been in use.
TEST_F(Access, AScreenReaderStartedLaterHearsTheDescriptions) {
    setDates(QStringLiteral("14/12/2000"), QStringLiteral("15/12/2000"));
    form->Button1Click();
    QTest::keyClick(form->MsqDepart, Qt::Key_Home);
    const QString plain = form->RxGIFAnimator1->accessibleDescription();
    EXPECT_TRUE(plain.startsWith(QStringLiteral("Ver animé qui change de place")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Info-bulle")));
    // The window's first activation and a deactivation pass unheard.
    Form2->show();
    QApplication::setActiveWindow(Form2);
    QCoreApplication::processEvents();
    Form2->hide();
    showActive();
    const ScreenReaderActive reader;
    EXPECT_EQ(form->RxGIFAnimator1->accessibleDescription(),
              plain + QStringLiteral(". Info-bulle : Youpi !!!"));
    const QString window =
        QAccessible::queryAccessibleInterface(form.get())->text(QAccessible::Description);
    EXPECT_TRUE(window.startsWith(QStringLiteral("Compte les jours"))) << window.toStdString();
    EXPECT_TRUE(window.contains(QStringLiteral("Info-bulle : "))) << window.toStdString();
}

// Coming back to the window from a dialog or a menu, a screen reader says
// the window again: its description goes once a reader has read it and the
// activation in which it did is over, by a key, a click or a deactivation.
enum class ActivationEnd { Key, Click, Deactivation };

class WindowDescription : public Access, public ::testing::WithParamInterface<ActivationEnd> {
  protected:
    void endActivation() {
        switch (GetParam()) {
        case ActivationEnd::Key:
            QTest::keyClick(form->MsqDepart, Qt::Key_Home);
            break;
        case ActivationEnd::Click:
            QTest::mouseClick(form->MsqDepart, Qt::LeftButton);
            break;
        case ActivationEnd::Deactivation:
            // Another window of the program comes first: the help, as by F1.
            Form2->show();
            QApplication::setActiveWindow(Form2);
            QCoreApplication::processEvents();
            Form2->hide();
            showActive();
            break;
        }
    }
};

TEST_P(WindowDescription, IsHeardOnceByTheFirstReader) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    const auto description = [&] { return window->text(QAccessible::Description); };
    // Read without a screen reader (by a test, a tool of Qt's), it stays.
    EXPECT_TRUE(description().startsWith(QStringLiteral("Compte les jours")));
    endActivation();
    EXPECT_TRUE(description().startsWith(QStringLiteral("Compte les jours")));
    const ScreenReaderActive reader;
    // Not yet read by the reader: it stays past an end; read, it goes with
    // the next.
    endActivation();
    EXPECT_TRUE(description().startsWith(QStringLiteral("Compte les jours")))
        << description().toStdString();
    endActivation();
    EXPECT_TRUE(description().isEmpty()) << description().toStdString();
    // Not brought back by a new hint, nor replaced by the hint (as Qt would
    // for a widget without a description).
    form->setToolTip(QStringLiteral("jeudi, 15/12/2000"));
    EXPECT_TRUE(description().isEmpty()) << description().toStdString();
    endActivation();
    EXPECT_TRUE(description().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ends, WindowDescription,
                         ::testing::Values(ActivationEnd::Key, ActivationEnd::Click,
                                           ActivationEnd::Deactivation));

TEST_F(Access, TheKeyboardMenuStartsOnItsFirstEntry) {
    QString active;
    int polls = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (!menu->activeAction() && ++polls < 200)
            return;
        if (menu->activeAction())
            active = menu->activeAction()->text();
        poll.stop();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    poll.start();
    form->MsqDepart->setFocus();
    QTest::keyClick(form->MsqDepart, Qt::Key_Menu);
    EXPECT_EQ(active, featureMenuEntries().first());

    // Enter at once runs it.
    QTimer enter;
    enter.setInterval(10);
    QObject::connect(&enter, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->activeAction()) {
            enter.stop();
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    enter.start();
    EXPECT_EQ(windowsOpenedBy([&] { QTest::keyClick(form->MsqDepart, Qt::Key_Menu); }),
              QStringList{QStringLiteral("Saisie du libellé date")});
}

TEST_F(Access, TheHelpSaysWhereItsTextIsAndTheInputBoxItsPromptOnce) {
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(Form2)
                    ->text(QAccessible::Description)
                    .contains(QStringLiteral("Tab mène au texte de l'aide")));
    // The help text's own description does not repeat its read-only state.
    EXPECT_FALSE(Form2->MoAide->accessibleDescription().contains(QStringLiteral("lecture")));

    // The prompt is the field's label, not also its description.
    BtnBottomDlg->setPrompt(QStringLiteral("Entrez un libellé :"));
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(BtnBottomDlg->TxtSaisie);
    const auto labels = field->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), QStringLiteral("Entrez un libellé :"));
    EXPECT_TRUE(field->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Texte saisi"));
}

TEST_F(Access, LabelsNameTheirFieldsAndShowAnAmpersandAsTyped) {
    EXPECT_EQ(form->Label2->buddy(), form->MsqDate);
    EXPECT_EQ(form->Label3->buddy(), form->MsqDepart);
    // A buddy would take "&" for a shortcut and hide it.
    form->Label3->setCaption(QStringLiteral("Départ &Retraite :"));
    EXPECT_EQ(form->Label3->text(), QStringLiteral("Départ &Retraite :"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->Label3)->text(QAccessible::Name),
              QStringLiteral("Départ &Retraite :"));
    const auto related =
        QAccessible::queryAccessibleInterface(form->MsqDepart)->relations(QAccessible::Label);
    ASSERT_EQ(related.size(), 1);
    EXPECT_EQ(related[0].first->text(QAccessible::Name), QStringLiteral("Départ &Retraite :"));
    // Alt+R focuses nothing.
    form->Button1->setFocus();
    QTest::keyClick(form.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
}

// Qt sends no accessibility event without an assistive tool (the AT-SPI
// and Orca end-to-end tests listen for them); here the tree is read as a
// tool would.
TEST_F(Access, TheCountIsANotificationInAStatusBarAndTheClockIsNamedByItsTime) {
    setDates(QStringLiteral("14/12/2000"), QStringLiteral("24/12/2000"));
    form->Button1Click();
    QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(form->defil);
    EXPECT_EQ(banner->role(), QAccessible::StatusBar);
    // The count is said by its notification only: the bar itself has a
    // name, and no text to say it a second time.
    EXPECT_EQ(banner->text(QAccessible::Name), QStringLiteral("Compte à rebours"));
    EXPECT_FALSE(banner->textInterface());
    EXPECT_TRUE(banner->text(QAccessible::Description).isEmpty());
    ASSERT_EQ(banner->childCount(), 1);
    QAccessibleInterface* news = banner->child(0);
    EXPECT_EQ(news->role(), QAccessible::Notification);
    EXPECT_EQ(banner->indexOfChild(news), 0);
    EXPECT_EQ(news->parent(), banner);
    EXPECT_FALSE(news->state().invisible);
    // The count is the one label inside it, from which Orca builds its
    // braille message and its history; Orca leaves out a label whose text
    // the notification's name holds, so the notification has none.
    EXPECT_TRUE(news->text(QAccessible::Name).isEmpty());
    ASSERT_EQ(news->childCount(), 1);
    QAccessibleInterface* label = news->child(0);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    EXPECT_EQ(label->text(QAccessible::Name),
              QStringLiteral("Nombre de jours avant le jour J = 10 ..."));
    EXPECT_EQ(label->text(QAccessible::Name), MessageDefil);
    EXPECT_EQ(label->parent(), news);
    EXPECT_EQ(news->indexOfChild(label), 0);
    EXPECT_FALSE(label->state().invisible);
    EXPECT_EQ(label->rect(), news->rect());
    EXPECT_FALSE(label->rect().isEmpty());
    EXPECT_EQ(label->window(), form->windowHandle());
    // Each new count is the label's, the same object read anew.
    setDates(QStringLiteral("14/12/2000"), QStringLiteral("15/12/2000"));
    form->Button1Click();
    EXPECT_EQ(banner->child(0), news);
    EXPECT_EQ(news->child(0), label);
    EXPECT_EQ(label->text(QAccessible::Name),
              QStringLiteral("Nombre de jour avant le jour J = 1 ..."));
    // Other panels stay plain panes.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Form2->Panel1)->role(), QAccessible::Pane);

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(form->AnalogClock1);
    ASSERT_TRUE(face->textInterface());
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("12 heures"));
    EXPECT_EQ(face->textInterface()->text(0, 100), QStringLiteral("12 heures"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Horloge analogique"));
    clock.advance(61 * 1000);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("12 heures 01"));
    EXPECT_EQ(face->textInterface()->text(0, 100), QStringLiteral("12 heures 01"));
    clock.set(QDate(2000, 12, 14), QTime(9, 5));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("9 heures 05"));
}
