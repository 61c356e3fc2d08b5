// The scrolling banner and the midnight rollover of the countdown.
#include "main_window/tests/MainWindowFixture.h"

#include "services/DateText.h"

#include <QTest>
#include <functional>

namespace {

// Fires the tick by hand and keeps the caption it leaves, so entry 0 is what the first tick drew,
// not what stood there before. Nothing is rewound: a second call goes on where the first stopped,
// which the refresh tests below rely on.
QStringList captionsOver(TForm1& form, int ticks) {
    QStringList captions;
    for (int i = 0; i < ticks; ++i) {
        form.Timer1->trigger();
        captions << form.defil->caption();
    }
    return captions;
}

} // namespace

class Banner : public MainWindowFixture {};

TEST_F(Banner, StartsEmptyAndScrollsOnlyAfterARefresh) {
    // The start-up refresh armed the timer; nothing is drawn before a tick.
    EXPECT_EQ(form->defil->caption(), QString());
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), kFarPace);
}

// A caption is the message from the current position on, five spaces, then the part already
// passed. With "abc" the position runs 0, 1, 2, 3 and back to 0. At 3 the whole message stands
// after the gap, so the cycle takes four ticks, not three.
TEST_F(Banner, ThreeCharacterMessageCycle) {
    MessageDefil = QStringLiteral("abc");
    PositionDefil = 0;
    EXPECT_EQ(captionsOver(*form, 5),
              (QStringList{"abc     ", "bc     a", "c     ab", "     abc", "abc     "}));
}

TEST_F(Banner, EmptyAndOneCharacterMessages) {
    MessageDefil.clear();
    PositionDefil = 0;
    EXPECT_EQ(captionsOver(*form, 3), (QStringList{"     ", "     ", "     "}));
    // With length 0 the position has nowhere to go. Had it crept up on the three ticks, the "x"
    // below, set without a reset, would not start from its first character.
    EXPECT_EQ(PositionDefil, 0);

    MessageDefil = QStringLiteral("x");
    EXPECT_EQ(captionsOver(*form, 3), (QStringList{"x     ", "     x", "x     "}));
}

TEST_F(Banner, EveryCaptionIsFiveLongerAndACycleTakesLengthPlusOneTicks) {
    const int length = int(MessageDefil.size());
    ASSERT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 108 ..."));
    // The start-up message has 41 characters, so a cycle takes 42 ticks and 43 are taken:
    // captions[42] must equal captions[0], while captions[41] is still the gap followed by the
    // whole message.
    const QStringList captions = captionsOver(*form, length + 2);
    for (const QString& caption : captions)
        EXPECT_EQ(caption.size(), length + 5);
    EXPECT_EQ(captions[length + 1], captions[0]);
    EXPECT_NE(captions[length], captions[0]);
    EXPECT_TRUE(captions[0].startsWith(QStringLiteral("Nombre de jours")));
}

TEST_F(Banner, ARefreshRestartsFromTheFirstCharacter) {
    captionsOver(*form, 7);
    form->MsqDepart->setDateText("15/12/2000");
    form->Button1Click();
    EXPECT_EQ(captionsOver(*form, 1).front(),
              QStringLiteral("Nombre de jour avant le jour J = 1 ...     "));
}

// Three ticks have drawn positions 0 to 2. The refused refresh touches neither the message nor the
// position, so the fourth caption starts at index 3, the "b" of "Nombre", with "Nom" wrapped round
// behind the gap.
TEST_F(Banner, AnInvalidRefreshLeavesTheLastGoodMessageScrolling) {
    captionsOver(*form, 3);
    form->MsqDepart->setDateText("31/04/2001");
    form->Button1Click();
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(captionsOver(*form, 1).front(),
              QStringLiteral("bre de jours avant le jour J = 108 ...     Nom"));
}

class Rollover : public MainWindowFixture {
  protected:
    // One tick, one second into `day`, is all the form gets: the tick itself has to notice that
    // the date has changed.
    void atMidnight(const QDate& day) {
        clock.set(day, QTime(0, 0, 1));
        form->Timer1->trigger();
    }
};

