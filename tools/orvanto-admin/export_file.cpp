#include "tools/orvanto-admin/export_file.h"

#include "platform/auth/account_store.h"
#include "platform/core/clock.h"
#include "platform/db/database.h"
#include "tools/orvanto-admin/cloud_target.h"
#include "tools/orvanto-admin/export_pages.h"
#include "tools/orvanto-admin/read_only_database.h"
#include "tools/orvanto-admin/short_memory.h"
#include "tools/orvanto-admin/value_json.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>
#include <new>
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

// Whether document id `a` comes after `b` in the order pages come in: both
// databases order ids by code point (their UTF-8 bytes), not by the UTF-16
// units a QString compares.
bool laterId(const QString &a, const QString &b) {
    return a.toUtf8() > b.toUtf8();
}

core::Result<QStringList> storedCollections(const QString &databasePath) {
    auto file = ReadOnlyDatabase::open(databasePath);
    if (!file)
        return file.error();
    auto collections = file->collections();
    if (auto s = file->confirmOneState(); collections && !s)
        return s.error();
    return collections;
}

namespace {

core::Status checkCollections(const QStringList &collections) {
    for (const QString &path : collections) {
        const db::CollectionReference collection(path);
        if (!collection.isValid())
            return bad(
                QStringLiteral("collezione \"%1\" non valida: %2").arg(path, collection.error()));
    }
    return {};
}

// Names an unreadable document once, however its pages fall.
class Unreadable {
public:
    explicit Unreadable(QStringList *skipped)
        : m_skipped(skipped) {}
    void add(const db::DocumentReference &reference, const QString &why) {
        if (m_named.contains(reference.path()))
            return;
        m_named.insert(reference.path());
        qWarning("orvanto-admin: document %s skipped: %s", qPrintable(reference.path()),
                 qPrintable(why));
        if (m_skipped)
            m_skipped->append(QStringLiteral("%1 (%2)").arg(reference.path(), why));
    }

private:
    QStringList *m_skipped;
    QSet<QString> m_named;
};

core::Status writeAccounts(const QList<auth::AccountRecord> &accounts, const ExportSink &sink) {
    ArrayWriter items(sink);
    for (const auth::AccountRecord &a : accounts)
        if (auto s = items.add(accountLine(a)); !s)
            return s;
    return {};
}

// The embedded file, read in one snapshot without writing into it.
core::Status exportSnapshot(const QString &databasePath, QStringList collections,
                            const ExportSink &sink, QStringList *skipped) {
    auto file = ReadOnlyDatabase::open(databasePath);
    if (!file)
        return file.error();
    if (collections.isEmpty()) {
        auto every = file->collections();
        if (!every)
            return every.error();
        collections = *every;
    }
    if (auto s = checkCollections(collections); !s)
        return s;
    // Read before anything is written: a failure leaves nothing half made.
    auto accounts = file->accounts();
    if (!accounts)
        return accounts.error();

    if (auto s = sink("{\"documents\": ["); !s)
        return s;
    ArrayWriter documents(sink);
    Unreadable unreadable(skipped);
    for (const QString &path : collections) {
        const core::Status walked = file->forEachDocument(
            path,
            [&](const db::DocumentReference &reference, const std::optional<db::Map> &fields,
                const QString &why) -> core::Status {
                if (!fields) {
                    unreadable.add(reference, why);
                    return {};
                }
                allocating(AllocationSite::ExportedDocument);
                return documents.add(documentLine(db::DocumentSnapshot(reference, *fields)));
            });
        if (!walked)
            return walked;
    }
    if (auto s = sink("\n],\n\"accounts\": ["); !s)
        return s;
    if (auto s = writeAccounts(*accounts, sink); !s)
        return s;
    // Left unfinished, so that no output passes for whole, when the file
    // moved while it was read.
    if (auto s = file->confirmOneState(); !s)
        return s;
    return sink("\n]}\n");
}

// Memory running short ends the export as any failure does: the output is
// left unfinished, and the file it was to replace stays as it was.
core::Status exportFile(const QString &databasePath, QStringList collections,
                        const ExportSink &sink, QStringList *skipped) {
    try {
        return exportSnapshot(databasePath, std::move(collections), sink, skipped);
    } catch (const std::bad_alloc &) {
        return outOfMemory(databasePath);
    }
}

} // namespace

QCoro::Task<core::Status> exportTo(QString databasePath, QStringList collections, ExportSink sink,
                                   QStringList *skipped) {
    if (!isCloudTarget(databasePath))
        co_return exportFile(databasePath, std::move(collections), sink, skipped);
    // The cloud database is not asked for its list of collections.
    if (collections.isEmpty())
        co_return bad(QStringLiteral("indicare le collezioni da esportare dal database cloud"));
    auto opened = openCloudTarget(databasePath);
    if (!opened)
        co_return opened.error();
    std::shared_ptr<db::Database> database = opened.value();
    if (auto s = checkCollections(collections); !s)
        co_return s;

    if (auto s = sink("{\"documents\": ["); !s)
        co_return s;
    ArrayWriter documents(sink);
    Unreadable unreadable(skipped);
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
            for (const db::DecodeError &e : snapshot->decodeErrors)
                unreadable.add(e.reference, e.message);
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
                if (!after.isValid() || laterId(e.reference.id(), after.id()))
                    after = e.reference;
            last = db::DocumentSnapshot(after, db::Map());
        }
    }

    // A cloud project's accounts are its sign-in service's: none here.
    if (auto s = sink("\n],\n\"accounts\": ["); !s)
        co_return s;
    co_return sink("\n]}\n");
}

} // namespace orv::admin
