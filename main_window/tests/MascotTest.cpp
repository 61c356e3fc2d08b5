// The mascot's hops and the Vevar window its double-click opens.
#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "main_window/tests/MainWindowFixture.h"
#include "tests/support/LayoutChecks.h"

#include <QKeyEvent>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <map>
#include <random>

namespace {

// A real generator behind the random interface, reseeded as asked, so that
// the spread of the places shows how the handler uses its draw.
class SeededRandom final : public services::RandomSource {
  public:
    void randomize(uint32_t seed) override { engine_.seed(seed); }
    int random(int bound) override {
        return std::uniform_int_distribution<int>(0, bound - 1)(engine_) % modulo;
    }
    // A biased draw for checking the bound itself: below this, never above.
    int modulo = 1 << 30;

  private:
    std::mt19937 engine_;
};

} // namespace

class Mascot : public MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Form4 = new TForm4(form.get());
        mascot = form->RxGIFAnimator1;
    }
    void TearDown() override {
        Form4 = nullptr; // owned by the main window
        MainWindowFixture::TearDown();
    }

    // One tick of Timer2, 32 seconds after the previous one.
    void hop() {
        clock.advance(32000);
        form->Timer2->trigger();
    }
    void hopTo(int place) {
        random.script.push_back(place - 1);
        hop();
    }
    QPoint at() const { return mascot->pos(); }

    widgets::GifAnimator* mascot = nullptr;
};

TEST_F(Mascot, EveryPlaceIsInsideApartFromTheControlsAndHasItsOwnHint) {
    ASSERT_TRUE(form->Timer2->Enabled());
    const int frame = mascot->FrameIndex();
    QSet<QString> hints;
    for (int place = 1; place <= kMascotPlaces; ++place) {
        hopTo(place);
        SCOPED_TRACE(testing::Message() << "place " << place);
        EXPECT_TRUE(mascot->isVisible());
        // Inside the client area and above the banner, off the fields and
        // buttons the user clicks.
        EXPECT_TRUE(QRect(0, 0, form->width(), form->defil->y()).contains(mascot->geometry()));
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->MsqDate, form->MsqDepart, form->Button1, form->Button2, form->BitBtn1})
            EXPECT_FALSE(mascot->geometry().intersects(control->geometry()))
                << control->objectName().toStdString();
        EXPECT_FALSE(mascot->toolTip().isEmpty());
        hints.insert(mascot->toolTip());
        // The first place is the one the mascot starts with.
        if (place == 1) {
            EXPECT_EQ(mascot->toolTip(), QString::fromUtf8(kFarHint));
        }
    }
    EXPECT_EQ(hints.size(), kMascotPlaces) << "each place its own hint";
    // A hop moves the figure in whatever frame it shows.
    EXPECT_EQ(mascot->FrameIndex(), frame);
}

TEST_F(Mascot, EachTickReseedsFromTheTimeOfDay) {
    clock.set(QDate(2000, 12, 14), QTime(9, 30, 5, 250));
    random.seeds.clear();
    form->Timer2->trigger();
    clock.set(QDate(2000, 12, 14), QTime(9, 30, 37, 250));
    form->Timer2->trigger();
    EXPECT_EQ(random.seeds, (std::vector<uint32_t>{34205250u, 34237250u}));
}

TEST_F(Mascot, AllTwentyPlacesComeAboutEquallyOften) {
    // Chi-square over the twenty places, 19 degrees of freedom: a fair draw
    // stays under 43.8 but for one run in a thousand.
    QStringList hints;
    for (int place = 1; place <= kMascotPlaces; ++place) {
        hopTo(place);
        hints.push_back(mascot->toolTip());
    }
    std::map<QString, int> counts;
    auto run = [&](SeededRandom& source, int hops) {
        services::current().random = &source;
        counts.clear();
        for (int i = 0; i < hops; ++i) {
            clock.advance(32000 + i % 7);
            form->Timer2->trigger();
            ++counts[mascot->toolTip()];
        }
        double chi = 0;
        const double expected = double(hops) / kMascotPlaces;
        for (const QString& hint : hints) {
            const double d = counts[hint] - expected;
            chi += d * d / expected;
        }
        return chi;
    };
    SeededRandom fair;
    EXPECT_LT(run(fair, 4000), 43.8);
    for (const QString& hint : hints)
        EXPECT_GT(counts[hint], 0) << hint.toStdString();

    // The bound has teeth: one place in twenty never drawn fails it.
    SeededRandom biased;
    biased.modulo = 19;
    EXPECT_GT(run(biased, 4000), 43.8);
}