TEST_F(Rollover, CountDropsFromTwoToOne) {
    form->MsqDepart->setDateText("16/12/2000");
    form->Button1Click();
    ASSERT_EQ(form->Timer1->Interval(), kFarPace);
    clock.set(QDate(2000, 12, 14), QTime(23, 59, 59));
    form->Timer1->trigger();
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("14/12/2000"));
    // Drops the switches recorded by the set-up and the refresh, so that the list checked below
    // holds those of the rollover alone.
    topmost.switches.clear();

    atMidnight(QDate(2000, 12, 15));

    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("15/12/2000"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Nous sommes le"));
    EXPECT_EQ(form->toolTip(), QStringLiteral("vendredi, 15/12/2000"));
    EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jour avant le jour J = 1 ..."));
    // The rollover and the drawing happen in the same tick: the new message is already shown, and
    // from its first character, although an earlier tick had moved the position on.
    EXPECT_EQ(form->defil->caption(),
              QStringLiteral("Nombre de jour avant le jour J = 1 ...     "));
    EXPECT_EQ(form->Color(), QColor(255, 255, 0));
    EXPECT_EQ(form->defil->captionColor(), QColor(255, 0, 0));
    EXPECT_EQ(form->Timer1->Interval(), kNearPace);
    // Off for the field change, on by the refresh, off again after it.
    EXPECT_EQ(topmost.switches, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(topmost.state);
}

TEST_F(Rollover, AnotherDateOfOriginDoesNotMove) {
    form->MsqDate->setDateText("10/12/2000");
    form->Button1Click();
    ASSERT_EQ(form->Label2->text(), QStringLiteral("Autre date : "));
    const QString message = MessageDefil;

    atMidnight(QDate(2000, 12, 15));

    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("10/12/2000"));
    EXPECT_EQ(MessageDefil, message);
    EXPECT_TRUE(topmost.state);
    EXPECT_EQ(form->toolTip(), QStringLiteral("vendredi, 15/12/2000"));
}

// On the 15th the typed date equals today, yet it must stay "another date". If the tick decided by
// comparing the field with today, the second midnight would carry it on to the 16th.
TEST_F(Rollover, TomorrowSetBeforeMidnightNeverMoves) {
    clock.set(QDate(2000, 12, 14), QTime(23, 58));
    form->MsqDate->setDateText("15/12/2000");
    ASSERT_EQ(form->Label2->text(), QStringLiteral("Autre date : "));

    atMidnight(QDate(2000, 12, 15));
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("15/12/2000"));
    atMidnight(QDate(2000, 12, 16));
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("15/12/2000"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Autre date : "));
}

TEST_F(Rollover, InvalidTargetMovesTheOriginButKeepsTheOldCount) {
    form->Button1Click();
    const QString message = MessageDefil;
    form->MsqDepart->setDateText("31/04/2001");
    form->Timer1->trigger();
    // Set by hand so that the false checked below can come only from the rollover: it switches
    // topmost off to change the field, and with an invalid target nothing switches it on again.
    topmost.state = true;

    atMidnight(QDate(2000, 12, 15));

    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("15/12/2000"));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Nous sommes le"));
    EXPECT_FALSE(topmost.state);
    EXPECT_EQ(MessageDefil, message);
    EXPECT_TRUE(boxes.shown.empty()) << "the tick reports nothing";
}

// 31 February is no date, so the origin can't count as today's and isn't replaced. The tooltip
// doesn't depend on the field and still follows the day.
TEST_F(Rollover, InvalidOriginOnlyChangesTheTooltip) {
    form->MsqDate->setDateText("31/02/2000");
    const QString message = MessageDefil;
    topmost.switches.clear();

    atMidnight(QDate(2000, 12, 15));

    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("31/02/2000"));
    EXPECT_EQ(MessageDefil, message);
    EXPECT_TRUE(topmost.switches.empty());
    EXPECT_EQ(form->toolTip(), QStringLiteral("vendredi, 15/12/2000"));
}

TEST_F(Rollover, ClockMovedBothWaysOrAfterSleep) {
    // Asleep for six days: the first tick after waking catches up.
    atMidnight(QDate(2000, 12, 20));
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("20/12/2000"));
    // One tick makes up all six days: 108 - 6 = 102.
    EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 102 ..."));
    EXPECT_EQ(form->toolTip(), QStringLiteral("mercredi, 20/12/2000"));

    // Set back to the start-up day: the origin follows, the tooltip keeps its
    // last text.
    clock.set(QDate(2000, 12, 14), QTime(9, 0));
    form->Timer1->trigger();
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("14/12/2000"));
    EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 108 ..."));
    EXPECT_EQ(form->toolTip(), QStringLiteral("mercredi, 20/12/2000"));
}

