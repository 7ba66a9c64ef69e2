// The desktop services: link policy, file dialogs awaited without blocking,
// drops, clipboard, share, the launcher badge on a private session bus, HTTP
// download and the lifecycle.
#include "platform/core/clock.h"
#include "platform/desktop/app_lifecycle.h"
#include "platform/desktop/clipboard.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/desktop/file_drop_target.h"
#include "platform/desktop/http_fetcher.h"
#include "platform/desktop/icon_badge.h"
#include "platform/desktop/link_opener.h"
#include "platform/desktop/share_service.h"
#include "platform/storage/embedded_file_storage.h"
#include "tests/peers/loopback_http_server.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv::desktop {
namespace {

using test::run;
using namespace std::chrono_literals;

// ASSERT leaves only this helper, not the calling test: a failure is recorded but the caller runs
// on. The file is flushed and closed when it goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker text tells an unreadable file from an empty one and shows up plainly in a failed
// comparison.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A folder with the file storage and a file outside it.
class DesktopTest : public ::testing::Test {
protected:
    // Prepares two local files that differ only in who owns them: one uploaded through the
    // storage, one written beside it. Tests use the pair to show that a file address is accepted
    // because of the storage, not because the file exists.
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        storedUrl = *run(storage.upload(QStringLiteral("rspp/acme/1_doc.pdf"), "stored", {}));
        foreignFile = temp.filePath(QStringLiteral("foreign.pdf"));
        writeFile(foreignFile, "foreign");
    }

    // Must stay above the storage, which takes its folder from it. Members are destroyed in
    // reverse order, so the storage is gone before the folder is deleted.
    QTemporaryDir temp;
    storage::EmbeddedFileStorage storage{storage::EmbeddedFileStorage::folderIn(temp.path())};
    QUrl storedUrl;
    QString foreignFile;
};

TEST_F(DesktopTest, OnlyWebLinksAndTheStoragesOwnFilesAreOpened) {
    QList<QUrl> launched;
    // The lambda takes the place of the real launcher, so the test records each address that
    // passes the policy and no browser opens.
    DesktopLinkOpener opener(storage.ownUrlCheck(), [&](const QUrl &url) {
        launched.append(url);
        return true;
    });
    // The scheme is matched in any case, since QUrl lowers it when parsing. The stored file passes
    // only because of the storage's check.
    const QList<QUrl> allowed{QUrl(QStringLiteral("https://example.com/a?b=1")),
                              QUrl(QStringLiteral("http://example.com")),
                              QUrl(QStringLiteral("HTTPS://EXAMPLE.COM/x")), storedUrl};
    // Covers local files outside the storage, other schemes, a web address without a host, a path
    // without a scheme and an empty address. All give the same error code.
    const QList<QUrl> refused{
        QUrl::fromLocalFile(foreignFile),
        QUrl(QStringLiteral("file:///etc/passwd")),
        QUrl(QStringLiteral("mailto:a@b.it")),
        QUrl(QStringLiteral("javascript:alert(1)")),
        QUrl(QStringLiteral("ftp://example.com/f")),
        QUrl(QStringLiteral("smb://server/share")),
        QUrl(QStringLiteral("data:text/html,<b>x</b>")),
        QUrl(QStringLiteral("http:///no-host")),
        QUrl(QStringLiteral("/tmp/relative")),
        QUrl(),
    };
    for (const QUrl &url : allowed)
        EXPECT_TRUE(run(opener.openLink(url)).ok()) << url.toString().toStdString();
    for (const QUrl &url : refused)
        EXPECT_EQ(run(opener.openLink(url)).errorCode(), QStringLiteral("invalid-argument"))
            << url.toString().toStdString();
    // Equality shows both that the accepted links arrived once and in order, and that no refused
    // one reached the launcher before its error was returned.
    EXPECT_EQ(launched, allowed);

    // Without a storage check no file address is allowed at all.
    EXPECT_FALSE(checkLink(storedUrl, {}).ok());

    // A link that passes the policy but cannot be launched gives a different code from a refused
    // one, so a caller can tell a bad link from a desktop problem.
    DesktopLinkOpener failing({}, [](const QUrl &) { return false; });
    EXPECT_EQ(run(failing.openLink(QUrl(QStringLiteral("https://example.com")))).errorCode(),
              QStringLiteral("unavailable"));

    // The fake applies the same policy as the real opener: both calls count as requested, but only
    // the stored address as opened.
    FakeLinkOpener fake(storage.ownUrlCheck());
    EXPECT_TRUE(run(fake.openLink(storedUrl)).ok());
    EXPECT_FALSE(run(fake.openLink(QUrl::fromLocalFile(foreignFile))).ok());
    EXPECT_EQ(fake.requested().size(), 2);
    EXPECT_EQ(fake.opened(), QList<QUrl>{storedUrl});
}