TEST_F(Mascot, SamePlaceTwiceStaysAndSetsTheTooltipAgain) {
    hopTo(5);
    const QPoint place = at();
    const QString hint = mascot->toolTip();
    form->Button1Click();
    ASSERT_EQ(mascot->toolTip(), QString::fromUtf8(kFarHint));
    ASSERT_NE(hint, QString::fromUtf8(kFarHint));
    hopTo(5);
    EXPECT_EQ(at(), place);
    EXPECT_EQ(mascot->toolTip(), hint);
    EXPECT_TRUE(mascot->isVisible());
}

TEST_F(Mascot, PlacesElevenAndEighteenShareAPositionNotATooltip) {
    hopTo(11);
    const QPoint eleven = at();
    const QString hint = mascot->toolTip();
    hopTo(18);
    EXPECT_EQ(at(), eleven);
    EXPECT_NE(mascot->toolTip(), hint);
}

TEST_F(Mascot, TooltipIsWhicheverRefreshOrHopWroteLast) {
    // The start-up refresh wrote the far-off text.
    EXPECT_EQ(mascot->toolTip(), QString::fromUtf8(kFarHint));
    hopTo(9);
    const QPoint place = at();
    EXPECT_NE(mascot->toolTip(), QString::fromUtf8(kFarHint));
    setDates(QStringLiteral("14/12/2000"), QStringLiteral("15/12/2000"));
    form->Button1Click();
    EXPECT_EQ(mascot->toolTip(), QStringLiteral("Youpi !!!"));
    EXPECT_EQ(at(), place) << "a refresh does not move the figure";
    hopTo(20);
    EXPECT_NE(mascot->toolTip(), QStringLiteral("Youpi !!!"));
}

TEST_F(Mascot, KeepsHoppingWhileADateIsInvalid) {
    form->MsqDepart->setDateText(QStringLiteral("31/04/2001"));
    const QPoint before = at();
    hopTo(3);
    EXPECT_NE(at(), before);
    EXPECT_TRUE(boxes.shown.empty()) << "a hop checks no date";
}

TEST_F(Mascot, FailedHopLeavesTheFigureWhereItWasAndVisible) {
    hopTo(7);
    const QPoint place = at();
    const QString hint = mascot->toolTip();
    for (int wrong : {20, -1}) {
        random.script.push_back(wrong);
        hop();
        EXPECT_EQ(at(), place) << wrong;
        EXPECT_EQ(mascot->toolTip(), hint);
        EXPECT_TRUE(mascot->isVisible());
    }
}

TEST_F(Mascot, TheWormKeepsItsOwnRhythmThroughTheHops) {
    // The frames' delays make one pass of 20.95 s: out for about six
    // seconds, away for fifteen. A hop hides and shows the figure in the
    // same instant, which must cost the frame it shows none of its time.
    std::vector<qint64> comesOut;
    std::vector<int> hoppedAt;
    qint64 now = 0;
    services::Timer* timers[] = {form->Timer2, &mascot->frameTimer()};
    while (now < 200000) {
        services::Timer* next = nullptr;
        for (services::Timer* t : timers)
            if (t->Enabled() && (!next || t->remainingTime() < next->remainingTime()))
                next = t;
        ASSERT_NE(next, nullptr);
        const int wait = next->remainingTime();
        clock.advance(wait);
        now += wait;
        const int before = mascot->FrameIndex();
        if (next == form->Timer2)
            hoppedAt.push_back(before);
        next->trigger();
        if (before != 7 && mascot->FrameIndex() == 7)
            comesOut.push_back(now);
    }
    ASSERT_GE(hoppedAt.size(), 6u);
    EXPECT_GT(std::count(hoppedAt.begin(), hoppedAt.end(), 22), 0) << "a hop while it is away";
    ASSERT_GE(comesOut.size(), 8u);
    for (std::size_t i = 1; i < comesOut.size(); ++i)
        EXPECT_EQ(comesOut[i] - comesOut[i - 1], 20950) << "pass " << i;
}

