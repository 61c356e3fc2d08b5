// The bare floor of the benchmarks: the least a Qt 6 Widgets program costs,
// one fixed-size window of the main window's size that draws no text.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Plancher"));
    window.setFixedSize(370, 183);
    window.show();
    return QApplication::exec();
}