TEST_F(Rollover, NothingHappensWhileTodayIsTheStartUpDay) {
    const QString hint = form->toolTip();
    topmost.switches.clear();
    clock.set(QDate(2000, 12, 14), QTime(23, 59, 59));
    form->Timer1->trigger();
    EXPECT_EQ(form->toolTip(), hint);
    EXPECT_TRUE(topmost.switches.empty());
}

// The rollover on the system's clock, whose zone is read once a second: a
// change of zone or of summer time that moves the day is followed.
class ZoneRollover : public Rollover {
  protected:
    // The form is built by the base set-up before the clock is swapped, so the ticks fired in the
    // test take their day from `system`.
    void SetUp() override {
        Rollover::SetUp();
        services::current().clock = &system;
    }
    // Declared before `system`, which is built from it: members are initialised in this order and
    // destroyed in reverse.
    fakes::FakeZone zone;
    services::LocalClock system{zone};
};

TEST_F(ZoneRollover, ChangesOfZoneAndSummerTimeMoveTheDay) {
    const QDate day(2000, 12, 14), next(2000, 12, 15);
    struct Case {
        const char* name;
        QDateTime before; // local, in the zone's first offset
        std::function<void(fakes::FakeZone&)> change;
        int later; // ms from before to the tick after the change
        QString shown;
    };
    const auto zoneOf = [](int hours) {
        // Both offsets, in seconds, get the same value, so that no summer time change is left in
        // the zone: 3 hours give 10800 before and after.
        return [=](fakes::FakeZone& zone) { zone.offset = zone.offsetAfter = hours * 3600; };
    };
    const Case cases[] = {
        {"a zone further east passes midnight", QDateTime(day, QTime(23, 30)), zoneOf(3), 1000,
         QStringLiteral("15/12/2000")},
        {"a zone further west goes back before it", QDateTime(next, QTime(0, 30)), zoneOf(-5), 1000,
         QStringLiteral("14/12/2000")},
        // Summer time that begins at midnight (some zones do): 00:00 is 01:00.
        {"summer time begins at midnight", QDateTime(day, QTime(23, 59, 59, 900)),
         [](fakes::FakeZone& zone) {
             // The tick comes 100 ms later, exactly on the change: 23:59:59.900 becomes midnight,
             // which the new offset turns into 01:00 on the 15th.
             zone.changeAt = zone.utc + 100;
             zone.offsetAfter = zone.offset + 3600;
         },
         100, QStringLiteral("15/12/2000")},
        {"the clock set back over midnight", QDateTime(next, QTime(0, 0, 0, 300)),
         [](fakes::FakeZone&) {}, -400, QStringLiteral("14/12/2000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone = fakes::FakeZone{};
        zone.setLocal(c.before.date(), c.before.time());
        // The form lives through all the cases, so this tick first brings the origin to the case's
        // own starting day, forwards or backwards.
        form->Timer1->trigger();
        EXPECT_EQ(form->MsqDate->Text(), services::formatShortDate(c.before.date()));
        c.change(zone);
        // May be negative: 00:00:00.300 less 400 ms is 23:59:59.900 on the day before.
        zone.utc += c.later;
        form->Timer1->trigger();
        EXPECT_EQ(form->MsqDate->Text(), c.shown);
    }
}

TEST_F(Banner, ItsTicksMoveTheSecondHandOnceASecond) {
    // A window that isn't exposed gets no paint events, and the count would stay at 0.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The clock wakes with the banner, not on a timer of its own.
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_FALSE(form->AnalogClock1->secondTimer().Enabled());
    clock.set(QDate(2000, 12, 14), QTime(12, 0, 0, 50));
    QCoreApplication::processEvents();
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            // False lets the event go on to the clock, which still paints itself.
            return false;
        }
    } counter;
    form->AnalogClock1->installEventFilter(&counter);
    // 20 ticks of 150 ms: to 12:00:03.050, three new seconds.
    for (int tick = 0; tick < 20; ++tick) {
        // From 12:00:00.050 the seconds change at tick 7 (01.100), tick 13 (02.000) and tick 20
        // (03.050); the other 17 ticks must not repaint.
        clock.advance(150);
        form->Timer1->trigger();
        // Qt merges repaints that are still waiting, so events are handled after each tick;
        // otherwise several seconds could end up in one paint.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 3);
    // A close stops the banner; the clock's own timer would keep it going.
    form->FormClose();
    EXPECT_TRUE(form->AnalogClock1->secondTimer().Enabled());
}
