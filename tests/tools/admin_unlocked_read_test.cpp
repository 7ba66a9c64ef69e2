// A database read without locks (from a read-only medium or folder) is one
// state of the file or nothing, also where the file's times cannot show a
// write: a file system whose times are whole seconds, written within the
// second the read began.
#include "tests/support/run_task.h"
#include "tests/tools/admin_command.h"
#include "tools/orvanto-admin/admin.h"
#include "tools/orvanto-admin/read_pages.h"
#include "tools/orvanto-admin/short_memory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace admin_unlocked_read_test {

using orv::test::adminCommand;
using orv::test::AdminCommand;
using orv::test::run;
namespace admin = orv::admin;

constexpr int kDocuments = 3000;

void execute(const QString &database, const char *sql) {
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &db), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// How many rows of the table the connection reads, and SQLite's last code.
std::pair<int, int> readAll(sqlite3 *db) {
    sqlite3_stmt *rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT x FROM t", -1, &rows, nullptr) != SQLITE_OK)
        return {0, sqlite3_errcode(db)};
    int count = 0;
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW)
        ++count;
    sqlite3_finalize(rows);
    return {count, rc};
}

// The proof is the pages' content: a write to a page that was read is seen
// whatever the file's times say. Memory short for a digest ends the read,
// and nothing is told of the file.
TEST(AdminReadPages, APageReadAndWrittenAfterIsSeenByItsContent) {
    const struct {
        const char *name;
        const char *written;
        // The digest that memory is short for, from the first.
        int shortAt;
        admin::PagesRead said;
    } cases[] = {
        {"nothing written", nullptr, 0, admin::PagesRead::Held},
        {"a row that was read", "UPDATE t SET x = randomblob(100) WHERE rowid = 1000", 0,
         admin::PagesRead::Moved},
        {"memory short for a digest", nullptr, 20, admin::PagesRead::NoMemory},
        {"memory short, then a row written", "UPDATE t SET x = randomblob(100) WHERE rowid = 1", 20,
         admin::PagesRead::NoMemory},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("dati.sqlite"));
        execute(database, "PRAGMA journal_mode=DELETE; CREATE TABLE t(x); "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 2000) INSERT INTO t SELECT randomblob(100) FROM n");
        sqlite3 *db = nullptr;
        const QByteArray uri =
            QUrl::fromLocalFile(database).toEncoded() + QByteArrayLiteral("?immutable=1");
        ASSERT_EQ(sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                  admin::pageDigestVfs()),
                  SQLITE_OK);
        admin::failAllocationAt(admin::AllocationSite::PageDigest, c.shortAt);
        const auto [rows, rc] = readAll(db);
        admin::failAllocationAt(admin::AllocationSite::PageDigest, 0);
        EXPECT_EQ(rows == 2000 && rc == SQLITE_DONE, c.shortAt == 0) << rows << " rows, " << rc;
        if (c.written)
            execute(database, c.written);
        EXPECT_EQ(admin::pagesRead(db), c.said);
        sqlite3_close(db);
    }
    // A connection opened otherwise proves nothing.
    sqlite3 *plain = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    EXPECT_EQ(admin::pagesRead(plain), admin::PagesRead::Moved);
    sqlite3_close(plain);
}

