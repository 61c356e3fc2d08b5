// The refresh: count, message, colour schemes, banner pace, invalid-date report, topmost state.
#include "main_window/tests/MainWindowFixture.h"
#include "services/DateText.h"
#include "widgets/Controls.h"

#include <QAccessible>
#include <QTest>
#include <cctype>
#include <string>

namespace {
// The two schemes share these colours in different roles. Far off, the window and the banner's
// caption are lime and the clock's background is yellow. Near, the window is yellow, the caption
// red and the clock's background lime.
const QColor lime(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0);
}

// The design's banner paces, checked here once; every other test names them.
static_assert(kFarPace == 150 && kNearPace == 100);

class Refresh : public MainWindowFixture {};

// One pair of dates, day first, with the banner text expected for it. `near` picks the expected
// pace, colours and mascot hint together, so a row cannot mix the two schemes.
struct SchemeCase {
    const char* origin;
    const char* target;
    const char* message;
    bool near;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SchemeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SchemeCase& c, std::ostream* os) {
    *os << c.origin << " -> " << c.target;
}

// e.g. "DaysLeft/RefreshSchemes.MessageColoursAndPace/from_14_12_2000_to_16_12_2000"
std::string schemeCaseName(const ::testing::TestParamInfo<SchemeCase>& info) {
    std::string name = "from_";
    // GoogleTest accepts only letters, digits and underscores in these names, so the slashes
    // become underscores. The cast matters because std::isdigit is undefined for a negative char.
    // Names must also be unique, so two rows may not hold the same pair of dates.
    for (const char* p = info.param.origin; *p; ++p)
        name += std::isdigit(static_cast<unsigned char>(*p)) ? *p : '_';
    name += "_to_";
    for (const char* p = info.param.target; *p; ++p)
        name += std::isdigit(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class RefreshSchemes : public MainWindowFixture,
                       public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(RefreshSchemes, MessageColoursAndPace) {
    const SchemeCase& c = GetParam();
    setDates(QString::fromUtf8(c.origin), QString::fromUtf8(c.target));
    form->Button1Click();

    EXPECT_EQ(MessageDefil, QString::fromUtf8(c.message));
    EXPECT_EQ(PositionDefil, 0);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), c.near ? kNearPace : kFarPace);
    EXPECT_EQ(form->Color(), c.near ? yellow : lime);
    EXPECT_EQ(form->defil->captionColor(), c.near ? red : lime);
    EXPECT_EQ(form->AnalogClock1->backgroundColor(), c.near ? lime : yellow);
    EXPECT_EQ(form->RxGIFAnimator1->toolTip(),
              c.near ? QStringLiteral("Youpi !!!") : QStringLiteral("Çà approche ..."));
    EXPECT_TRUE(topmost.state);
    EXPECT_TRUE(boxes.shown.empty());
}

// The scheme turns between 2 days, far with the plural "jours", and 1 day, near with the singular;
// zero and past dates stay near. The February pairs check leap years: 2000 has a 29th, giving 2
// days, and 1900 has none, giving 1. For 108, count 17 days left in December, then 31, 28 and 31,
// then 1 in April.
INSTANTIATE_TEST_SUITE_P(
    DaysLeft, RefreshSchemes,
    ::testing::Values(
        SchemeCase{"14/12/2000", "16/12/2000", "Nombre de jours avant le jour J = 2 ...", false},
        SchemeCase{"14/12/2000", "15/12/2000", "Nombre de jour avant le jour J = 1 ...", true},
        SchemeCase{"14/12/2000", "14/12/2000", "Nombre de jour avant le jour J = 0 ...", true},
        SchemeCase{"14/12/2000", "11/12/2000", "Nombre de jour avant le jour J = -3 ...", true},
        SchemeCase{"28/02/2000", "01/03/2000", "Nombre de jours avant le jour J = 2 ...", false},
        SchemeCase{"28/02/1900", "01/03/1900", "Nombre de jour avant le jour J = 1 ...", true},
        SchemeCase{"14/12/2000", "01/04/2001", "Nombre de jours avant le jour J = 108 ...", false},
        SchemeCase{"01/01/1800", "31/12/9999", "Nombre de jours avant le jour J = 2994987 ...",
                   false}),
    schemeCaseName);

