// Nothing is replaced but whole: what each command of the admin tool leaves
// on disk (the older backup, the database's bytes, a device, a FIFO, the
// files beside the target) when the database is empty, a document cannot be
// read, the target is no regular file, a path goes through a linked folder,
// the file is locked, unreadable, in a read-only folder or in rollback-journal
// mode; then a small stack, a standard output that does not block, a
// write-back that fills the disk.
#include "platform/db/codec.h"
#include "platform/db/write_checks.h"
#include "tests/support/run_task.h"
#include "tests/tools/admin_command.h"
#include "tools/orvanto-admin/admin.h"
#include "tools/orvanto-admin/cloud_batches.h"
#include "tools/orvanto-admin/export_file.h"
#include "tools/orvanto-admin/short_memory.h"
#include "tools/orvanto-admin/strict_json.h"
#include "tools/orvanto-admin/value_json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace admin_whole_test {

using orv::test::adminCommand;
using orv::test::AdminCommand;
using orv::test::fileBytes;
using orv::test::run;
namespace admin = orv::admin;

constexpr int kUsers = 300;

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void execute(const QString &database, const char *sql, const QString &bound = {}) {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &raw), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    const QByteArray text = bound.toUtf8();
    if (!bound.isNull())
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement);
    EXPECT_TRUE(rc == SQLITE_DONE || rc == SQLITE_ROW) << sqlite3_errmsg(raw);
    sqlite3_finalize(statement);
    sqlite3_close(raw);
}

// What is on disk under the folder, entry by entry: a regular file by its
// bytes' checksum, a link by where it leads, a device by its kind and
// number, a FIFO, a socket, a folder.
QMap<QString, QString> onDisk(const QString &root) {
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray name = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0)
            continue;
        QString what;
        if (S_ISLNK(info.st_mode)) {
            what = QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
        } else if (S_ISDIR(info.st_mode)) {
            what = QStringLiteral("folder");
        } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
            what = QStringLiteral("%1 device %2,%3")
                       .arg(S_ISCHR(info.st_mode) ? "character" : "block")
                       .arg(major(info.st_rdev))
                       .arg(minor(info.st_rdev));
        } else if (S_ISFIFO(info.st_mode)) {
            what = QStringLiteral("FIFO");
        } else if (S_ISSOCK(info.st_mode)) {
            what = QStringLiteral("socket");
        } else {
            QFile f(path);
            what = f.open(QIODevice::ReadOnly)
                       ? QStringLiteral("file ") +
                             QString::fromLatin1(
                                 QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                     .toHex()
                                     .left(16))
                       : QStringLiteral("file (unreadable)");
        }
        entries.insert(QDir(root).relativeFilePath(path), what);
    }
    return entries;
}

QJsonObject parsed(const QByteArray &json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

qsizetype documentsIn(const QByteArray &json) {
    return parsed(json).value(QStringLiteral("documents")).toArray().size();
}

// A device of the kind, made here when the test may (as root), else one of
// the system's; empty when there is none.
QString deviceNode(const QString &made, mode_t kind, dev_t number, const QStringList &existing) {
    if (::geteuid() == 0 && ::mknod(QFile::encodeName(made).constData(), kind | 0600, number) == 0)
        return made;
    for (const QString &path : existing) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 &&
            (info.st_mode & S_IFMT) == kind)
            return path;
    }
    return {};
}

// One row's folder: a copy of the database (users/u000000 … u000299 and
// the account anna@example.com) and of an older whole export of it,
// backup.json; and what the row makes beside them.
struct Scene {
    QString path(const QString &name) const { return dir.filePath(name); }
    QString database() const { return path(QStringLiteral("dati.sqlite")); }
    QString backup() const { return path(QStringLiteral("backup.json")); }

    QTemporaryDir dir;
    // Held by the row and let go after the command.
    std::function<void()> release;
    // Run while the tool (as another user) is held in the middle of its export.
    std::function<void()> midway;
    // What a FIFO's reader received.
    QByteArray received;
    std::thread reader;
    std::atomic_bool stop = false;
};

struct Command {
    QStringList arguments;
    enum class Runner {
        InProcess,
        // Standard output opened on the database without truncating it, as
        // `1<> dati.sqlite` in a shell.
        OutputOnDatabase,
        // The tool itself, as another user than root (nobody) when the test
        // runs as root, who would be let read and write anything.
        AnotherUser,
    } runner = Runner::InProcess;
    // Why the row cannot run here, when it cannot.
    QString skipped = {};
};

struct Row {
    const char *name;
    // Makes what is on disk before; gives the command. "{dir}" in its
    // arguments and in `messages` stands for the row's folder.
    std::function<Command(Scene &)> before;
    int code;
    // What the errors say (each a part of them); none: they are empty.
    QStringList messages;
    // The entries that may differ after (made, changed or removed; a name
    // ending in "*" stands for every name it starts); every other entry of
    // the folder is as it was, byte for byte.
    QStringList changed;
    // Further checks of what is on disk and what was said.
    std::function<void(Scene &, const AdminCommand &)> after = {};
};

QString placed(QString text, const Scene &scene) {
    return text.replace(QStringLiteral("{dir}"), scene.dir.path());
}

