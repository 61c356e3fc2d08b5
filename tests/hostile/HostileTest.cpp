// Hostile settings files, settings paths and texts, run through the whole
// life of the main window: start, a few ticks, the edit boxes, close.
#include "dialogs/Unit3.h"
#include "inifile/IniFile.h"
#include "main_window/tests/MainWindowFixture.h"
#include "services/DateText.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TestUsers.h"
#include "widgets/Controls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

const QString Markup = QStringLiteral("<b>x</b><img src=x>");

class Hostile : public FreshMainWindow {
  protected:
    void TearDown() override {
        closeWindow();
        FreshMainWindow::TearDown();
    }

    // Start as the program does: the window and its input box, then the
    // first showing that restores the settings and refreshes.
    void start(const QString& path) {
        create(path);
        BtnBottomDlg = new TBtnBottomDlg(form.get());
        form->show();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
        for (int i = 0; i < 50; ++i)
            form->Timer1->trigger();
        form->Timer2->trigger();
        QCoreApplication::processEvents();
    }
    void closeWindow() {
        BtnBottomDlg = nullptr;
        form.reset();
    }
    // The close button: saves, leaves the top, ends with code 0.
    void closeByButton() {
        form->Button2Click();
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        exitCodes.clear();
        closeWindow();
    }
};

TEST_F(Hostile, BadSettingsFilesStartAndClose) {
    std::mt19937 random(11);
    std::string garbage(8192, '\0');
    for (char& c : garbage)
        c = char(random());
    struct Case {
        const char* name;
        std::string file;
        bool badTarget = false;
    };
    const Case cases[] = {
        {"binary garbage", garbage},
        {"NUL bytes", "[TForm1]\0\r\nLabel1_Caption=a\0b\r\n\0\0[TForm1]\r\nLabel3_Caption=\0"s},
        {"a line near the size bound",
         "[TForm1]\r\nLabel1_Caption=" + std::string(inifile::MaxFileSize - 4096, 'L') + "\r\n"},
        {"LF line ends", "[TForm1]\nLabel3_Caption=Fin\nMsqDepart_Text=15/06/2001\n"},
        {"CR line ends", "[TForm1]\rLabel3_Caption=Fin\rMsqDepart_Text=15/06/2001\r"},
        {"no final line break", "[TForm1]\r\nMsqDepart_Text=15/06/2001"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[TForm1]\r\nLabel3_Caption=Pr\xC3\xA9vue\r\n"},
        {"duplicated sections and keys",
         "[TForm1]\r\nLabel1_Caption=a\r\nLabel1_Caption=b\r\n[TForm1]\r\nLabel1_Caption=c\r\n"},
        {"title of 5000 characters", "[TForm1]\r\nLabel1_Caption=" + std::string(5000, 'T')},
        {"target 99/99/9999", "[TForm1]\r\nMsqDepart_Text=99/99/9999\r\n", true},
        {"target abc", "[TForm1]\r\nMsqDepart_Text=abc\r\n", true},
        {"empty target", "[TForm1]\r\nMsqDepart_Text=\r\n", true},
        {"placement of garbage", "[TForm1]\r\nNormPos=\xFF,,99999999999,-\r\nShowCmd=-7\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        writeBytes(iniPath, c.file);
        start(iniPath);

        // A bad target is reported once, as plain text, and stops nothing
        // but the banner; anything else starts the countdown.
        EXPECT_EQ(boxes.shown.size(), c.badTarget ? 1u : 0u);
        EXPECT_EQ(form->Timer1->Enabled(), !c.badTarget);
        EXPECT_TRUE(form->Timer2->Enabled());
        EXPECT_LE(form->Label1->text().size(), 1023);
        EXPECT_TRUE(form->isVisible());

        // A bad target makes the close query refuse, as a typed one would;
        // a good one lets the window close and save.
        if (c.badTarget)
            form->MsqDepart->setDateText(QStringLiteral("01/04/2001"));
        closeByButton();
        const QByteArray saved = readBytes(iniPath);
        EXPECT_TRUE(saved.contains("Visible=0")) << saved.size() << " bytes";
        // The next start reads back what was saved, with nothing reported.
        boxes.shown.clear();
        start(iniPath);
        EXPECT_TRUE(boxes.shown.empty());
        closeByButton();
    }
}

TEST_F(Hostile, SettingsPathsOfEveryKind) {
    const QString other = dir.filePath(QStringLiteral("autre.ini"));
    struct Case {
        const char* name;
        std::function<QString()> prepare;
        bool saves;
    };
    const Case cases[] = {
        {"a file of 0 bytes",
         [&] {
             writeBytes(iniPath, "");
             return iniPath;
         },
         true},
        {"a directory",
         [&] {
             const QString path = dir.filePath(QStringLiteral("dossier.ini"));
             QDir().mkpath(path);
             return path;
         },
         false},
        {"a symbolic link to another file",
         [&] {
             const QString link = dir.filePath(QStringLiteral("lien.ini"));
             writeBytes(other, "[TForm1]\r\nLabel1_Caption=Par le lien\r\n");
             QFile::link(other, link);
             return link;
         },
         true},
        {"blanks and non-ASCII letters in the path",
         [&] {
             const QString folder = dir.filePath(QStringLiteral("dossier à blancs ÿ €"));
             QDir().mkpath(folder);
             return folder + QStringLiteral("/zolvar été.ini");
         },
         true},
        {"a folder that is a file (no one may write there, root included)",
         [&] {
             writeBytes(dir.filePath(QStringLiteral("pas-un-dossier")), "x");
             return dir.filePath(QStringLiteral("pas-un-dossier/zolvar.ini"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        const QString path = c.prepare();
        start(path);
        EXPECT_TRUE(boxes.shown.empty()) << "nothing to report at start-up";
        form->MsqDepart->setDateText(QStringLiteral("15/06/2030"));
        form->Button2Click();
        closeWindow();
        if (c.saves) {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_TRUE(readBytes(path).contains("MsqDepart_Text=15/06/2030"));
        } else {
            // A refused write is reported, as plain text, and the window
            // still ends.
            ASSERT_FALSE(boxes.shown.empty());
            EXPECT_FALSE(boxes.shown.front().text.isEmpty());
        }
        exitCodes.clear();
    }
    // The link was read through.
    start(dir.filePath(QStringLiteral("lien.ini")));
    EXPECT_EQ(widgets::windowCaption(form.get()), QStringLiteral("Par le lien"));
}

// Run as an ordinary user (one made for the tests when they run as root,
// as CI does, since root writes anything): a read-only settings file, and a file
// in a read-only folder, are reported at the close and again at the
// destruction, and left untouched.
TEST_F(Hostile, NotWritableSettingsAreReportedTwiceAndLeftUntouched) {
    const bool root = ::geteuid() == 0;
    const testusers::Account& user = testusers::user();
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    const std::string before = "[TForm1]\r\nLabel1_Caption=Avant\r\n";
    struct Case {
        const char* name;
        QFileDevice::Permissions folder;
        QFileDevice::Permissions file;
    };
    const auto rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    const Case cases[] = {
        {"read-only file", rx | QFileDevice::WriteOwner, QFileDevice::ReadOwner},
        {"read-only folder", rx, QFileDevice::ReadOwner | QFileDevice::WriteOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name).replace(' ', '-'));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/zolvar.ini");
        writeBytes(path, before);
        QFile::setPermissions(path, c.file);
        QFile::setPermissions(folder, c.folder);
        if (root) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user.uid, user.gid), 0);
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), user.uid, user.gid), 0);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 ||
                         ::setuid(user.uid) != 0))
                ::_exit(100);
            start(path);
            form->Button2Click();
            closeWindow();
            const QString refused = QStringLiteral("Ne peut écrire dans ") + path + ".";
            int shown = 0;
            for (const auto& box : boxes.shown)
                shown += box.title == QStringLiteral("Zolvar") && box.text == refused;
            ::_exit(exitCodes == std::vector<int>{0} ? shown : 50 + shown);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << "refusals shown (50 and more: no exit code 0)";
        QFile::setPermissions(folder, rx | QFileDevice::WriteOwner);
        EXPECT_EQ(readBytes(path).toStdString(), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("zolvar.ini")});
    }
}