TEST_F(Refresh, InvalidDateIsReportedOnceAndChangesNothingElse) {
    struct Case {
        QString origin, target, reported;
        QWidget* TForm1::*focus;
    };
    // April has no 31st, 1900 was no leap year and there is no month 13. 31/12/1799 is a real day,
    // refused because it lies before 1800.
    const Case cases[] = {
        {"14/12/2000", "31/04/2001", "31/04/2001", nullptr},
        {"31/12/1799", "01/04/2001", "31/12/1799", nullptr},
        {"29/02/1900", "12/13/2001", "29/02/1900", nullptr}, // both invalid: only the first
    };
    // The focus is checked below, and QApplication::focusWidget() is null unless a window of the
    // application is active.
    showActive();
    setDates("14/12/2000", "16/12/2000");
    // A good refresh first gives a message and a running banner, so the loop can tell "left alone"
    // from "never set".
    form->Button1Click();
    const QString goodMessage = MessageDefil;
    for (const Case& c : cases) {
        boxes.shown.clear();
        beeper.count = 0;
        setDates(c.origin, c.target);
        form->Button1Click();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.reported.toStdString();
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Zolvar"));
        EXPECT_EQ(boxes.shown[0].text, c.reported + QStringLiteral(" n'est pas une date valide"));
        EXPECT_EQ(beeper.count, 1);
        EXPECT_FALSE(topmost.state);
        EXPECT_EQ(MessageDefil, goodMessage);
        EXPECT_TRUE(form->Timer1->Enabled()) << "the banner keeps scrolling";
        // The focus must go to the field whose text was reported. In the third case both dates are
        // wrong but the origin is the one reported, so MsqDate is expected.
        QWidget* expectedFocus = c.reported == form->MsqDate->Text()
                                     ? static_cast<QWidget*>(form->MsqDate)
                                     : static_cast<QWidget*>(form->MsqDepart);
        EXPECT_EQ(QApplication::focusWidget(), expectedFocus);
    }
}

TEST_F(Refresh, PartlyTypedDateIsReportedWithItsBlanks) {
    showActive();
    form->MsqDate->setFocus();
    form->MsqDate->selectAll();
    QTest::keyClick(form->MsqDate, Qt::Key_Delete);
    // The typed digits skip the slashes: "15" fills the day, "12" the month, and the year keeps
    // its four blanks.
    QTest::keyClicks(form->MsqDate, "1512");
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("15/12/____"));
    form->Button1->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("15/12/____ n'est pas une date valide"));
    EXPECT_FALSE(topmost.state);
    EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 108 ..."))
        << "the banner keeps the start-up message";
    EXPECT_TRUE(form->Timer1->Enabled());
}

// The three fakes write to one shared log, which is what makes their order relative to each other
// visible.
TEST_F(Refresh, TheReportBeepsBeforeTheBoxAndTopmostGoesOffFirst) {
    beeper.log = &log;
    boxes.log = &log;
    topmost.log = &log;
    setDates("14/12/2000", "00/04/2001");
    // Editing a date switches topmost off by itself, so what setDates logged is dropped and only
    // the refresh's own entries remain.
    log.clear();
    form->Button1Click();
    EXPECT_EQ(log,
              (QStringList{"topmost:off", "beep", "box:00/04/2001 n'est pas une date valide"}));
}

TEST_F(Refresh, EnterInEitherFieldRefreshesAndIsConsumed) {
    showActive();
    for (widgets::MaskEdit* field : {form->MsqDate, form->MsqDepart}) {
        // On the second pass the fields already hold the 16/12 pair, and setting the same text is
        // no change. Going through 15/12 first forces a real edit, which takes the window off top
        // again, so the later check proves that this field's Enter refreshed.
        setDates("14/12/2000", "15/12/2000");
        setDates("14/12/2000", "16/12/2000");
        EXPECT_FALSE(topmost.state);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(topmost.state) << field->objectName().toStdString();
        EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 2 ..."));
    }
    form->MsqDepart->setDateText("31/04/2001");
    // Key_Enter is the keypad's key, Key_Return the main one. The single box shows that one press
    // gives one refresh.
    QTest::keyClick(form->MsqDepart, Qt::Key_Enter);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(Refresh, EditingADateTakesTheWindowOffTopUntilTheNextRefresh) {
    showActive();
    setDates("14/12/2000", "16/12/2000");
    form->Button1Click();
    ASSERT_TRUE(topmost.state);

    form->MsqDepart->setFocus();
    form->MsqDepart->setCursorPosition(0);
    // Typing overwrites in place: the "2" replaces the first digit, turning 16/12/2000 into
    // 26/12/2000.
    QTest::keyClicks(form->MsqDepart, "2");
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("26/12/2000"));
    EXPECT_FALSE(topmost.state);
    form->Button1Click();
    EXPECT_TRUE(topmost.state);

    form->MsqDate->setDateText("13/12/2000");
    EXPECT_FALSE(topmost.state);
}

TEST_F(Refresh, SettingTheSameTextIsNoChange) {
    setDates("14/12/2000", "16/12/2000");
    form->Button1Click();
    topmost.switches.clear();
    form->MsqDepart->setDateText("16/12/2000");
    form->MsqDate->setDateText("14/12/2000");
    EXPECT_TRUE(topmost.switches.empty());
}