// Whether a user that is neither the owner nor in the group (nobody) may
// reach the file: every folder on its way searchable, the file readable.
bool reachableByOthers(const QString &path) {
    char real[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), real))
        return false;
    QString at = QFile::decodeName(real);
    struct stat info {};
    if (::stat(QFile::encodeName(at).constData(), &info) != 0 || !(info.st_mode & S_IROTH))
        return false;
    while (at != QStringLiteral("/")) {
        at = QFileInfo(at).path();
        if (::stat(QFile::encodeName(at).constData(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
    }
    return true;
}

// The tool as the other user starts it. When the checkout lies in a folder
// that user may not enter (a private home, a `mktemp -d` folder), the tool,
// the project's libraries it loads and the sanitizers' suppression files are
// copied into a folder that user may enter; `whyNot` says why it cannot run.
struct ToolForAnotherUser {
    QString binary = QStringLiteral(ORVANTO_ADMIN_BINARY);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString whyNot;
    std::unique_ptr<QTemporaryDir> copies;
};

void startAsAnotherUser(QProcess &tool, const ToolForAnotherUser &as,
                        const QStringList &arguments) {
    tool.setProcessEnvironment(as.environment);
    tool.setChildProcessModifier([] {
        if (::geteuid() != 0)
            return;
        ::setgroups(0, nullptr);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
    });
    tool.start(as.binary, arguments);
    tool.closeWriteChannel();
}

ToolForAnotherUser toolForAnotherUser() {
    ToolForAnotherUser as;
    // Not root: the tool runs as this user, who reaches the checkout.
    if (::geteuid() != 0)
        return as;
    if (!reachableByOthers(QDir::tempPath()))
        as.whyNot = QStringLiteral("the temporary folder %1 is out of the other user's reach")
                        .arg(QDir::tempPath());
    const auto copy = [&as](const QString &from) -> QString {
        if (reachableByOthers(from))
            return from;
        if (!as.copies) {
            as.copies = std::make_unique<QTemporaryDir>();
            ::chmod(QFile::encodeName(as.copies->path()).constData(), 0755);
        }
        const QString to = as.copies->filePath(QFileInfo(from).fileName());
        if (!QFile::exists(to) && !QFile::copy(from, to))
            return {};
        ::chmod(QFile::encodeName(to).constData(), 0755);
        return to;
    };
    as.binary = copy(as.binary);
    // The debug build loads the project's libraries from the build tree.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(ORVANTO_ADMIN_BINARY)});
    if (!ldd.waitForFinished(60000) || ldd.exitCode() != 0) {
        as.whyNot = QStringLiteral("ldd could not list the tool's libraries");
        return as;
    }
    for (const QString &line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split('\n')) {
        const qsizetype arrow = line.indexOf(QStringLiteral(" => /"));
        if (arrow < 0)
            continue;
        const QString library = line.mid(arrow + 4).section(QLatin1Char(' '), 0, 0);
        if (copy(library).isEmpty())
            as.whyNot = QStringLiteral("%1 could not be copied").arg(library);
    }
    if (as.copies)
        as.environment.insert(QStringLiteral("LD_LIBRARY_PATH"), as.copies->path());
    // A suppression file the sanitizers cannot read stops the tool at its start.
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QStringList options = as.environment.value(QLatin1String(name)).split(QLatin1Char(':'));
        for (QString &option : options)
            if (option.startsWith(QStringLiteral("suppressions=")))
                option = QStringLiteral("suppressions=") + copy(option.mid(13));
        if (as.environment.contains(QLatin1String(name)))
            as.environment.insert(QLatin1String(name), options.join(QLatin1Char(':')));
    }
    if (!as.whyNot.isEmpty())
        return as;
    // Without arguments it gives its usage and 2.
    QProcess probe;
    startAsAnotherUser(probe, as, {});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 2)
        as.whyNot = QStringLiteral("the tool does not start as uid 65534 (exit %1): %2")
                        .arg(probe.exitCode())
                        .arg(QString::fromLocal8Bit(probe.readAllStandardError()).left(300));
    return as;
}

const ToolForAnotherUser &anotherUsersTool() {
    static const ToolForAnotherUser as = toolForAnotherUser();
    return as;
}

// The tool run as another user. `midway`, when given, runs while the tool
// is held stopped in the middle of its export: once the temporary file of
// the export in `folder` holds more than 64 kB.
AdminCommand runAsAnotherUser(const QStringList &arguments,
                              const std::function<void()> &midway = {},
                              const QString &folder = {}) {
    QProcess tool;
    startAsAnotherUser(tool, anotherUsersTool(), arguments);
    bool held = !midway;
    while (!held && !tool.waitForFinished(1)) {
        const QFileInfoList temporaries = QDir(folder).entryInfoList(
            {QStringLiteral(".orvanto-export.*")}, QDir::Files | QDir::Hidden);
        if (temporaries.isEmpty() || temporaries.first().size() < 64 * 1024)
            continue;
        ::kill(pid_t(tool.processId()), SIGSTOP);
        midway();
        ::kill(pid_t(tool.processId()), SIGCONT);
        held = true;
    }
    EXPECT_TRUE(held) << "the export ended before it could be held";
    EXPECT_TRUE(tool.waitForFinished(120000));
    AdminCommand c;
    c.code = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    c.out = QString::fromUtf8(tool.readAllStandardOutput());
    c.err = QString::fromUtf8(tool.readAllStandardError());
    return c;
}

class AdminWholeTest : public ::testing::Test {
protected:
    // The database and its older export, made once.
    static void SetUpTestSuite() {
        source = new QTemporaryDir;
        QJsonArray documents;
        for (int i = 0; i < kUsers; ++i)
            documents.append(QJsonObject{
                {QStringLiteral("path"), QStringLiteral("users/u%1").arg(i, 6, 10, QChar(u'0'))},
                {QStringLiteral("fields"),
                 QJsonObject{{QStringLiteral("n"), i}, {QStringLiteral("s"), QString(40, 'x')}}}});
        const QJsonArray accounts{
            QJsonObject{{QStringLiteral("email"), QStringLiteral("anna@example.com")}}};
        auto imported = run(admin::importData(
            source->filePath(QStringLiteral("dati.sqlite")),
            QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents},
                                      {QStringLiteral("accounts"), accounts}})
                .toJson(),
            [](const QString &) { return std::optional<QString>(QStringLiteral("password-anna")); },
            orv::auth::PasswordHashCost::minimum()));
        ASSERT_TRUE(imported.ok()) << imported.error().message.toStdString();
        const AdminCommand exported =
            adminCommand({QStringLiteral("export"), source->filePath(QStringLiteral("dati.sqlite")),
                          source->filePath(QStringLiteral("backup.json"))});
        ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete source;
        source = nullptr;
    }

    static void prepare(Scene &scene) {
        for (const char *name : {"dati.sqlite", "backup.json"})
            ASSERT_TRUE(QFile::copy(source->filePath(QLatin1String(name)),
                                    scene.path(QLatin1String(name))));
    }

    static QTemporaryDir *source;
};

QTemporaryDir *AdminWholeTest::source = nullptr;

// A document nested `depth` levels, as a file to import.
QByteArray nestedFile(int depth) {
    QByteArray value = "1";
    for (int i = 0; i < depth; ++i)
        value = "{\"a\":" + value + "}";
    return R"({"documents":[{"path":"voci/piatto","fields":{}},{"path":"voci/profondo","fields":)" +
           value + "}]}";
}

