// The end-to-end tests' copy of the program's facts (tests/e2e/program.py,
// which cannot include C++) against the program itself: its windows' titles
// and the spots the tests click.
#include "dialogs/Aide.h"
#include "dialogs/Unit3.h"
#include "dialogs/Vevar.h"
#include "dialogs/tests/ModalDriver.h"
#include "main_window/tests/MainWindowFixture.h"
#include "services/Services.h"
#include "widgets/WindowCaption.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// program.py's facts (its upper-case names), as Python reads them.
QJsonObject programFacts() {
    QProcess python;
    python.setWorkingDirectory(QStringLiteral(ZOLVAR_SOURCE_DIR "/tests/e2e"));
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, program; print(json.dumps({k: v for k, v in "
                                 "vars(program).items() if k.isupper()}))")});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QPoint spot(const QJsonValue& value) {
    const QJsonArray pair = value.toArray();
    return {pair.at(0).toInt(), pair.at(1).toInt()};
}

class ProgramFacts : public MainWindowFixture {
  protected:
    void TearDown() override {
        Form2 = nullptr;
        BtnBottomDlg = nullptr;
        Form4 = nullptr;
        MainWindowFixture::TearDown();
    }

    // The input box's caption for one of the two edits; Escape closes it.
    QString boxCaption(void (TForm1::*edit)()) {
        QString caption;
        ModalDriver driver([&](QDialog* box) {
            caption = windowCaption(box);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        (form.get()->*edit)();
        return caption;
    }

    // Whether a click at `at` in the main window lands on `control`.
    bool lands(QPoint at, const QWidget* control) const {
        const QWidget* hit = form->childAt(at);
        return hit && (hit == control || control->isAncestorOf(hit));
    }
};

TEST_F(ProgramFacts, TitlesAreTheWindowsOwn) {
    const QJsonObject facts = programFacts();
    ASSERT_FALSE(facts.isEmpty()) << "program.py could not be read with python3";
    EXPECT_EQ(facts[QStringLiteral("MAIN")].toString(), windowCaption(form.get()));
    EXPECT_EQ(facts[QStringLiteral("APPLICATION")].toString(), services::kApplicationTitle);
    EXPECT_EQ(facts[QStringLiteral("HELP")].toString(), windowCaption(new TForm2(form.get())));
    EXPECT_EQ(facts[QStringLiteral("VEVAR")].toString(), windowCaption(new TForm4(form.get())));
    EXPECT_EQ(facts[QStringLiteral("LABEL_BOX")].toString(), boxCaption(&TForm1::Label3DblClick));
    EXPECT_EQ(facts[QStringLiteral("TITLE_BOX")].toString(), boxCaption(&TForm1::FormDblClick));
}

TEST_F(ProgramFacts, SpotsLandOnTheirControls) {
    const QJsonObject facts = programFacts();
    ASSERT_FALSE(facts.isEmpty()) << "program.py could not be read with python3";
    EXPECT_TRUE(lands(spot(facts[QStringLiteral("MASCOT_CENTRE")]), form->RxGIFAnimator1));
    EXPECT_TRUE(lands(spot(facts[QStringLiteral("HELP_BUTTON")]), form->BitBtn1));
    EXPECT_TRUE(lands(spot(facts[QStringLiteral("LABEL3_SPOT")]), form->Label3));
    EXPECT_EQ(form->childAt(spot(facts[QStringLiteral("BACKGROUND_SPOT")])), nullptr);
}

} // namespace
