// A main window standing on a fixed date, with every platform service faked.
#pragma once

#include "Fakes.h"
#include "Unit1.h"

#include "FormStorage.h"

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

class MainWindowFixture : public fakes::PlatformFixture {
  protected:
    void SetUp() override {
        fakes::PlatformFixture::SetUp();
        clock.set(QDate(2000, 12, 14), QTime(12, 0));
        exitCodes.clear();
        TerminerProcessus = [this](int code) { exitCodes.push_back(code); };
        MessageDefil.clear();
        PositionDefil = 0;
        form = std::make_unique<TForm1>();
        form->FormStorage1->IniFileName = settingsDir.filePath(QStringLiteral("zolvar.ini"));
        // The first showing restores the settings and runs the start-up
        // refresh, as at every start of the program.
        form->show();
        topmost.switches.clear();
    }
    void TearDown() override {
        form.reset();
        fakes::PlatformFixture::TearDown();
    }

    // Shows the window and makes it active, so that focus and keys behave
    // as on a desktop.
    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        form->activateWindow();
        QCoreApplication::processEvents();
    }

    void setDates(const QString& origin, const QString& target) {
        form->MsqDate->setDateText(origin);
        form->MsqDepart->setDateText(target);
    }

    // What the fakes did, in order, for tests that point them here.
    QStringList log;
    QTemporaryDir settingsDir;
    std::unique_ptr<TForm1> form;
    std::vector<int> exitCodes;
};