// Finds the dialog that a picker or saver has put on screen, or null if there is none. Hidden
// dialogs are passed over because a closed one can remain a top-level widget until the event loop
// deletes it.
QFileDialog *shownFileDialog() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST_F(DesktopTest, PickingAwaitsTheDialogAndReadsTheChosenFile) {
    QWidget window;
    window.show();
    // The upper-case ending is deliberate: the options below ask for "pdf", so the kind has to be
    // matched without regard to case.
    const QString chosen = temp.filePath(QStringLiteral("Certificato.PDF"));
    writeFile(chosen, "%PDF certificato");
    const QString wrongKind = temp.filePath(QStringLiteral("note.txt"));
    writeFile(wrongKind, "text");
    DialogFilePicker picker;

    struct Case {
        const char *label;
        QString select; // empty: cancel
        QStringList expectedNames;
    };
    const std::vector<Case> cases{
        {"accepted", chosen, {QStringLiteral("Certificato.PDF")}},
        {"cancelled", QString(), {}},
        {"typed name of another kind", wrongKind, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto task = picker.pickFiles(PickOptions{{QStringLiteral("pdf"), QStringLiteral("jpg")},
                                                 false,
                                                 QStringLiteral("Scegli un file"),
                                                 &window});
        // Looked up before any event loop runs, so pickFiles() has to show its dialog before it
        // returns the task.
        QFileDialog *dialog = shownFileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(task.isReady()); // the caller waits, the event loop runs on
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Scegli un file"));
        EXPECT_EQ(dialog->parentWidget(), &window);
        EXPECT_TRUE(dialog->nameFilters().join(QString()).contains(QStringLiteral("*.pdf")));
        if (c.select.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(c.select);
            // QFileDialog makes accept() protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own handling still runs.
            static_cast<QDialog *>(dialog)->accept(); // as the Open button does
        }
        const auto picked = run(std::move(task));
        // Cancelling and choosing a file of another kind are both a success with an empty list,
        // not an error. Typing a name gets past the dialog's filter, so the picker has to check
        // the kind again afterwards.
        ASSERT_TRUE(picked.ok());
        QStringList names;
        for (const PickedFile &file : *picked)
            names << file.name;
        EXPECT_EQ(names, c.expectedNames);
        if (!picked->isEmpty()) {
            EXPECT_EQ(picked->first().bytes, "%PDF certificato");
        }
        QTest::qWait(0); // lets the closed dialog be deleted
    }
}

TEST_F(DesktopTest, SavingSuggestsASafeNameAndWritesWhereTheUserChose) {
    const QString folder = temp.filePath(QStringLiteral("scaricati"));
    QDir().mkpath(folder);
    DialogFileSaver saver(folder);

    // The suggested name tries to climb out of the folder. Only its last part may survive, so
    // accepting the dialog unchanged has to write scaricati/Report 2026.xlsx.
    auto task = saver.saveFile(SaveOptions{
        QStringLiteral("../../etc/Report 2026.xlsx"), "bytes", QStringLiteral("Salva"), {}});
    QFileDialog *dialog = shownFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(task.isReady());
    // Compared in canonical form because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder).canonicalPath());
    static_cast<QDialog *>(dialog)->accept(); // keeps the suggested name
    const auto saved = run(std::move(task));
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_EQ(QFileInfo(*saved).fileName(), QStringLiteral("Report 2026.xlsx"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/Report 2026.xlsx")), "bytes");
    QTest::qWait(0);

    auto cancelled = saver.saveFile(SaveOptions{QStringLiteral("x.pdf"), "x", {}, {}});
    ASSERT_NE(shownFileDialog(), nullptr);
    shownFileDialog()->reject();
    // A cancelled save succeeds with an empty path, which is how a caller tells it from a written
    // file; the next line makes sure that nothing was created.
    EXPECT_EQ(*run(std::move(cancelled)), QString());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.pdf")));
}

TEST(SafeFileNameTest, KeepsOnlyASafeBaseName) {
    // Both kinds of slash separate folders, so C:\Users\a\doc.docx gives doc.docx on every system.
    // A name with nothing left after the last slash, or made only of dots, becomes "file". Spaces
    // are trimmed at the ends but kept inside. If U+202E were kept, "ZQ fdp.exe" would be
    // displayed as "exe.pdf QZ" and pass for a PDF.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Users\\a\\doc.docx"), QStringLiteral("doc.docx")},
        {QStringLiteral("/abs/path/"), QStringLiteral("file")},
        {QStringLiteral(".."), QStringLiteral("file")},
        {QStringLiteral("."), QStringLiteral("file")},
        {QString(), QStringLiteral("file")},
        {QStringLiteral("a\nb\t.pdf"), QStringLiteral("ab.pdf")},
        {QStringLiteral("  spazi .pdf  "), QStringLiteral("spazi .pdf")},
        {QStringLiteral("perché.pdf"), QStringLiteral("perché.pdf")},
        // Directional controls dropped: the name is shown as it is.
        {QStringLiteral("Mario \u202EZQ fdp.exe"), QStringLiteral("Mario ZQ fdp.exe")},
        {QStringLiteral("a\u2066b\u2069\u202A\u202B\u202C\u202D\u2067\u2068.pdf"),
         QStringLiteral("ab.pdf")},
    };
    for (const auto &[suggested, expected] : cases)
        EXPECT_EQ(safeFileName(suggested), expected) << suggested.toStdString();
}

TEST_F(DesktopTest, FilesDroppedOnAWidgetAreReadWhenOfAnAcceptedKind) {
    QWidget widget;
    widget.resize(100, 100);
    widget.show();
    FileDropTarget target(&widget, {QStringLiteral("pdf")});
    // The spies are attached before the first drag so that a stray signal from a refused one is
    // counted too.
    QSignalSpy hover(&target, &FileDropTarget::hoverChanged);
    QSignalSpy dropped(&target, &FileDropTarget::filesDropped);
    EXPECT_TRUE(widget.acceptDrops());

    const QString pdf = temp.filePath(QStringLiteral("a.pdf"));
    writeFile(pdf, "A");
    const QString txt = temp.filePath(QStringLiteral("b.txt"));
    writeFile(txt, "B");

    // Plays a drag the way a desktop does: the drop is sent only if the enter event was accepted.
    // Returns whether it was. The mime data is a local that both events point to, so it has to
    // live until the second has been handled.
    const auto drag = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &enter);
        bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&widget, &drop);
        }
        return accepted;
    };

    // Only the wrong kind, a folder or remote files: the drag is refused.
    EXPECT_FALSE(drag({QUrl::fromLocalFile(txt)}));
    EXPECT_FALSE(drag({QUrl::fromLocalFile(temp.path())}));
    EXPECT_FALSE(drag({QUrl(QStringLiteral("https://example.com/c.pdf"))}));
    // A refused drag may not even start the hover effect, since no drop or leave would follow here
    // to end it.
    EXPECT_TRUE(hover.isEmpty());
    EXPECT_TRUE(dropped.isEmpty());

    // One fitting file is enough to accept the drag; the text file beside it is then left out of
    // the delivery without an error.
    EXPECT_TRUE(drag({QUrl::fromLocalFile(txt), QUrl::fromLocalFile(pdf)}));
    ASSERT_EQ(dropped.size(), 1);
    const auto files = dropped.first().first().value<QList<PickedFile>>();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.first().name, QStringLiteral("a.pdf"));
    EXPECT_EQ(files.first().bytes, "A");
    // Exactly one pair, on at enter and off at drop. The drop has to end the hover itself because
    // no leave event follows it.
    ASSERT_EQ(hover.size(), 2);
    EXPECT_TRUE(hover[0].first().toBool());
    EXPECT_FALSE(hover[1].first().toBool());
}

