// Centring a window and literal window captions.
#include "dialogs/Unit3.h"
#include "tests/support/QtPrinters.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

struct CentringCase {
    QRect main;
    QSize window;
    QPoint expected;
};

} // namespace

TEST(CentrerFenetre, HalvesTruncateTowardZeroAndNothingIsClamped) {
    const CentringCase cases[] = {
        // (200 - 291) / 2 truncates to -45, not -46; (100 - 9) / 2 gives 45.
        {{100, 100, 200, 100}, {291, 9}, {100 - 45, 100 + 45}},
        // Wider and taller than the main window, near the screen's corner:
        // the window goes off the screen.
        {{0, 0, 370, 183}, {401, 300}, {-15, -58}},
        {{-50, 5000, 10, 10}, {3, 4}, {-47, 5003}},
    };
    for (const CentringCase& c : cases) {
        QWidget main;
        main.setGeometry(c.main);
        QWidget window;
        window.setGeometry(QRect({7, 7}, c.window));
        CentrerFenetre(&window, &main);
        EXPECT_EQ(window.frameGeometry().topLeft(), c.expected) << c.window.width();
        EXPECT_EQ(window.size(), c.window);
    }
}

TEST(CentrerFenetre, WithoutAWindowDoesNothing) {
    QWidget window;
    window.setGeometry(3, 4, 10, 10);
    CentrerFenetre(&window, nullptr);
    CentrerFenetre(nullptr, &window);
    EXPECT_EQ(window.pos(), QPoint(3, 4));
}

TEST(WindowCaption, ShowsAndReadsBackTheTextLiterally) {
    const QString captions[] = {
        QStringLiteral("Zolvar !"), QStringLiteral("<b>x</b><img src=x>"),
        QStringLiteral("a[*]b"),    QStringLiteral("[*][*]"),
        QStringLiteral("[*[*]]"),   QStringLiteral("&Fichier %1"),
    };
    for (const QString& caption : captions) {
        QWidget window;
        window.winId();
        setWindowCaption(&window, caption);
        EXPECT_EQ(windowCaption(&window), caption);
        // What the window system receives is the text as typed.
        ASSERT_NE(window.windowHandle(), nullptr);
        EXPECT_EQ(window.windowHandle()->title(), caption) << caption.toStdString();
    }
}
