// Start-up and closing of the main window: first showing, stored texts, saves.
#include "main_window/tests/MainWindowFixture.h"
#include "services/DateText.h"

#include <QDir>
#include <QFileInfo>

// The life of the main window from its creation to its close, with a
// settings file in a folder of the test's own.
class Startup : public FreshMainWindow {
  protected:
    void start() {
        create();
        showActive();
    }
    void writeSettings(const QByteArray& bytes) {
        writeBytes(iniPath, std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
    QByteArray settings() const { return readBytes(iniPath); }
};

TEST_F(Startup, CreationPreparesButShowsAndStartsNothing) {
    create();
    EXPECT_TRUE(form->FormStorage1->IniFileName.endsWith(".ini"));
    EXPECT_EQ(DateLancement, QDate(2000, 12, 14));
    EXPECT_EQ(form->toolTip(), QStringLiteral("jeudi, 14/12/2000"));
    EXPECT_TRUE(PremiereAide && PremierLibelle && PremierTitre);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_FALSE(form->Timer2->Enabled());
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("__/__/____"));
    EXPECT_TRUE(topmost.switches.empty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Startup, FirstShowingWithoutSettingsUsesTheDesignTexts) {
    start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zolvar !"));
    EXPECT_EQ(form->MsqDate->Text(), QStringLiteral("14/12/2000"));
    EXPECT_EQ(form->MsqDepart->Text(), QStringLiteral("01/04/2001"));
    EXPECT_EQ(form->Label3->text(), QStringLiteral("Date prévue pour la Retraite :"));
    EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 108 ..."));
    EXPECT_TRUE(topmost.state);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_FALSE(form->AnalogClock1->secondTimer().Enabled()) << "moved by the banner's tick";
    EXPECT_TRUE(form->Timer2->Enabled());
    EXPECT_EQ(form->RxGIFAnimator1->FrameIndex(), 13);
    EXPECT_EQ(QApplication::focusWidget(), form->MsqDepart);
    EXPECT_FALSE(QFile::exists(iniPath)) << "nothing is written before a close";
}

TEST_F(Startup, StoredTextsAreInPlaceAtTheFirstShowing) {
    // The file is in Windows-1252: 0xEB is "ë".
    writeSettings("[TForm1]\r\nMsqDepart_Text=24/12/2000\r\nLabel3_Caption=  No\xEBl :  \r\n"
                  "Label1_Caption=Avant No\xEBl\r\n");
    start();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Avant Noël"));
    EXPECT_EQ(form->Label3->text(), QStringLiteral("Noël :"));
    EXPECT_EQ(MessageDefil, QStringLiteral("Nombre de jours avant le jour J = 10 ..."));
}

TEST_F(Startup, InvalidStoredTargetIsReportedAndTheMascotStillStarts) {
    writeSettings("[TForm1]\r\nMsqDepart_Text=31/04/2001\r\n");
    start();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("31/04/2001 n'est pas une date valide"));
    EXPECT_EQ(MessageDefil, QString());
    EXPECT_FALSE(topmost.state);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_TRUE(form->AnalogClock1->secondTimer().Enabled()) << "no banner: its own time";
    EXPECT_TRUE(form->Timer2->Enabled());
    EXPECT_EQ(form->RxGIFAnimator1->FrameIndex(), 13);
}

TEST_F(Startup, CloseSavesThenLeavesTheTopThenEnds) {
    start();
    form->MsqDepart->setDateText("15/06/2030");
    form->MsqDate->setDateText("01/01/2020"); // the date of origin is never stored
    bool fileWrittenBeforeTopmostOff = false;
    topmost.onSwitch = [&](bool on) {
        if (!on && settings().contains("MsqDepart_Text=15/06/2030"))
            fileWrittenBeforeTopmostOff = true;
    };
    topmost.log = &log;
    log.clear();

    form->Button2Click();

    EXPECT_EQ(log, (QStringList{"topmost:on", "topmost:off"}));
    EXPECT_TRUE(fileWrittenBeforeTopmostOff);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_FALSE(form->Timer2->Enabled());
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    const QByteArray saved = settings();
    EXPECT_TRUE(saved.startsWith("[TForm1]\r\n"));
    EXPECT_FALSE(saved.contains("01/01/2020"));
    EXPECT_TRUE(saved.contains("Visible=0\r\n"));

    // The destruction that follows saves no second time.
    QFile::remove(iniPath);
    form.reset();
    EXPECT_FALSE(QFile::exists(iniPath));
    topmost.onSwitch = nullptr;
}

TEST_F(Startup, RefusedCloseLeavesTheFileAndTheWindowAlone) {
    writeSettings("; mine\r\n[TForm1]\r\nMsqDepart_Text=01/04/2001\r\n");
    const QByteArray before = settings();
    start();
    form->MsqDepart->setDateText("31/02/2001");

    EXPECT_FALSE(form->close());

    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(settings(), before);
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_TRUE(form->isVisible());

    form->MsqDepart->setDateText("28/02/2001");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_TRUE(settings().contains("MsqDepart_Text=28/02/2001\r\n"));
    EXPECT_TRUE(settings().startsWith("; mine\r\n"));
}

TEST_F(Startup, EndOfLoopWithoutCloseSavesAtDestructionWithoutDateCheck) {
    start();
    form->MsqDepart->setDateText("31/02/2001");
    boxes.shown.clear();
    form.reset();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(settings().contains("MsqDepart_Text=31/02/2001\r\n"));
    EXPECT_TRUE(settings().contains("Visible=1\r\n"));
}

TEST_F(Startup, EndOfSessionAsksTheCloseQuery) {
    start();
    form->MsqDepart->setDateText("31/02/2001");
    EXPECT_FALSE(form->QueryEndSession());
    EXPECT_FALSE(QFile::exists(iniPath));
    form->MsqDepart->setDateText("28/02/2001");
    EXPECT_TRUE(form->QueryEndSession());
    EXPECT_TRUE(settings().contains("MsqDepart_Text=28/02/2001\r\n"));
    EXPECT_TRUE(exitCodes.empty()) << "the session ends the process, not the handler";
}

// A file the close cannot write is reported once the save has failed and
// before the program ends; the destruction tries again and reports again.
// The text names the file and ends with a full stop unless its last
// character sorts before one.
TEST_F(Startup, RefusedSaveIsReportedBeforeTheEnd) {
    struct Case {
        const char* name;
        QString folder;
        QString stop;
    };
    const Case cases[] = {
        {"an ordinary name", QStringLiteral("zolvar.ini"), QStringLiteral(".")},
        {"a name ending with a dash", QStringLiteral("réglages-"), QString()},
        {"a name ending with a full stop", QStringLiteral("réglages."), QString()},
        {"a name ending with a digit", QStringLiteral("réglages0"), QStringLiteral(".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder where the file should be: read as no file, never written.
        iniPath = dir.filePath(c.folder);
        ASSERT_TRUE(QDir().mkpath(iniPath));
        boxes.shown.clear();
        log.clear();
        boxes.log = &log;
        endProcess = [this](int code) {
            log << QStringLiteral("end");
            exitCodes.push_back(code);
        };
        start();
        form->Button2Click();
        form.reset();

        const QString refused = QStringLiteral("Ne peut écrire dans ") + iniPath + c.stop;
        EXPECT_EQ(log, (QStringList{"box:" + refused, "end", "box:" + refused}));
        ASSERT_EQ(boxes.shown.size(), 2u);
        for (const fakes::ShownBox& box : boxes.shown) {
            EXPECT_EQ(box.title, QStringLiteral("Zolvar"));
            EXPECT_EQ(box.parent, nullptr);
        }
        EXPECT_TRUE(QFileInfo(iniPath).isDir());
    }
}

// The end of a session that may not ask: the save skips the date check,
// no box shows from then on (a refused write included) until the end is
// cancelled, and "Die" ends the loops with no second save.
TEST_F(Startup, EndOfSessionWithoutAskingShowsNothing) {
    start();
    form->MsqDepart->setDateText("31/02/2001");
    boxes.shown.clear();

    form->saveWithoutAsking();
    EXPECT_TRUE(settings().contains("MsqDepart_Text=31/02/2001\r\n"));
    EXPECT_TRUE(settings().contains("Visible=0\r\n"));
    const int beeps = beeper.count;
    form->Button1Click();
    EXPECT_EQ(beeper.count, beeps + 1) << "the bell still rings";
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(exitCodes.empty()) << "the session's \"Die\" ends the program";

    form->askAgain();
    form->Button1Click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("31/02/2001 n'est pas une date valide"));

    boxes.shown.clear();
    form->saveWithoutAsking();
    form->endWithoutAsking();
    EXPECT_TRUE(form->endedWithoutAsking());
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    QFile::remove(iniPath);
    form.reset();
    EXPECT_FALSE(QFile::exists(iniPath)) << "saved once";
    EXPECT_TRUE(boxes.shown.empty());
}

// "Die" with no save before it, or after a save that was refused: the
// destruction saves without a date check and reports nothing.
TEST_F(Startup, DieSavesAtTheDestructionAndReportsNothing) {
    start();
    form->MsqDepart->setDateText("31/02/2001");
    form->endWithoutAsking();
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    form.reset();
    EXPECT_TRUE(settings().contains("MsqDepart_Text=31/02/2001\r\n"));
    EXPECT_TRUE(settings().contains("Visible=1\r\n"));

    iniPath = dir.filePath(QStringLiteral("dossier"));
    ASSERT_TRUE(QDir().mkpath(iniPath));
    start();
    boxes.shown.clear();
    form->saveWithoutAsking();
    form->endWithoutAsking();
    form.reset();
    EXPECT_TRUE(boxes.shown.empty());
}