TEST_F(DesktopTest, DroppedItemsAreAnnouncedUnreadAndReadOneAtATimeWithinALimit) {
    QWidget widget;
    // Built without a list of kinds, so the text file is announced here although the PDF-only
    // target above would skip it.
    FileDropTarget target(&widget);
    QList<DroppedItem> announced;
    QObject::connect(&target, &FileDropTarget::itemsDropped,
                     [&](const QList<DroppedItem> &items) { announced = items; });
    const QString txt = temp.filePath(QStringLiteral("b.txt"));
    writeFile(txt, "BBBB");
    const QString pdf = temp.filePath(QStringLiteral("a.pdf"));
    writeFile(pdf, "A");

    // Hands over the addresses directly, without a drag. Of the four, the web address is dropped,
    // and the folder stays in the list marked as not a regular file, so that the receiver can
    // report it.
    target.deliver({QUrl::fromLocalFile(txt), QUrl(QStringLiteral("https://x.it/c.pdf")),
                    QUrl::fromLocalFile(temp.path()), QUrl::fromLocalFile(pdf)});
    ASSERT_EQ(announced.size(), 3); // local items only, in order
    EXPECT_EQ(announced[0].name, QStringLiteral("b.txt"));
    EXPECT_EQ(announced[0].size, 4);
    EXPECT_TRUE(announced[0].regularFile);
    EXPECT_FALSE(announced[1].regularFile);

    // The limit is inclusive: four bytes pass a limit of 4. With a limit of 3 the call still
    // succeeds but gives no bytes and the real size, so a caller recognises an oversized file by
    // comparing size with its limit.
    const auto whole = readDroppedItem(announced[0], 4);
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(whole->bytes, "BBBB");
    EXPECT_EQ(whole->size, 4);
    const auto over = readDroppedItem(announced[0], 3);
    ASSERT_TRUE(over.ok());
    EXPECT_TRUE(over->bytes.isEmpty());
    EXPECT_EQ(over->size, 4);
    // The second item is the folder: it can be announced, but reading it fails.
    EXPECT_EQ(readDroppedItem(announced[1]).errorCode(), QStringLiteral("not-found"));
}

