// Every command ends when a thread cannot start or memory runs short, saying
// which ran short: the file's lock released, its bytes and its folder as they
// were, never called damaged.
#include "platform/auth/account_store.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/auth/password_hash.h"
#include "platform/db/embedded/worker.h"
#include "tests/support/run_task.h"
#include "tests/tools/admin_command.h"
#include "tools/orvanto-admin/admin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>

namespace admin_short_resources_test {

using orv::test::adminCommand;
using orv::test::AdminCommand;
using orv::test::fileBytes;
using orv::test::run;
namespace admin = orv::admin;
namespace auth = orv::auth;
using orv::db::embedded::Worker;

const QString kThreadShort =
    QStringLiteral("impossibile avviare un thread (risorse insufficienti)");
const QString kMemoryShort = QStringLiteral("memoria insufficiente");

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

int execute(const QString &database, const QByteArray &sql) {
    sqlite3 *raw = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &raw);
    char *message = nullptr;
    const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(raw);
    return rc;
}

// Whether another connection takes the file's write lock at once.
bool writableAtOnce(const QString &database) {
    sqlite3 *raw = nullptr;
    int rc = sqlite3_open(QFile::encodeName(database).constData(), &raw);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(raw, 0);
        rc = sqlite3_exec(raw, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(raw);
    return rc == SQLITE_OK;
}

// Whatever a command says, it never names another cause.
void expectNoOtherCause(const QString &err) {
    for (const char *other : {"danneggiato", "(internal)", "Errore interno", "disk I/O error",
                              "password errata", "invalid-credential"})
        EXPECT_FALSE(err.contains(QLatin1String(other))) << err.toStdString();
}

// A program file with one user of a company, carts and order lines of that
// user without the company, an account and an unused password-reset code.
class Scene {
public:
    Scene() {
        const QByteArray json = R"({"documents":[
            {"path":"users/u1","fields":{"azienda":"Trattoria"}},
            {"path":"app2Carrello/c1","fields":{"userRifRef":{"$reference":"users/u1"}}},
            {"path":"app2Carrello/c2","fields":{"userRifRef":{"$reference":"users/u1"}}},
            {"path":"app2Ordini/o1","fields":{"userRifRef":{"$reference":"users/u1"}}}]})";
        auto imported =
            run(admin::importData(database(), json, {}, auth::PasswordHashCost::minimum()));
        EXPECT_TRUE(imported.ok()) << imported.error().message.toStdString();
        {
            auth::EmbeddedAuthOptions options;
            options.databasePath = database();
            options.hashCost = auth::PasswordHashCost::minimum();
            auto service = std::move(auth::EmbeddedAuthService::open(options, nullptr)).value();
            EXPECT_TRUE(run(service->createUserWithEmailAndPassword(
                                QStringLiteral("anna@example.com"), QStringLiteral("vecchia-1")))
                            .ok());
            EXPECT_TRUE(
                run(service->sendPasswordResetEmail(QStringLiteral("anna@example.com"))).ok());
        }
        code = auth::AccountStore::open(database()).value()->outbox()->at(0).code;
        // One account to import, its password typed.
        writeFile(path("account.json"), R"({"documents":[{"path":"voci/nuova","fields":{}}],)"
                                        R"("accounts":[{"email":"bea@example.com"}]})");
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString database() const { return path(QStringLiteral("dati.sqlite")); }
    QStringList entries() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // The command's arguments by name; stdin holds a password for each prompt.
    QStringList command(const QString &name) const {
        if (name == QLatin1String("apply-code"))
            return {name, database(), code};
        if (name == QLatin1String("import"))
            return {name, database(), path(QStringLiteral("account.json"))};
        if (name == QLatin1String("export"))
            return {name, database(), path(QStringLiteral("copia.json"))};
        return {name, database()};
    }

    QTemporaryDir dir;
    QString code;
};

const QString kPasswords = QStringLiteral("nuova-password\nnuova-password\n");

