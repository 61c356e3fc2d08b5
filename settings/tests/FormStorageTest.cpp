// The settings store: keys, order, encodings, refused writes, the placement and
// the characters a stored text can hold.
#include "settings/FormStorage.h"
#include "inifile/Cp1252.h"
#include "services/DateText.h"
#include "settings/SettingsSchema.h"
#include "tests/support/Fakes.h"
#include "tests/support/IniKeys.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempFolder.h"
#include "widgets/MaskEdit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;
using settings::FormStorage;

namespace {

const QString DesignDate = QStringLiteral("01/04/2001");
const QString DesignLabel = QStringLiteral("Date prévue pour la Retraite :");
const QString DesignTitle = QStringLiteral("Zolvar !");

// Goes through code points, not QChars: a character stored as a surrogate pair reaches the encoder
// as one point and so yields a single "?", as
// CharactersOutsideWindows1252AreWrittenAsQuestionMarks expects of the emoji.
std::string cp(const QString& text) {
    const QList<uint> points = text.toUcs4();
    return inifile::encodeCp1252(std::u32string(points.begin(), points.end()));
}

// toStdString gives UTF-8, so besides plain key names this also serves tenKeys as the encoder for
// files kept in UTF-8 or compared through it.
std::string ascii(const QString& text) {
    return text.toStdString();
}

// Gives each test a window with the three stored fields, a store bound to them and a path in a
// temporary folder. No file stands at that path until a test writes one or the store saves, so a
// test that writes none sees a first run.
class FormStorageTest : public fakes::PlatformFixture {
  protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        form.setObjectName(QStringLiteral("Form1"));
        form.setGeometry(120, 80, 300, 200);
        date = new widgets::MaskEdit(&form);
        date->setObjectName(QStringLiteral("MsqDepart"));
        date->setDateText(DesignDate);
        label = new QLabel(DesignLabel, &form);
        title = new QLabel(DesignTitle, &form);
        storage = new FormStorage(&form);
        // Each entry pairs a schema key with a reader and a writer of its control. The lambdas
        // capture the fixture and look the control up at each call, so a test may replace `date`
        // and the store follows the new field. The label's reader goes through spoilingLabelText,
        // which lets a test step in between a save's start and its write.
        storage->StoredTexts = {
            {&settings::keys::TargetDate, [this] { return date->Text(); },
             [this](const QString& text) { date->setDateText(text); }},
            {&settings::keys::DateLabel, [this] { return spoilingLabelText(); },
             [this](const QString& text) { label->setText(text); }},
            {&settings::keys::WindowTitle, [this] { return title->text(); },
             [this](const QString& text) { title->setText(text); }},
        };
        // The two counters show whether the store called back: the tests expect `saves` to rise
        // after a written save and to stay put after one that was not due, refused or busy.
        storage->OnRestorePlacement = [this] { ++restores; };
        storage->OnSavePlacement = [this] { ++saves; };
        path = folder.file("Zolvar.ini");
        storage->IniFileName = QByteArray::fromStdString(path);
    }

    void writeFile(const std::string& bytes) const { TempFolder::write(path, bytes); }
    // A missing file gives "<missing>" instead of an empty optional, so a failed comparison shows
    // plainly that there was no file.
    std::string fileBytes() const { return TempFolder::read(path).value_or("<missing>"); }

    // The name is asked of the store itself, so the expectations hold whatever the size of the
    // test machine's screen. On a 1024x768 one, "NormPos" becomes "NormPos(1024x768)".
    static std::string sizeKey(const char* name) {
        return ascii(FormStorage::screenSizeKey(QString::fromLatin1(name)));
    }
    // When `spoil` is set, the settings file is taken away from its writer
    // the moment the store reads the label's text for saving, so that the
    // next write is refused.
    QString spoilingLabelText() {
        // Works once: `spoil` is cleared after the swap, so a second save reading the label does
        // not try to rename again. The directory stays at the path, and so that second save is
        // refused as well.
        if (!spoil.empty()) {
            // The old file is moved, not deleted, so that the test can still compare its bytes
            // under ".before".
            std::filesystem::rename(spoil, spoil + ".before");
            std::filesystem::create_directory(spoil);
            spoil.clear();
        }
        return label->text();
    }

