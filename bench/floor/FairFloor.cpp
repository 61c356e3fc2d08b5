// The fair floor of the benchmarks: the least costly competent Qt 6 Widgets
// version of Zolvar's main window, written plainly and sharing no code with
// it, showing what the window shows: three labels (one bold) and two date
// fields (one bold) in blue on lime, two buttons, the help button with its
// picture, an analog clock with its 60 ticks painted every second, a banner
// scrolled at the pace given as the only argument (150 ms by default), and
// the mascot's own GIF played by QMovie from its frame 13, moved every 32 s;
// with Qt's French translations loaded.
#include <QApplication>
#include <QDate>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTime>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cmath>

namespace {

QFont sans(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

class Clock : public QWidget {
  public:
    explicit Clock(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer->start(1000);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 0));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        const double radius = std::min(width(), height()) / 2.0 - 2;
        painter.setPen(QPen(QColor(64, 64, 64), 1));
        painter.drawEllipse(QPointF(0, 0), radius - 0.5, radius - 0.5);
        // Twelve hour bars and 48 minute dots.
        for (int minute = 0; minute < 60; ++minute) {
            const double angle = minute * M_PI / 30;
            const QPointF ray(std::sin(angle), -std::cos(angle));
            if (minute % 5 == 0) {
                painter.setPen(QPen(Qt::black, 2));
                painter.drawLine(ray * radius * 0.92, ray * radius * 0.74);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(Qt::black);
                painter.drawEllipse(ray * radius * 0.86, 1.0, 1.0);
            }
        }
        const QTime now = QTime::currentTime();
        const auto hand = [&](double turns, double length, double pen, const QColor& colour) {
            painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap));
            const double angle = turns * 2 * M_PI;
            painter.drawLine(QPointF(0, 0),
                             QPointF(std::sin(angle) * length, -std::cos(angle) * length));
        };
        hand((now.hour() % 12 + now.minute() / 60.0) / 12, radius * 0.5, 3, Qt::black);
        hand((now.minute() + now.second() / 60.0) / 60, radius * 0.78, 2, QColor(0, 0, 128));
        hand(now.second() / 60.0, radius * 0.84, 1.5, Qt::red);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QPointF(0, 0), radius / 12 + 0.5, radius / 12 + 0.5);
    }
};

class Banner : public QWidget {
  public:
    Banner(QWidget* parent, int pace)
        : QWidget(parent), text_(QStringLiteral("Nombre de jours avant le jour J = 26768 ...")) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFont(sans(24, true));
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            text_ = text_.mid(1) + text_.left(1);
            update();
        });
        timer->start(pace);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(QColor(0, 255, 0));
        painter.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

  private:
    QString text_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTranslator translator;
    if (translator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    const int pace = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 150;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Plancher"));
    window.setFixedSize(370, 183);
    window.setFont(sans(13));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 0));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 255));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    window.setPalette(palette);
    window.setAutoFillBackground(true);

    auto* today = new QLabel(QStringLiteral("Nous sommes le"), &window);
    today->setGeometry(13, 6, 101, 16);
    auto* target = new QLabel(QStringLiteral("Date prévue pour la Retraite :"), &window);
    target->setGeometry(13, 63, 205, 16);
    target->setFont(sans(13, true));
    auto* title = new QLabel(QStringLiteral("Zolvar !"), &window);
    title->setGeometry(24, 132, 54, 16);
    title->hide();
    for (int top : {30, 85}) {
        auto* field = new QLineEdit(&window);
        field->setInputMask(QStringLiteral("99/99/9999;_"));
        field->setGeometry(13, top, 83, 24);
        if (top == 85)
            field->setFont(sans(13, true));
        field->setText(top == 30 ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                                 : QStringLiteral("01/04/2099"));
    }
    (new QPushButton(QStringLiteral("&Actualiser"), &window))->setGeometry(121, 30, 83, 24);
    (new QPushButton(QStringLiteral("&Quitter"), &window))->setGeometry(121, 85, 83, 24);
    auto* help = new QPushButton(&window);
    help->setGeometry(335, 6, 16, 13);
    help->setIcon(QIcon(QStringLiteral(":/pictures/help_button.xpm")));
    help->setIconSize(help->size());
    help->setToolTip(QStringLiteral("Aide"));
    (new Clock(&window))->setGeometry(257, 36, 60, 60);
    (new Banner(&window, pace))->setGeometry(15, 129, 340, 30);

    // The worm: QMovie decodes a frame when it is needed; it starts out of
    // its hole (frame 13) and hops somewhere above the banner every 32 s.
    // QMovie cannot seek in a GIF without caching every frame: it reads
    // frames 0 to 12 in turn, and starting shows the next one.
    auto* worm = new QLabel(&window);
    worm->setGeometry(331, 50, 22, 33);
    auto* movie = new QMovie(QStringLiteral(":/mascot/zolvar.gif"), "gif", worm);
    for (int frame = 0; frame <= 12; ++frame)
        movie->jumpToNextFrame();
    worm->setMovie(movie);
    movie->start();
    auto* hop = new QTimer(worm);
    QObject::connect(hop, &QTimer::timeout, worm, [worm] {
        auto* random = QRandomGenerator::global();
        worm->move(random->bounded(0, 348), random->bounded(0, 96));
    });
    hop->start(32000);

    window.show();
    return QApplication::exec();
}
