// The yardstick of the start-up benchmark: a Qt Widgets window of the host's size with one label.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Đăng ký tài khoản"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(390, 844);
    label.show();
    return app.exec();
}
