// Start-up and closing of the main window: first showing, stored texts, saves.
#include "DateText.h"
#include "MainWindowFixture.h"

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
    EXPECT_TRUE(form->FormStorage1->IniFileName.endsWith(QStringLiteral(".ini")));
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
