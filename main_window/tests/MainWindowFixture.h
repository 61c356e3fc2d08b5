// Main windows standing on a fixed date with every platform service faked:
// one not yet created, and one already shown.
#pragma once

#include "main_window/Unit1.h"
#include "tests/support/Fakes.h"

#include "settings/FormStorage.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string_view>

// Everything a main-window test stands on, before the window exists: the
// clock on 14/12/2000 at noon, the process end recorded instead of taken,
// the banner's shared state reset and a settings path in a folder of the
// test's own.
class FreshMainWindow : public fakes::PlatformFixture {
  protected:
    void SetUp() override {
        fakes::PlatformFixture::SetUp();
        clock.set(QDate(2000, 12, 14), QTime(12, 0));
        exitCodes.clear();
        endProcess = [this](int code) { exitCodes.push_back(code); };
        MessageDefil.clear();
        PositionDefil = 0;
        iniPath = dir.filePath(QStringLiteral("zolvar.ini"));
    }
    void TearDown() override {
        form.reset();
        fakes::PlatformFixture::TearDown();
    }

    // The window as the main block creates it, reading the given file.
    void create(const QString& path) {
        form = std::make_unique<TForm1>();
        form->FormStorage1->IniFileName = QFile::encodeName(path);
    }
    void create() { create(iniPath); }

    // Shows the window and makes it active, so that focus and keys behave
    // as on a desktop. The first showing restores the settings and runs the
    // start-up refresh, as at every start of the program.
    void showActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        form->activateWindow();
        QCoreApplication::processEvents();
    }

    static void writeBytes(const QString& path, std::string_view bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    static QByteArray readBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString iniPath;
    std::unique_ptr<TForm1> form;
    std::vector<int> exitCodes;
    // What the fakes did, in order, for tests that point them here.
    QStringList log;
};

// A main window already shown, its start-up switches to the top forgotten.
class MainWindowFixture : public FreshMainWindow {
  protected:
    void SetUp() override {
        FreshMainWindow::SetUp();
        create();
        form->show();
        topmost.switches.clear();
    }

    void setDates(const QString& origin, const QString& target) {
        form->MsqDate->setDateText(origin);
        form->MsqDepart->setDateText(target);
    }
};
