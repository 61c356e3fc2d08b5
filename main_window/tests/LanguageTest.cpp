// The windows in the user's language: each interface language gets its
// translation or French, and no rule reads a caption in one language only.
#include "main_window/tests/MainWindowFixture.h"

#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "main_window/Unit1Access.h"
#include "translations/Language.h"
#include "widgets/WindowCaption.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The expected wording of one language, written out as literals so that the windows are compared
// with fixed words and not with what the translator returns. `language` is the code
// translations::install must report. `banner` and `clock` are read by position, so their order has
// to stay that of the dates and times listed in the test that uses them.
struct Texts {
    const char* language;
    const char* today;
    const char* otherDate;
    const char* label;
    const char* title;
    const char* banner[5]; // 0, 1, 2, 108 and -3 days left
    const char* invalid;
    const char* menuEntry;
    const char* helpFirstLine;
    const char* clock[3]; // 0:30, 1:00, 14:05
};

// French takes the singular "jour" for 0, 1 and -3, and the plural from 2 on. April has 30 days,
// which makes 31/04/2001 the invalid date.
const Texts kFrench{
    "fr",
    "Nous sommes le",
    "Autre date : ",
    "Date prévue pour la Retraite :",
    "Zolvar !",
    {"Nombre de jour avant le jour J = 0 ...", "Nombre de jour avant le jour J = 1 ...",
     "Nombre de jours avant le jour J = 2 ...", "Nombre de jours avant le jour J = 108 ...",
     "Nombre de jour avant le jour J = -3 ..."},
    "31/04/2001 n'est pas une date valide",
    "Modifier le &libellé",
    "ZOLVAR - le compte à rebours",
    {"0 heure 30", "1 heure", "14 heures 05"}};
// English takes the singular for 1 alone: 0 and -3 both read "days".
const Texts kEnglish{"en",
                     "Today is",
                     "Other date:",
                     "Planned retirement date:",
                     "Zolvar!",
                     {"0 days to go until D-day ...", "1 day to go until D-day ...",
                      "2 days to go until D-day ...", "108 days to go until D-day ...",
                      "-3 days to go until D-day ..."},
                     "31/04/2001 is not a valid date",
                     "Change the &label",
                     "ZOLVAR - the countdown",
                     {"0:30", "1 o'clock", "14:05"}};

// A locale to ask for and the table it must lead to. The two differ in language where French
// stands in, as for de_DE.
struct Case {
    const char* locale;
    const Texts* texts;
};

// GoogleTest finds this through the namespace of Case and prints the locale in a failure, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.locale;
}

// The accented letters are stored as UTF-8; read as Latin-1, each "é" would become two characters
// and no comparison would hold.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Words of the French texts that no English text of ours holds.
const char* const kFrenchWords[] = {
    "jour",        "Libellé", "libellé", "Ferme",  "Quitter",    "Actualiser", "Horloge",
    "Mascotte",    "saisie",  "Annuler", "Entrez", "Info-bulle", "Compte",     "fenêtre",
    "Nous sommes", "Aide",    "Ouille",  "Bof",    "Ver ",       "Valide"};

// Every text a window shows or gives screen readers, its own and its controls'.
QStringList textsOf(QWidget* window) {
    QStringList texts{widgets::windowCaption(window), window->accessibleName(),
                      window->accessibleDescription(), window->toolTip()};
    // The search is recursive, so controls nested in panels are included.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            texts << memo->toPlainText();
    }
    // A null QString equals an empty one, so this drops both kinds.
    texts.removeAll(QString());
    return texts;
}

} // namespace

// Built on the fixture that has not yet created its window, so that the language is installed
// first. Each test therefore calls create() itself.
class Language : public FreshMainWindow, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        FreshMainWindow::SetUp();
        // A fatal failure here keeps the test body from running in the wrong language.
        ASSERT_EQ(translations::install(QLocale(QString::fromLatin1(GetParam().locale))),
                  QLatin1String(texts().language));
    }
    void TearDown() override {
        FreshMainWindow::TearDown();
        // The installed language outlasts the test, so French is put back for those that follow,
        // once the window is gone.
        translations::install(QLocale(QLocale::French, QLocale::France));
    }
    static const Texts& texts() { return *GetParam().texts; }
};