TEST(ClipboardAndShareTest, CopyReachesTheClipboardAndShareIsUnavailableWithoutEffects) {
    SystemClipboard clipboard;
    clipboard.setText(QStringLiteral("IT60X0542811101000000123456"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("IT60X0542811101000000123456"));

    // Counted beforehand to show that the unavailable share opens no window. The clipboard is
    // compared again below for the same reason: sharing may not fall back to copying without
    // telling the caller.
    const int windows = QApplication::topLevelWidgets().size();
    DesktopShareService share;
    const ShareOutcome outcome =
        run(share.shareFile(ShareRequest{"bytes", QStringLiteral("a.pdf"), QStringLiteral("Titolo"),
                                         QStringLiteral("Oggetto"), QRect(0, 0, 10, 10)}));
    EXPECT_EQ(outcome, ShareOutcome::Unavailable);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("IT60X0542811101000000123456"));

    FakeShareService fake;
    // The fake returns whatever outcome was set and keeps each request, so code that shares can be
    // tested for every answer.
    fake.setOutcome(ShareOutcome::Dismissed);
    EXPECT_EQ(run(fake.shareFile(ShareRequest{"x", QStringLiteral("b.pdf"), {}, {}, {}})),
              ShareOutcome::Dismissed);
    ASSERT_EQ(fake.requests().size(), 1);
    EXPECT_EQ(fake.requests().first().fileName, QStringLiteral("b.pdf"));
}

