#include "tools/orvanto-admin/cart_companies.h"

#include "platform/db/embedded.h"
#include "platform/db/query.h"
#include "tools/orvanto-admin/cloud_target.h"
#include "tools/orvanto-admin/export_pages.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>

namespace orv::admin {

namespace {

constexpr int kFillBatch = 400;

QString companyOf(const db::Map &fields) {
    const auto it = fields.constFind(QStringLiteral("azienda"));
    return it == fields.cend() ? QString() : it->toString().trimmed();
}

// The company of each user, read once; nothing when the document is missing
// or has none. A failed read fails the run.
class UserCompanies {
public:
    explicit UserCompanies(db::Database &database)
        : m_database(database) {}

    QCoro::Task<core::Result<QString>> of(QString userPath) {
        if (const auto it = m_known.constFind(userPath); it != m_known.cend())
            co_return *it;
        const db::DocumentReference reference(userPath);
        if (!reference.isValid())
            co_return QString();
        auto snapshot = co_await m_database.get(reference);
        if (!snapshot)
            co_return snapshot.error();
        const QString company = snapshot->exists() ? companyOf(snapshot->data()) : QString();
        m_known.insert(userPath, company);
        co_return company;
    }

private:
    db::Database &m_database;
    QHash<QString, QString> m_known;
};

QCoro::Task<core::Status> fillCollection(db::Database &database, QString collectionPath,
                                         UserCompanies &users, CartCompanies &summary) {
    const db::CollectionReference collection(collectionPath);
    QList<std::pair<db::DocumentReference, QString>> toFill;
    std::optional<db::DocumentSnapshot> last;
    for (;;) {
        db::Query page = collection.query().limit(kExportPage);
        if (last)
            page = page.startAfter(*last);
        auto snapshot = co_await database.get(page);
        if (!snapshot)
            co_return snapshot.error();
        for (const db::DecodeError &e : snapshot->decodeErrors)
            summary.unresolved
                << QStringLiteral("%1: illeggibile (%2)").arg(e.reference.path(), e.message);
        for (const db::DocumentSnapshot &doc : snapshot->docs) {
            const db::Map fields = doc.data();
            if (!companyOf(fields).isEmpty()) {
                ++summary.alreadySet;
                continue;
            }
            const QString user = fields.value(QStringLiteral("userRifRef")).referencePath();
            if (user.isEmpty()) {
                summary.unresolved
                    << QStringLiteral("%1: senza userRifRef").arg(doc.reference().path());
                continue;
            }
            auto company = co_await users.of(user);
            if (!company)
                co_return company.error();
            if (company->isEmpty()) {
                summary.unresolved << QStringLiteral("%1: %2 non esiste o non ha azienda")
                                          .arg(doc.reference().path(), user);
                continue;
            }
            toFill.append({doc.reference(), *company});
        }
        const qsizetype read = snapshot->docs.size() + snapshot->decodeErrors.size();
        if (read < kExportPage || snapshot->docs.isEmpty())
            break;
        last = snapshot->docs.last();
    }
    for (qsizetype from = 0; from < toFill.size(); from += kFillBatch) {
        db::WriteBatch batch = database.batch();
        const qsizetype to = std::min(toFill.size(), from + kFillBatch);
        for (qsizetype i = from; i < to; ++i)
            batch.update(toFill[i].first, db::Map{{QStringLiteral("azienda"), toFill[i].second}});
        const core::Status status = co_await batch.commit();
        if (!status)
            co_return core::Error{
                status.error().code,
                QStringLiteral("%1; in %2 completati %3 su %4: eseguire di nuovo il comando "
                               "completa il lavoro")
                    .arg(status.error().message, collectionPath)
                    .arg(from)
                    .arg(toFill.size())};
        summary.filled += int(to - from);
    }
    co_return core::Status();
}

} // namespace

QCoro::Task<core::Result<CartCompanies>> fillCartCompanies(db::Database &database) {
    CartCompanies summary;
    UserCompanies users(database);
    for (const QString &collection :
         {QStringLiteral("app2Carrello"), QStringLiteral("app2Ordini")}) {
        const core::Status status = co_await fillCollection(database, collection, users, summary);
        if (!status)
            co_return status.error();
    }
    co_return summary;
}

QCoro::Task<core::Result<CartCompanies>> fillCartCompaniesAt(QString databasePath) {
    std::shared_ptr<db::Database> database;
    if (isCloudTarget(databasePath)) {
        auto opened = openCloudTarget(databasePath);
        if (!opened)
            co_return opened.error();
        database = opened.value();
    } else {
        // A missing file would be made empty: a mistyped name is an error.
        if (!QFileInfo::exists(databasePath))
            co_return core::Error{QStringLiteral("invalid-argument"),
                                  QStringLiteral("%1 non esiste").arg(databasePath)};
        auto opened = db::openEmbeddedDatabase(databasePath);
        if (!opened)
            co_return opened.error();
        database = opened.value();
    }
    co_return co_await fillCartCompanies(*database);
}

} // namespace orv::admin