// What is no settings file of ours: the window shows at once with the
// defaults, and the close reports the file as one that cannot be written
// (again at the destruction) and leaves it as it is.
TEST_F(Hostile, SpecialFilesAndOversizeFilesShowTheWindowAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
        {"a link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a link to /dev/urandom",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/urandom", path); }},
        {"a file of 10 MB",
         [](const std::string& path) {
             std::FILE* file = std::fopen(path.c_str(), "wb");
             std::fputs("[TForm1]\r\nLabel1_Caption=Trop grand\r\n", file);
             std::fseek(file, 10 << 20, SEEK_SET);
             std::fputc('x', file);
             std::fclose(file);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        const QString path = dir.filePath(QStringLiteral("special%1.ini").arg(n++));
        const std::string name = QFile::encodeName(path).toStdString();
        c.make(name);
        const bool regular = std::filesystem::is_regular_file(name);
        const auto size = regular ? std::filesystem::file_size(name) : 0;

        const auto started = std::chrono::steady_clock::now();
        start(path);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(widgets::windowCaption(form.get()), QStringLiteral("Zolvar !"));

        form->Button2Click();
        closeWindow();
        const QString refused = QStringLiteral("Ne peut écrire dans ") + path + ".";
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].text, refused);
        EXPECT_EQ(boxes.shown[1].text, refused);
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        exitCodes.clear();
        if (regular) {
            EXPECT_EQ(std::filesystem::file_size(name), size);
        } else {
            EXPECT_FALSE(std::filesystem::is_regular_file(name));
        }
    }
}