// Receives launcher entry updates on the bus.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    QList<std::pair<QString, QVariantMap>> updates;
public Q_SLOTS:
    // The parameter types have to match the signal's arguments, a string and a string-to-variant
    // map; otherwise QtDBus does not connect or deliver it.
    void update(const QString &appUri, const QVariantMap &properties) {
        updates.append({appUri, properties});
    }
};

TEST(IconBadgeTest, WithoutASessionBusTheBadgeIsNotSupportedAndNothingFails) {
    // No socket exists at this path, so the connection object is valid to use but not connected,
    // as on a desktop without a session bus.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    LauncherEntryBadge badge(QStringLiteral("orvanto.desktop"), none);
    EXPECT_FALSE(badge.isSupported());
    EXPECT_FALSE(badge.setCount(3));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));

    // The fake built as unsupported refuses the count and does not record it, just as the real
    // badge sends nothing.
    FakeIconBadge unsupported(false);
    EXPECT_FALSE(unsupported.setCount(1));
    EXPECT_TRUE(unsupported.counts().isEmpty());
}

TEST(IconBadgeTest, TheCountGoesToTheLauncherOverTheSessionBus) {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    // Without forking, the daemon stays the child that terminate() stops at the end. The address
    // is printed to descriptor 1, standard output, where the test reads it.
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    // Waits for a complete line, as reading earlier could return half an address. The short wait
    // inside the condition lets the process output be collected.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bus.canReadLine() || bus.waitForReadyRead(50); }, 5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());
    {
        // Two connections to the private bus stand for the application and the dock, so the update
        // really travels through the daemon. The scope drops the badge and the listener before the
        // connections are closed by name.
        QDBusConnection app = QDBusConnection::connectToBus(address, QStringLiteral("badge-app"));
        QDBusConnection dock = QDBusConnection::connectToBus(address, QStringLiteral("badge-dock"));
        ASSERT_TRUE(app.isConnected());
        LauncherListener listener;
        LauncherEntryBadge badge(QStringLiteral("orvanto.desktop"), app);
        // Subscribed before the first count is set, because the bus does not replay signals. The
        // empty service name accepts the signal from any sender.
        ASSERT_TRUE(dock.connect(
            QString(), badge.objectPath(), QString::fromLatin1(LauncherEntryBadge::kInterface),
            QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));

        EXPECT_TRUE(badge.isSupported());
        EXPECT_TRUE(badge.setCount(4));
        EXPECT_TRUE(badge.setCount(0));
        // The signals arrive through the event loop, so they are awaited, not expected at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() == 2; }, 5000));
        EXPECT_EQ(listener.updates[0].first, QStringLiteral("application://orvanto.desktop"));
        EXPECT_EQ(listener.updates[0].second.value(QStringLiteral("count")).toLongLong(), 4);
        EXPECT_TRUE(listener.updates[0].second.value(QStringLiteral("count-visible")).toBool());
        // Zero is sent like any other count but marked as not visible; without this update the
        // launcher would go on showing 4.
        EXPECT_EQ(listener.updates[1].second.value(QStringLiteral("count")).toLongLong(), 0);
        EXPECT_FALSE(listener.updates[1].second.value(QStringLiteral("count-visible")).toBool());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("badge-app"));
    QDBusConnection::disconnectFromBus(QStringLiteral("badge-dock"));
    bus.terminate();
    bus.waitForFinished(5000);
}