// The Vevar window, opened by a double-click on the mascot.
class VevarOpening : public Mascot {
  protected:
    // Double-clicks the mascot; `whileOpen` runs inside the modal loop and
    // must close the window. Returns whether the window was seen open.
    bool doubleClick(std::function<void()> whileOpen) {
        bool opened = false;
        QTimer::singleShot(0, form.get(), [&] {
            opened = Form4->isVisible();
            if (whileOpen)
                whileOpen();
            // Never leave a test hanging in the modal loop.
            if (Form4->isVisible())
                Form4->reject();
        });
        QTest::mouseDClick(mascot, Qt::LeftButton, {}, QPoint(10, 15));
        return opened;
    }

    QPoint centredOver(const QWidget* main) const {
        const QRect m = main->frameGeometry(), own = Form4->frameGeometry();
        return {m.left() + (m.width() - own.width()) / 2,
                m.top() + (m.height() - own.height()) / 2};
    }
};

TEST_F(VevarOpening, WithValidDatesHidesTheMascotAndShowsTheWormCentred) {
    topmost.log = &log;
    hopTo(14);
    const QPoint place = at();
    const int mainFrame = mascot->FrameIndex();
    Form4->RxGIFAnimator1->setFrameIndex(2);
    Form4->RxGIFAnimator1->setAnimate(false);

    const bool opened = doubleClick([&] {
        EXPECT_EQ(log, QStringList{QStringLiteral("topmost:off")});
        EXPECT_FALSE(form->Timer2->Enabled());
        EXPECT_FALSE(mascot->Visible());
        EXPECT_TRUE(Form4->isModal());
        EXPECT_EQ(Form4->RxGIFAnimator1->FrameIndex(), 13);
        EXPECT_TRUE(Form4->RxGIFAnimator1->Animate());
        EXPECT_TRUE(Form4->RxGIFAnimator1->frameTimer().Enabled());
        EXPECT_EQ(Form4->frameGeometry().topLeft(), centredOver(form.get()));
        // No hop and no frame change of the hidden mascot meanwhile.
        form->Timer2->trigger();
        mascot->frameTimer().trigger();
        EXPECT_EQ(at(), place);
        EXPECT_EQ(mascot->FrameIndex(), mainFrame);
        QTest::mouseClick(Form4->BitBtn1, Qt::LeftButton);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(Form4->result(), QDialog::Accepted);
    EXPECT_FALSE(Form4->isVisible());
    EXPECT_TRUE(mascot->isVisible());
    EXPECT_EQ(at(), place);
    EXPECT_EQ(mascot->FrameIndex(), mainFrame);
    EXPECT_TRUE(form->Timer2->Enabled());
    EXPECT_FALSE(Form4->RxGIFAnimator1->Animate()) << "its worm stops on closing";
    EXPECT_EQ(log, (QStringList{QStringLiteral("topmost:off"), QStringLiteral("topmost:on")}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(VevarOpening, InvalidDateReportsAndOpensNothing) {
    form->MsqDepart->setDateText(QStringLiteral("31/04/2001"));
    topmost.state = true;
    hopTo(1);
    const bool opened = doubleClick(nullptr);
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Zolvar"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("31/04/2001 n'est pas une date valide"));
    EXPECT_EQ(beeper.count, 1);
    EXPECT_FALSE(topmost.state);
    EXPECT_TRUE(mascot->isVisible());
    EXPECT_TRUE(form->Timer2->Enabled());
    const QPoint before = at();
    hopTo(2);
    EXPECT_NE(at(), before) << "the mascot keeps hopping";
}

TEST_F(VevarOpening, ADeletedWindowLeavesANullPointerAndIsBuiltAgainAtTheNextOpening) {
    delete Form4.data();
    ASSERT_TRUE(Form4.isNull());
    topmost.state = false;
    EXPECT_TRUE(doubleClick(nullptr));
    ASSERT_FALSE(Form4.isNull());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(topmost.state);
    EXPECT_TRUE(mascot->isVisible());
    EXPECT_TRUE(form->Timer2->Enabled());
}

TEST_F(VevarOpening, DeletingTheMainWindowClearsEveryWindowPointer) {
    Form2 = new TForm2(form.get());
    BtnBottomDlg = new TBtnBottomDlg(form.get());
    form.reset();
    EXPECT_TRUE(Form1.isNull());
    EXPECT_TRUE(Form2.isNull());
    EXPECT_TRUE(Form4.isNull());
    EXPECT_TRUE(BtnBottomDlg.isNull());
}

TEST_F(VevarOpening, EscapeAndTheButtonBothCloseAndEachOpeningStartsAtFrame13) {
    // Escape, with the focus on the button as it opens.
    ASSERT_TRUE(doubleClick([&] {
        EXPECT_EQ(Form4->focusWidget(), Form4->BitBtn1);
        QTest::keyClick(Form4->BitBtn1, Qt::Key_Escape);
        EXPECT_FALSE(Form4->isVisible());
    }));
    EXPECT_EQ(Form4->result(), QDialog::Rejected);
    EXPECT_FALSE(Form4->RxGIFAnimator1->Animate());
    EXPECT_TRUE(topmost.state);

    // Closed at another frame: the next opening starts at 13 again.
    Form4->RxGIFAnimator1->setFrameIndex(20);
    form->move(form->x() + 57, form->y() + 31);
    ASSERT_TRUE(doubleClick([&] {
        EXPECT_EQ(Form4->RxGIFAnimator1->FrameIndex(), 13);
        EXPECT_EQ(Form4->frameGeometry().topLeft(), centredOver(form.get()));
        // Alt+O is the button's accelerator; the button shows itself pressed
        // a moment before it clicks.
        QApplication::setActiveWindow(Form4);
        QTest::keyClick(Form4, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([] { return !Form4->isVisible(); }, 2000));
    }));
    EXPECT_EQ(Form4->result(), QDialog::Accepted);
}

TEST_F(VevarOpening, ClosingPutsTheWindowOnTopEvenIfItWasNot) {
    topmost.state = false;
    ASSERT_TRUE(doubleClick(nullptr));
    EXPECT_TRUE(topmost.state);
}

TEST_F(Mascot, VevarWindowHoldsTogether) {
    TForm4& w = *Form4;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vevar"));
    EXPECT_EQ(w.size(), QSize(145, 87));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(w.font().pixelSize(), 13);
    const Qt::WindowFlags flags = w.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

    layout::expectInside(
        {w.Shape1, w.Label1, w.RxGIFAnimator1, w.Shape2, w.Shape3, w.Shape4, w.BitBtn1});
    // The worm speaks: its words in the bubble, drawn over it, and the
    // bubble's three rings growing from the worm to the bubble; nothing else
    // meets.
    layout::expectWithin(w.Label1, w.Shape1);
    const QWidgetList drawn = w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(drawn.size(), 7);
    EXPECT_GT(drawn.indexOf(w.Label1), drawn.indexOf(w.Shape1));
    layout::expectApart({w.RxGIFAnimator1, w.Shape4, w.Shape2, w.Shape3, w.Shape1, w.BitBtn1});
    const QWidget* rings[] = {w.RxGIFAnimator1, w.Shape4, w.Shape2, w.Shape3, w.Shape1};
    for (std::size_t i = 1; i < std::size(rings); ++i) {
        EXPECT_GT(rings[i]->x(), rings[i - 1]->geometry().right()) << i;
        if (i > 1 && i + 1 < std::size(rings)) {
            EXPECT_GT(rings[i]->width(), rings[i - 1]->width()) << i;
        }
    }
    // Only the button takes the focus.
    for (QWidget* widget : drawn)
        EXPECT_EQ(widget->focusPolicy() != Qt::NoFocus, widget == w.BitBtn1)
            << widget->objectName().toStdString();
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Ouille !"));
    EXPECT_EQ(w.Label1->textFormat(), Qt::PlainText);
    EXPECT_TRUE(w.Label1->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_EQ(w.BitBtn1->text(), QStringLiteral("B&of !"));
    EXPECT_EQ(w.RxGIFAnimator1->FrameCount(), 23);
    EXPECT_TRUE(w.RxGIFAnimator1->toolTip().isEmpty());
}
