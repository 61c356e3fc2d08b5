// What every window's layout must satisfy whatever its numbers: the controls
// inside their parent, apart from one another, reached by Tab in order. The
// numbers themselves live in each window's control table only.
#pragma once

#include "tests/support/QtPrinters.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>

namespace layout {

// Each widget lies wholly inside its parent's client area.
inline void expectInside(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets) {
        ASSERT_NE(widget->parentWidget(), nullptr) << widget->objectName().toStdString();
        EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
            << widget->objectName().toStdString() << " at "
            << testing::PrintToString(widget->geometry());
    }
}

// No two of the widgets, children of one parent, share a pixel.
inline void expectApart(std::initializer_list<QWidget*> widgets) {
    for (auto a = widgets.begin(); a != widgets.end(); ++a) {
        for (auto b = a + 1; b != widgets.end(); ++b) {
            EXPECT_FALSE((*a)->geometry().intersects((*b)->geometry()))
                << (*a)->objectName().toStdString() << " and " << (*b)->objectName().toStdString();
        }
    }
}

// `inner` lies wholly within `outer`, both children of one parent.
inline void expectWithin(QWidget* inner, QWidget* outer) {
    EXPECT_TRUE(outer->geometry().contains(inner->geometry()))
        << inner->objectName().toStdString() << " outside " << outer->objectName().toStdString();
}

// Tab from the first control goes through the others in this order and back
// to the first, reaching no other control.
inline void expectTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* const first = *order.begin();
    auto expected = order.begin();
    QWidget* widget = first;
    do {
        ASSERT_NE(expected, order.end()) << "Tab reaches " << widget->objectName().toStdString();
        EXPECT_EQ(widget, *expected) << widget->objectName().toStdString();
        ++expected;
        do
            widget = widget->nextInFocusChain();
        while (widget != first && !(widget->focusPolicy() & Qt::TabFocus));
    } while (widget != first);
    EXPECT_EQ(expected, order.end()) << "Tab skips controls";
}

} // namespace layout