TEST_F(AdminWholeTest, NoCommandReplacesWhatItCannotReplaceWhole) {
    const auto emptyDatabase = [](QStringList arguments) {
        return [arguments](Scene &scene) {
            writeFile(scene.path(QStringLiteral("vuoto.sqlite")), {});
            QStringList placedArguments;
            for (const QString &a : arguments)
                placedArguments << placed(a, scene);
            return Command{placedArguments};
        };
    };
    const QString emptyRefused =
        QStringLiteral("Database danneggiato: {dir}/vuoto.sqlite (il file è vuoto) (data-loss)");
    const auto linkedFolder = [](Scene &scene) {
        ASSERT_TRUE(QDir(scene.dir.path()).mkpath(QStringLiteral("vero/sotto")));
        ASSERT_TRUE(QFile::copy(scene.database(), scene.path(QStringLiteral("vero/se.sqlite"))));
        ASSERT_TRUE(QFile::link(scene.path(QStringLiteral("vero/sotto")),
                                scene.path(QStringLiteral("giu"))));
    };
    const auto rollbackJournal = [](Scene &scene) {
        execute(scene.database(), "PRAGMA journal_mode=DELETE");
    };
    const auto readOnlyFolder = [](Scene &scene) {
        // Readable by the other user, writable by nobody (but root).
        ASSERT_EQ(::chmod(QFile::encodeName(scene.database()).constData(), 0644), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(scene.dir.path()).constData(), 0555), 0);
        scene.release = [&scene] {
            ::chmod(QFile::encodeName(scene.dir.path()).constData(), 0700);
        };
    };
    const auto wholeExport = [](Scene &, const AdminCommand &c) {
        EXPECT_EQ(documentsIn(c.out.toUtf8()), kUsers);
        EXPECT_EQ(parsed(c.out.toUtf8()).value(QStringLiteral("accounts")).toArray().size(), 1);
    };
    const QString longName(255, QLatin1Char('n'));
    // Copies of the first user's document, some 100 bytes of export each.
    const auto grow = [](const QString &database, int documents) {
        execute(database,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < CAST(?1 "
                "AS INTEGER)) "
                "INSERT INTO docs(coll, id, data) SELECT d.coll, 'w' || n.i, d.data "
                "FROM n, docs d WHERE d.id = 'u000000'",
                QString::number(documents));
    };
    // A writer's transaction cut off after its journal was synced and part
    // of its pages written into the file: the journal is hot.
    // Left by a writer that could write the file; its reader may not.
    const auto halfDoneWrite = [&](Scene &scene) {
        rollbackJournal(scene);
        const QString work = scene.path("lavoro.sqlite");
        ASSERT_TRUE(QFile::copy(scene.database(), work));
        sqlite3 *writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(work).constData(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer,
                               "PRAGMA cache_size=10; BEGIN; UPDATE docs SET data = "
                               "randomblob(3000)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        QFile::remove(scene.database());
        EXPECT_TRUE(QFile::copy(work, scene.database()));
        EXPECT_TRUE(QFile::copy(work + "-journal", scene.database() + "-journal"));
        sqlite3_close(writer);
        QFile::remove(work);
        EXPECT_NE(fileBytes(scene.database() + "-journal").left(1), QByteArray(1, '\0'))
            << "the journal is not hot";
        readOnlyFolder(scene);
        ::chmod(QFile::encodeName(scene.database()).constData(), 0444);
    };
    const auto otherTables = [](Scene &scene) {
        execute(scene.path("altro.sqlite"), "CREATE TABLE clienti(nome TEXT)");
        execute(scene.path("altro.sqlite"), "INSERT INTO clienti VALUES ('Rossi')");
        writeFile(scene.path("uno.json"), R"({"documents":[{"path":"voci/a","fields":{}}]})");
    };
    // The program's file in rollback-journal mode, its documents' table made
    // anew (`table`, filled by `copied` from the old one) so that the
    // import's writes fail in it; uno.json to import.
    const auto refusingWrites = [](Scene &scene, const char *table, const char *copied) {
        execute(scene.database(), "PRAGMA journal_mode=DELETE");
        execute(scene.database(), (QByteArray("CREATE TABLE nuovi") + table).constData());
        if (copied)
            execute(scene.database(),
                    (QByteArray("INSERT INTO nuovi SELECT ") + copied + " FROM docs").constData());
        execute(scene.database(), "DROP TABLE docs");
        execute(scene.database(), "ALTER TABLE nuovi RENAME TO docs");
        writeFile(scene.path("uno.json"), R"({"documents":[{"path":"voci/a","fields":{}}]})");
    };
    const auto exportedPaths = [](const QString &database) {
        const AdminCommand c = adminCommand({"export", database, "-", "voci"});
        QStringList paths;
        for (const QJsonValue &d :
             parsed(c.out.toUtf8()).value(QStringLiteral("documents")).toArray())
            paths << d.toObject().value(QStringLiteral("path")).toString();
        return paths;
    };

    const std::vector<Row> rows = {
        // A file cut to nothing is no empty database.
        {"export of an empty file to a file",
         emptyDatabase({"export", "{dir}/vuoto.sqlite", "{dir}/backup.json"}),
         1,
         {emptyRefused}},
        {"export of an empty file to standard output",
         emptyDatabase({"export", "{dir}/vuoto.sqlite", "-"}),
         1,
         {emptyRefused}},
        {"outbox of an empty file",
         emptyDatabase({"outbox", "{dir}/vuoto.sqlite"}),
         1,
         {emptyRefused}},
        {"check of an empty file",
         emptyDatabase({"check", "{dir}/vuoto.sqlite"}),
         1,
         {emptyRefused}},
        {"apply-code on an empty file",
         emptyDatabase({"apply-code", "{dir}/vuoto.sqlite", "codice"}),
         1,
         {emptyRefused}},
        {"cart-companies on an empty file",
         emptyDatabase({"cart-companies", "{dir}/vuoto.sqlite"}),
         1,
         {emptyRefused}},
        {"export to a standard output open on the database (1<>)",
         [](Scene &scene) {
             return Command{{"export", scene.database(), "-"}, Command::Runner::OutputOnDatabase};
         },
         1,
         {"Errore: l'uscita standard è il database {dir}/dati.sqlite o un suo file"}},

        // An export that could not read a document keeps the older file.
        {"an unreadable document keeps the older backup",
         [](Scene &scene) {
             execute(scene.database(), "UPDATE docs SET data = x'FF01' WHERE id = 'u000123'");
             return Command{{"export", scene.database(), scene.backup(), "users"}};
         },
         1,
         {"1 documenti illeggibili non esportati: users/u000123 (",
          "l'esportazione incompleta non è stata scritta: {dir}/backup.json è com'era (data-loss)"},
         {},
         [](Scene &scene, const AdminCommand &) {
             EXPECT_TRUE(fileBytes(scene.backup()).contains("users/u000123"))
                 << "the only good copy of the document";
         }},
        {"an unreadable document makes no new file",
         [](Scene &scene) {
             execute(scene.database(), "UPDATE docs SET data = x'FF01' WHERE id = 'u000123'");
             return Command{{"export", scene.database(), scene.path("nuovo.json"), "users"}};
         },
         1,
         {"l'esportazione incompleta non è stata scritta in {dir}/nuovo.json"}},

        // A device or a FIFO is written, never replaced; a block device
        // or a socket refused.
        {"a character device is written as it is",
         [](Scene &scene) {
             const QString device = deviceNode(scene.path("nulla"), S_IFCHR, makedev(1, 3),
                                               {QStringLiteral("/dev/null")});
             return Command{{"export", scene.database(), device}};
         },
         0,
         {},
         {},
         [](Scene &scene, const AdminCommand &) {
             struct stat info {};
             const QString device =
                 QFileInfo::exists(scene.path("nulla")) ? scene.path("nulla") : "/dev/null";
             ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &info), 0);
             EXPECT_TRUE(S_ISCHR(info.st_mode)) << device.toStdString();
         }},
        {"a FIFO with its reader waiting is written as it is",
         [](Scene &scene) {
             const QString fifo = scene.path("coda");
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             // Opened without waiting, so that a writer that never comes
             // (a FIFO replaced by a file) leaves the reader free to stop.
             const int end =
                 ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             EXPECT_GE(end, 0);
             scene.reader = std::thread([&scene, end] {
                 char chunk[4096];
                 for (;;) {
                     // Given up only once the command is over and nothing comes.
                     pollfd wanted{end, POLLIN, 0};
                     if (::poll(&wanted, 1, 200) <= 0) {
                         if (scene.stop)
                             break;
                         continue;
                     }
                     const ssize_t n = ::read(end, chunk, sizeof chunk);
                     if (n > 0)
                         scene.received.append(chunk, n);
                     else if (n == 0 || errno != EAGAIN)
                         break; // the writer closed it
                 }
                 ::close(end);
             });
             scene.release = [&scene] {
                 scene.stop = true;
                 scene.reader.join();
             };
             return Command{{"export", scene.database(), fifo}};
         },
         0,
         {},
         {},
         [](Scene &scene, const AdminCommand &) {
             EXPECT_EQ(documentsIn(scene.received), kUsers) << "the reader gets the export";
         }},
        {"a block device is refused",
         [](Scene &scene) {
             const QString device =
                 deviceNode(scene.path("disco"), S_IFBLK, makedev(7, 0),
                            {"/dev/loop0", "/dev/vda", "/dev/sda", "/dev/nvme0n1", "/dev/xvda"});
             if (device.isEmpty())
                 return Command{{}, {}, "no block device here, nor may the test make one"};
             return Command{{"export", scene.database(), device}};
         },
         1,
         {"è un dispositivo a blocchi: l'esportazione va scritta in un file, in una pipe o in un "
          "dispositivo a caratteri (invalid-argument)"}},
        {"a socket is refused",
         [](Scene &scene) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(scene.path("presa"));
             std::memcpy(address.sun_path, name.constData(),
                         std::min(size_t(name.size()), sizeof address.sun_path - 1));
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0)
                 << name.constData();
             scene.release = [fd] { ::close(fd); };
             return Command{{"export", scene.database(), scene.path("presa")}};
         },
         1,
         {"{dir}/presa è un socket"}},

        // A linked folder followed by ".." is resolved as the kernel does.
        {"the database through a linked folder and .. is the file the output names",
         [&](Scene &scene) {
             linkedFolder(scene);
             return Command{
                 {"export", scene.path("giu/../se.sqlite"), scene.path("vero/se.sqlite")}};
         },
         1,
         {"è il database stesso o un suo file"}},
        {"an output through a linked folder and .. lands where the kernel puts it",
         [&](Scene &scene) {
             linkedFolder(scene);
             return Command{{"export", scene.database(), scene.path("giu/../qui.json")}};
         },
         0,
         {},
         {"vero/qui.json"},
         [](Scene &scene, const AdminCommand &) {
             EXPECT_EQ(documentsIn(fileBytes(scene.path("vero/qui.json"))), kUsers);
         }},

        // Ids beyond U+FFFF around an unreadable one: each document once.
        {"ids beyond U+FFFF with an unreadable one among them",
         [](Scene &scene) {
             QJsonArray documents;
             for (int i = 0; i < 998; ++i)
                 documents.append(
                     QJsonObject{{"path", QStringLiteral("voci/a%1").arg(i, 4, 10, QChar(u'0'))},
                                 {"fields", QJsonObject{{"n", i}}}});
             for (const char32_t id : {U'\uE000', U'\U00010000', U'\U00010001', U'\U00010002'})
                 documents.append(
                     QJsonObject{{"path", QStringLiteral("voci/") + QString::fromUcs4(&id, 1)},
                                 {"fields", QJsonObject{{"n", 1}}}});
             auto imported = run(admin::importData(
                 scene.database(), QJsonDocument(QJsonObject{{"documents", documents}}).toJson(),
                 {}, orv::auth::PasswordHashCost::minimum()));
             EXPECT_TRUE(imported.ok()) << imported.error().message.toStdString();
             execute(scene.database(), "UPDATE docs SET data = x'FF01' WHERE id = ?1",
                     QString(QChar(u'\uE000')));
             return Command{{"export", scene.database(), "-", "voci"}};
         },
         1,
         {QStringLiteral("1 documenti illeggibili non esportati: voci/") + QChar(u'\uE000')},
         {},
         [](Scene &, const AdminCommand &c) {
             QStringList paths;
             for (const QJsonValue &d :
                  parsed(c.out.toUtf8()).value(QStringLiteral("documents")).toArray())
                 paths << d.toObject().value(QStringLiteral("path")).toString();
             EXPECT_EQ(paths.size(), 1001);
             EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size())
                 << "a document written twice";
         }},

        // Only the tool's own leftovers are swept.
        {"files beside the target that are not the tool's stay",
         [](Scene &scene) {
             writeFile(scene.path(".backup.json.backup"), "la copia dell'utente");
             writeFile(scene.path(".backup.json.Ab12Cd"), "il file di un programma di copia");
             writeFile(scene.path(".orvanto-export.Zz99Yy"), "non è un'esportazione");
             return Command{{"export", scene.database(), scene.backup()}};
         },
         0,
         {},
         {"backup.json"}},
        {"the tool's leftovers go, a running export's file stays",
         [](Scene &scene) {
             writeFile(scene.path(".orvanto-export.Ab12Cd"), {});
             writeFile(scene.path(".orvanto-export.Cd34Ef"), "{\"documents\": [\n{\"path\"");
             const QString running = scene.path(".orvanto-export.Ef56Gh");
             writeFile(running, "{\"documents\": [");
             const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
             EXPECT_EQ(::flock(held, LOCK_EX), 0);
             scene.release = [held] { ::close(held); };
             return Command{{"export", scene.database(), scene.backup()}};
         },
         0,
         {},
         {"backup.json", ".orvanto-export.Ab12Cd", ".orvanto-export.Cd34Ef"},
         [](Scene &scene, const AdminCommand &) {
             EXPECT_FALSE(QFileInfo::exists(scene.path(".orvanto-export.Ab12Cd")));
             EXPECT_FALSE(QFileInfo::exists(scene.path(".orvanto-export.Cd34Ef")));
         }},

        // A sound file that cannot be read now is not called damaged.
        {"check of a file another program holds (waits 10 s)",
         [&](Scene &scene) {
             rollbackJournal(scene);
             sqlite3 *holder = nullptr;
             EXPECT_EQ(sqlite3_open(QFile::encodeName(scene.database()).constData(), &holder),
                       SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             scene.release = [holder] { sqlite3_close(holder); };
             return Command{{"check", scene.database()}};
         },
         1,
         {"Errore: database occupato: {dir}/dati.sqlite è in uso da un altro programma, riprovare "
          "(unavailable)"},
         {},
         [](Scene &, const AdminCommand &c) { EXPECT_FALSE(c.err.contains("danneggiato")); }},
        {"check of a file that may not be read",
         [](Scene &scene) {
             ::chmod(QFile::encodeName(scene.dir.path()).constData(), 0755);
             ::chmod(QFile::encodeName(scene.database()).constData(), 0);
             return Command{{"check", scene.database()}, Command::Runner::AnotherUser};
         },
         1,
         {"Errore: impossibile leggere {dir}/dati.sqlite: permesso negato (permission-denied)"},
         {},
         [](Scene &, const AdminCommand &c) { EXPECT_FALSE(c.err.contains("danneggiato")); }},

        // The longest name a file system allows.
        {"a target of 255 bytes",
         [&](Scene &scene) {
             return Command{{"export", scene.database(), scene.path(longName)}};
         },
         0,
         {},
         {longName},
         [&](Scene &scene, const AdminCommand &) {
             EXPECT_EQ(documentsIn(fileBytes(scene.path(longName))), kUsers);
         }},

        // The reading commands write nothing.
        {"export of a rollback-journal file",
         [&](Scene &scene) {
             rollbackJournal(scene);
             return Command{{"export", scene.database(), scene.backup()}};
         },
         0,
         {},
         {"backup.json"}},
        {"outbox of a rollback-journal file",
         [&](Scene &scene) {
             rollbackJournal(scene);
             return Command{{"outbox", scene.database()}};
         },
         0},
        {"cart-companies with nothing to fill on a rollback-journal file",
         [&](Scene &scene) {
             rollbackJournal(scene);
             return Command{{"cart-companies", scene.database()}};
         },
         0},
        {"export to standard output from a read-only folder",
         [&](Scene &scene) {
             readOnlyFolder(scene);
             return Command{{"export", scene.database(), "-"}, Command::Runner::AnotherUser};
         },
         0,
         {},
         {},
         wholeExport},
        {"outbox from a read-only folder",
         [&](Scene &scene) {
             readOnlyFolder(scene);
             return Command{{"outbox", scene.database()}, Command::Runner::AnotherUser};
         },
         0},

        // Read without locks (a folder the reader may not write), the file
        // is one state or nothing.
        {"a file written while it is read without locks keeps the older backup",
         [&](Scene &scene) {
             if (::geteuid() != 0)
                 return Command{{}, {}, "only root writes where the reader may not"};
             // The database in a folder nobody may write; the backup beside it.
             const QString folder = scene.path("sola");
             const QString database = scene.path("sola/dati.sqlite");
             EXPECT_TRUE(QDir(scene.dir.path()).mkdir("sola"));
             EXPECT_TRUE(QFile::copy(scene.database(), database));
             grow(database, 20000);
             ::chmod(QFile::encodeName(database).constData(), 0644);
             ::chmod(QFile::encodeName(folder).constData(), 0555);
             ::chmod(QFile::encodeName(scene.dir.path()).constData(), 0777);
             // Another program (with the right to) writes and checkpoints.
             scene.midway = [database] {
                 execute(database, "UPDATE docs SET data = (SELECT data FROM docs WHERE id = "
                                   "'u000002') WHERE id = 'u000001'");
             };
             scene.release = [&scene, folder] {
                 ::chmod(QFile::encodeName(folder).constData(), 0755);
                 ::chmod(QFile::encodeName(scene.dir.path()).constData(), 0700);
             };
             return Command{{"export", database, scene.backup()}, Command::Runner::AnotherUser};
         },
         1,
         {"Errore: il database {dir}/sola/dati.sqlite è cambiato durante la lettura: riprovare, o "
          "copiarlo prima (aborted)"},
         {"sola/dati.sqlite"},
         [](Scene &scene, const AdminCommand &) {
             EXPECT_TRUE(QDir(scene.dir.path())
                             .entryList({".orvanto-export.*"}, QDir::Files | QDir::Hidden)
                             .isEmpty());
         }},
        {"a write left half done is refused in a read-only folder",
         [&](Scene &scene) {
             halfDoneWrite(scene);
             // One the reader may read (or not, as in the next row).
             ::chmod(QFile::encodeName(scene.database() + "-journal").constData(), 0644);
             return Command{{"export", scene.database(), "-"}, Command::Runner::AnotherUser};
         },
         1,
         {"Errore: impossibile leggere {dir}/dati.sqlite: una scrittura rimasta a metà "
          "({dir}/dati.sqlite-journal) va annullata"}},
        {"check of a write left half done in a read-only folder",
         [&](Scene &scene) {
             halfDoneWrite(scene);
             return Command{{"check", scene.database()}, Command::Runner::AnotherUser};
         },
         1,
         {"Errore: impossibile leggere {dir}/dati.sqlite: una scrittura rimasta a metà"},
         {},
         [](Scene &, const AdminCommand &c) { EXPECT_FALSE(c.err.contains("danneggiato")); }},

        // The output is judged by what was opened.
        {"a FIFO that leads to the database once opened is refused",
         [](Scene &scene) {
             const QString fifo = scene.path("coda");
             EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             // Nobody reads it: the export waits at its opening, while the
             // FIFO is replaced by a link to the database.
             scene.reader = std::thread([&scene, fifo] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(500));
                 QFile::link(scene.database(), scene.path("coda.nuovo"));
                 ::rename(QFile::encodeName(scene.path("coda.nuovo")).constData(),
                          QFile::encodeName(fifo).constData());
             });
             scene.release = [&scene] { scene.reader.join(); };
             return Command{{"export", scene.database(), fifo}};
         },
         1,
         {"Errore: {dir}/coda è il database {dir}/dati.sqlite o un suo file"},
         {"coda"}},

        // Exports into one folder sweep each other's leftovers, never a running one's file.
        {"eight exports at once into one folder all succeed",
         [&](Scene &scene) {
             grow(scene.database(), 5000);
             auto others = std::make_shared<std::vector<std::unique_ptr<QProcess>>>();
             for (int i = 0; i < 7; ++i) {
                 others->push_back(std::make_unique<QProcess>());
                 others->back()->start(QStringLiteral(ORVANTO_ADMIN_BINARY),
                                       {"export", scene.database(),
                                        scene.path(QStringLiteral("copia%1.json").arg(i))});
             }
             // This one starts once the others export.
             for (int waited = 0; waited < 60000; ++waited) {
                 if (!QDir(scene.dir.path())
                          .entryList({".orvanto-export.*"}, QDir::Files | QDir::Hidden)
                          .isEmpty())
                     break;
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
             }
             scene.release = [others] {
                 for (const auto &other : *others) {
                     EXPECT_TRUE(other->waitForFinished(120000));
                     EXPECT_EQ(other->exitCode(), 0) << other->readAllStandardError().toStdString();
                 }
             };
             return Command{{"export", scene.database(), scene.backup()}};
         },
         0,
         {},
         {"backup.json", "copia0.json", "copia1.json", "copia2.json", "copia3.json", "copia4.json",
          "copia5.json", "copia6.json", ".orvanto-export.*", "dati.sqlite-*"},
         [](Scene &scene, const AdminCommand &) {
             EXPECT_EQ(documentsIn(fileBytes(scene.backup())), kUsers + 5000);
             EXPECT_FALSE(QFileInfo::exists(scene.database() + "-wal"));
             for (int i = 0; i < 7; ++i)
                 EXPECT_EQ(
                     documentsIn(fileBytes(scene.path(QStringLiteral("copia%1.json").arg(i)))),
                     kUsers + 5000);
             EXPECT_TRUE(QDir(scene.dir.path())
                             .entryList({".orvanto-export.*"}, QDir::Files | QDir::Hidden)
                             .isEmpty());
         }},

        // As some editors save JSON: a byte-order mark first, keys escaped.
        {"a file with a byte-order mark and escaped keys is imported",
         [](Scene &scene) {
             writeFile(
                 scene.path("segnato.json"),
                 "\xEF\xBB\xBF{\"\\u0064ocuments\": [{\"path\": \"voci/a\", \"fields\": "
                 "{\"n\": 1}}, {\"path\": \"voci/b\", \"fields\": {}}], \"acc\\u006Funts\": []}");
             return Command{{"import", scene.database(), scene.path("segnato.json")}};
         },
         0,
         {},
         {"dati.sqlite"},
         [&](Scene &scene, const AdminCommand &c) {
             EXPECT_TRUE(c.out.startsWith("Importati 2 documenti")) << c.out.toStdString();
             EXPECT_EQ(exportedPaths(scene.database()), QStringList({"voci/a", "voci/b"}));
         }},
        {"such a file is read one document at a time",
         [](Scene &scene) {
             // Parsed whole, the second document's syntax would be the fault said.
             writeFile(
                 scene.path("segnato.json"),
                 "\xEF\xBB\xBF{\"\\u0064ocuments\": [{\"path\": \"voci/a\", \"fields\": "
                 "{\"t\": {\"$tipo\": 1}}}, {\"path\": \"voci/b\", \"fields\": {\"n\": 1,}}]}");
             return Command{{"import", scene.database(), scene.path("segnato.json")}};
         },
         1,
         {"Errore: documento n. 1: \"voci/a\": ", "tipo sconosciuto \"$tipo\""}},

        // Someone else's SQLite file is not the program's database.
        {"check of an SQLite file without the program's tables",
         [&](Scene &scene) {
             otherTables(scene);
             return Command{{"check", scene.path("altro.sqlite")}};
         },
         1,
         {"Errore: {dir}/altro.sqlite non è un database del programma: non ha né documenti né "
          "account (failed-precondition)"},
         {},
         [](Scene &, const AdminCommand &c) { EXPECT_EQ(c.out, QString()); }},
        {"import into an SQLite file without the program's tables",
         [&](Scene &scene) {
             otherTables(scene);
             return Command{{"import", scene.path("altro.sqlite"), scene.path("uno.json")}};
         },
         1,
         {"Errore: {dir}/altro.sqlite non è un database del programma: non ha né documenti né "
          "account; nulla è stato importato: {dir}/altro.sqlite è com'era (failed-precondition)"}},
        {"import into an SQLite file without tables",
         [&](Scene &scene) {
             otherTables(scene);
             execute(scene.path("vuota.sqlite"), "PRAGMA user_version=7");
             return Command{{"import", scene.path("vuota.sqlite"), scene.path("uno.json")}};
         },
         0,
         {},
         {"vuota.sqlite"},
         [&](Scene &scene, const AdminCommand &) {
             EXPECT_EQ(exportedPaths(scene.path("vuota.sqlite")), QStringList({"voci/a"}));
         }},

        // A file taken for the program's whose import then fails keeps
        // its journal mode as it keeps its bytes.
        {"import into a file with another column its writes leave empty",
         [&](Scene &scene) {
             refusingWrites(scene,
                            "(rid INTEGER PRIMARY KEY, coll INTEGER NOT NULL, id TEXT NOT NULL, "
                            "data BLOB NOT NULL, nota TEXT NOT NULL, UNIQUE(coll, id))",
                            "rid, coll, id, data, ''");
             return Command{{"import", scene.database(), scene.path("uno.json")}};
         },
         1,
         {"NOT NULL", "; nulla è stato importato: {dir}/dati.sqlite è com'era"}},
        {"import into a file whose documents are typed strictly otherwise",
         [&](Scene &scene) {
             refusingWrites(scene,
                            "(rid INTEGER PRIMARY KEY, coll INTEGER NOT NULL, id TEXT NOT NULL, "
                            "data TEXT NOT NULL, UNIQUE(coll, id)) STRICT",
                            nullptr);
             return Command{{"import", scene.database(), scene.path("uno.json")}};
         },
         1,
         {"; nulla è stato importato: {dir}/dati.sqlite è com'era"}},

        // Memory running short ends the command with a line saying so, and
        // what it was to replace stays whole.
        {"memory short in the middle of an export",
         [](Scene &scene) {
             admin::failAllocationAt(admin::AllocationSite::ExportedDocument, kUsers / 2);
             return Command{{"export", scene.database(), scene.backup()}};
         },
         1,
         {"Errore: memoria insufficiente per leggere {dir}/dati.sqlite: liberarne o alzare il "
          "limite, e riprovare (resource-exhausted)"},
         {},
         [](Scene &, const AdminCommand &c) {
             admin::failAllocationAt(admin::AllocationSite::ExportedDocument, 0);
             EXPECT_EQ(c.out, QString());
         }},
        {"memory short in the middle of an import",
         [](Scene &scene) {
             writeFile(scene.path("due.json"), R"({"documents":[{"path":"voci/a","fields":{}},)"
                                               R"({"path":"voci/b","fields":{}}]})");
             admin::failAllocationAt(admin::AllocationSite::ImportedDocument, 2);
             return Command{{"import", scene.database(), scene.path("due.json")}};
         },
         1,
         {"Errore: memoria insufficiente: il comando si è fermato prima di finire "
          "(resource-exhausted)"},
         {},
         [](Scene &, const AdminCommand &) {
             admin::failAllocationAt(admin::AllocationSite::ImportedDocument, 0);
         }},

        // And what was said wrongly or not at all.
        {"an empty output path",
         [](Scene &scene) {
             return Command{{"export", scene.database(), ""}};
         },
         1,
         {"Errore: manca il nome del file in cui esportare (invalid-argument)"}},
        {"check of a folder",
         [](Scene &scene) {
             QDir(scene.dir.path()).mkdir("cartella");
             return Command{{"check", scene.path("cartella")}};
         },
         1,
         {"Errore: {dir}/cartella è una cartella, non un database (invalid-argument)"}},
        {"nesting past 20 levels names the document",
         [](Scene &scene) {
             writeFile(scene.path("profondo.json"), nestedFile(25));
             return Command{{"import", scene.database(), scene.path("profondo.json")}};
         },
         1,
         {"Errore: documento n. 2: \"voci/profondo\": campo "
          "\"a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a."
          "a.a\": valori annidati oltre 20 livelli; nulla è stato importato: {dir}/dati.sqlite è "
          "com'era (invalid-argument)"}},
        {"a lone surrogate names the document",
         [](Scene &scene) {
             writeFile(scene.path("spaiato.json"),
                       R"({"documents":[{"path":"voci/s","fields":{"m":{"t":"a\ud800"}}}]})");
             return Command{{"import", scene.database(), scene.path("spaiato.json")}};
         },
         1,
         {"Errore: documento n. 1: \"voci/s\": campo \"m.t\": testo UTF-16 non valido (surrogato "
          "spaiato); nulla è stato importato"}},
        {"a document far over 1 MiB is refused before it is converted",
         [](Scene &scene) {
             QByteArray maps = "{\"x\":1}";
             for (int i = 0; i < 17; ++i)
                 maps = maps + "," + maps;
             writeFile(scene.path("grande.json"),
                       R"({"documents":[{"path":"voci/g","fields":{"l":[)" + maps + "]}}]}");
             return Command{{"import", scene.database(), scene.path("grande.json")}};
         },
         1,
         {"Errore: documento n. 1: \"voci/g\": il documento supera 1 MiB (almeno"}},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        ASSERT_TRUE(scene.dir.isValid());
        prepare(scene);
        const Command command = row.before(scene);
        const QString skipped = !command.skipped.isEmpty() ? command.skipped
                                : command.runner == Command::Runner::AnotherUser
                                    ? anotherUsersTool().whyNot
                                    : QString();
        if (!skipped.isEmpty()) {
            if (scene.release)
                scene.release();
            std::cout << "[  SKIPPED ] " << row.name << ": " << skipped.toStdString() << "\n";
            continue;
        }
        const QMap<QString, QString> before = onDisk(scene.dir.path());

        AdminCommand c;
        switch (command.runner) {
        case Command::Runner::InProcess:
            c = adminCommand(command.arguments);
            break;
        case Command::Runner::OutputOnDatabase: {
            QFile database(scene.database());
            ASSERT_TRUE(database.open(QIODevice::ReadWrite));
            c = adminCommand(command.arguments, database);
            break;
        }
        case Command::Runner::AnotherUser:
            c = runAsAnotherUser(command.arguments, scene.midway, scene.dir.path());
            break;
        }
        if (scene.release)
            scene.release();

        EXPECT_EQ(c.code, row.code) << c.err.toStdString();
        if (row.messages.isEmpty()) {
            EXPECT_EQ(c.err, QString());
        }
        for (const QString &message : row.messages)
            EXPECT_TRUE(c.err.contains(placed(message, scene)))
                << c.err.toStdString() << "\nwithout: " << placed(message, scene).toStdString();
        EXPECT_LE(c.err.count(QStringLiteral("Errore: ")), 1) << c.err.toStdString();

        const QMap<QString, QString> after = onDisk(scene.dir.path());
        QSet<QString> names(before.keyBegin(), before.keyEnd());
        names.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
        for (const QString &name : names) {
            const bool mayChange =
                std::any_of(row.changed.begin(), row.changed.end(), [&name](const QString &c) {
                    return c.endsWith(QLatin1Char('*')) ? name.startsWith(c.chopped(1)) : c == name;
                });
            if (!mayChange) {
                EXPECT_EQ(after.value(name, QStringLiteral("(none)")),
                          before.value(name, QStringLiteral("(none)")))
                    << name.toStdString();
            }
        }
        if (row.after)
            row.after(scene, c);
    }
}