TEST(AdminShortResources, AThreadThatCannotStartEndsTheCommandWithTheLockReleased) {
    const struct {
        const char *name;
        const char *command;
        std::function<void(int)> failStarts;
    } rows[] = {
        {"the hashing thread of a password reset", "apply-code", auth::detail::failThreadStarts},
        {"the hashing thread of an imported account", "import", auth::detail::failThreadStarts},
        {"the database thread of an import", "import", Worker::failThreadStarts},
        {"the database thread of cart-companies", "cart-companies", Worker::failThreadStarts},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Scene scene;
        const QByteArray before = fileBytes(scene.database());
        const QStringList entries = scene.entries();
        row.failStarts(1);
        const AdminCommand c = adminCommand(scene.command(QLatin1String(row.command)), kPasswords);
        row.failStarts(0);
        EXPECT_EQ(c.code, 1);
        EXPECT_TRUE(c.err.contains(kThreadShort)) << c.err.toStdString();
        expectNoOtherCause(c.err);
        EXPECT_TRUE(writableAtOnce(scene.database()));
        EXPECT_EQ(fileBytes(scene.database()), before);
        EXPECT_EQ(scene.entries(), entries);
        // With threads to spare the same command goes through.
        EXPECT_EQ(adminCommand(scene.command(QLatin1String(row.command)), kPasswords).code, 0);
    }
}

// A job of the database thread that fails for memory, even while it says
// why, ends the command with the memory message, whichever job it was; the
// file stays sound.
TEST(AdminShortResources, MemoryShortInADatabaseJobIsSaidAsMemory) {
    for (const char *command : {"cart-companies", "import"}) {
        int failed = 0;
        for (int nth = 1; nth <= 12; ++nth) {
            SCOPED_TRACE(testing::Message() << command << ", job " << nth);
            Scene scene;
            const QByteArray before = fileBytes(scene.database());
            const QStringList entries = scene.entries();
            Worker::failJobForMemory(nth);
            const AdminCommand c = adminCommand(scene.command(QLatin1String(command)), kPasswords);
            Worker::failJobForMemory(0);
            expectNoOtherCause(c.err);
            if (c.code == 0)
                continue;
            ++failed;
            EXPECT_EQ(c.code, 1);
            EXPECT_TRUE(c.err.contains(kMemoryShort)) << c.err.toStdString();
            EXPECT_TRUE(writableAtOnce(scene.database()));
            EXPECT_EQ(scene.entries(), entries);
            if (QLatin1String(command) == QLatin1String("import")) {
                EXPECT_EQ(fileBytes(scene.database()), before);
            }
            EXPECT_EQ(adminCommand({QStringLiteral("check"), scene.database()}).code, 0);
        }
        EXPECT_GT(failed, 0) << command;
    }
}

// Every column of every table renamed to capitals, as SQLite takes names in
// either case.
void capitalizeColumns(const QString &database) {
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &raw), SQLITE_OK);
    std::map<QByteArray, QList<QByteArray>> columns;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT m.name, p.name FROM sqlite_schema m, pragma_table_info(m.name) p "
                       "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%'",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        columns[reinterpret_cast<const char *>(sqlite3_column_text(s, 0))].append(
            reinterpret_cast<const char *>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    sqlite3_close(raw);
    ASSERT_TRUE(columns.contains("auth_outbox"));
    QByteArray sql;
    for (const auto &[table, names] : columns)
        for (const QByteArray &name : names)
            sql += "ALTER TABLE " + table + " RENAME COLUMN " + name + " TO x_" + name +
                   "; ALTER TABLE " + table + " RENAME COLUMN x_" + name + " TO " + name.toUpper() +
                   ";";
    ASSERT_EQ(execute(database, sql), SQLITE_OK);
}

TEST(AdminShortResources, ColumnsInCapitalsAreTakenByImportAndApplyCode) {
    for (const char *command : {"import", "apply-code"}) {
        SCOPED_TRACE(command);
        Scene scene;
        capitalizeColumns(scene.database());
        const AdminCommand c = adminCommand(scene.command(QLatin1String(command)), kPasswords);
        EXPECT_EQ(c.code, 0) << c.err.toStdString();
        EXPECT_EQ(adminCommand({QStringLiteral("check"), scene.database()}).code, 0);
    }
}

// ---- the log's shared index refused for memory ----------------------------

// The default file system of SQLite with one difference while `refusing`:
// mapping the shared index of a log fails as mmap() fails out of address
// space (ENOMEM). Never unregistered for good: a connection may still use it.
namespace refusing_shm {

sqlite3_vfs *parent = nullptr;
sqlite3_vfs vfs{};
sqlite3_io_methods methods{};
const sqlite3_io_methods *parentMethods = nullptr;
std::atomic<bool> refusing{false};

int shmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out) {
    if (!refusing) {
        return parentMethods->xShmMap(file, region, size, extend, out);
    }
    errno = ENOMEM;
    return SQLITE_IOERR_SHMMAP;
}