// Runs a program; what it said when it failed.
QString failureOf(const QString &program, const QStringList &arguments) {
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin"});
    if (found.isEmpty())
        return program + QStringLiteral(" is not installed");
    QProcess p;
    p.start(found, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 %2: %3")
            .arg(program, arguments.join(QLatin1Char(' ')),
                 QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
    return {};
}

// A folder of a file system, and the same folder through a read-only mount,
// where the tool reads without locks; unmounted at the end. The file system
// is an ext4 image with 128-byte inodes, whose times are whole seconds, or the
// temporary folder's own.
class ReadOnlyView {
public:
    ReadOnlyView(const QString &root, bool wholeSeconds)
        : writable(root + QStringLiteral("/rw"))
        , readOnly(root + QStringLiteral("/ro")) {
        if (::geteuid() != 0) {
            whyNot = QStringLiteral("only root mounts");
            return;
        }
        QDir().mkpath(writable);
        QDir().mkpath(readOnly);
        if (wholeSeconds) {
            const QString image = root + QStringLiteral("/ext4.img");
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(64 << 20)) {
                whyNot = QStringLiteral("no room for the image");
                return;
            }
            file.close();
            whyNot = failureOf("mkfs.ext4", {"-q", "-F", "-I", "128", image});
            if (whyNot.isEmpty())
                whyNot = failureOf("mount", {"-o", "loop", image, writable});
            if (!whyNot.isEmpty())
                return;
            m_mounts << writable;
        }
        whyNot = failureOf("mount", {"-o", "bind,ro", writable, readOnly});
        if (!whyNot.isEmpty())
            return;
        m_mounts << readOnly;
        // The times as the file system keeps them.
        const QString probe = writable + QStringLiteral("/prova");
        QFile(probe).open(QIODevice::WriteOnly);
        struct stat info {};
        ::stat(QFile::encodeName(probe).constData(), &info);
        QFile::remove(probe);
        if (wholeSeconds != (info.st_mtim.tv_nsec == 0))
            whyNot = wholeSeconds ? QStringLiteral("the image keeps parts of a second")
                                  : QStringLiteral("the temporary folder keeps whole seconds");
    }
    ~ReadOnlyView() {
        for (auto it = m_mounts.crbegin(); it != m_mounts.crend(); ++it)
            EXPECT_EQ(failureOf("umount", {*it}), QString());
    }
    ReadOnlyView(const ReadOnlyView &) = delete;
    ReadOnlyView &operator=(const ReadOnlyView &) = delete;

    const QString writable;
    const QString readOnly;
    QString whyNot;

private:
    QStringList m_mounts;
};

// Standard output that, once it holds `at` bytes, runs `midway` before its
// write returns: the export is held halfway through its read.
class HeldOutput : public QIODevice {
public:
    HeldOutput(qint64 at, std::function<void()> midway)
        : m_at(at)
        , m_midway(std::move(midway)) {
        open(QIODevice::WriteOnly);
    }
    QByteArray received;

protected:
    qint64 writeData(const char *data, qint64 size) override {
        received.append(data, size);
        if (m_midway && received.size() >= m_at)
            std::exchange(m_midway, {})();
        return size;
    }
    qint64 readData(char *, qint64) override { return -1; }

private:
    qint64 m_at;
    std::function<void()> m_midway;
};

struct Record {
    struct stat info {};
    bool operator==(const Record &o) const {
        return info.st_ino == o.info.st_ino && info.st_size == o.info.st_size &&
               info.st_mtim.tv_sec == o.info.st_mtim.tv_sec &&
               info.st_mtim.tv_nsec == o.info.st_mtim.tv_nsec &&
               info.st_ctim.tv_sec == o.info.st_ctim.tv_sec &&
               info.st_ctim.tv_nsec == o.info.st_ctim.tv_nsec;
    }
};

Record recordOf(const QString &path) {
    Record r;
    ::stat(QFile::encodeName(path).constData(), &r.info);
    return r;
}

// Waits for a second to begin, so that what follows falls within it.
void startOfASecond() {
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    std::this_thread::sleep_for(duration_cast<nanoseconds>(seconds(1)) -
                                duration_cast<nanoseconds>(now) % seconds(1) + milliseconds(2));
}

class AdminUnlockedReadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        source = new QTemporaryDir;
        QJsonArray documents;
        for (int i = 0; i < kDocuments; ++i)
            documents.append(QJsonObject{
                {QStringLiteral("path"), QStringLiteral("voci/d%1").arg(i, 5, 10, QChar(u'0'))},
                {QStringLiteral("fields"),
                 QJsonObject{{QStringLiteral("n"), i}, {QStringLiteral("s"), QString(40, 'x')}}}});
        auto imported = run(admin::importData(
            source->filePath(QStringLiteral("dati.sqlite")),
            QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson(), {},
            orv::auth::PasswordHashCost::minimum()));
        ASSERT_TRUE(imported.ok()) << imported.error().message.toStdString();
    }
    static void TearDownTestSuite() {
        delete source;
        source = nullptr;
    }
    static QString sourceDatabase() { return source->filePath(QStringLiteral("dati.sqlite")); }

    static QTemporaryDir *source;
};

