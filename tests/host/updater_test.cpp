/*
 * Tests the update check over real loopback connections: an Updater fetches a JSON feed, compares
 * the version in it with the one it was given, and yields an outcome or shows a message box. Some
 * tests await check() directly, others call checkAtLaunch or checkForUpdates and wait for
 * checkFinished. Network replies arrive only while an event loop runs, which QCoro::waitFor and
 * QSignalSpy::wait provide. The answer to serve therefore has to be set before the check is
 * started.
 */
#include "host/updater.h"
#include "tests/peers/loopback_http_server.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv::host {
namespace {

using Outcome = UpdateCheckResult::Outcome;
using Server = test::LoopbackHttpServer;

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen()); }

    // Answers every request with the same status and body, whatever its path, until the handler is
    // replaced. The lambda copies both values because it runs after serve() has returned.
    void serve(int status, const QByteArray &body) {
        server.setHandler([status, body](const Server::Request &) {
            return Server::Response::json(status, body);
        });
    }

    // The arguments are pasted in without escaping, so a quote or backslash in them would break
    // the JSON.
    static QByteArray feed(const char *version,
                           const char *page = "https://orvanto.example/scarica") {
        return QByteArray(R"({"latestVersion": ")") + version + R"(", "downloadPage": ")" + page +
               R"("})";
    }

    // Uses a new Updater per call, so no result carries over between table rows. It stays alive
    // until waitFor returns, as the running check needs it.
    UpdateCheckResult checkOnce(const QString &current) {
        Updater updater(server.url(QStringLiteral("/feed.json")), current);
        return QCoro::waitFor(updater.check());
    }

    Server server;
};

TEST_F(UpdaterTest, ComparesTheFeedWithTheProgramsVersion) {
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        const char *current;
        Outcome expected;
    };
    // Versions compare number by number: 1.10 is newer than 1.9.5 because 10 exceeds 9, though
    // plain text order would say otherwise, and 1.2 equals 1.2.0 because a missing part counts as
    // zero. For the size limit, 1000 * 1024 blanks make 1024000 bytes, which leaves 24576 below 1
    // MiB for the short feed itself.
    const Case cases[] = {
        {"newer", 200, feed("1.3.0"), "1.2.9", Outcome::NewerAvailable},
        {"newer by a part", 200, feed("1.10"), "1.9.5", Outcome::NewerAvailable},
        {"same", 200, feed("1.2.0"), "1.2", Outcome::UpToDate},
        {"older", 200, feed("0.9.0"), "1.0.0", Outcome::UpToDate},
        {"not found", 404, "{}", "1.0.0", Outcome::Unreadable},
        {"not json", 200, "<html></html>", "1.0.0", Outcome::Unreadable},
        {"no version", 200, R"({"downloadPage": "https://orvanto.example"})", "1.0.0",
         Outcome::Unreadable},
        {"bad version", 200, feed("latest"), "1.0.0", Outcome::Unreadable},
        {"page not on the web", 200, feed("9.0.0", "file:///tmp/setup.sh"), "1.0.0",
         Outcome::Unreadable},
        {"page over plain http", 200, feed("9.0.0", "http://orvanto.example/scarica"), "1.0.0",
         Outcome::Unreadable},
        // Valid JSON, but blanks beyond the 1 MiB read.
        {"feed over 1 MiB", 200, feed("9.0.0") + QByteArray(1024 * 1024, ' '), "1.0.0",
         Outcome::Unreadable},
        {"feed just under 1 MiB", 200, feed("9.0.0") + QByteArray(1000 * 1024, ' '), "1.0.0",
         Outcome::NewerAvailable},
    };
    for (const Case &c : cases) {
        serve(c.status, c.body);
        const UpdateCheckResult result = checkOnce(QString::fromUtf8(c.current));
        EXPECT_EQ(result.outcome, c.expected) << c.name;
        if (c.expected == Outcome::NewerAvailable) {
            EXPECT_EQ(result.downloadPage, QUrl(QStringLiteral("https://orvanto.example/scarica")))
                << c.name;
        }
        // A 404, broken JSON and a refused page share one outcome, so the problem text is what
        // tells them apart.
        if (c.expected == Outcome::Unreadable) {
            EXPECT_FALSE(result.problem.isEmpty()) << c.name;
        }
    }
    EXPECT_EQ(server.requests().last().method, QByteArray("GET"));
    EXPECT_EQ(server.requests().last().path, QByteArray("/feed.json"));
}

TEST_F(UpdaterTest, UnreachableFeedIsUnreadable) {
    const QUrl closed = server.url(QStringLiteral("/feed.json"));
    // The port is still listening, but the handler returns drop() in place of a response, so no
    // HTTP status explains the failure.
    server.setHandler([](const Server::Request &) { return Server::Response::drop(); });
    Updater updater(closed, QStringLiteral("1.0.0"));
    const UpdateCheckResult result = QCoro::waitFor(updater.check());
    EXPECT_EQ(result.outcome, Outcome::Unreadable);
    EXPECT_TRUE(
        updateMessage(result, QStringLiteral("1.0.0"))
            .startsWith(QStringLiteral("Impossibile leggere la sorgente di aggiornamento: ")));
}