TEST_P(Language, WindowBannerBoxMenuHelpAndClockSpeakIt) {
    create();
    showActive();
    const Texts& t = texts();
    EXPECT_EQ(form->Label2->text(), utf8(t.today));
    EXPECT_EQ(form->Label3->text(), utf8(t.label));
    EXPECT_EQ(widgets::windowCaption(form.get()), utf8(t.title));

    // Days are counted from the fixture's 14/12/2000: 01/04/2001 is 17 + 31 + 28 + 31 + 1 = 108
    // days later, and 11/12/2000 gives -3.
    const struct {
        const char* target;
        int index;
    } counts[] = {{"14/12/2000", 0},
                  {"15/12/2000", 1},
                  {"16/12/2000", 2},
                  {"01/04/2001", 3},
                  {"11/12/2000", 4}};
    for (const auto& count : counts) {
        form->MsqDepart->setDateText(QString::fromLatin1(count.target));
        form->Button1Click();
        EXPECT_EQ(MessageDefil, utf8(t.banner[count.index])) << count.target;
    }

    form->MsqDepart->setDateText(QStringLiteral("31/04/2001"));
    form->Button1Click();
    // Exactly one box also proves that the valid dates above raised none; the assertion guards the
    // index on the next line.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, utf8(t.invalid));

    // value(0) yields an empty string for an empty menu, which fails the comparison instead of
    // reading out of range.
    EXPECT_EQ(featureMenuEntries().value(0), utf8(t.menuEntry));

    TForm2 help;
    EXPECT_EQ(help.MoAide->toPlainText().section(QLatin1Char('\n'), 0, 0), utf8(t.helpFirstLine));

    const QTime times[] = {QTime(0, 30), QTime(1, 0), QTime(14, 5)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(widgets::AnalogClock::spokenTime(times[i]), utf8(t.clock[i]));
}

TEST_P(Language, MidnightMovesTodaysOriginOnlyWhateverTheCaption) {
    create();
    showActive();
    // The day changes by setting the fake clock and firing the timer by hand, so nothing waits for
    // a real midnight.
    clock.set(QDate(2000, 12, 15), QTime(0, 0, 1));
    form->Timer1->trigger();
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("15/12/2000"));
    EXPECT_EQ(form->Label2->text(), utf8(texts().today));

    // An origin five days before the clock's date turns the caption to the other-date text; the
    // next midnight must then leave both alone.
    form->MsqDate->setDateText(QStringLiteral("10/12/2000"));
    form->Button1Click();
    EXPECT_EQ(form->Label2->text(), utf8(texts().otherDate));
    clock.set(QDate(2000, 12, 16), QTime(0, 0, 1));
    form->Timer1->trigger();
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("10/12/2000"));
    EXPECT_EQ(form->Label2->text(), utf8(texts().otherDate));
}

TEST_P(Language, NoWindowShowsAWordOfAnotherLanguage) {
    if (QLatin1String(texts().language) == QLatin1String("fr"))
        GTEST_SKIP() << "French is the source language";
    create();
    showActive();
    // The fixture empties the banner's message, so a count is run to give the word search a banner
    // to look at.
    form->MsqDepart->setDateText(QStringLiteral("15/12/2000"));
    form->Button1Click();
    TForm2 help;
    TBtnBottomDlg box;
    TForm4 vevar;
    QStringList texts = textsOf(form.get()) + textsOf(&help) + textsOf(&box) + textsOf(&vevar);
    texts << featureMenuEntries() << MessageDefil << form->AnalogClock1->accessibleName();
    // The search is for case-sensitive substrings: "jour" also catches "jours", while "Libellé"
    // and "libellé" each need their own entry.
    for (const QString& text : texts)
        for (const char* word : kFrenchWords)
            EXPECT_FALSE(text.contains(utf8(word))) << text.toStdString();
}

// "C" and de_DE have no table of their own and must fall back to French; en_GB shares the English
// one. The locale serves as test name, which allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Locales, Language,
                         ::testing::Values(Case{"fr_FR", &kFrench}, Case{"en_US", &kEnglish},
                                           Case{"en_GB", &kEnglish}, Case{"C", &kFrench},
                                           Case{"de_DE", &kFrench}),
                         [](const auto& info) { return std::string(info.param.locale); });