// A map a thousand levels deep (under the JSON parser's own limit) is
// refused with one line on a stack of 512 kB and on the usual one: nested
// as maps are, and as "$map" tags, whose value is a map one level deeper.
TEST_F(AdminWholeTest, DeepNestingIsRefusedOnASmallStack) {
    QByteArray tags = "{}";
    for (int i = 0; i < 1000; ++i)
        tags = "{\"$map\":" + tags + "}";
    const QList<std::pair<const char *, QByteArray>> files = {
        {"maps", nestedFile(1000)},
        {"$map tags",
         R"({"documents":[{"path":"voci/piatto","fields":{}},{"path":"voci/profondo","fields":{"a":)" +
             tags + "}}]}"},
    };
    Scene scene;
    prepare(scene);
    const QByteArray before = fileBytes(scene.database());
    for (const auto &[shape, file] : files) {
        writeFile(scene.path(QStringLiteral("profondo.json")), file);
        for (const rlim_t stack : {rlim_t(512 * 1024), rlim_t(RLIM_INFINITY)}) {
            SCOPED_TRACE(shape);
            SCOPED_TRACE(stack);
            QProcess tool;
            tool.setChildProcessModifier([stack] {
                rlimit limit{};
                ::getrlimit(RLIMIT_STACK, &limit);
                if (stack != RLIM_INFINITY) {
                    limit.rlim_cur = stack;
                    ::setrlimit(RLIMIT_STACK, &limit);
                }
            });
            tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
                       {QStringLiteral("import"), scene.database(),
                        scene.path(QStringLiteral("profondo.json"))});
            tool.closeWriteChannel();
            ASSERT_TRUE(tool.waitForFinished(120000));
            const QString errors = QString::fromUtf8(tool.readAllStandardError());
            EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << errors.toStdString();
            EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
            EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
            EXPECT_TRUE(errors.startsWith(
                QStringLiteral("Errore: documento n. 2: \"voci/profondo\": campo \"a.")))
                << errors.toStdString();
            EXPECT_TRUE(errors.contains(QStringLiteral("valori annidati oltre 20 livelli")))
                << errors.toStdString();
            EXPECT_EQ(fileBytes(scene.database()), before);
        }
    }
}

