// A window made from a table of its controls: each control in its member,
// under its parent, in the table's order, with what its row says and nothing
// its row leaves empty.
#include "widgets/ControlTable.h"
#include "tests/support/QtPrinters.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct Window : QWidget {
    widgets::Panel* Strip = nullptr;
    widgets::Label* Caption = nullptr;
    QLabel* Prompt = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Help = nullptr;
};

using widgets::made;
const widgets::Control<Window> kControls[] = {
    {.make = made<&Window::Strip>, .name = "Strip", .place = {0, 60, 200, 40}},
    {.make = made<&Window::Caption>,
     .name = "Caption",
     .place = {4, 4, 150, 16},
     .caption = "Une date :",
     .accessibleDescription = "Libellé",
     .focusable = false},
    // No size: it keeps its own.
    {.make = made<&Window::Prompt>,
     .name = "Prompt",
     .place = {4, 24, 0, 0},
     .caption = "Entrez & validez"},
    // Named by its caption, as Qt would.
    {.make = made<&Window::Ok, QPushButton, &Window::Strip>,
     .name = "Ok",
     .place = {10, 8, 60, 24},
     .caption = "B&of !",
     .tooltip = "Ferme"},
    {.make = made<&Window::Help, widgets::BitmapButton, &Window::Strip>,
     .name = "Help",
     .place = {80, 8, 16, 13},
     .accessibleName = "Aide"},
};

TEST(ControlTable, EachRowMakesItsControlWithItsFactsOnly) {
    Window window;
    widgets::makeControls<Window>(&window, kControls);

    QStringList order;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        order << child->objectName();
    EXPECT_EQ(order, (QStringList{"Strip", "Caption", "Prompt"}));
    EXPECT_EQ(window.Ok->parentWidget(), window.Strip);
    EXPECT_EQ(window.Help->parentWidget(), window.Strip);
    EXPECT_NE(qobject_cast<widgets::BitmapButton*>(window.Help), nullptr);

    EXPECT_EQ(window.Strip->geometry(), QRect(0, 60, 200, 40));
    EXPECT_EQ(window.Ok->geometry(), QRect(10, 8, 60, 24));
    // The label sizes itself to its caption from its place.
    EXPECT_EQ(window.Caption->pos(), QPoint(4, 4));
    EXPECT_EQ(window.Caption->text(), QStringLiteral("Une date :"));
    EXPECT_EQ(window.Caption->focusPolicy(), Qt::NoFocus);
    QWidget other;
    const QSize promptSize = QLabel(&other).size();
    EXPECT_EQ(window.Prompt->geometry(), QRect(QPoint(4, 24), promptSize));
    EXPECT_EQ(window.Prompt->text(), QStringLiteral("Entrez & validez"));

    EXPECT_EQ(window.Ok->text(), QStringLiteral("B&of !"));
    EXPECT_EQ(window.Ok->toolTip(), QStringLiteral("Ferme"));
    EXPECT_EQ(window.Ok->accessibleName(), QStringLiteral("Bof !"));
    EXPECT_NE(window.Ok->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window.Help->accessibleName(), QStringLiteral("Aide"));
    EXPECT_TRUE(window.Help->text().isEmpty());

    // What a row leaves empty stays unset.
    EXPECT_TRUE(window.Caption->toolTip().isEmpty());
    EXPECT_TRUE(window.Caption->accessibleName().isEmpty());
    EXPECT_EQ(window.Caption->accessibleDescription(), QStringLiteral("Libellé"));
    EXPECT_TRUE(window.Prompt->accessibleName().isEmpty());
    EXPECT_TRUE(window.Ok->accessibleDescription().isEmpty());
}

} // namespace
