/*
 * Copies a company name from user documents onto the carts and order lines that lack one, in an
 * embedded file or a cloud database. For a file, a read-only walk first decides whether there is
 * work, and its counts are the result when there is none. Otherwise the two collections are filled
 * one after the other, sharing one cache of user companies and one summary. Within a collection,
 * reading ends before writing starts, so a read error there leaves that collection untouched,
 * while a collection finished earlier keeps its new values.
 */
#include "tools/orvanto-admin/cart_companies.h"

#include "platform/db/embedded.h"
#include "platform/db/query.h"
#include "tools/orvanto-admin/cloud_target.h"
#include "tools/orvanto-admin/database_paths.h"
#include "tools/orvanto-admin/export_file.h"
#include "tools/orvanto-admin/export_pages.h"
#include "tools/orvanto-admin/read_only_database.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace orv::admin {

namespace {

constexpr int kFillBatch = 400;

// The carts and the order lines.
const QStringList kFilled = {QStringLiteral("app2Carrello"), QStringLiteral("app2Ordini")};

// Trimming makes a company of blanks count as missing, both on a cart and on a user.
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

    // An empty string is a valid answer, meaning no company, and the caller reports it as
    // unresolved; an error means the read itself failed and stops the run.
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
        // Empty answers are kept too: ten carts of one missing user cost one read, not ten. Failed
        // reads return earlier and are not kept.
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
    // Pairs of document and company, held in memory for the whole collection until the last page
    // has been read.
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
        // Unreadable documents count towards the page size. Otherwise a full page with one of them
        // would look short and end the walk before the remaining pages.
        const qsizetype read = snapshot->docs.size() + snapshot->decodeErrors.size();
        if (read < kExportPage)
            break;
        // The next page starts after the last document read, readable or not.
        db::DocumentReference after =
            snapshot->docs.isEmpty() ? db::DocumentReference() : snapshot->docs.last().reference();
        for (const db::DecodeError &e : snapshot->decodeErrors)
            if (!after.isValid() || laterId(e.reference.id(), after.id()))
                after = e.reference;
        // The cursor needs only the reference, since the query orders by no field; the map is
        // therefore left empty.
        last = db::DocumentSnapshot(after, db::Map());
    }
    // With 900 documents to fill, the batches cover 0 to 399, 400 to 799 and 800 to 899.
    for (qsizetype from = 0; from < toFill.size(); from += kFillBatch) {
        db::WriteBatch batch = database.batch();
        const qsizetype to = std::min(toFill.size(), from + kFillBatch);
        for (qsizetype i = from; i < to; ++i)
            batch.update(toFill[i].first, db::Map{{QStringLiteral("azienda"), toFill[i].second}});
        const core::Status status = co_await batch.commit();
        // Here `from` equals the number already committed in this collection: if the second batch
        // of 900 documents fails, the message says 400 of 900. The summary is lost with the error,
        // so the message has to carry the progress.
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

// The summary of a run on the file when no cart or line lacks its company,
// found by reading it only (it stays as it was, also on a read-only medium);
// nothing when some do and the file is to be written.
core::Result<std::optional<CartCompanies>> nothingToFill(const QString &databasePath) {
    // An unreadable document goes to `unresolved` and does not set `missing`, so it alone never
    // causes the file to be opened for writing. A cart without a company does, even if its user
    // turns out to have none.
    auto file = ReadOnlyDatabase::open(databasePath);
    if (!file)
        return file.error();
    CartCompanies summary;
    bool missing = false;
    for (const QString &collection : kFilled) {
        const core::Status walked = file->forEachDocument(
            collection, [&](const db::DocumentReference &reference,
                            const std::optional<db::Map> &fields, const QString &why) {
                if (!fields)
                    summary.unresolved
                        << QStringLiteral("%1: illeggibile (%2)").arg(reference.path(), why);
                else if (companyOf(*fields).isEmpty())
                    missing = true;
                else
                    ++summary.alreadySet;
                return core::Status();
            });
        if (!walked)
            return walked.error();
    }
    // Asked after both walks and before either outcome is used, so a failure here discards the
    // counts and also prevents the fill.
    if (auto s = file->confirmOneState(); !s)
        return s.error();
    // The partial summary is dropped: the fill reads both collections again and counts from zero.
    if (missing)
        return std::optional<CartCompanies>();
    return std::optional<CartCompanies>(summary);
}

} // namespace

QCoro::Task<core::Result<CartCompanies>> fillCartCompanies(db::Database &database) {
    CartCompanies summary;
    // Shared by both collections, so a user with a cart and order lines is looked up once.
    UserCompanies users(database);
    for (const QString &collection : kFilled) {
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
        // A missing or empty file would be made an empty database: a
        // mistyped name is an error. A file with nothing to fill is only read.
        auto unchanged = nothingToFill(databasePath);
        if (!unchanged)
            co_return unchanged.error();
        // The first dereference takes the value out of the result, the second the summary out of
        // the optional.
        if (*unchanged)
            co_return **unchanged;
        // The read-only handle was local to `nothingToFill` and is already gone when the file is
        // opened for writing.
        auto opened = db::openEmbeddedDatabase(sqliteName(databasePath));
        if (!opened)
            co_return opened.error();
        database = opened.value();
    }
    // Awaited here because the fill takes the database by reference: this coroutine's `database`
    // pointer must keep it alive until the last batch is done.
    co_return co_await fillCartCompanies(*database);
}

} // namespace orv::admin
