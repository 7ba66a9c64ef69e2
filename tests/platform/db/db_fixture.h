/*
 * Gives each database test a temporary folder of its own, opens database files in it and turns
 * asynchronous calls into plain ones by handing each to run(). Listener callbacks need the event
 * loop, so a test writes first and then calls settle() for what is already queued, or spinUntil()
 * for what arrives at a time it can't know. Failures are recorded as test failures by the helpers
 * themselves.
 */
#pragma once

#include "platform/db/embedded.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orv::db::test {

using orv::test::run;

// Runs the event loop until pred holds or the time is up.
inline bool spinUntil(const std::function<bool()> &pred, int timeoutMs = 2000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Sleeps only if the events just handled did not make pred true. pred can run twice per
        // round, so it must give the same answer when asked again.
        if (!pred())
            QThread::msleep(1);
    }
    return true;
}

// Delivers what is queued now (snapshots of writes already returned).
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A database file in a temporary folder per test.
class DbTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString &name = QStringLiteral("db.sqlite")) const {
        return dir.filePath(name);
    }

    QString writeIndexFile(const QByteArray &json,
                           const QString &name = QStringLiteral("indexes.json")) const {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
        return f.fileName();
    }

    // Without a file name this opens path(), so a second call in one test gives a second
    // connection to the same file. A failed open is recorded and gives nullptr.
    std::shared_ptr<EmbeddedDatabase> open(EmbeddedOptions options = {}, const QString &file = {}) {
        auto r = openEmbeddedDatabase(file.isEmpty() ? path() : file, options);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : qPrintable(r.error().message));
        return r.ok() ? r.value() : nullptr;
    }

    static DocumentSnapshot getDoc(Database &db, const QString &path) {
        auto r = run(db.get(Database::doc(path)));
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : qPrintable(r.error().message));
        return r.ok() ? r.value() : DocumentSnapshot();
    }

    static void put(Database &db, const QString &path, const Map &data) {
        const auto st = run(db.set(Database::doc(path), data));
        // A failure here leaves put() but not the calling test, which goes on with its next line.
        ASSERT_TRUE(st.ok()) << qPrintable(st.error().message);
    }

    static QStringList ids(const QuerySnapshot &s) {
        QStringList out;
        for (const auto &d : s.docs)
            out << d.id();
        return out;
    }
};

} // namespace orv::db::test
