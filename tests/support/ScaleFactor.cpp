// Running one test again in a child process at another scale factor.
#include "tests/support/ScaleFactor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace scaling {

namespace {

// A child that has not ended by then hangs.
constexpr int kChildTimeoutMs = 60'000;
constexpr const char* kFactorVariable = "QT_SCALE_FACTOR";

} // namespace

std::string caseName(double factor) {
    std::string name = "x" + QString::number(factor).toStdString();
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

bool runsAt(double factor) {
    const double current = qGuiApp->devicePixelRatio();
    if (qFuzzyCompare(current, factor))
        return true;
    const QString asked = QString::number(factor);
    // The child itself: the factor was asked for and not applied.
    if (qEnvironmentVariable(kFactorVariable) == asked) {
        ADD_FAILURE() << "asked for the scale factor " << factor << ", runs at " << current;
        return false;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kFactorVariable), asked);
    // A factor per screen would multiply the one asked for.
    env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool ended = child.waitForFinished(kChildTimeoutMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "at the scale factor " << factor << ":\n"
        << output.toStdString();
    // A filter that matched nothing would pass without checking anything.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return false;
}

} // namespace scaling