int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags) {
    const int rc = parent->xOpen(parent, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods || file->pMethods->iVersion < 2)
        return rc;
    // Files of one kind share their methods: the copy stands for those of
    // the database files, the only ones that map the index.
    if (!parentMethods) {
        parentMethods = file->pMethods;
        methods = *file->pMethods;
        methods.xShmMap = shmMap;
    }
    if (file->pMethods == parentMethods)
        file->pMethods = &methods;
    return rc;
}

} // namespace refusing_shm

// The default file system refuses the index for its lifetime.
class RefusedShm {
public:
    RefusedShm() {
        namespace r = refusing_shm;
        if (!r::parent) {
            r::parent = sqlite3_vfs_find(nullptr);
            r::vfs = *r::parent;
            r::vfs.zName = "refusing-shm";
            r::vfs.pNext = nullptr;
            r::vfs.xOpen = r::open;
        }
        sqlite3_vfs_register(&r::vfs, 1);
        r::refusing = true;
    }
    ~RefusedShm() {
        refusing_shm::refusing = false;
        sqlite3_vfs_register(refusing_shm::parent, 1);
    }
    RefusedShm(const RefusedShm &) = delete;
    RefusedShm &operator=(const RefusedShm &) = delete;
};

TEST(AdminShortResources, ALogIndexNotMappedForMemoryIsSaidAsMemory) {
    int failed = 0;
    for (const char *command :
         {"check", "export", "outbox", "import", "cart-companies", "apply-code"}) {
        SCOPED_TRACE(command);
        Scene scene;
        const QByteArray before = fileBytes(scene.database());
        const QStringList entries = scene.entries();
        AdminCommand c;
        {
            const RefusedShm refused;
            c = adminCommand(scene.command(QLatin1String(command)), kPasswords);
        }
        expectNoOtherCause(c.err);
        EXPECT_EQ(fileBytes(scene.database()), before);
        EXPECT_EQ(scene.entries(), entries);
        if (c.code == 0)
            continue; // read without the index
        ++failed;
        EXPECT_EQ(c.code, 1);
        EXPECT_TRUE(c.err.contains(kMemoryShort)) << c.err.toStdString();
    }
    EXPECT_GE(failed, 4);
}

// ---- SQLite's own memory running short while the file opens ---------------

// SQLite's allocations capped at `room` bytes over what it holds now.
class SqliteHeapCap {
public:
    explicit SqliteHeapCap(sqlite3_int64 room) {
        sqlite3_hard_heap_limit64(sqlite3_memory_used() + room);
    }
    ~SqliteHeapCap() { sqlite3_hard_heap_limit64(0); }
    SqliteHeapCap(const SqliteHeapCap &) = delete;
    SqliteHeapCap &operator=(const SqliteHeapCap &) = delete;
};

TEST(AdminShortResources, SqliteShortOfMemoryWhileOpeningNeverCallsTheFileDamaged) {
    for (const char *command : {"cart-companies", "import", "check", "export"}) {
        int failed = 0;
        for (sqlite3_int64 room = 0; room <= 640 * 1024; room += 24 * 1024) {
            SCOPED_TRACE(testing::Message() << command << ", " << room << " bytes");
            Scene scene;
            const QStringList entries = scene.entries();
            AdminCommand c;
            {
                const SqliteHeapCap cap(room);
                c = adminCommand(scene.command(QLatin1String(command)), kPasswords);
            }
            expectNoOtherCause(c.err);
            EXPECT_TRUE(writableAtOnce(scene.database()));
            if (c.code == 0)
                continue; // an export has written its copy
            ++failed;
            EXPECT_EQ(scene.entries(), entries);
            EXPECT_EQ(c.code, 1);
            EXPECT_TRUE(c.err.contains(kMemoryShort)) << c.err.toStdString();
            EXPECT_EQ(adminCommand({QStringLiteral("check"), scene.database()}).code, 0);
        }
        EXPECT_GT(failed, 0) << command;
    }
}

} // namespace admin_short_resources_test