TEST_F(UpdaterTest, NoFeedConfiguredSaysSoFromTheMenuOnly) {
    QWidget window;
    Updater updater(QUrl(), QStringLiteral("1.0.0"), &window);
    QSignalSpy finished(&updater, &Updater::checkFinished);

    updater.checkAtLaunch();
    // Without a feed there is nothing to fetch, and the signal may be emitted before wait()
    // begins. wait() reports only new emissions, so the count is looked at first; otherwise an
    // early signal would end in a timeout.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_EQ(updater.currentDialog(), nullptr);

    updater.checkForUpdates();
    ASSERT_TRUE(finished.count() == 2 || finished.wait(5000));
    ASSERT_NE(updater.currentDialog(), nullptr);
    EXPECT_EQ(updater.currentDialog()->text(),
              QStringLiteral("Nessuna sorgente di aggiornamento configurata"));
    EXPECT_TRUE(updater.currentDialog()->isVisible());
    // The message must not block the window behind it.
    EXPECT_FALSE(updater.currentDialog()->isModal());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(UpdaterTest, LaunchCheckIsSilentUnlessNewerAndTheButtonOpensThePage) {
    QWidget window;
    serve(200, feed("1.0.0"));
    Updater updater(server.url(QStringLiteral("/feed.json")), QStringLiteral("1.0.0"), &window);
    QList<QUrl> opened;
    // Records the address in place of opening a browser, and reports success to the updater.
    updater.setLinkOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QSignalSpy finished(&updater, &Updater::checkFinished);

    updater.checkAtLaunch();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(updater.currentDialog(), nullptr); // up to date: nothing shown

    updater.checkForUpdates();
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_NE(updater.currentDialog(), nullptr);
    EXPECT_EQ(updater.currentDialog()->text(),
              QStringLiteral("Orvanto 1.0.0 è aggiornato: non ci sono versioni più recenti."));
    // Closed so that the next launch check starts with no message open.
    updater.currentDialog()->close();

    // The same updater now gets a newer feed, which shows that a check reads the feed again and
    // does not reuse the earlier answer.
    serve(200, feed("1.1.0"));
    updater.checkAtLaunch();
    ASSERT_TRUE(finished.wait(5000));
    QMessageBox *dialog = updater.currentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(),
              QStringLiteral("È disponibile Orvanto 1.1.0 (versione in uso: 1.0.0)."));
    auto *open = dialog->findChild<QPushButton *>(QStringLiteral("apri_pagina_download"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), QStringLiteral("Apri pagina di download"));
    // The list is read straight after the click with no event loop in between, so the link opener
    // has to be called within the click itself.
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://orvanto.example/scarica"))});
}

// A feed that sends a byte every 100 ms is never idle: the check still ends
// at its deadline.
TEST(UpdaterDeadline, AFeedThatTricklesInIsGivenUpAtTheDeadline) {
    QTcpServer lento;
    ASSERT_TRUE(lento.listen(QHostAddress::LocalHost));
    // A deleted socket turns its entry null but does not remove it, so the size counts connections
    // made and not those still open.
    QList<QPointer<QTcpSocket>> connessioni;
    QObject::connect(&lento, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = lento.nextPendingConnection();
        connessioni.append(socket);
        // Promises 100000 bytes and then sends ten a second, which would take about 10000 seconds.
        // The reply cannot complete within the test, so the deadline has to end it.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 100000\r\n\r\n{");
        // The timer is a child of the socket and stops with it, so the lambda never writes to a
        // deleted socket.
        auto *goccia = new QTimer(socket);
        QObject::connect(goccia, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        goccia->start(100);
    });
    Updater updater(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(lento.serverPort())),
                    QStringLiteral("1.0.0"));
    updater.setFeedDeadline(std::chrono::milliseconds(1000));
    QElapsedTimer tempo;
    tempo.start();
    const UpdateCheckResult result = QCoro::waitFor(updater.check());
    EXPECT_EQ(result.outcome, Outcome::Unreadable);
    EXPECT_TRUE(result.problem.startsWith(QStringLiteral("tempo scaduto")))
        << result.problem.toStdString();
    // Five times the deadline, to allow for a slow machine.
    EXPECT_LT(tempo.elapsed(), 5000);
    // One connection means that the check did not try again after giving up.
    EXPECT_EQ(connessioni.size(), 1);
}

// Covers refusals: two schemes that are not web pages, an https address without a host, and plain
// http.
TEST(UpdaterLinks, OnlyWebPagesAreOpened) {
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("https://"))));
    EXPECT_FALSE(openWebPage(QUrl(QStringLiteral("http://orvanto.example/scarica"))));
}

} // namespace
} // namespace orv::host
