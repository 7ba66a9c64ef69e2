// A bare Qt window, measured as the program is at its first page: a main
// window with a menu and a label, shown, then idle for the same settle time.
// Prints the footprint as JSON and exits.
#include "host/process_footprint.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Orvanto"))->addAction(QStringLiteral("Esci"));
    auto *label = new QLabel(QStringLiteral("Orvanto"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 768);
    window.show();
    // Same settle time as the program's self-test dump after its first page.
    QTimer::singleShot(500, &app, [] {
        const QByteArray json =
            QJsonDocument(orv::host::footprintJson(orv::host::currentFootprint())).toJson();
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        QApplication::quit();
    });
    return QApplication::exec();
}