TEST_F(DesktopTest, DownloadsGiveTheBytesOfA200AndAnErrorOtherwise) {
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    // Stands for the remote server, with one path for each outcome. A path it does not know, such
    // as /missing, falls through to 404.
    server.setHandler([](const test::LoopbackHttpServer::Request &request) {
        using Response = test::LoopbackHttpServer::Response;
        if (request.path == "/ok")
            return Response::json(200, "contenuto");
        if (request.path == "/empty")
            return Response::json(204, "");
        if (request.path == "/denied")
            return Response::json(403, "<Error>expired</Error>");
        if (request.path == "/drop")
            return Response::drop();
        return Response::json(404, "");
    });
    NetworkHttpFetcher fetcher(storage.ownUrlCheck());

    EXPECT_EQ(*run(fetcher.get(server.url(QStringLiteral("/ok")))), "contenuto");
    // Even 204, a success in HTTP terms, is a failure here: a download without content is of no
    // use to the caller.
    const std::vector<std::pair<QString, const char *>> failures{
        {QStringLiteral("/empty"), "HTTP 204"},
        {QStringLiteral("/denied"), "HTTP 403"},
        {QStringLiteral("/missing"), "HTTP 404"},
    };
    for (const auto &[path, message] : failures) {
        const auto result = run(fetcher.get(server.url(path)));
        ASSERT_FALSE(result.ok()) << path.toStdString();
        EXPECT_EQ(result.error().code, QStringLiteral("http-error"));
        // Compared in full, so the body sent with the 403 may not appear in the message.
        EXPECT_EQ(result.error().message, QString::fromLatin1(message));
    }
    // The connection ends before any status arrives, so this is reported as an unreachable service
    // and not as an HTTP error.
    EXPECT_EQ(run(fetcher.get(server.url(QStringLiteral("/drop")))).errorCode(),
              QStringLiteral("unavailable"));

    // The storage's own addresses are read from disk; other files never.
    EXPECT_EQ(*run(fetcher.get(storedUrl)), "stored");
    // After removal the same address gives object-not-found, not invalid-argument: whether an
    // address belongs to the storage does not depend on the file still being there.
    ASSERT_TRUE(run(storage.removeByUrl(storedUrl)).ok());
    EXPECT_EQ(run(fetcher.get(storedUrl)).errorCode(), QStringLiteral("object-not-found"));
    for (const QUrl &url :
         {QUrl::fromLocalFile(foreignFile), QUrl(QStringLiteral("file:///etc/passwd")),
          QUrl(QStringLiteral("ftp://example.com/x"))})
        EXPECT_EQ(run(fetcher.get(url)).errorCode(), QStringLiteral("invalid-argument"))
            << url.toString().toStdString();
}

