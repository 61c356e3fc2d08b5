// The grabbable-place rule over a table of monitor layouts.
#include "settings/Placement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using settings::Monitor;

// The main window's outer frame under openbox: 370 x 183 inside, a 21-pixel
// title bar and a one-pixel border.
constexpr QSize Frame(372, 204);
constexpr int TitleBar = 21;

Monitor monitor(int x, int y, int width, int height) {
    return {QRect(x, y, width, height), QRect(x, y, width, height)};
}

// A 1280 x 1024 primary monitor with a 1024 x 768 one to its right, tops
// aligned: below 768 on the right lies a gap.
const QList<Monitor> SideBySide = {monitor(0, 0, 1280, 1024), monitor(1280, 0, 1024, 768)};
// A 1920 x 1080 primary monitor with a 1280 x 1024 one to its left,
// bottoms aligned, so it starts at y = 56.
const QList<Monitor> LeftOfPrimary = {monitor(0, 0, 1920, 1080), monitor(-1280, 56, 1280, 1024)};
// A 1024 x 768 monitor above the 1280 x 1024 primary, left edges aligned.
const QList<Monitor> Stacked = {monitor(0, 0, 1280, 1024), monitor(0, -768, 1024, 768)};
// One 1280 x 1024 monitor with a 24-pixel panel at the bottom.
const QList<Monitor> WithPanel = {{QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1000)}};

struct Case {
    std::string name;
    QList<Monitor> monitors;
    QPoint stored;
    QPoint expected;
    QSize frame = Frame;
    int titleBar = TitleBar;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class GrabbablePlace : public testing::TestWithParam<Case> {};

TEST_P(GrabbablePlace, PutsTheFrameWhereItCanBeGrabbed) {
    const Case& c = GetParam();
    EXPECT_EQ(settings::grabbablePlace(QRect(c.stored, c.frame), c.titleBar, c.monitors),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GrabbablePlace,
    testing::Values(
        // Wholly visible places never move.
        Case{"InsideOneMonitor", SideBySide, {300, 200}, {300, 200}},
        Case{"AcrossTwoMonitorsWhollyVisible", SideBySide, {1100, 100}, {1100, 100}},
        Case{"AcrossTheLeftMonitorWhollyVisible", LeftOfPrimary, {-200, 500}, {-200, 500}},
        Case{"FillingTheMonitorExactly", WithPanel, {0, 0}, {0, 0}, {1280, 1024}},
        Case{"OverThePanelButOnTheMonitor", WithPanel, {100, 810}, {100, 810}},
        // A title bar wholly on one monitor can be grabbed: the place stays.
        Case{"BodyInTheGapTitleBarOnTheRight", SideBySide, {1500, 700}, {1500, 700}},
        Case{"BodyBelowTheBottomTitleBarOnScreen", SideBySide, {100, 1000}, {100, 1000}},
        // Off every monitor: whole, into the primary one's available area.
        Case{"FarOffBottomRight", SideBySide, {5000, 5000}, {908, 820}},
        Case{"FarOffAboveTheTaskbar", WithPanel, {5000, 5000}, {908, 796}},
        Case{"FarOffTopLeft", LeftOfPrimary, {-5000, -5000}, {0, 0}},
        Case{"InTheGapOnly", SideBySide, {1400, 800}, {908, 800}},
        Case{"LargerThanTheMonitor", WithPanel, {5000, 5000}, {0, 0}, {1500, 1200}},
        // Touching a monitor is not enough: back onto the monitor it overlaps
        // most, whole.
        Case{"TouchingTheRightMonitorsCorner", SideBySide, {2300, 760}, {1932, 564}},
        Case{"TitleBarAcrossTheGapsEdge", SideBySide, {1500, 760}, {1500, 564}},
        Case{"TitleBarAcrossTwoMonitorsBodyInTheGap", SideBySide, {1100, 700}, {908, 700}},
        Case{"TitleBarAboveTheTop", SideBySide, {100, -10}, {100, 0}},
        Case{"TitleBarBelowTheBottom", WithPanel, {100, 1015}, {100, 796}},
        Case{"TitleBarPastTheLeftEdge", LeftOfPrimary, {-1400, 300}, {-1280, 300}},
        Case{"MostlyOnTheLeftMonitor", LeftOfPrimary, {-1300, 30}, {-1280, 56}},
        Case{"UpperMonitorTitleBarAboveIt", Stacked, {900, -800}, {652, -768}},
        // Before the decoration is known, the top row stands for the title
        // bar: the check with the real frame comes once it is framed.
        Case{"DecorationUnknownTopRowOnScreen", WithPanel, {100, 1020}, {100, 1020}, Frame, 0},
        Case{"DecorationUnknownTopRowOffScreen", WithPanel, {100, 1024}, {100, 796}, Frame, 0}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(GrabbablePlaceWithoutMonitors, KeepsThePlace) {
    EXPECT_EQ(settings::grabbablePlace(QRect(QPoint(5000, 5000), Frame), TitleBar, {}),
              QPoint(5000, 5000));
}

} // namespace