    // The keys and values of a save, in the order it writes them, with the
    // minimised and maximised positions and the texts in the file's
    // encoding.
    std::vector<std::pair<std::string, std::string>>
    tenKeys(const std::function<std::string(const QString&)>& encoded,
            const std::string& minMax = "-1,-1,-1,-1") const {
        // The order is that of kKeys, with each screen-sized name just before its plain one. The
        // texts and the rectangle are read from the window at the time of the call, so call this
        // while it still shows what was saved. The fixed values suit a close save of a window in
        // its normal state: ShowCmd is 1 and Visible is 0, where a save at destruction writes 1.
        return {
            {"Flags", "0"},
            {"ShowCmd", "1"},
            {sizeKey("MinMaxPos"), minMax},
            {"MinMaxPos", minMax},
            {sizeKey("NormPos"), normPos()},
            {"NormPos", normPos()},
            {"Visible", "0"},
            {"MsqDepart_Text", encoded(date->Text())},
            {"Label3_Caption", encoded(label->text())},
            {"Label1_Caption", encoded(title->text())},
        };
    }

    // The lines of a save in Windows-1252 from the key `first` on.
    std::string savedLines(const std::string& first = "Flags") const {
        // `started` stays set once `first` is met. From "ShowCmd" on, the result has nine lines,
        // without Flags: what a save adds to a section that already holds a Flags line. A name
        // that is not among the keys would give an empty string.
        std::string lines;
        bool started = false;
        for (const auto& [key, value] : tenKeys(cp)) {
            started = started || key == first;
            if (started)
                lines += key + "=" + value + "\r\n";
        }
        return lines;
    }

    // Right and bottom are one past the last pixel, unlike QRect::right() and bottom(). A
    // frameless 300x200 window at 120,80 gives "120,80,420,280", where right() would be 419.
    std::string normPos() const {
        const QRect r = form.frameGeometry();
        return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
               std::to_string(r.left() + r.width()) + "," + std::to_string(r.top() + r.height());
    }

    // Declared before `form`, so destroyed after it: the window and its child controls are gone
    // before the folder is.
    TempFolder folder;
    std::string path;
    QWidget form;
    // The controls belong to `form`, their Qt parent, which deletes them; these pointers only
    // reach them.
    widgets::MaskEdit* date = nullptr;
    QLabel* label = nullptr;
    // The path to take away at the next read of the label, or empty to leave the file alone.
    std::string spoil;
    QLabel* title = nullptr;
    FormStorage* storage = nullptr;
    int restores = 0;
    int saves = 0;
};

TEST_F(FormStorageTest, FirstSaveWritesTheTenKeysInOrder) {
    // There is no file yet, but the restore still counts as one, and it is what makes the next
    // save due. The texts and the place stay those of SetUp.
    storage->RestoreFormPlacement();
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(date->Text(), DesignDate);
    EXPECT_EQ(form.pos(), QPoint(120, 80));

    EXPECT_EQ(storage->SaveFormPlacement().outcome, settings::SaveResult::Written);
    // Built before the title changes below, so the second comparison would fail if the destruction
    // wrote "Autre".
    const std::string expected = "[TForm1]\r\n" + savedLines();
    EXPECT_EQ(fileBytes(), expected);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(storage->Saved());
    EXPECT_TRUE(boxes.shown.empty());

    // A save succeeded: the destruction does not save again.
    title->setText(QStringLiteral("Autre"));
    EXPECT_EQ(storage->SaveAtDestruction().outcome, settings::SaveResult::NotDue);
    EXPECT_EQ(fileBytes(), expected);
}

// A window that was not restored must not overwrite the user's file with its design values, so
// both kinds of save answer NotDue, without creating the file or calling back.
TEST_F(FormStorageTest, NothingIsSavedBeforeTheFirstRestore) {
    EXPECT_EQ(storage->SaveFormPlacement().outcome, settings::SaveResult::NotDue);
    EXPECT_EQ(storage->SaveAtDestruction().outcome, settings::SaveResult::NotDue);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(saves, 0);
}

TEST_F(FormStorageTest, DestructionSaveWritesVisibleOne) {
    storage->RestoreFormPlacement();
    storage->SaveAtDestruction();
    // A new IniFile reads the file from disk, not the store's memory. "?" is the answer for a
    // missing key, so an absent Visible cannot pass for either value.
    EXPECT_EQ(inifile::IniFile(path).ReadString("TForm1", "Visible", "?"), "1");
    EXPECT_EQ(saves, 1);
    // A new restore clears the saved mark; a close query save writes "0".
    storage->RestoreFormPlacement();
    EXPECT_FALSE(storage->Saved());
    storage->SaveFormPlacement();
    EXPECT_EQ(inifile::IniFile(path).ReadString("TForm1", "Visible", "?"), "0");
}