// A standard output that does not block, with a reader slower than the
// export: the tool waits for room instead of failing after 64 kB.
TEST_F(AdminWholeTest, AStandardOutputThatDoesNotBlockWaitsForItsSlowReader) {
    Scene scene;
    prepare(scene);
    // Some 300 kB of export, several times what a pipe holds.
    execute(scene.database(),
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO docs(coll, id, data) SELECT d.coll, 'w' || n.i, d.data "
            "FROM n, docs d WHERE d.id = 'u000000'");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    const int writer = ends[1];
    QProcess tool;
    tool.setChildProcessModifier([writer] { ::dup2(writer, STDOUT_FILENO); });
    tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
               {QStringLiteral("export"), scene.database(), QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForStarted());
    ::close(ends[1]);
    // The pipe fills first (the tool finds it full); then it is read a
    // little at a time.
    // (Full, a pipe's pages are not all filled to the last byte.)
    const int full = ::fcntl(ends[0], F_GETPIPE_SZ) - 8192;
    int queued = 0;
    for (int waited = 0; waited < 6000 && queued < full && !tool.waitForFinished(10); ++waited)
        ::ioctl(ends[0], FIONREAD, &queued);
    EXPECT_GE(queued, full) << "the pipe did not fill";
    QByteArray received;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(ends[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received.append(chunk, n);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(ends[0]);
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_GT(received.size(), 4 * 64 * 1024) << "more than a pipe holds";
    EXPECT_EQ(documentsIn(received), kUsers + 3000);
}

// The write-back of an import into the user's file fills the disk (a cap on
// the size of the files written): the file was never changed, and the line
// says so.
TEST_F(AdminWholeTest, AnImportWhoseWriteBackFillsTheDiskSaysNothingChanged) {
    Scene scene;
    prepare(scene);
    // Writing the file back logs every page of it with 24 bytes more: in
    // pages of 512 bytes, 20,000 documents outgrow the file by some 80 kB,
    // while the staging copy and its one new document stay within 40 kB of it.
    execute(scene.database(),
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO docs(coll, id, data) SELECT d.coll, 'w' || n.i, d.data "
            "FROM n, docs d WHERE d.id = 'u000000'");
    for (const char *sql : {"PRAGMA journal_mode=DELETE", "PRAGMA page_size=512", "VACUUM",
                            "PRAGMA journal_mode=WAL"})
        execute(scene.database(), sql);
    const QString source = scene.path(QStringLiteral("uno.json"));
    writeFile(source, R"({"documents":[{"path":"voci/nuovo","fields":{"n":1}}]})");
    const QByteArray before = fileBytes(scene.database());
    const rlim_t cap = rlim_t(before.size()) + 40 * 1024;

    QProcess tool;
    tool.setChildProcessModifier([cap] {
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
    });
    tool.start(QStringLiteral(ORVANTO_ADMIN_BINARY),
               {QStringLiteral("import"), scene.database(), source});
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 1) << errors.toStdString();
    EXPECT_EQ(errors.count(QStringLiteral("Errore: ")), 1) << errors.toStdString();
    EXPECT_TRUE(
        errors.startsWith(QStringLiteral("Errore: ") + scene.database() + QStringLiteral(": ")))
        << "the write-back into the file failed: " << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("; nulla è stato importato: ") + scene.database() +
                                QStringLiteral(" è com'era")))
        << errors.toStdString();
    EXPECT_EQ(fileBytes(scene.database()), before);
    EXPECT_FALSE(QFileInfo::exists(scene.database() + QStringLiteral(".import")));
}

