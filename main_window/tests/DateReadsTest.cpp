// How often the window reads a date text: once where it is typed or set,
// never again to refresh, tick or close. The calendar's text readers are
// counted through the linker (--wrap, CMakeLists.txt), so the program holds
// no counter of its own.
#include "calendar/Quantiem.h"
#include "main_window/tests/MainWindowFixture.h"

#include <QTest>

namespace {
int dateReads = 0;
} // namespace

// Each reader of the calendar, counted and then called: the linker's names
// for a reader (CMakeLists.txt gives its link name).
#define REAL(reader) asm("__real_" LINK_NAME_##reader)
#define COUNTED(reader) asm("__wrap_" LINK_NAME_##reader)
bool realDateValide(std::string_view, char) REAL(DateValide);
bool countedDateValide(std::string_view, char) COUNTED(DateValide);
std::optional<Quantiem::Date> realParseDate(std::string_view, char) REAL(parseDate);
std::optional<Quantiem::Date> countedParseDate(std::string_view, char) COUNTED(parseDate);
std::optional<Quantiem::Date> realReadDateText(std::string_view, char) REAL(readDateText);
std::optional<Quantiem::Date> countedReadDateText(std::string_view, char) COUNTED(readDateText);

bool countedDateValide(std::string_view text, char separator) {
    ++dateReads;
    return realDateValide(text, separator);
}
std::optional<Quantiem::Date> countedParseDate(std::string_view text, char separator) {
    ++dateReads;
    return realParseDate(text, separator);
}
std::optional<Quantiem::Date> countedReadDateText(std::string_view text, char separator) {
    ++dateReads;
    return realReadDateText(text, separator);
}

class DateReads : public MainWindowFixture {
  protected:
    // The reads `action` makes.
    template <typename Action> int readsOf(Action action) {
        dateReads = 0;
        action();
        return dateReads;
    }
};

TEST_F(DateReads, EachTextIsReadOnceWhereItIsSetAndNeverAfter) {
    setDates(QStringLiteral("14/12/2000"), QStringLiteral("16/12/2000"));
    EXPECT_EQ(readsOf([&] { form->Button1Click(); }), 0) << "refresh";
    EXPECT_EQ(readsOf([&] {
                  for (int tick = 0; tick < 100; ++tick)
                      form->Timer1->trigger();
              }),
              0)
        << "a hundred banner ticks";
    EXPECT_EQ(readsOf([&] { EXPECT_TRUE(form->close()); }), 0) << "close";
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

// (It also shows that the count sees the readers at all.)
TEST_F(DateReads, ATypedOrSetTextIsReadOnce) {
    EXPECT_EQ(readsOf([&] { form->MsqDepart->setDateText(QStringLiteral("15/06/2030")); }), 1);
    EXPECT_EQ(readsOf([&] { form->MsqDate->setDateText(QStringLiteral("13/12/2000")); }), 1);
    // Each keystroke that changes the text reads it once; one that types
    // the digit already there changes nothing.
    form->MsqDepart->setFocus();
    form->MsqDepart->setCursorPosition(0);
    EXPECT_EQ(readsOf([&] { QTest::keyClicks(form->MsqDepart, "23"); }), 2);
    EXPECT_EQ(readsOf([&] { QTest::keyClicks(form->MsqDepart, "/0"); }), 0);
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("23/06/2030"));
    // An invalid date is reported from the text read when it was set.
    form->MsqDepart->setDateText(QStringLiteral("31/04/2001"));
    EXPECT_EQ(readsOf([&] { EXPECT_FALSE(form->close()); }), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
}
