#include "tools/orvanto-admin/export_file.h"

#include "platform/auth/account_store.h"
#include "platform/core/clock.h"
#include "platform/db/database.h"
#include "platform/db/embedded.h"
#include "tools/orvanto-admin/cloud_target.h"
#include "tools/orvanto-admin/database_paths.h"
#include "tools/orvanto-admin/export_pages.h"
#include "tools/orvanto-admin/value_json.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace orv::admin {

namespace {

core::Error bad(const QString &message) {
    return core::Error{QStringLiteral("invalid-argument"), message};
}

QString msToText(qint64 ms) {
    return timestampToText(db::Timestamp::fromMSecsSinceEpoch(ms));
}

QByteArray documentLine(const db::DocumentSnapshot &doc) {
    const QJsonValue fields = valueToJson(db::Value(doc.data()));
    // A map whose only key starts with "$" is tagged; the fields of a
    // document are written as they are otherwise.
    const bool tagged =
        fields.toObject().contains(QStringLiteral("$map")) && fields.toObject().size() == 1;
    const QJsonObject object{{QStringLiteral("path"), doc.reference().path()},
                             {QStringLiteral("fields"),
                              tagged ? fields.toObject().value(QStringLiteral("$map")) : fields}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray accountLine(const auth::AccountRecord &a) {
    QJsonObject o{{QStringLiteral("uid"), a.uid},
                  {QStringLiteral("email"), a.email},
                  {QStringLiteral("passwordHash"), a.passwordHash},
                  {QStringLiteral("emailVerified"), a.emailVerified},
                  {QStringLiteral("disabled"), a.disabled},
                  {QStringLiteral("createdAt"), msToText(a.createdAt)}};
    if (!a.displayName.isEmpty())
        o.insert(QStringLiteral("displayName"), a.displayName);
    if (!a.photoUrl.isEmpty())
        o.insert(QStringLiteral("photoUrl"), a.photoUrl);
    if (!a.phoneNumber.isEmpty())
        o.insert(QStringLiteral("phoneNumber"), a.phoneNumber);
    if (a.lastSignInAt)
        o.insert(QStringLiteral("lastSignInAt"), msToText(*a.lastSignInAt));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Writes the items of one JSON array, one a line, with the commas between.
class ArrayWriter {
public:
    explicit ArrayWriter(const ExportSink &sink)
        : m_sink(sink) {}
    core::Status add(const QByteArray &item) {
        const QByteArray text = (m_first ? QByteArray("\n") : QByteArray(",\n")) + item;
        m_first = false;
        return m_sink(text);
    }

private:
    const ExportSink &m_sink;
    bool m_first = true;
};

} // namespace

core::Result<QStringList> storedCollections(const QString &databasePath) {
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(databasePath);
    const auto failed = [&]() {
        const core::Error e{QStringLiteral("unavailable"),
                            QStringLiteral("impossibile elencare le collezioni di %1: %2")
                                .arg(databasePath, QString::fromUtf8(sqlite3_errmsg(db)))};
        sqlite3_close_v2(db);
        return e;
    };
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return failed();
    sqlite3_busy_timeout(db, 10'000);
    sqlite3_stmt *query = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT c.path FROM collections c WHERE EXISTS "
                           "(SELECT 1 FROM docs d WHERE d.coll = c.id) ORDER BY c.path",
                           -1, &query, nullptr) != SQLITE_OK)
        return failed();
    QStringList paths;
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW)
        paths << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    if (rc != SQLITE_DONE)
        return failed();
    sqlite3_close_v2(db);
    return paths;
}

QCoro::Task<core::Status> exportTo(QString databasePath, QStringList collections, ExportSink sink,
                                   QStringList *skipped) {
    const bool cloud = isCloudTarget(databasePath);
    std::unique_ptr<auth::AccountStore> store;
    std::shared_ptr<db::Database> database;
    if (cloud) {
        // The cloud database is not asked for its list of collections.
        if (collections.isEmpty())
            co_return bad(QStringLiteral("indicare le collezioni da esportare dal database cloud"));
        auto opened = openCloudTarget(databasePath);
        if (!opened)
            co_return opened.error();
        database = opened.value();
    } else {
        if (auto s = requireExistingDatabase(databasePath); !s)
            co_return s;
        auto opened = auth::AccountStore::open(databasePath);
        if (!opened)
            co_return opened.error();
        store = std::move(opened.value());
        auto embedded = db::openEmbeddedDatabase(databasePath);
        if (!embedded)
            co_return embedded.error();
        database = embedded.value();
        if (collections.isEmpty()) {
            auto every = storedCollections(databasePath);
            if (!every)
                co_return every.error();
            collections = *every;
        }
    }
    for (const QString &path : collections) {
        const db::CollectionReference collection(path);
        if (!collection.isValid())
            co_return bad(
                QStringLiteral("collezione \"%1\" non valida: %2").arg(path, collection.error()));
    }

    if (auto s = sink("{\"documents\": ["); !s)
        co_return s;
    ArrayWriter documents(sink);
    // Each unreadable document is named once, however its pages fall.
    QSet<QString> unreadable;
    for (const QString &path : collections) {
        const db::CollectionReference collection(path);
        // Page by page, each read under its own deadline: a large collection
        // is never one long answer, nor held whole.
        std::optional<db::DocumentSnapshot> last;
        int pageSize = kExportPage;
        for (;;) {
            db::Query page = collection.query().limit(pageSize);
            if (last)
                page = page.startAfter(*last);
            const QDateTime asked = core::clock().now();
            auto snapshot = co_await database->get(page);
            if (!snapshot && snapshot.errorCode() == QLatin1String("deadline-exceeded") &&
                pageSize > kExportPageMin) {
                pageSize = nextExportPage(pageSize, ExportPageOutcome::DeadlineExceeded);
                continue;
            }
            if (!snapshot)
                co_return snapshot.error();
            const int asking = pageSize;
            pageSize =
                nextExportPage(pageSize, asked.msecsTo(core::clock().now()) < kExportPageQuickMs
                                             ? ExportPageOutcome::Quick
                                             : ExportPageOutcome::Slow);
            for (const db::DecodeError &e : snapshot->decodeErrors) {
                if (unreadable.contains(e.reference.path()))
                    continue;
                unreadable.insert(e.reference.path());
                qWarning("orvanto-admin: document %s skipped: %s", qPrintable(e.reference.path()),
                         qPrintable(e.message));
                if (skipped)
                    skipped->append(QStringLiteral("%1 (%2)").arg(e.reference.path(), e.message));
            }
            for (const db::DocumentSnapshot &doc : snapshot->docs)
                if (auto s = documents.add(documentLine(doc)); !s)
                    co_return s;
            const qsizetype read = snapshot->docs.size() + snapshot->decodeErrors.size();
            if (read < asking)
                break;
            // The next page starts after the last document read, readable or not.
            db::DocumentReference after = snapshot->docs.isEmpty()
                                              ? db::DocumentReference()
                                              : snapshot->docs.last().reference();
            for (const db::DecodeError &e : snapshot->decodeErrors)
                if (!after.isValid() || e.reference.id() > after.id())
                    after = e.reference;
            last = db::DocumentSnapshot(after, db::Map());
        }
    }

    if (auto s = sink("\n],\n\"accounts\": ["); !s)
        co_return s;
    // A cloud project's accounts are its sign-in service's: none here.
    if (store) {
        auto accounts = store->accounts();
        if (!accounts)
            co_return accounts.error();
        ArrayWriter accountItems(sink);
        for (const auth::AccountRecord &a : *accounts)
            if (auto s = accountItems.add(accountLine(a)); !s)
                co_return s;
    }
    co_return sink("\n]}\n");
}

} // namespace orv::admin