// The cloud export's next page starts after the last id read in the order
// the pages come in: by code point, where U+E000 comes before U+10000 (in
// UTF-16 units it comes after).
TEST(AdminExportCursor, IdsCompareByCodePoint) {
    const QString privateUse(QChar(u'\uE000'));
    const char32_t beyond = U'\U00010000';
    const QString supplementary = QString::fromUcs4(&beyond, 1);
    EXPECT_TRUE(admin::laterId(supplementary, privateUse));
    EXPECT_FALSE(admin::laterId(privateUse, supplementary));
    EXPECT_TRUE(admin::laterId(QStringLiteral("b"), QStringLiteral("a")));
    EXPECT_FALSE(admin::laterId(QStringLiteral("a"), QStringLiteral("a")));
}

// A refused batch of a cloud import whose refusal carries no reason.
TEST(AdminCloudBatch, ARefusalWithoutAReasonStillSaysOne) {
    const orv::core::Error failure = admin::cloudBatchFailure(
        orv::core::Error{QStringLiteral("permission-denied"), QString()}, 1, 500, 1000, 1200);
    EXPECT_TRUE(failure.message.startsWith(QStringLiteral(
        "rifiutato senza una spiegazione dal database (codice permission-denied); scritti 500 "
        "documenti su 1200, il lotto 2 (documenti da 501 a 1000) non è stato scritto")))
        << failure.message.toStdString();
    EXPECT_EQ(failure.code, QStringLiteral("permission-denied"));
}

