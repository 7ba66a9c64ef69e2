/*
 * Steps the event loop by hand for widget tests and saves pictures of their widgets.
 */
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv::test {

QString outputDir() {
    QString dir = qEnvironmentVariable("ORVANTO_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(dir);
    return dir;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions queued, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Handles whatever those deletions posted in turn.
    QCoreApplication::processEvents();
}

void salvaPng(QWidget *w, const QString &nome) {
    const QString path = outputDir() + QLatin1Char('/') + nome + QStringLiteral(".png");
    // A failed save fails the test but lets it run on.
    EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
}

} // namespace orv::test