TEST_F(FormStorageTest, RestoresTheStoredTexts) {
    // `section` holds the lines under [TForm1]; the other fields are what the controls must show
    // after the restore.
    struct Case {
        const char* name;
        std::string section;
        QString date, label, title;
    };
    // Blanks are trimmed after the quotes are removed, so "  Jour J " loses its inner ones too. In
    // the controls case the leading 0x01 and blank go, but 0x1F stays inside the text, and the
    // closing 0x7F is not trimmed and so protects the blank before it. An empty value empties the
    // title, while an absent key leaves the design text. 1500 characters are cut to 1023.
    const Case cases[] = {
        {"as written",
         "MsqDepart_Text=15/06/2001\r\nLabel3_Caption=Fin :\r\nLabel1_Caption=Mon titre",
         QStringLiteral("15/06/2001"), QStringLiteral("Fin :"), QStringLiteral("Mon titre")},
        {"keys in other case", "msqdepart_text=15/06/2001\r\nLABEL3_CAPTION=x\r\nlabel1_caption=y",
         QStringLiteral("15/06/2001"), QStringLiteral("x"), QStringLiteral("y")},
        {"quotes removed", "Label3_Caption=\"  Jour J \"\r\nLabel1_Caption='Titre'", DesignDate,
         QStringLiteral("Jour J"), QStringLiteral("Titre")},
        {"empty title is empty", "Label1_Caption=", DesignDate, DesignLabel, QString()},
        {"controls trimmed", "Label1_Caption=\"\x01 a\x1F b \x7F\"", DesignDate, DesignLabel,
         QStringLiteral("a\x1F b \x7F")},
        {"Windows-1252 text", "Label3_Caption=\x80 pr\xE9vue \x85", DesignDate,
         QStringLiteral("€ prévue …"), DesignTitle},
        {"long title cut", "Label1_Caption=" + std::string(1500, 'T'), DesignDate, DesignLabel,
         QString(1023, QLatin1Char('T'))},
        {"keys absent", "Other=1", DesignDate, DesignLabel, DesignTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the design texts, so that a text left by the case before cannot
        // pass for a restored one.
        date->setDateText(DesignDate);
        label->setText(DesignLabel);
        title->setText(DesignTitle);
        writeFile("[TForm1]\r\n" + c.section + "\r\n");
        storage->RestoreFormPlacement();
        EXPECT_EQ(date->Text(), c.date);
        EXPECT_EQ(label->text(), c.label);
        EXPECT_EQ(title->text(), c.title);
    }
}

TEST_F(FormStorageTest, TargetDateKeepsTheFieldsSeparatorInEveryLocale) {
    struct Case {
        const char* locale;
        std::string stored;
        const char* shown; // and saved
    };
    // Day, month and year keep their order and only the separator follows the locale: a stored
    // "15/01/2027" shows as "15.01.2027" under de_DE. For ar_EG and fa_IR the expected text keeps
    // the digits 0 to 9 and the slashes.
    const Case cases[] = {
        {"ar_EG", "15/01/2027", "15/01/2027"},
        {"fa_IR", "15/01/2027", "15/01/2027"},
        {"de_DE", "15/01/2027", "15.01.2027"},
        {"hu_HU", "15/01/2027", "15.01.2027"},
        {"nl_NL", "15.01.2027", "15-01-2027"},
        // Saved under another locale, or by a version that wrote a mark
        // Windows-1252 cannot hold as "?": the same date.
        {"fr_FR", "15-01-2027", "15/01/2027"},
        {"fr_FR", "15?01?2027", "15/01/2027"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale + (" " + c.stored));
        // Must come before the field is made, since the field takes its separator from the locale
        // in force.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // A field made under the locale, as the window makes its fields.
        delete date;
        // The old field left its parent's list when it was deleted, so `form` will not delete it
        // twice. The store needs no new binding, as its lambdas read the `date` member.
        date = new widgets::MaskEdit(&form);
        writeFile("[TForm1]\r\nMsqDepart_Text=" + c.stored + "\r\n");
        storage->RestoreFormPlacement();
        EXPECT_EQ(date->Text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(date->date(), (Quantiem::Date{2027, 1, 15}));
        EXPECT_EQ(storage->SaveFormPlacement().outcome, settings::SaveResult::Written);
        // The save writes the text as shown, not as it was stored, so the separator in the file
        // changes with the locale.
        EXPECT_EQ(inifile::IniFile(path).ReadString("TForm1", "MsqDepart_Text", "?"), c.shown);
    }
    // The default locale belongs to the whole process. Other tests expect dates with slashes, so
    // it must not stay at the last case's by accident.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

TEST_F(FormStorageTest, RestoresThePlaceButNeverTheSize) {
    // Taken before the first restore and compared after each case, so a size change in one case
    // could not become the next one's reference.
    const QSize size = form.frameGeometry().size();
    struct Case {
        const char* name;
        std::string section;
        QPoint expected;
    };
    // A run of blanks and commas counts as one separator: in " 31 ,, 41" the second word is 41,
    // not an empty one. With "x,42" only the bad word falls back, so the left edge stays at 120
    // while the top becomes 42.
    const Case cases[] = {
        {"two words", "NormPos=10,20", QPoint(10, 20)},
        {"stored right and bottom ignored", "NormPos=30,40,1000,900", QPoint(30, 40)},
        {"blanks and commas separate", "NormPos= 31 ,, 41", QPoint(31, 41)},
        {"a bad word keeps the current place", "NormPos=x,42", QPoint(120, 42)},
        {"screen-size key preferred", sizeKey("NormPos") + "=50,60\r\nNormPos=1,2", QPoint(50, 60)},
        {"plain key when the screen-size one is empty", sizeKey("NormPos") + "=\r\nNormPos=70,80",
         QPoint(70, 80)},
        {"other screen sizes ignored", "NormPos(1x1)=5,5\r\nNormPos=71,81", QPoint(71, 81)},
        {"no position", "Flags=0", QPoint(120, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fallbacks use the window's current place, so it is put back first; otherwise the
        // expected 120 would depend on the previous case.
        form.setGeometry(120, 80, 300, 200);
        writeFile("[TForm1]\r\n" + c.section + "\r\n");
        storage->RestoreFormPlacement();
        EXPECT_EQ(form.pos(), c.expected);
        EXPECT_EQ(form.frameGeometry().size(), size);
    }
}

TEST_F(FormStorageTest, PositionOffEveryScreenComesBackOntoThePrimaryOne) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // One place beyond the top left corner, one beyond the right edge and one beyond the bottom.
    for (const std::string& place : {"-5000,-5000"s, "100000,10"s, "10,100000"s}) {
        SCOPED_TRACE(place);
        writeFile("[TForm1]\r\nNormPos=" + place + "\r\n");
        storage->RestoreFormPlacement();
        EXPECT_TRUE(area.contains(form.frameGeometry()))
            << form.frameGeometry().x() << "," << form.frameGeometry().y();
    }
    // Wholly on screen is left alone; a top edge above the screen comes back.
    writeFile("[TForm1]\r\nNormPos=10,20\r\n");
    storage->RestoreFormPlacement();
    EXPECT_EQ(form.pos(), QPoint(10, 20));
    writeFile("[TForm1]\r\nNormPos=-100,-50\r\n");
    storage->RestoreFormPlacement();
    // At -100,-50 a 300x200 window still shows 200 by 150 pixels, so it is not lost, yet both
    // edges are brought back. The expected 0,0 takes the available area to start at the origin.
    EXPECT_EQ(form.pos(), QPoint(0, 0));
}

// Added to a left edge of 2147483647, a width of 300 passes the range of an int. The schema bounds
// NormPos to 16777216 either way, which leaves room for such sums and is still off every screen,
// so the window must return as from 100000.
TEST_F(FormStorageTest, PlacesAsFarAsAnIntGoesComeBackLikeAnyFarPlace) {
    // Each extreme place, and where a place merely off the screens in the
    // same direction comes back to.
    const std::pair<std::string, std::string> cases[] = {
        {"2147483647,10", "100000,10"},
        {"10,2147483647", "10,100000"},
        {"-2147483648,10", "-100000,10"},
        {"10,-2147483648", "10,-100000"},
        {"2147483647,2147483647,2147483647,2147483647", "100000,100000"},
        {"-2147483648,-2147483648,-2147483648,-2147483648", "-100000,-100000"},
        {"2147483647,-2147483648,-2147483648,2147483647", "100000,-100000"},
        {"-2147483648,2147483647", "-100000,100000"},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The merely far place is restored first, and where it lands becomes the expected place of the
    // extreme one. Both start from the same geometry, so only the stored numbers differ.
    for (const auto& [extreme, far] : cases) {
        SCOPED_TRACE(extreme);
        writeFile("[TForm1]\r\nNormPos=" + far + "\r\n");
        form.setGeometry(120, 80, 300, 200);
        storage->RestoreFormPlacement();
        const QPoint expected = form.pos();
        writeFile("[TForm1]\r\nNormPos=" + extreme + "\r\n");
        form.setGeometry(120, 80, 300, 200);
        storage->RestoreFormPlacement();
        EXPECT_EQ(form.pos(), expected);
        EXPECT_TRUE(area.contains(form.frameGeometry()));
    }

    // Every placement key at the ends of an int: the window comes back on
    // the screen, and the save writes what is kept as read and the place
    // the window now has.
    writeFile("[TForm1]\r\nFlags=-2147483648\r\nShowCmd=2147483647\r\n"
              "MinMaxPos=-2147483648,2147483647,2147483647,-2147483648\r\n"
              "NormPos=2147483647,2147483647,-2147483648,-2147483648\r\n");
    storage->RestoreFormPlacement();
    EXPECT_TRUE(area.contains(form.frameGeometry()));
    EXPECT_EQ(storage->SaveFormPlacement().outcome, settings::SaveResult::Written);
    const inifile::IniFile file(path);
    EXPECT_EQ(file.ReadString("TForm1", "Flags", "?"), "-2147483648");
    // MinMaxPos has no bounds in the schema, so its first pair is written back in full, unlike
    // NormPos. The second pair, for the maximised window, is replaced by -1,-1 whatever was read.
    EXPECT_EQ(file.ReadString("TForm1", "MinMaxPos", "?"), "-2147483648,2147483647,-1,-1");
    EXPECT_EQ(file.ReadString("TForm1", "NormPos", "?"), normPos());
}

TEST_F(FormStorageTest, FlagsAndMinimisedPositionAreWrittenBackAsRead) {
    // The hexadecimal 0x2 is understood on reading and comes back as a decimal 2. The flags are
    // stored here together with a MinMaxPos; in SaveKeepsEveryByteItDoesNotOwn they stand without
    // one, and there 0 is expected.
    writeFile("[TForm1]\r\nFlags=0x2\r\nMinMaxPos=3,4,5,6\r\n");
    storage->RestoreFormPlacement();
    storage->SaveFormPlacement();
    const inifile::IniFile file(path);
    EXPECT_EQ(file.ReadString("TForm1", "Flags", "?"), "2");
    // The maximised position is always the one just outside the screen.
    EXPECT_EQ(file.ReadString("TForm1", "MinMaxPos", "?"), "3,4,-1,-1");
    EXPECT_EQ(file.ReadString("TForm1", sizeKey("MinMaxPos"), "?"), "3,4,-1,-1");
}

TEST_F(FormStorageTest, ShowCommandSetsTheWindowState) {
    // The values are Windows show commands: 1 is normal, 2 minimised and 3 maximised. The
    // maximised state is set on the window even while it is hidden.
    writeFile("[TForm1]\r\nShowCmd=3\r\n");
    storage->RestoreFormPlacement();
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);

    writeFile("[TForm1]\r\nShowCmd=1\r\n");
    storage->RestoreFormPlacement();
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);

    // Minimised only after the window has been shown.
    writeFile("[TForm1]\r\nShowCmd=2\r\n");
    storage->RestoreFormPlacement();
    EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
    form.show();
    // The minimising is put off until after the show, so the events must run before the state can
    // be checked.
    QApplication::processEvents();
    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
    storage->SaveFormPlacement();
    EXPECT_EQ(inifile::IniFile(path).ReadString("TForm1", "ShowCmd", "?"), "2");
    form.hide();
}

TEST_F(FormStorageTest, SaveKeepsEveryByteItDoesNotOwn) {
    const std::string before = "; settings\r\n"
                               "\r\n"
                               "[Other]\n"
                               "Flags=9\n"
                               "[tform1]\r\n"
                               "  FLAGS = 4 \r\n"
                               "Unknown=keep me\r\n"
                               "NormPos(1x1)=1,2,3,4\r\n"
                               "\r\n"
                               "; trailing comment\r"
                               "[Last]\r\n"
                               "x=\"y\"";
    writeFile(before);
    storage->RestoreFormPlacement();
    storage->SaveFormPlacement();
    const std::string after = fileBytes();
    // Flags is replaced on its own line: the key keeps its capitals and loses the blanks around
    // it. The nine other lines go after the section's last key, before the blank line and the
    // comment. The Flags of [Other], the key of another screen size and the mixed line ends stay
    // as they were.
    const std::string expected = "; settings\r\n"
                                 "\r\n"
                                 "[Other]\n"
                                 "Flags=9\n"
                                 "[tform1]\r\n"
                                 "FLAGS=0\r\n"
                                 "Unknown=keep me\r\n"
                                 "NormPos(1x1)=1,2,3,4\r\n" +
                                 savedLines("ShowCmd") +
                                 "\r\n"
                                 "; trailing comment\r"
                                 "[Last]\r\n"
                                 "x=\"y\"";
    EXPECT_EQ(after, expected);
}

// The store shows nothing itself: a refused write is its result, with the
// file's absolute path, for the window to report.
TEST_F(FormStorageTest, RefusedWriteIsTheResultAndWritesNothing) {
    const std::string before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";
    writeFile(before);
    storage->RestoreFormPlacement();
    // Set after the restore, so the store has read a good file and loses it only while saving.
    spoil = path;
    const settings::SaveResult refused = storage->SaveFormPlacement();

    EXPECT_EQ(refused.outcome, settings::SaveResult::Refused);
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(refused.path, QByteArray::fromStdString(path));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(saves, 0);
    // The store is not marked as saved after a refusal, which is why the destruction below makes
    // another attempt instead of answering NotDue.
    EXPECT_FALSE(storage->Saved());
    // The whole file is written in one go, or not at all.
    EXPECT_EQ(TempFolder::read(path + ".before"), before);

    // The destruction tries once more, and is refused again.
    EXPECT_EQ(storage->SaveAtDestruction().outcome, settings::SaveResult::Refused);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Neither attempt may leave a partial or temporary file in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(path));
}

TEST_F(FormStorageTest, CharactersOutsideWindows1252AreWrittenAsQuestionMarks) {
    storage->RestoreFormPlacement();
    // The euro sign exists in Windows-1252, as 0x80, and is kept; the last three characters do
    // not, and each becomes one "?".
    title->setText(QStringLiteral("Été € ō 中 😀"));
    storage->SaveFormPlacement();
    EXPECT_EQ(inifile::IniFile(path).ReadString("TForm1", "Label1_Caption", ""),
              "\xC9t\xE9 \x80 ? ? ?");
}

TEST_F(FormStorageTest, FileWithUtf8MarkIsReadAndWrittenInUtf8) {
    // The three bytes before the section are the UTF-8 mark, which decides the encoding both ways.
    // The Chinese character below is therefore kept, where a file without the mark would get "?".
    writeFile("\xEF\xBB\xBF[TForm1]\r\nLabel3_Caption=Pr\xC3\xA9vue \xE2\x82\xAC\r\n");
    storage->RestoreFormPlacement();
    EXPECT_EQ(label->text(), QStringLiteral("Prévue €"));
    title->setText(QStringLiteral("Été 中"));
    storage->SaveFormPlacement();
    EXPECT_EQ(inifile::IniFile(path).ReadString("TForm1", "Label1_Caption", ""),
              "\xC3\x89t\xC3\xA9 \xE4\xB8\xAD");
}

// Starts with the byte-order mark FF FE, then puts the low byte of each unit first: "é", U+00E9,
// becomes E9 00. A surrogate pair needs no special care, as its two halves are written as two
// units.
std::string utf16le(const QString& text) {
    std::string bytes = "\xFF\xFE";
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

TEST_F(FormStorageTest, FileInUtf16IsReadAndWrittenInUtf16) {
    const QString before = QStringLiteral("; à garder\r\n[TForm1]\r\nLabel3_Caption=Prévue €\r\n");
    writeFile(utf16le(before));
    storage->RestoreFormPlacement();
    EXPECT_EQ(label->text(), QStringLiteral("Prévue €"));
    title->setText(QStringLiteral("Été 中 😀"));
    storage->SaveFormPlacement();

    // The ten writes on the same text in UTF-8, then all of it in UTF-16LE.
    std::string expected = "\xEF\xBB\xBF" + before.toStdString();
    // Replays the save with setValue, one key on the result of the one before, since the place of
    // an added line depends on those already there.
    for (const auto& [key, value] : tenKeys(ascii))
        expected = inifile::setValue(expected, "TForm1", key, value);
    // The three bytes of the UTF-8 mark are dropped, as utf16le puts its own mark in front.
    EXPECT_EQ(fileBytes(), utf16le(QString::fromStdString(expected.substr(3))));

    // Read back as it was written.
    title->setText(DesignTitle);
    // The title was set back to the design text just before, so the emoji can only come from the
    // file.
    storage->RestoreFormPlacement();
    EXPECT_EQ(title->text(), QStringLiteral("Été 中 😀"));
}

// Another process keeps the file locked: the close waits for it once, at
// most the lock wait, and finds it busy; the save at the destruction does
// not wait again and finds it busy too. The file is untouched.
TEST_F(FormStorageTest, ALockHeldElsewhereIsWaitedForOnce) {
    const std::string before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";
    writeFile(before);
    storage->RestoreFormPlacement();
    LockHolder holder(path);
    // Stops the test when the lock was not obtained, as the times and outcomes below would then
    // mean nothing.
    ASSERT_TRUE(holder.holding());

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const settings::SaveResult atClose = storage->SaveFormPlacement();
    const auto closed = Clock::now();
    const settings::SaveResult atDestruction = storage->SaveAtDestruction();
    const auto ended = Clock::now();
    holder.release();

    EXPECT_GE(closed - started, inifile::LockWait);
    EXPECT_LT(closed - started, inifile::LockWait + std::chrono::seconds(1));
    // Well under a new full wait, which shows that the destruction gave up at once.
    EXPECT_LT(ended - closed, std::chrono::milliseconds(500));
    EXPECT_EQ(atClose.outcome, settings::SaveResult::Busy);
    EXPECT_EQ(atDestruction.outcome, settings::SaveResult::Busy);
    // Busy counts as a failure just as Refused does, so the window has something to report, with
    // the file's path.
    EXPECT_TRUE(atDestruction.failed());
    EXPECT_EQ(atDestruction.path, QByteArray::fromStdString(path));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(fileBytes(), before);
}

// Where the platform cannot place windows (Wayland), a save keeps the
// stored placement keys as they are and writes the texts only.
TEST_F(FormStorageTest, WithoutPlacingWindowsTheStoredPlacementIsKept) {
    const std::string placement = "[TForm1]\r\nFlags=0\r\nShowCmd=1\r\n" + sizeKey("NormPos") +
                                  "=300,200,672,404\r\nNormPos=300,200,672,404\r\nVisible=1\r\n";
    writeFile(placement);
    // Set before the restore, so that neither the restore nor the save deals with the placement.
    storage->PlacesWindows = false;
    storage->RestoreFormPlacement();
    // A place that would show in the file if the save wrote any placement key.
    form.move(-3, -30);
    title->setText(QStringLiteral("Sous Wayland"));
    EXPECT_EQ(storage->SaveFormPlacement().outcome, settings::SaveResult::Written);
    // The placement lines stay byte for byte, Visible=1 included, though a close save would
    // otherwise write 0 there. The three texts follow them.
    EXPECT_EQ(fileBytes(), placement + "MsqDepart_Text=01/04/2001\r\n"
                                       "Label3_Caption=Date pr\xE9vue pour la Retraite :\r\n"
                                       "Label1_Caption=Sous Wayland\r\n");

    // A first save there writes no placement at all.
    std::filesystem::remove(path);
    // Makes a save due again after the successful one above. With no file to read, the title stays
    // "Sous Wayland", and that is what the new file receives.
    storage->RestoreFormPlacement();
    storage->SaveAtDestruction();
    EXPECT_EQ(fileBytes(), "[TForm1]\r\nMsqDepart_Text=01/04/2001\r\n"
                           "Label3_Caption=Date pr\xE9vue pour la Retraite :\r\n"
                           "Label1_Caption=Sous Wayland\r\n");
}

// Start and close cycles, each with a fresh window as a new run has: the
// stored normal rectangle comes back unchanged, maximised or not.
TEST_F(FormStorageTest, NormalRectangleNeverDriftsWhateverTheShowCommand) {
    for (const char* showCmd : {"1", "2", "3"}) {
        SCOPED_TRACE(showCmd);
        // Only a left and a top are stored. The first save adds the right and bottom from the
        // window's own size, and the later cycles must give back those same four numbers.
        writeFile("[TForm1]\r\nShowCmd="s + showCmd + "\r\nNormPos=145,126\r\n");
        std::string first;
        // An error of a frame's width at each start would add up from cycle to cycle, so several
        // are run.
        for (int cycle = 0; cycle < 4; ++cycle) {
            QWidget window;
            window.setGeometry(120, 80, 300, 200);
            // This store has no texts bound to it, so only the placement is under test.
            FormStorage store(&window);
            store.IniFileName = QByteArray::fromStdString(path);
            store.RestoreFormPlacement();
            window.show();
            QApplication::processEvents();
            store.SaveFormPlacement();
            const std::string saved = inifile::IniFile(path).ReadString("TForm1", "NormPos", "?");
            // The comma after 126 matters: without it, a top of 1267 would pass too.
            EXPECT_TRUE(saved.starts_with("145,126,")) << saved;
            if (cycle == 0)
                first = saved;
            EXPECT_EQ(saved, first) << cycle;
        }
    }
}

TEST_F(FormStorageTest, BadFilesRestoreAndTheNextSaveIsRight) {
    // A fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage(4096, '\0');
    for (char& c : garbage)
        c = char(random());
    // Room left for the ten keys under the size bound.
    const std::string hugeLine(inifile::MaxFileSize - 4096, 'L');
    struct Case {
        const char* name;
        std::string file;
        std::string minMax = "-1,-1,-1,-1";
    };
    // The literal with NUL bytes needs its `s` suffix, or the string would end at the first NUL.
    // In the last case the bad words of MinMaxPos become 0, whereas those of NormPos keep the
    // window's current place; hence its own minMax of "0,0,-1,-1".
    const Case cases[] = {
        {"binary garbage", garbage},
        {"NUL bytes", "[TForm1]\0\r\nLabel1_Caption=a\0b\r\n\0\0[TForm1]\r\nx=\0"s},
        {"a line near the size bound",
         "[TForm1]\r\nLabel1_Caption=" + hugeLine + "\r\n[X]\r\ny=1\r\n"},
        {"LF line ends", "[A]\nk=1\n[TForm1]\nLabel3_Caption=Fin\nNormPos=10,20\n"},
        {"CR line ends", "[A]\rk=1\r[TForm1]\rLabel3_Caption=Fin\rNormPos=10,20\r"},
        {"no final line break", "[TForm1]\r\nMsqDepart_Text=15/06/2001"},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF[TForm1]\r\nLabel3_Caption=Pr\xC3\xA9vue \xE2\x82\xAC\r\n"},
        {"duplicated sections and keys",
         "[TForm1]\r\nFlags=1\r\nFlags=2\r\n[TFORM1]\r\nLabel1_Caption=no\r\n"},
        {"title of 5000 characters", "[TForm1]\r\nLabel1_Caption=" + std::string(5000, 'T')},
        {"target date 99/99/9999", "[TForm1]\r\nMsqDepart_Text=99/99/9999\r\n"},
        {"target date abc", "[TForm1]\r\nMsqDepart_Text=abc\r\n"},
        {"empty target date", "[TForm1]\r\nMsqDepart_Text=\r\n"},
        {"placement words of garbage",
         "[TForm1]\r\nNormPos=\xFF,,99999999999,-\r\nMinMaxPos=a,b\r\nShowCmd=0x\r\n", "0,0,-1,-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        date->setDateText(DesignDate);
        label->setText(DesignLabel);
        title->setText(DesignTitle);
        form.setGeometry(120, 80, 300, 200);
        writeFile(c.file);
        storage->RestoreFormPlacement();
        EXPECT_LE(title->text().size(), 1023);
        EXPECT_EQ(storage->SaveFormPlacement().outcome, settings::SaveResult::Written);

        // The save is exactly the ten writes on the old bytes: nothing else
        // is lost or added.
        const bool utf8 = inifile::hasUtf8Bom(c.file);
        const auto text = [utf8](const QString& value) { return utf8 ? ascii(value) : cp(value); };
        // Taken after the restore, so the expected texts are what the controls made of the file: a
        // title of 5000 characters counts here as its first 1023.
        const auto keys = tenKeys(text, c.minMax);
        std::string expected = c.file;
        for (const auto& [key, value] : keys)
            expected = inifile::setValue(expected, "TForm1", key, value);
        const std::string after = fileBytes();
        // Compared inside EXPECT_TRUE so that a failure prints a length and not two whole files,
        // one of which is near the size bound.
        EXPECT_TRUE(after == expected) << "file differs, " << after.size() << " bytes";

        // Whatever the file held, the ten keys now read back right.
        const inifile::IniFile file(path);
        for (const auto& [key, value] : keys)
            EXPECT_EQ(file.ReadString("TForm1", key, "<none>"), value) << key;
        // A second restore of what was saved gives the same texts back.
        const QString savedTitle = title->text();
        // Reading back the store's own output must change nothing more: a title already cut or
        // trimmed stays as it is.
        storage->RestoreFormPlacement();
        EXPECT_EQ(title->text(), savedTitle);
    }
}

} // namespace