// The import reads a file of the export's form one document at a time:
// the outline finds each item's text, strings and nesting respected, and
// gives up on any other form (which is then parsed whole).
TEST(AdminImportText, TheOutlineFindsEachItemOrGivesUp) {
    const QByteArray text = R"( {"documents": [ {"path": "a/b", "fields": {"t": "]}\"{[,"}} ,
        {"path": "a/c", "fields": {"l": [1, {"m": {}}]}}], "accounts" : [{"email": "x@y.it"}] } )";
    const auto items = admin::topLevelItems(text);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->documents.size(), 2);
    ASSERT_EQ(items->accounts.size(), 1);
    const auto slice = [&](const std::pair<qsizetype, qsizetype> &range) {
        return text.mid(range.first, range.second - range.first);
    };
    EXPECT_EQ(slice(items->documents[0]), R"({"path": "a/b", "fields": {"t": "]}\"{[,"}})");
    EXPECT_EQ(slice(items->documents[1]), R"({"path": "a/c", "fields": {"l": [1, {"m": {}}]}})");
    EXPECT_EQ(slice(items->accounts[0]), R"({"email": "x@y.it"})");

    EXPECT_TRUE(admin::topLevelItems("{}"));
    EXPECT_TRUE(admin::topLevelItems(R"({"accounts": [], "documents": []})"));
    // As some editors save it: a byte-order mark first, keys escaped.
    const QByteArray marked = "\xEF\xBB\xBF{\"\\u0064ocuments\": [{\"path\": \"a/b\"}], "
                              "\"acc\\u006Funts\": [{}, {}]}";
    const auto markedItems = admin::topLevelItems(marked);
    ASSERT_TRUE(markedItems);
    ASSERT_EQ(markedItems->documents.size(), 1);
    const auto [from, to] = markedItems->documents[0];
    EXPECT_EQ(marked.mid(from, to - from), R"({"path": "a/b"})");
    EXPECT_EQ(markedItems->accounts.size(), 2);
    for (const char *other :
         {"", "[]", R"({"documents": [)", R"({"documents": [1,])", R"({"documents": {}})",
          R"({"documents": [], "documents": []})", R"({"documents": [], "\u0064ocuments": []})",
          R"({"\u0064ocumentz": []})", R"({"\u00": []})", R"({"altro": []})",
          R"({"documents": []} x)", "\xEF\xBB{\"documents\": []}"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(admin::topLevelItems(other));
    }
}

