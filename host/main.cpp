// Placeholder until the host and the application start-up exist.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Orvanto"));
    placeholder.resize(480, 320);
    placeholder.show();
    return QApplication::exec();
}