QTemporaryDir *AdminUnlockedReadTest::source = nullptr;

qsizetype documentsIn(const QByteArray &json) {
    return QJsonDocument::fromJson(json)
        .object()
        .value(QStringLiteral("documents"))
        .toArray()
        .size();
}

// Read through a read-only mount, while another program writes the file
// through a writable one. Within the second the read began, on whole-second
// times, the write leaves the file's record as it was: the pages read tell.
TEST_F(AdminUnlockedReadTest, AWriteTheFileTimesCannotShowIsRefused) {
    const struct {
        const char *name;
        bool wholeSeconds;
        bool written;
        int code;
    } rows[] = {
        {"whole seconds, written within the second of the read", true, true, 1},
        {"whole seconds, nobody writes", true, false, 0},
        {"parts of a second, nobody writes", false, false, 0},
        {"parts of a second, written while read", false, true, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        ReadOnlyView view(dir.path(), row.wholeSeconds);
        if (!view.whyNot.isEmpty()) {
            std::cout << "[  SKIPPED ] " << row.name << ": " << view.whyNot.toStdString() << "\n";
            continue;
        }
        const QString written = view.writable + QStringLiteral("/dati.sqlite");
        const QString read = view.readOnly + QStringLiteral("/dati.sqlite");
        // Until the write falls within the second in which the read began
        // (a loaded machine may hold the export past it).
        bool withinTheSecond = !row.written;
        for (int attempt = 0; attempt < 10; ++attempt) {
            QFile::remove(written);
            ASSERT_TRUE(QFile::copy(sourceDatabase(), written));
            if (row.written)
                startOfASecond();
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(written).constData(), nullptr, 0), 0);
            const Record before = recordOf(written);
            Record after = before;
            HeldOutput output(64 * 1024, [&] {
                if (!row.written)
                    return;
                // Another program sets one document read already to another's
                // value, of the same size, and closes (its log copied in and
                // removed).
                execute(written, "UPDATE docs SET data = (SELECT data FROM docs WHERE id = "
                                 "'d00002') WHERE id = 'd00001'");
                after = recordOf(written);
            });
            const AdminCommand c = adminCommand({"export", read, "-"}, output);
            if (row.wholeSeconds && row.written && !(after == before))
                continue;
            withinTheSecond = true;
            EXPECT_FALSE(QFile::exists(written + QStringLiteral("-wal")));
            EXPECT_EQ(c.code, row.code) << c.err.toStdString();
            if (row.code == 0) {
                EXPECT_EQ(c.err.toStdString(), "");
                EXPECT_EQ(documentsIn(output.received), kDocuments);
            } else {
                EXPECT_EQ(c.err.toStdString(),
                          QStringLiteral("Errore: il database %1 è cambiato durante la lettura: "
                                         "riprovare, o copiarlo prima (aborted)\n")
                              .arg(read)
                              .toStdString());
                EXPECT_FALSE(output.received.trimmed().endsWith("]}"))
                    << "no output passes for whole";
            }
            break;
        }
        EXPECT_TRUE(withinTheSecond) << "no attempt wrote within the second the read began";
    }
}