// What the text of a document tells before it is parsed is never more than
// its stored size, whatever its values; and it finds the path, to name it.
TEST(AdminImportText, TheSizeReadFromTheTextIsNeverMoreThanTheStoredSize) {
    const QList<QByteArray> documents = {
        R"({"path": "voci/a", "fields": {}})",
        R"({"fields": {"n": 1, "d": 2.5, "e": -1e10, "t": true, "f": false, "z": null},
            "path": "voci/b"})",
        R"({"path": "voci/c", "fields": {"s": "città \"x\" \n \u00e8 \ud83d\ude00", "k\u00e8y": "v"}})",
        R"({"path": "voci/d", "fields": {"ts": {"$timestamp": "2026-01-15T09:00:00.123456789Z"},
            "b": {"$bytes": "AAECAwQFBgcICQ=="}, "r": {"$reference": "users/una-persona-dal-nome"},
            "g": {"$geopoint": [45.46, 9.19]}, "x": {"$double": "NaN"}, "y": {"$double": 2},
            "m": {"$map": {"$solo": "valore"}}, "u": {"\u0024timestamp": "2026-01-15T09:00:00Z"}}})",
        R"({"path": "voci/e", "fields": {"l": [1, "due", {"a": [true, null]},
            {"$timestamp": "2026-01-15T09:00:00Z"}], "m": {"a": {"b": {"c": "profondo"}}},
            "$a": "non un tag", "q": 3}})",
    };
    for (const QByteArray &text : documents) {
        SCOPED_TRACE(text.toStdString());
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        ASSERT_FALSE(object.isEmpty());
        const QString path = object.value(QStringLiteral("path")).toString();
        auto fields = admin::valueFromJson(
            QJsonObject{{QStringLiteral("$map"), object.value(QStringLiteral("fields"))}});
        ASSERT_TRUE(fields.ok()) << fields.error().message.toStdString();
        const qint64 stored = orv::db::documentSize(path, fields->toMap());
        const admin::DocumentText read = admin::documentText(text, 0, text.size());
        EXPECT_LE(read.leastFieldsSize, stored);
        if (!fields->toMap().isEmpty()) {
            EXPECT_GT(read.leastFieldsSize, 0) << "something is counted";
        }
        EXPECT_EQ(text.mid(read.path.first, read.path.second - read.path.first),
                  '"' + path.toUtf8() + '"');
    }
}

} // namespace admin_whole_test