TEST_F(DesktopTest, ADownloadHasOneDeadlineAndASizeLimit) {
    test::LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    // 33 MiB is 34,603,008 bytes, which has to exceed the fetcher's size limit. The limit itself
    // lies somewhere below and is not fixed by this test.
    const QByteArray huge(33 * 1024 * 1024, 'x');
    server.setHandler([&](const test::LoopbackHttpServer::Request &request) {
        using Response = test::LoopbackHttpServer::Response;
        // Any path but /huge is left without an answer, so that only the deadline can end the
        // request.
        return request.path == "/huge" ? Response::json(200, huge) : Response::hold();
    });
    EXPECT_EQ(run(NetworkHttpFetcher().get(server.url(QStringLiteral("/huge")))).errorCode(),
              QStringLiteral("resource-exhausted"));

    // An absent setting means that the fetcher is built without arguments, which tests its default
    // deadline of 60 seconds; the other row passes 5 seconds.
    struct Row {
        const char *name;
        std::optional<std::chrono::milliseconds> setting;
        std::chrono::milliseconds deadline;
    };
    const std::vector<Row> rows = {{"default", std::nullopt, 60s}, {"configured", 5s, 5s}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Takes over the time the deadline is measured with, so the 60 seconds pass through
        // advance() and not by waiting. A new one per row keeps the rows apart.
        core::ScopedClock clock;
        auto fetcher = row.setting ? std::make_unique<NetworkHttpFetcher>(OwnFileCheck{}, nullptr,
                                                                          *row.setting)
                                   : std::make_unique<NetworkHttpFetcher>();
        // The server's list of requests keeps growing, with /huge already in it, so the wait below
        // looks for one more than before and not for a fixed number.
        const auto before = server.requests().size();
        auto task = fetcher->get(server.url(QStringLiteral("/slow")));
        // Time may move only once the request has reached the server; otherwise the deadline could
        // be tested on a download that had not yet started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() > before; }, 5000));
        // One millisecond short, at 59,999 or 4,999 ms, the task must still be waiting; the last
        // one ends it. The 20 ms of real time between let a timer that fired early show itself.
        clock.advance(row.deadline - 1ms);
        QTest::qWait(20);
        EXPECT_FALSE(task.isReady());
        clock.advance(1ms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 5000));
        EXPECT_EQ(run(std::move(task)).errorCode(), QStringLiteral("deadline-exceeded"));
        // Lets go of the unanswered connection so that it does not remain open into the next row.
        server.closeHeld();
    }
}

TEST(AppLifecycleTest, FollowsTheApplicationState) {
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationActive), LifecycleState::Resumed);
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationInactive), LifecycleState::Inactive);
    // Hidden and suspended are both reported as paused, so a move between these two is no change
    // for a subscriber.
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationHidden), LifecycleState::Paused);
    EXPECT_EQ(lifecycleStateOf(Qt::ApplicationSuspended), LifecycleState::Paused);

    QtAppLifecycle lifecycle;
    QList<LifecycleState> seen;
    core::Subscription subscription =
        lifecycle.changes().subscribe([&](const LifecycleState &state) { seen.append(state); });
    const Qt::ApplicationState original = QGuiApplication::applicationState();
    // Chosen so that the reported state really changes, wherever the test runs: an active
    // application goes to hidden, any other to active. Only active maps to resumed, so the two can
    // never be the same.
    const Qt::ApplicationState other =
        original == Qt::ApplicationActive ? Qt::ApplicationHidden : Qt::ApplicationActive;
    // The signal is emitted by hand because a test cannot rely on the window system to change the
    // state. The last emission goes back to the first state, so the object ends in step with the
    // application.
    Q_EMIT qApp->applicationStateChanged(other);
    Q_EMIT qApp->applicationStateChanged(other); // no change, no event
    Q_EMIT qApp->applicationStateChanged(original);
    // Three signals but two events, since the repeated one is dropped.
    EXPECT_EQ(seen, (QList<LifecycleState>{lifecycleStateOf(other), lifecycleStateOf(original)}));
    EXPECT_EQ(lifecycle.state(), lifecycleStateOf(original));

    // Ends the subscription before the fake is tried, so from here on only the fake's own list can
    // grow.
    subscription.reset();
    FakeAppLifecycle fake;
    QList<LifecycleState> fakeSeen;
    auto fakeSubscription =
        fake.changes().subscribe([&](const LifecycleState &state) { fakeSeen.append(state); });
    fake.setState(LifecycleState::Paused);
    fake.setState(LifecycleState::Resumed);
    EXPECT_EQ(fakeSeen, (QList<LifecycleState>{LifecycleState::Paused, LifecycleState::Resumed}));
}

} // namespace
} // namespace orv::desktop

#include "desktop_test.moc"