// Memory short for the digests of a read without locks ends the command
// with a line naming it: never taken for a file that changed or is damaged.
TEST_F(AdminUnlockedReadTest, MemoryShortForTheDigestsIsSaidSo) {
    QTemporaryDir dir;
    ReadOnlyView view(dir.path(), false);
    if (!view.whyNot.isEmpty())
        GTEST_SKIP() << view.whyNot.toStdString();
    ASSERT_TRUE(QFile::copy(sourceDatabase(), view.writable + QStringLiteral("/dati.sqlite")));
    const QString read = view.readOnly + QStringLiteral("/dati.sqlite");
    for (const char *command : {"export", "check"}) {
        SCOPED_TRACE(command);
        // Well into the documents' pages.
        admin::failAllocationAt(admin::AllocationSite::PageDigest, 40);
        const QStringList arguments = QLatin1String(command) == QLatin1String("export")
                                          ? QStringList{command, read, "-"}
                                          : QStringList{command, read};
        const AdminCommand c = adminCommand(arguments);
        admin::failAllocationAt(admin::AllocationSite::PageDigest, 0);
        EXPECT_EQ(c.code, 1);
        EXPECT_TRUE(c.err.endsWith(
            QStringLiteral("Errore: memoria insufficiente per leggere %1: liberarne o alzare il "
                           "limite, e riprovare (resource-exhausted)\n")
                .arg(read)))
            << c.err.toStdString();
        EXPECT_FALSE(c.out.trimmed().endsWith(QStringLiteral("]}")))
            << "no output passes for whole";
        EXPECT_FALSE(c.out.contains(QStringLiteral("Database integro")));
    }
}

// The tool itself exports to a file beside an older backup, held stopped
// halfway through its read while another program writes within the second
// the read began: refused, and the backup stays as it was.
TEST_F(AdminUnlockedReadTest, ARefusedExportKeepsTheOlderBackup) {
    QTemporaryDir dir;
    ReadOnlyView view(dir.path() + QStringLiteral("/vista"), true);
    if (!view.whyNot.isEmpty())
        GTEST_SKIP() << view.whyNot.toStdString();
    // Long enough an export to be held halfway.
    const QString longer = dir.filePath(QStringLiteral("lungo.sqlite"));
    ASSERT_TRUE(QFile::copy(sourceDatabase(), longer));
    execute(longer, "INSERT INTO docs(coll, id, data) SELECT coll, 'w' || id, data FROM docs; "
                    "INSERT INTO docs(coll, id, data) SELECT coll, 'z' || id, data FROM docs");
    const QString written = view.writable + QStringLiteral("/dati.sqlite");
    const QString read = view.readOnly + QStringLiteral("/dati.sqlite");
    ASSERT_TRUE(QFile::copy(longer, written));
    const QString backup = dir.filePath(QStringLiteral("backup.json"));
    const QByteArray older = "{\"documents\": [], \"accounts\": []} la copia di ieri\n";
    const auto hidden = [&dir] {
        return QDir(dir.path())
            .entryInfoList({QStringLiteral(".orvanto-export.*")}, QDir::Files | QDir::Hidden);
    };
    // Until the tool, started at the beginning of a second, is halfway
    // through within it: a loaded machine may take longer to start it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < until) {
        {
            QFile f(backup);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(older);
        }
        startOfASecond();
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(written).constData(), nullptr, 0), 0);
        const Record before = recordOf(written);
        QProcess tool;
        tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY), {"export", read, backup});
        tool.closeWriteChannel();
        bool held = false;
        bool wrote = false;
        while (!tool.waitForFinished(1)) {
            const QFileInfoList found = hidden();
            if (found.isEmpty() || found.first().size() < 64 * 1024)
                continue;
            ::kill(pid_t(tool.processId()), SIGSTOP);
            // Written only within the second of the read's start.
            if (QDateTime::currentSecsSinceEpoch() == before.info.st_ctim.tv_sec) {
                execute(written, "UPDATE docs SET data = (SELECT data FROM docs WHERE id = "
                                 "'d00002') WHERE id = 'd00001'");
                held = recordOf(written) == before;
                wrote = true;
            }
            ::kill(pid_t(tool.processId()), SIGCONT);
            break;
        }
        ASSERT_TRUE(tool.waitForFinished(120000));
        if (!held) {
            // The second ended during the write: again, on the file as it was.
            if (wrote) {
                QFile::remove(written);
                ASSERT_TRUE(QFile::copy(longer, written));
            }
            continue;
        }
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(
            QStringLiteral("il database %1 è cambiato durante la lettura").arg(read)))
            << errors.toStdString();
        EXPECT_EQ(orv::test::fileBytes(backup), older);
        EXPECT_TRUE(hidden().isEmpty());
        return;
    }
    GTEST_SKIP() << "the tool never reached the middle of its export within the second it began";
}

} // namespace admin_unlocked_read_test
