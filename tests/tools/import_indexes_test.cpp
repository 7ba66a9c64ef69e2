// An import into the embedded file builds the composite indexes the program
// declares, so that the program's first start after it builds none.
#include "platform/db/embedded.h"
#include "platform/db/index_definitions.h"
#include "tests/support/run_task.h"
#include "tools/orvanto-admin/admin.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

using orv::test::run;

// The registered composite indexes' signatures and the counter every new one
// moves, as the file holds them.
struct Registered {
    std::string signatures; // sorted, one a line
    qint64 version = -1;
};

Registered registered(const QString &path) {
    Registered out;
    QStringList signatures;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "SELECT signature FROM composites", -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            signatures << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "SELECT v FROM meta WHERE k = 'composites'", -1, &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW)
            out.version = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    signatures.sort();
    out.signatures = signatures.join(QLatin1Char('\n')).toStdString();
    return out;
}

TEST(ImportIndexes, TheImportedFileHoldsTheProgramsIndexesAndOpeningBuildsNone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvanto.db"));
    // A collection one of the declared indexes covers (esito, then quando descending).
    const QByteArray json = R"({"documents": [
      {"path": "controlliNormativi/a", "fields": {"esito": "ok", "quando": {"$timestamp": "2026-01-01T08:00:00Z"}}},
      {"path": "controlliNormativi/b", "fields": {"esito": "ko", "quando": {"$timestamp": "2026-01-02T08:00:00Z"}}},
      {"path": "controlliNormativi/c", "fields": {"esito": "ok", "quando": {"$timestamp": "2026-01-03T08:00:00Z"}}}
    ]})";
    const auto imported =
        run(orv::admin::importData(path, json, {}, orv::auth::PasswordHashCost::minimum()));
    ASSERT_TRUE(imported.ok()) << imported.error().message.toStdString();

    const auto declared = orv::db::readIndexDefinitions(QStringLiteral(ORVANTO_INDEX_FILE));
    ASSERT_TRUE(declared.ok());
    QStringList wanted;
    for (const orv::db::IndexDefinition &def : *declared)
        if (!wanted.contains(def.signature()))
            wanted << def.signature();
    wanted.sort();
    const Registered afterImport = registered(path);
    EXPECT_EQ(afterImport.signatures, wanted.join(QLatin1Char('\n')).toStdString());

    {
        // Opened as the program opens it: a query on the index finds the
        // imported documents, and nothing is built.
        orv::db::EmbeddedOptions options;
        options.indexFile = QStringLiteral(ORVANTO_INDEX_FILE);
        options.strictIndexes = true;
        auto database = orv::db::openEmbeddedDatabase(path, options);
        ASSERT_TRUE(database.ok()) << database.error().message.toStdString();
        const auto found = run(database.value()->get(
            orv::db::Database::collection(QStringLiteral("controlliNormativi"))
                .query()
                .where(QStringLiteral("esito"), orv::db::Op::Equal, QStringLiteral("ok"))
                .orderBy(QStringLiteral("quando"), orv::db::Direction::Descending)));
        ASSERT_TRUE(found.ok()) << found.error().message.toStdString();
        ASSERT_EQ(found->docs.size(), 2);
        EXPECT_EQ(found->docs[0].id(), QStringLiteral("c"));
        EXPECT_EQ(found->docs[1].id(), QStringLiteral("a"));
    }
    const Registered afterOpening = registered(path);
    EXPECT_EQ(afterOpening.signatures, afterImport.signatures);
    EXPECT_EQ(afterOpening.version, afterImport.version) << "opening built an index";
}

} // namespace
