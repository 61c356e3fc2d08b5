// The analog clock's face, hands and background colour.
#include "widgets/AnalogClock.h"
#include "tests/support/Fakes.h"

#include <QEvent>
#include <QImage>
#include <QTest>
#include <QtMath>
#include <memory>

namespace {

using widgets::AnalogClock;

enum class Ink { Background, Dark, Red, Other };

// Classifies a pixel against a yellow face: hour and minute hands are dark,
// the second hand red; antialiased edges fall in between and count as Other.
Ink classify(QColor c) {
    if (c.red() > 200 && c.green() > 200 && c.blue() < 60)
        return Ink::Background;
    if (c.red() < 100 && c.green() < 100)
        return Ink::Dark;
    if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
        return Ink::Red;
    return Ink::Other;
}

// The pixel at a fraction of the face's radius along a ray (clockwise
// degrees from 12 o'clock).
QPoint pointAt(const QImage& image, double degrees, double fraction) {
    const QPointF centre = QRectF(image.rect()).center();
    const double radius = (qMin(image.width(), image.height()) - 4) / 2.0;
    const double angle = qDegreesToRadians(degrees);
    const QPointF p = centre + QPointF(std::sin(angle), -std::cos(angle)) * (fraction * radius);
    return QPoint(int(p.x()), int(p.y()));
}

// Fraction of samples along a ray (clockwise degrees from 12 o'clock),
// between two fractions of the face's radius, that have the given ink.
double inkAlong(const QImage& image, double degrees, double from, double to, Ink ink) {
    int hits = 0, samples = 0;
    for (double r = from; r <= to + 1e-9; r += 0.04) {
        hits += classify(image.pixelColor(pointAt(image, degrees, r))) == ink;
        ++samples;
    }
    return double(hits) / samples;
}

class AnalogClockTest : public fakes::PlatformFixture {
  protected:
    QImage renderAt(QTime time, QSize size = QSize(60, 60)) {
        clock.set(QDate(2001, 4, 1), time);
        AnalogClock face;
        face.resize(size);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        face.render(&image);
        return image;
    }
};

struct HandCase {
    QTime time;
    double hourDegrees, minuteDegrees, secondDegrees;
    double emptyDegrees; // a direction no hand takes
};

TEST_F(AnalogClockTest, HandsPointAtTheClockTime) {
    const HandCase cases[] = {
        {QTime(3, 0, 30), 90.25, 3.0, 180.0, 270.0},
        {QTime(9, 30, 15), 285.125, 181.5, 90.0, 30.0},
        {QTime(12, 45, 40), 22.875, 274.0, 240.0, 140.0},
        {QTime(18, 10, 50), 185.0, 65.0, 300.0, 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        for (QSize size : {QSize(60, 60), QSize(161, 161)}) {
            SCOPED_TRACE(size.width());
            const QImage image = renderAt(c.time, size);
            // The hour hand is short: dark near the centre, gone further out.
            EXPECT_GE(inkAlong(image, c.hourDegrees, 0.2, 0.42, Ink::Dark), 0.8);
            EXPECT_LE(inkAlong(image, c.hourDegrees, 0.6, 0.7, Ink::Dark), 0.2);
            // The minute hand reaches much further.
            EXPECT_GE(inkAlong(image, c.minuteDegrees, 0.2, 0.68, Ink::Dark), 0.8);
            EXPECT_GE(inkAlong(image, c.secondDegrees, 0.3, 0.78, Ink::Red), 0.8);
            EXPECT_GE(inkAlong(image, c.emptyDegrees, 0.2, 0.7, Ink::Background), 0.95);
        }
    }
}

TEST_F(AnalogClockTest, FaceHasTwelveHourTicksAndMinuteDots) {
    // At 06:32:20 no hand comes near 12, 3 or 9 o'clock's rim.
    const QImage image = renderAt(QTime(6, 32, 20), QSize(161, 161));
    for (double degrees : {0.0, 90.0, 270.0, 60.0})
        EXPECT_GE(inkAlong(image, degrees, 0.78, 0.88, Ink::Dark), 0.6) << degrees;
    // Between two hour ticks: a minute dot, and background on either side.
    EXPECT_EQ(classify(image.pixelColor(pointAt(image, 6.0, 0.86))), Ink::Dark);
    EXPECT_GE(inkAlong(image, 9.0, 0.7, 0.8, Ink::Background), 0.95);
}

TEST_F(AnalogClockTest, BackgroundAndLoweredBevelFollowTheSetting) {
    clock.set(QDate(2001, 4, 1), QTime(3, 0, 30));
    AnalogClock face;
    face.resize(60, 60);
    face.setBackgroundColor(QColor(0, 255, 0));
    EXPECT_EQ(face.backgroundColor(), QColor(0, 255, 0));
    QImage image(60, 60, QImage::Format_ARGB32);
    face.render(&image);
    EXPECT_EQ(image.pixelColor(3, 3), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(56, 3), QColor(0, 255, 0));
    // Lowered: dark top and left edges, light bottom and right ones.
    EXPECT_EQ(image.pixelColor(30, 0), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(0, 30), QColor(128, 128, 128));
    EXPECT_EQ(image.pixelColor(30, 59), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(59, 30), QColor(255, 255, 255));
}

// Counts paint events of the widgets it watches.
class PaintCounter : public QObject {
  public:
    int clock = 0, parent = 0, sibling = 0;
    QObject *clockWidget = nullptr, *parentWidget = nullptr, *siblingWidget = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            clock += watched == clockWidget;
            parent += watched == parentWidget;
            sibling += watched == siblingWidget;
        }
        return false;
    }
};

TEST_F(AnalogClockTest, SecondTickRepaintsOnlyTheClock) {
    clock.set(QDate(2001, 4, 1), QTime(10, 10, 0));
    QWidget window;
    window.resize(200, 120);
    auto* face = new AnalogClock(&window);
    face->setGeometry(10, 10, 60, 60);
    auto* sibling = new QWidget(&window);
    sibling->setGeometry(100, 10, 60, 60);
    EXPECT_TRUE(face->secondTimer().Enabled());
    EXPECT_EQ(face->secondTimer().Interval(), 1000);

    PaintCounter counter;
    counter.clockWidget = face;
    counter.parentWidget = &window;
    counter.siblingWidget = sibling;
    for (QWidget* w : {static_cast<QWidget*>(&window), static_cast<QWidget*>(face), sibling})
        w->installEventFilter(&counter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(counter.clock > 0, 5000);
    QCoreApplication::processEvents();
    counter.clock = counter.parent = counter.sibling = 0;
    const QImage before = face->grab().toImage();

    clock.advance(1000);
    face->secondTimer().trigger();
    QTRY_VERIFY_WITH_TIMEOUT(counter.clock > 0, 5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.parent, 0);
    EXPECT_EQ(counter.sibling, 0);
    // The repaint shows the new second.
    EXPECT_NE(face->grab().toImage(), before);
}

} // namespace
