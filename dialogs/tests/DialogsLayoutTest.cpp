#include "Unit3.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(CentrerFenetre, HalvesTruncateTowardZero) {
    QWidget main;
    main.setGeometry(100, 100, 200, 100);
    QWidget window;
    window.setGeometry(0, 0, 291, 50);
    CentrerFenetre(&window, &main);
    // (200 - 291) / 2 truncates to -45, not -46.
    EXPECT_EQ(window.frameGeometry().left(), main.frameGeometry().left() - 45);
}