TEST_F(Refresh, Label2FollowsTheDateOfOrigin) {
    struct Step {
        const char* text;
        const char* label;
    };
    // The rows run in order on one form. The blank, impossible and unfinished texts each expect
    // the same label as the row before them, so reordering the rows changes what they check.
    const Step steps[] = {
        {"13/12/2000", "Autre date : "},  {"14/12/2000", "Nous sommes le"},
        {"01/01/2030", "Autre date : "},  {"__/__/____", "Autre date : "},
        {"31/02/2000", "Autre date : "},  {"14/12/2000", "Nous sommes le"},
        {"14/12/20__", "Nous sommes le"},
    };
    for (const Step& step : steps) {
        form->MsqDate->setDateText(QString::fromUtf8(step.text));
        EXPECT_EQ(form->Label2->text(), QString::fromUtf8(step.label)) << step.text;
    }
}

TEST_F(Refresh, EscRaisesYearsBelow1800) {
    struct Case {
        const char *origin, *target, *originAfter, *targetAfter;
    };
    // Only the year is raised: 31/02/1000 becomes 31/02/1800, still no real date, and no box
    // reports it. An unfinished year such as 17__ is left as typed.
    const Case cases[] = {
        {"01/01/1950", "01/04/1799", "01/01/1950", "01/04/1800"},
        {"15/08/1750", "01/04/2001", "15/08/1800", "01/04/2001"},
        {"15/08/0000", "31/02/1000", "15/08/1800", "31/02/1800"},
        {"15/08/17__", "01/04/1799", "15/08/17__", "01/04/1800"},
    };
    showActive();
    for (const Case& c : cases) {
        setDates(c.origin, c.target);
        topmost.state = true;
        // The key is sent from a button because Esc inside a field also undoes typing there, which
        // the next test covers.
        form->Button1->setFocus();
        QTest::keyClick(form->Button1, Qt::Key_Escape);
        EXPECT_EQ(form->MsqDate->Text(), QString::fromUtf8(c.originAfter)) << c.origin;
        EXPECT_EQ(form->MsqDepart->Text(), QString::fromUtf8(c.targetAfter)) << c.target;
        EXPECT_TRUE(boxes.shown.empty());
    }
    // A corrected date of origin names today's day? No: the label follows it.
    setDates("14/12/1700", "01/04/2001");
    // The year is raised to 1800, so the day and month match today's 14/12/2000 but the year does
    // not.
    QTest::keyClick(form->Button1, Qt::Key_Escape);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Autre date : "));
}

TEST_F(Refresh, EscInAFieldRevertsTypingButKeepsACorrection) {
    showActive();
    setDates("14/12/2000", "01/04/2001");
    form->MsqDepart->setFocus();
    form->MsqDepart->setCursorPosition(0);
    QTest::keyClicks(form->MsqDepart, "15");
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("15/04/2001"));
    QTest::keyClick(form->MsqDepart, Qt::Key_Escape);
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("01/04/2001"));

    // Position 6 is the first digit of the year in dd/mm/yyyy. The field then reads 01/04/1700,
    // and Esc raises it to 1800 instead of bringing back 2001.
    form->MsqDepart->setCursorPosition(6);
    QTest::keyClicks(form->MsqDepart, "1700");
    QTest::keyClick(form->MsqDepart, Qt::Key_Escape);
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("01/04/1800"));
}

TEST_F(Refresh, DateFieldsTakeDigitsOnlyInTheirPlaces) {
    showActive();
    form->MsqDepart->setFocus();
    form->MsqDepart->selectAll();
    QTest::keyClick(form->MsqDepart, Qt::Key_Delete);
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("__/__/____"));
    // Letters, slash and dash are dropped, leaving 15062030, which fills the places in order.
    QTest::keyClicks(form->MsqDepart, "1a5/0x6-2b030");
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("15/06/2030"));
    // Text that fits no date still leaves the ten-character mask in place, and date() gives no
    // value.
    form->MsqDepart->setDateText("abc");
    EXPECT_EQ(form->MsqDepart->Text().size(), 10);
    EXPECT_EQ(form->MsqDepart->date(), std::nullopt);
}

TEST_F(Refresh, ScreenReadersHearEveryControlAndTheWholeCountdown) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->MsqDate, form->MsqDepart, form->Button1, form->Button2, form->BitBtn1,
             form->RxGIFAnimator1, form->AnalogClock1, form->Label3}) {
        EXPECT_FALSE(control->accessibleDescription().isEmpty())
            << control->objectName().toStdString();
    }
    // The name is read through Qt's accessibility interface, not the accessibleName property, so a
    // name Qt derives itself, such as a button's text, counts too.
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->MsqDate, form->MsqDepart, form->Button1, form->Button2, form->BitBtn1,
             form->RxGIFAnimator1, form->AnalogClock1, form->defil})
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
            << control->objectName().toStdString();

    // The banner's news is the whole message, not the rotated caption it
    // shows.
    form->Timer1->trigger();
    // After two ticks the caption has moved on, so its first five characters are no longer the
    // message's "Nombr".
    form->Timer1->trigger();
    EXPECT_EQ(widgets::statusText(form->defil), MessageDefil);
    EXPECT_NE(form->defil->caption().left(5), MessageDefil.left(5));
}