// Another process keeps the settings file locked: the end of the program
// waits for it once, a few seconds at most, and the file is untouched.
TEST_F(Hostile, ALockHeldByAnotherProcessDelaysTheEndOnce) {
    const std::string before = "[TForm1]\r\nLabel1_Caption=Verrou\r\n";
    writeBytes(iniPath, before);
    start(iniPath);
    LockHolder holder(std::string(QFile::encodeName(iniPath).constData()));
    ASSERT_TRUE(holder.holding());

    const auto started = std::chrono::steady_clock::now();
    form->Button2Click();
    closeWindow();
    const auto took = std::chrono::steady_clock::now() - started;
    holder.release();

    EXPECT_LT(took, inifile::LockWait + std::chrono::seconds(1));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    exitCodes.clear();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(readBytes(iniPath).toStdString(), before);
}

TEST_F(Hostile, MarkupShowsLiterallyEverywhere) {
    writeBytes(iniPath, "[TForm1]\r\nLabel1_Caption=" + Markup.toStdString() +
                            "\r\nLabel3_Caption=" + Markup.toStdString() + "\r\n");
    start(iniPath);

    // Title bar and labels.
    EXPECT_EQ(widgets::windowCaption(form.get()), Markup);
    EXPECT_EQ(form->Label3->text(), Markup);
    EXPECT_EQ(form->Label3->textFormat(), Qt::PlainText);
    EXPECT_EQ(form->Label1->textFormat(), Qt::PlainText);

    // No tooltip of any window can be taken for rich text.
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_FALSE(Qt::mightBeRichText(widget->toolTip()))
            << widget->objectName().toStdString() << ": " << widget->toolTip().toStdString();

    // The input box shows the old label and title as typed text, under a
    // plain prompt.
    for (void (TForm1::*edit)() : {&TForm1::Label3DblClick, &TForm1::FormDblClick}) {
        QString shown;
        Qt::TextFormat promptFormat = Qt::RichText;
        QTimer::singleShot(0, [&] {
            shown = BtnBottomDlg->TxtSaisie->text();
            promptFormat = BtnBottomDlg->LblSaisie->textFormat();
            BtnBottomDlg->reject();
        });
        (form.get()->*edit)();
        EXPECT_EQ(shown, Markup);
        EXPECT_EQ(promptFormat, Qt::PlainText);
    }
    EXPECT_EQ(widgets::windowCaption(form.get()), Markup);
    EXPECT_EQ(form->Label3->text(), Markup);

    // The real message box shows outside text as plain text.
    services::resetServices();
    QString boxText;
    Qt::TextFormat boxFormat = Qt::RichText;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            boxFormat = box->textFormat();
            box->accept();
        }
    });
    services::current().messages->error(form.get(), QStringLiteral("Zolvar"),
                                        Markup + QStringLiteral(" n'est pas une date valide"));
    EXPECT_EQ(boxText, Markup + QStringLiteral(" n'est pas une date valide"));
    EXPECT_EQ(boxFormat, Qt::PlainText);
    fakes::PlatformFixture::SetUp();

    // Saved and read back unchanged.
    closeByButton();
    start(iniPath);
    EXPECT_EQ(widgets::windowCaption(form.get()), Markup);
    EXPECT_EQ(form->Label3->text(), Markup);
}

TEST_F(Hostile, EscAndRefreshOnOddFieldTexts) {
    start(iniPath);
    struct Case {
        QString typed;
        QString afterEsc;
        bool valid;
    };
    // Texts the program itself may set (start-up, rollover) or that a mask
    // lets through half typed.
    const Case cases[] = {
        {QStringLiteral("15/08/1750"), QStringLiteral("15/08/1800"), true},
        {QStringLiteral("29/02/1600"), QStringLiteral("29/02/1800"), false},
        {QStringLiteral("01/01/0000"), QStringLiteral("01/01/1800"), true},
        {QStringLiteral("31/12/9999"), QStringLiteral("31/12/9999"), true},
        {QStringLiteral("99/99/9999"), QStringLiteral("99/99/9999"), false},
        {QStringLiteral("__/__/____"), QStringLiteral("__/__/____"), false},
        {QStringLiteral("1_/01/1700"), QStringLiteral("1_/01/1700"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        boxes.shown.clear();
        form->MsqDepart->setDateText(c.typed);
        form->FormKeyDown(Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(form->MsqDepart->Text(), c.afterEsc);
        form->Button1Click();
        EXPECT_EQ(boxes.shown.size(), c.valid ? 0u : 1u);
        for (int i = 0; i < 5; ++i)
            form->Timer1->trigger();
    }
    // From 14/12/2000 to the last day of 9999.
    form->MsqDepart->setDateText(QStringLiteral("31/12/9999"));
    form->Button1Click();
    EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 2921591 ..."));
}

} // namespace
