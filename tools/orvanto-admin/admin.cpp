#include "tools/orvanto-admin/admin.h"

#include "platform/core/clock.h"
#include "platform/db/cloud/request_size.h"
#include "platform/db/codec.h"
#include "platform/db/database.h"
#include "platform/db/embedded.h"
#include "platform/db/write_checks.h"
#include "tools/orvanto-admin/cart_companies.h"
#include "tools/orvanto-admin/check_file.h"
#include "tools/orvanto-admin/cloud_batches.h"
#include "tools/orvanto-admin/cloud_target.h"
#include "tools/orvanto-admin/database_paths.h"
#include "tools/orvanto-admin/declared_indexes.h"
#include "tools/orvanto-admin/error_reason.h"
#include "tools/orvanto-admin/export_file.h"
#include "tools/orvanto-admin/file_state.h"
#include "tools/orvanto-admin/read_only_database.h"
#include "tools/orvanto-admin/replaced_file.h"
#include "tools/orvanto-admin/short_memory.h"
#include "tools/orvanto-admin/staged_file.h"
#include "tools/orvanto-admin/standard_output.h"
#include "tools/orvanto-admin/strict_json.h"
#include "tools/orvanto-admin/terminal.h"
#include "tools/orvanto-admin/value_json.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace orv::admin {

namespace {

constexpr int kBatchLimit = 500;
constexpr qint64 kBatchBytes = 3 * 1024 * 1024;
// Values in one batch of the file at most: a batch is held as values while
// it is written, some hundred bytes each (an empty map stores in nothing).
constexpr qint64 kBatchValues = 100'000;
constexpr qint64 kImportFileLimit = kImportFileLimitMiB * 1024 * 1024;

// Refused when the file holds tables but none of the program's, or one of
// the program's tables without the columns the program reads. Read by a
// connection that writes nothing and, being the last to leave, takes away
// the log files it opened; a file it cannot read is left to the import,
// which says why.
core::Status refuseOtherTablesIn(const QString &databasePath) {
    if (QFileInfo(databasePath).size() <= 0)
        return {};
    sqlite3 *db = nullptr;
    core::Status status;
    if (sqlite3_open_v2(sqliteFileName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10'000);
        if (auto s = refuseOtherTables(db, databasePath);
            !s && s.error().code == QLatin1String("failed-precondition"))
            status = s;
    }
    sqlite3_close_v2(db);
    return status;
}

core::Error bad(const QString &message) {
    return core::Error{QStringLiteral("invalid-argument"), message};
}

// NUL in a text is refused: tools and terminals reading the data would cut
// the text there and show something other than what is stored.
bool hasNul(const QString &text) {
    return text.contains(QChar(u'\0'));
}

// Where a value holds NUL (in a field name or a text), empty when nowhere.
QString nulIn(const db::Value &value, const QString &where) {
    switch (value.kind()) {
    case db::Value::Kind::String:
        return hasNul(value.toString()) ? where : QString();
    case db::Value::Kind::Reference:
        return hasNul(value.referencePath()) ? where : QString();
    case db::Value::Kind::Map:
        for (auto it = value.toMap().cbegin(); it != value.toMap().cend(); ++it) {
            const QString inner = where.isEmpty() ? it.key() : where + QLatin1Char('.') + it.key();
            if (hasNul(it.key()))
                return inner;
            if (const QString found = nulIn(it.value(), inner); !found.isEmpty())
                return found;
        }
        return {};
    case db::Value::Kind::Array:
        for (qsizetype i = 0; i < value.toArray().size(); ++i)
            if (const QString found =
                    nulIn(value.toArray()[i], QStringLiteral("%1[%2]").arg(where).arg(i));
                !found.isEmpty())
                return found;
        return {};
    default:
        return {};
    }
}

// A document of the file, checked, kept in its storage form until it is
// written: a small map held as values takes some 250 bytes, stored a few.
struct PlannedDocument {
    QString path;
    QByteArray encoded;
    // Its size as db::documentSize() counts it, and how many values it holds
    // (each map, array and value inside), which is what it takes in memory.
    qint64 size = 0;
    qint64 values = 0;

    db::DocumentReference reference() const { return db::DocumentReference(path); }
    db::Map fields() const { return db::codec::decodeDocument(encoded).value_or(db::Map()); }
};

// How many values the value is, itself and every one inside it.
qint64 valueCount(const db::Value &value) {
    qint64 count = 1;
    if (value.kind() == db::Value::Kind::Map)
        for (const db::Value &inner : value.toMap())
            count += valueCount(inner);
    else if (value.kind() == db::Value::Kind::Array)
        for (const db::Value &inner : value.toArray())
            count += valueCount(inner);
    return count;
}

struct Plan {
    QList<PlannedDocument> documents;
    QList<auth::AccountRecord> accounts;
};

std::optional<qint64> msFromJson(const QJsonValue &v) {
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (const auto t = timestampFromText(v.toString()))
        return t->seconds * 1000 + t->nanos / 1000000;
    return std::nullopt;
}

QString msToText(qint64 ms) {
    return timestampToText(db::Timestamp::fromMSecsSinceEpoch(ms));
}

// At least the size the value will have once stored, as db::documentSize()
// counts it (a text's UTF-8 bytes are at least its UTF-16 units), without
// converting it; nesting past the database's depth is not counted (the
// conversion refuses it).
qint64 leastSize(const QJsonValue &json, int depth);

// A map's fields, each value one level deeper.
qint64 leastMapSize(const QJsonObject &object, int depth) {
    qint64 size = 0;
    for (auto it = object.begin(); it != object.end(); ++it)
        size += it.key().size() + 1 + leastSize(it.value(), depth + 1);
    return size;
}

qint64 leastSize(const QJsonValue &json, int depth) {
    if (depth > 21)
        return 0;
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Bool:
        return 1;
    case QJsonValue::Double:
        return 8;
    case QJsonValue::String:
        return json.toString().size() + 1;
    case QJsonValue::Array: {
        const QJsonArray items = json.toArray();
        qint64 size = 0;
        for (const QJsonValue &item : items)
            size += leastSize(item, depth + 1);
        return size;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        if (object.size() == 1 && object.begin().key().startsWith(QLatin1Char('$'))) {
            const QString tag = object.begin().key();
            const QJsonValue tagged = object.begin().value();
            // Its value is a plain map, as the conversion reads it (a "$map"
            // key inside it is a field, not another tag).
            if (tag == QLatin1String("$map"))
                return leastMapSize(tagged.toObject(), depth);
            if (tag == QLatin1String("$bytes"))
                return std::max<qint64>(0, tagged.toString().size() / 4 * 3 - 2);
            if (tag == QLatin1String("$reference"))
                return tagged.toString().size();
            if (tag != QLatin1String("$timestamp") && tag != QLatin1String("$double") &&
                tag != QLatin1String("$geopoint"))
                return 0;
            return 8;
        }
        return leastMapSize(object, depth);
    }
    case QJsonValue::Undefined:
        break;
    }
    return 0;
}

core::Result<PlannedDocument> readDocument(const QJsonValue &json, QSet<QString> &seen) {
    allocating(AllocationSite::ImportedDocument);
    const QJsonObject object = json.toObject();
    if (!json.isObject())
        return bad(QStringLiteral("non è un oggetto"));
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != QLatin1String("path") && it.key() != QLatin1String("fields"))
            return bad(QStringLiteral("chiave sconosciuta \"%1\"").arg(it.key()));
    if (hasNul(object.value(QStringLiteral("path")).toString()))
        return bad(QStringLiteral("percorso con il carattere NUL"));
    // Stored as UTF-8, half a surrogate pair would come back as "?".
    if (!object.value(QStringLiteral("path")).toString().isValidUtf16())
        return bad(QStringLiteral("percorso con un surrogato spaiato (UTF-16 non valido)"));
    const db::DocumentReference reference(object.value(QStringLiteral("path")).toString());
    if (!reference.isValid())
        return bad(QStringLiteral("percorso non valido: %1").arg(reference.error()));
    // One text for the plan and the set of paths seen.
    const QString path = reference.path();
    if (seen.contains(path))
        return bad(QStringLiteral("percorso \"%1\" ripetuto").arg(path));
    seen.insert(path);
    const QJsonValue fields = object.value(QStringLiteral("fields"));
    if (!fields.isObject())
        return bad(QStringLiteral("\"%1\": manca l'oggetto \"fields\"").arg(reference.path()));
    // A document far over the limit is refused before it is converted: the
    // conversion would hold it twice.
    const qint64 least = leastSize(fields, 0);
    if (least > db::kMaxDocumentBytes)
        return bad(QStringLiteral("\"%1\": il documento supera 1 MiB (almeno %2 byte)")
                       .arg(reference.path())
                       .arg(least));
    auto value = valueFromJson(QJsonObject{{QStringLiteral("$map"), fields}});
    if (!value)
        return bad(QStringLiteral("\"%1\": %2").arg(reference.path(), value.error().message));
    if (const QString where = nulIn(*value, QString()); !where.isEmpty())
        return bad(QStringLiteral("\"%1\": il campo \"%2\" contiene il carattere NUL")
                       .arg(reference.path(),
                            QString(where).replace(QChar(u'\0'), QStringLiteral("\\0"))));
    // What the database would refuse at the write is refused here, with the
    // document named.
    db::WriteBatch::Write write;
    write.reference = reference;
    write.data = value->toMap();
    if (const QString why = db::checkWrite(write); !why.isEmpty())
        return bad(QStringLiteral("\"%1\": %2").arg(reference.path(), why));
    const qint64 size = db::documentSize(path, write.data);
    if (size > db::kMaxDocumentBytes)
        return bad(db::checkDocumentSize(path, write.data));
    QByteArray encoded = db::codec::encodeDocument(write.data);
    // Made with room to grow; kept for long, it keeps only what it holds.
    encoded.squeeze();
    return PlannedDocument{path, std::move(encoded), size, valueCount(*value)};
}

core::Result<auth::AccountRecord> readAccount(const QJsonValue &json, qint64 now) {
    static const QSet<QString> known = {
        QStringLiteral("uid"),           QStringLiteral("email"),    QStringLiteral("passwordHash"),
        QStringLiteral("displayName"),   QStringLiteral("photoUrl"), QStringLiteral("phoneNumber"),
        QStringLiteral("emailVerified"), QStringLiteral("disabled"), QStringLiteral("createdAt"),
        QStringLiteral("lastSignInAt")};
    const QJsonObject o = json.toObject();
    if (!json.isObject())
        return bad(QStringLiteral("non è un oggetto"));
    if (o.contains(QStringLiteral("password")))
        return bad(QStringLiteral("le password in chiaro non si importano: "
                                  "togliere \"password\", verrà chiesta all'importazione"));
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!known.contains(it.key()))
            return bad(QStringLiteral("chiave sconosciuta \"%1\"").arg(it.key()));
    for (const char *key :
         {"uid", "email", "passwordHash", "displayName", "photoUrl", "phoneNumber"})
        if (o.contains(QLatin1String(key)) && !o.value(QLatin1String(key)).isString())
            return bad(QStringLiteral("\"%1\" deve essere un testo").arg(QLatin1String(key)));
    for (const char *key :
         {"uid", "email", "passwordHash", "displayName", "photoUrl", "phoneNumber"})
        if (hasNul(o.value(QLatin1String(key)).toString()))
            return bad(QStringLiteral("\"%1\" contiene il carattere NUL").arg(QLatin1String(key)));
    for (const char *key :
         {"uid", "email", "passwordHash", "displayName", "photoUrl", "phoneNumber"})
        if (!o.value(QLatin1String(key)).toString().isValidUtf16())
            return bad(QStringLiteral("\"%1\" contiene un surrogato spaiato (UTF-16 non valido)")
                           .arg(QLatin1String(key)));
    for (const char *key : {"emailVerified", "disabled"})
        if (o.contains(QLatin1String(key)) && !o.value(QLatin1String(key)).isBool())
            return bad(QStringLiteral("\"%1\" deve essere true o false").arg(QLatin1String(key)));
    auth::AccountRecord a;
    a.email = o.value(QStringLiteral("email")).toString();
    if (auto s = auth::checkEmail(a.email); !s)
        return bad(QStringLiteral("email \"%1\" non valida").arg(a.email));
    a.email = auth::normalizedEmail(a.email);
    a.uid = o.value(QStringLiteral("uid")).toString();
    if (o.contains(QStringLiteral("uid")) && !db::checkId(a.uid).isEmpty())
        return bad(QStringLiteral("uid non valido: %1").arg(db::checkId(a.uid)));
    if (a.uid.size() > 128)
        return bad(QStringLiteral("uid più lungo di 128 caratteri"));
    a.passwordHash = o.value(QStringLiteral("passwordHash")).toString();
    if (o.contains(QStringLiteral("passwordHash")) && !auth::isPasswordHash(a.passwordHash))
        return bad(QStringLiteral("passwordHash non è un hash Argon2id"));
    a.displayName = o.value(QStringLiteral("displayName")).toString();
    a.photoUrl = o.value(QStringLiteral("photoUrl")).toString();
    a.phoneNumber = o.value(QStringLiteral("phoneNumber")).toString();
    a.emailVerified = o.value(QStringLiteral("emailVerified")).toBool();
    a.disabled = o.value(QStringLiteral("disabled")).toBool();
    for (const char *key : {"createdAt", "lastSignInAt"}) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull() && !msFromJson(v))
            return bad(QStringLiteral("\"%1\" non è una data come \"2026-01-15T09:00:00Z\"")
                           .arg(QLatin1String(key)));
    }
    a.createdAt = msFromJson(o.value(QStringLiteral("createdAt"))).value_or(now);
    a.lastSignInAt = msFromJson(o.value(QStringLiteral("lastSignInAt")));
    return a;
}

// One item of the file's arrays parsed on its own; a fault is named by its
// place in the whole text.
core::Result<QJsonValue> parseItem(const QByteArray &json,
                                   const std::pair<qsizetype, qsizetype> &range) {
    QByteArray text;
    text.reserve(range.second - range.first + 2);
    text.append('[').append(json.constData() + range.first, range.second - range.first).append(']');
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return bad(QStringLiteral("JSON non valido al carattere %1: %2")
                       .arg(range.first + std::max(0, parseError.offset - 1))
                       .arg(parseError.errorString()));
    return parsed.array().at(0);
}

// Reads and checks the whole file; the first fault ends it with its position.
// A file of the form the export writes is parsed one item at a time, each
// document converted and let go before the next is parsed: the parsed form
// of a small map takes some 200 bytes, and the whole file is never held so.
// Any other text is parsed whole, each document's tree let go once it is
// converted. The converted documents are kept in their storage form.
core::Result<Plan> readPlan(QByteArray json, auth::AccountStore &store, qint64 now) {
    const std::optional<TopLevelItems> items = topLevelItems(json);
    QJsonArray documents;
    QJsonArray accounts;
    if (items) {
        if (const QString problem = strictJsonProblem(json); !problem.isEmpty())
            return bad(QStringLiteral("JSON non accettato: %1").arg(problem));
    } else {
        QJsonParseError parseError;
        QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return bad(QStringLiteral("JSON non valido al carattere %1: %2")
                           .arg(parseError.offset)
                           .arg(parseError.errorString()));
        if (const QString problem = strictJsonProblem(json); !problem.isEmpty())
            return bad(QStringLiteral("JSON non accettato: %1").arg(problem));
        json = QByteArray();
        if (!doc.isObject())
            return bad(QStringLiteral("il file deve contenere un oggetto"));
        QJsonObject root = doc.object();
        doc = QJsonDocument();
        for (auto it = root.constBegin(); it != root.constEnd(); ++it)
            if (it.key() != QLatin1String("documents") && it.key() != QLatin1String("accounts"))
                return bad(QStringLiteral("chiave sconosciuta \"%1\"").arg(it.key()));
        for (const char *key : {"documents", "accounts"})
            if (root.contains(QLatin1String(key)) && !root.value(QLatin1String(key)).isArray())
                return bad(QStringLiteral("\"%1\" deve essere un array").arg(QLatin1String(key)));
        documents = root.take(QStringLiteral("documents")).toArray();
        accounts = root.take(QStringLiteral("accounts")).toArray();
    }

    Plan plan;
    const qsizetype count = items ? items->documents.size() : documents.size();
    plan.documents.reserve(count);
    QSet<QString> paths;
    for (qsizetype i = 0; i < count; ++i) {
        QJsonValue document;
        if (items) {
            // Far over the limit, it is not even parsed.
            const auto [from, to] = items->documents[i];
            if (const DocumentText text = documentText(json, from, to);
                text.leastFieldsSize > db::kMaxDocumentBytes) {
                const QString path =
                    QJsonDocument::fromJson(
                        '[' + json.mid(text.path.first, text.path.second - text.path.first) + ']')
                        .array()
                        .at(0)
                        .toString();
                return bad(QStringLiteral("documento n. %1: \"%2\": il documento supera 1 MiB "
                                          "(almeno %3 byte)")
                               .arg(i + 1)
                               .arg(path)
                               .arg(text.leastFieldsSize));
            }
            auto item = parseItem(json, items->documents[i]);
            if (!item)
                return item.error();
            document = *item;
        } else {
            // Its tree goes once it is converted.
            document = documents.at(i);
            documents[i] = QJsonValue();
        }
        auto d = readDocument(document, paths);
        if (!d)
            return bad(QStringLiteral("documento n. %1: %2").arg(i + 1).arg(d.error().message));
        plan.documents.append(std::move(d).value());
    }
    documents = QJsonArray();
    if (items) {
        for (const auto &range : items->accounts) {
            auto item = parseItem(json, range);
            if (!item)
                return item.error();
            accounts.append(*item);
        }
    }
    json = QByteArray();

    QSet<QString> emails, uids;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const auto fail = [i](const QString &why) {
            return bad(QStringLiteral("account n. %1: %2").arg(i + 1).arg(why));
        };
        auto a = readAccount(accounts[i], now);
        if (!a)
            return fail(a.error().message);
        auth::AccountRecord account = std::move(a).value();
        if (emails.contains(account.email))
            return fail(QStringLiteral("email \"%1\" ripetuta").arg(account.email));
        if (!account.uid.isEmpty() && uids.contains(account.uid))
            return fail(QStringLiteral("uid \"%1\" ripetuto").arg(account.uid));
        auto byEmail = store.findByEmail(account.email);
        if (!byEmail)
            return byEmail.error();
        if (byEmail->has_value())
            return fail(
                QStringLiteral("esiste già un account con l'email \"%1\"").arg(account.email));
        if (!account.uid.isEmpty()) {
            auto byUid = store.findByUid(account.uid);
            if (!byUid)
                return byUid.error();
            if (byUid->has_value())
                return fail(
                    QStringLiteral("esiste già un account con uid \"%1\"").arg(account.uid));
        }
        emails.insert(account.email);
        uids.insert(account.uid);
        plan.accounts.append(account);
    }
    return plan;
}

// Batches of at most kBatchLimit documents, kBatchBytes as stored and
// kBatchValues values.
QList<std::pair<qsizetype, qsizetype>> batchesOf(const QList<PlannedDocument> &documents) {
    QList<std::pair<qsizetype, qsizetype>> batches;
    qsizetype start = 0;
    qint64 bytes = 0;
    qint64 values = 0;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const qint64 size = documents[i].size;
        if (i > start && (i - start >= kBatchLimit || bytes + size > kBatchBytes ||
                          values + documents[i].values > kBatchValues)) {
            batches.append({start, i});
            start = i;
            bytes = 0;
            values = 0;
        }
        bytes += size;
        values += documents[i].values;
    }
    if (start < documents.size())
        batches.append({start, documents.size()});
    return batches;
}

// Writes the documents in batches. When one fails and `takeBack` is set,
// puts back what the earlier ones changed, so that the import stays all or
// nothing; a staging copy that is thrown away needs none of that.
QCoro::Task<core::Status> writeDocuments(db::Database &database, QList<PlannedDocument> documents,
                                         bool takeBack) {
    QList<db::DocumentSnapshot> before;
    if (takeBack) {
        for (const PlannedDocument &d : documents) {
            auto snap = co_await database.get(d.reference());
            if (!snap)
                co_return snap.error();
            before.append(*snap);
        }
    }
    const auto batches = batchesOf(documents);
    for (qsizetype b = 0; b < batches.size(); ++b) {
        db::WriteBatch batch = database.batch();
        for (qsizetype i = batches[b].first; i < batches[b].second; ++i)
            batch.set(documents[i].reference(), documents[i].fields());
        const core::Status status = co_await batch.commit();
        if (status)
            continue;
        if (!takeBack)
            co_return status;
        int notUndone = 0;
        QString why;
        for (qsizetype u = 0; u < b; ++u) {
            db::WriteBatch undo = database.batch();
            for (qsizetype i = batches[u].first; i < batches[u].second; ++i) {
                if (before[i].exists())
                    undo.set(before[i].reference(), before[i].data());
                else
                    undo.remove(before[i].reference());
            }
            if (auto s = co_await undo.commit(); !s) {
                ++notUndone;
                why = s.error().message;
            }
        }
        if (notUndone > 0)
            qWarning("orvanto-admin: could not undo a partial import (%d of %d batches left "
                     "written): %s",
                     notUndone, int(b), qPrintable(why));
        co_return status;
    }
    co_return core::Status();
}

// Batches of the cloud database cut by their size as sent: a request carries
// at most kCloudRequestBytes, and small values weigh several times their
// stored size there (a boolean in an array: 1 byte stored, 4 sent). A
// document too large to go in any request is refused before anything is sent.
core::Result<QList<std::pair<qsizetype, qsizetype>>>
cloudBatchesOf(const QList<PlannedDocument> &documents, const QString &project) {
    const qint64 overhead = db::cloudCommitOverhead(project);
    QList<qint64> sizes;
    sizes.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i) {
        auto size = db::cloudSetSize(project, documents[i].reference(), documents[i].fields());
        if (!size)
            return bad(QStringLiteral("documento n. %1 (%2): %3")
                           .arg(i + 1)
                           .arg(documents[i].path, size.error().message));
        if (overhead + *size > db::kCloudRequestBytes)
            return bad(QStringLiteral("documento n. %1 (%2): %3 byte da inviare, più dei %4 che "
                                      "una richiesta del database cloud può portare")
                           .arg(i + 1)
                           .arg(documents[i].path)
                           .arg(*size)
                           .arg(db::kCloudRequestBytes));
        sizes.append(*size);
    }
    return cutBatches(sizes, overhead, db::kCloudRequestBytes, kBatchLimit);
}

// The cloud database has no transaction this large: each batch is written
// once, none is taken back, and a failure says how far it got. The ids are
// the file's, so running the same file again completes it without duplicates.
QCoro::Task<core::Status> writeDocumentsToCloud(db::Database &database,
                                                QList<PlannedDocument> documents, QString project) {
    auto cut = cloudBatchesOf(documents, project);
    if (!cut)
        co_return cut.error();
    const auto batches = std::move(cut).value();
    for (qsizetype b = 0; b < batches.size(); ++b) {
        db::WriteBatch batch = database.batch();
        for (qsizetype i = batches[b].first; i < batches[b].second; ++i)
            batch.set(documents[i].reference(), documents[i].fields());
        const core::Status status = co_await batch.commit();
        if (status)
            continue;
        co_return cloudBatchFailure(status.error(), b, batches[b].first, batches[b].second,
                                    documents.size());
    }
    co_return core::Status();
}

// `staged`: the database is a copy thrown away on a failure.
QCoro::Task<core::Result<ImportSummary>> importPlan(db::Database &database,
                                                    auth::AccountStore &store, QByteArray json,
                                                    PasswordSource passwords,
                                                    auth::PasswordHashCost cost,
                                                    QString cloudProject, bool staged = false);

} // namespace

QCoro::Task<core::Result<ImportSummary>> importData(QString databasePath, QByteArray json,
                                                    PasswordSource passwords,
                                                    auth::PasswordHashCost cost) {
    using R = core::Result<ImportSummary>;
    if (isCloudTarget(databasePath)) {
        // Accounts of a cloud project live in its sign-in service, not here.
        // (A file of the export's form is not parsed whole to see it.)
        const std::optional<TopLevelItems> items = topLevelItems(json);
        if (items ? !items->accounts.isEmpty()
                  : !QJsonDocument::fromJson(json)
                         .object()
                         .value(QStringLiteral("accounts"))
                         .toArray()
                         .isEmpty())
            co_return R(bad(QStringLiteral("gli account di un progetto cloud si creano nel suo "
                                           "servizio di accesso, non con questo comando")));
        auto database = openCloudTarget(databasePath);
        if (!database)
            co_return R(database.error());
        auto noAccounts = auth::AccountStore::open(QStringLiteral(":memory:"));
        if (!noAccounts)
            co_return R(noAccounts.error());
        QString project = cloudProjectOf(databasePath);
        co_return co_await importPlan(*database.value(), *noAccounts.value(), std::move(json),
                                      std::move(passwords), cost, std::move(project));
    }
    // Everything goes into a copy written back in one transaction at the end:
    // a run killed at any point leaves the file as it was.
    const auto unchanged = [&databasePath](const core::Error &e) {
        return core::Error{e.code, QStringLiteral("%1; nulla è stato importato: %2 è com'era")
                                       .arg(reasonOf(e), databasePath)};
    };
    // The program's tables are not added to someone else's file (nor is its
    // journal mode changed).
    if (auto s = refuseOtherTablesIn(databasePath); !s)
        co_return R(unchanged(s.error()));
    auto staged = StagedFile::begin(databasePath);
    if (!staged)
        co_return R(staged.error());
    std::optional<core::Result<ImportSummary>> summary;
    {
        auto store = auth::AccountStore::open(sqliteName(staged->stagingPath()));
        if (!store)
            co_return R(store.error());
        auto database =
            db::openEmbeddedDatabase(sqliteName(staged->stagingPath()), importOptions());
        if (!database)
            co_return R(database.error());
        summary = co_await importPlan(*database.value(), *store.value(), std::move(json),
                                      std::move(passwords), cost, QString(), true);
    }
    if (!*summary)
        co_return R(unchanged(summary->error()));
    // Written back in one transaction: a failure (a full disk) rolls it back.
    if (auto s = staged.value().commit(); !s)
        co_return R(unchanged(s.error()));
    co_return std::move(*summary);
}

namespace {

QCoro::Task<core::Result<ImportSummary>> importPlan(db::Database &database,
                                                    auth::AccountStore &store, QByteArray json,
                                                    PasswordSource passwords,
                                                    auth::PasswordHashCost cost,
                                                    QString cloudProject, bool staged) {
    using R = core::Result<ImportSummary>;
    auto plan = readPlan(std::move(json), store, core::clock().now().toMSecsSinceEpoch());
    if (!plan)
        co_return R(plan.error());

    for (qsizetype i = 0; i < plan->accounts.size(); ++i) {
        auth::AccountRecord &account = plan.value().accounts[i];
        if (account.uid.isEmpty())
            account.uid = auth::newAccountUid();
        if (!account.passwordHash.isEmpty())
            continue;
        const std::optional<QString> password = passwords ? passwords(account.email) : std::nullopt;
        if (!password)
            co_return R(bad(QStringLiteral("account n. %1: manca la password di \"%2\"")
                                .arg(i + 1)
                                .arg(account.email)));
        if (auto s = auth::checkPasswordStrength(*password); !s)
            co_return R(bad(QStringLiteral("account n. %1: %2").arg(i + 1).arg(s.error().message)));
        auto hash = co_await auth::hashPasswordAsync(*password, cost);
        if (!hash)
            co_return R(hash.error());
        account.passwordHash = *hash;
    }

    const core::Status inserted = store.transaction([&]() -> core::Status {
        for (const auth::AccountRecord &account : plan->accounts)
            if (auto s = store.insert(account); !s)
                return s;
        return {};
    });
    if (!inserted)
        co_return R(inserted.error());
    if (!cloudProject.isEmpty()) {
        if (auto s = co_await writeDocumentsToCloud(database, plan->documents, cloudProject); !s)
            co_return R(s.error());
        co_return R(ImportSummary{int(plan->documents.size()), 0});
    }
    if (auto s = co_await writeDocuments(database, plan->documents, !staged); !s) {
        if (staged)
            co_return R(s.error());
        store.transaction([&]() -> core::Status {
            for (const auth::AccountRecord &account : plan->accounts)
                store.remove(account.uid);
            return {};
        });
        co_return R(s.error());
    }
    co_return R(ImportSummary{int(plan->documents.size()), int(plan->accounts.size())});
}

} // namespace

QCoro::Task<core::Result<ImportSummary>> importInto(db::Database &database,
                                                    auth::AccountStore &store, QByteArray json,
                                                    PasswordSource passwords,
                                                    auth::PasswordHashCost cost) {
    return importPlan(database, store, std::move(json), std::move(passwords), cost, QString());
}

QCoro::Task<core::Result<QByteArray>> exportData(QString databasePath, QStringList collections,
                                                 QStringList *skipped) {
    QByteArray text;
    ExportSink sink = [&text](const QByteArray &piece) -> core::Status {
        text += piece;
        return {};
    };
    const core::Status status = co_await exportTo(std::move(databasePath), std::move(collections),
                                                  std::move(sink), skipped);
    if (!status)
        co_return core::Result<QByteArray>(status.error());
    co_return core::Result<QByteArray>(std::move(text));
}

core::Result<QString> outboxText(const QString &databasePath) {
    if (isCloudTarget(databasePath))
        return bad(QStringLiteral("la posta in uscita esiste solo nel database locale"));
    // Only read: the file, also on a read-only medium, stays as it was.
    auto file = ReadOnlyDatabase::open(databasePath);
    if (!file)
        return file.error();
    auto entries = file->outbox();
    if (!entries)
        return entries.error();
    if (auto s = file->confirmOneState(); !s)
        return s.error();
    QString text;
    for (const auth::OutboxEntry &e : *entries) {
        QStringList fields{msToText(e.createdAt), auth::actionKindName(e.kind), e.recipient, e.code,
                           e.appliedAt ? QStringLiteral("usato") : QStringLiteral("da usare")};
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QCoro::Task<core::Result<auth::AppliedAction>> applyCode(QString databasePath, QString code,
                                                         PasswordSource passwords,
                                                         auth::PasswordHashCost cost) {
    using R = core::Result<auth::AppliedAction>;
    if (isCloudTarget(databasePath))
        co_return R(bad(QStringLiteral("i codici si applicano solo nel database locale")));
    if (auto s = requireExistingDatabase(databasePath); !s)
        co_return R(s.error());
    // Opening the accounts would switch someone else's file to WAL mode and
    // add the account tables to it.
    if (auto s = refuseOtherTablesIn(databasePath); !s)
        co_return R(s.error());
    auto store = auth::AccountStore::open(sqliteName(databasePath));
    if (!store)
        co_return R(store.error());
    auto found = store.value()->findCode(code);
    if (!found)
        co_return R(found.error());
    QString hash;
    if (found->has_value() && (*found)->kind == auth::ActionKind::PasswordReset &&
        !(*found)->appliedAt) {
        const auto password = passwords ? passwords((*found)->recipient) : std::nullopt;
        if (!password)
            co_return R(bad(QStringLiteral("manca la nuova password")));
        if (auto s = auth::checkPasswordStrength(*password); !s)
            co_return R(s.error());
        auto made = co_await auth::hashPasswordAsync(*password, cost);
        if (!made)
            co_return R(made.error());
        hash = *made;
    }
    co_return auth::applyActionCode(*store.value(), code, hash,
                                    core::clock().now().toMSecsSinceEpoch());
}

} // namespace orv::admin

namespace orv::admin {

namespace {

const char *const kUsage =
    "Uso:\n"
    "  orvanto-admin import <database> <file.json>\n"
    "      importa documenti e account; le password mancanti si leggono dallo standard input,\n"
    "      una riga per account, nell'ordine del file\n"
    "  orvanto-admin export <database> <file.json|-> [collezione...]\n"
    "      esporta gli account (con l'hash della password) e i documenti delle collezioni date;\n"
    "      senza collezioni, tutte quelle del database locale (dal database cloud vanno date)\n"
    "  orvanto-admin outbox <database>\n"
    "      elenca le email che sarebbero state inviate, con il loro codice\n"
    "  orvanto-admin check <database>\n"
    "      controlla per intero il file del database locale\n"
    "  orvanto-admin apply-code <database> <codice>\n"
    "      applica un codice; per un ripristino la nuova password si legge dallo standard input\n"
    "  orvanto-admin cart-companies <database>\n"
    "      dà ai carrelli e alle righe d'ordine senza azienda quella del loro utente\n"
    "<database> è il file del database locale; per import, export e cart-companies anche\n"
    "firestore://HOST:PORTA/PROGETTO, il database cloud (su un host locale il suo emulatore),\n"
    "per i soli documenti\n";

// The file descriptor under a stream, or -1.
int descriptorOf(QTextStream &stream) {
    const auto *file = qobject_cast<QFile *>(stream.device());
    return file ? file->handle() : -1;
}

PasswordSource linesFrom(QTextStream &in, QTextStream &err, const QString &prompt) {
    return [&in, &err, prompt](const QString &email) -> std::optional<QString> {
        err << prompt.arg(email) << Qt::flush;
        // Typed on a terminal, the password is not shown.
        const int fd = descriptorOf(in);
        const NoEcho hidden(fd);
        const QString line = in.readLine();
        // A terminal shows the Enter typed; from a pipe or a file nothing
        // does, and the next prompt would follow on the same line.
        if (fd < 0 || !isatty(fd))
            err << "\n" << Qt::flush;
        if (line.isNull())
            return std::nullopt;
        return line;
    };
}

QCoro::Task<int> runArguments(QStringList arguments, QTextStream &in, QTextStream &out,
                              QTextStream &err);

} // namespace

QCoro::Task<int> runCommand(QStringList arguments, QTextStream &in, QTextStream &out,
                            QTextStream &err) {
    // Memory running short is thrown wherever it happens (a container that
    // cannot grow), as is a thread that cannot start: the command ends with
    // it, its files and its objects released on the way out, and says so
    // once that memory is back.
    bool threadShort = false;
    const QString database = arguments.value(1);
    const FileState before =
        database.isEmpty() || isCloudTarget(database) ? FileState{} : fileStateOf(database);
    try {
        const int code = co_await runArguments(std::move(arguments), in, out, err);
        removeLeftoverLog(database, before);
        co_return code;
    } catch (const std::bad_alloc &) {
    } catch (const std::system_error &e) {
        if (e.code() != std::errc::resource_unavailable_try_again)
            throw;
        threadShort = true;
    }
    removeLeftoverLog(database, before);
    if (threadShort)
        err << "Errore: impossibile avviare un thread (risorse insufficienti): il comando si è "
               "fermato prima di finire (resource-exhausted)\n"
            << Qt::flush;
    else
        err << "Errore: memoria insufficiente: il comando si è fermato prima di finire "
               "(resource-exhausted)\n"
            << Qt::flush;
    co_return 1;
}

namespace {

QCoro::Task<int> runArguments(QStringList arguments, QTextStream &in, QTextStream &out,
                              QTextStream &err) {
    const QString command = arguments.value(0);
    const auto usage = [&]() {
        err << kUsage << Qt::flush;
        return 2;
    };
    const auto failed = [&](const core::Error &e) {
        err << "Errore: " << reasonOf(e) << " (" << e.code << ")\n" << Qt::flush;
        return 1;
    };
    const auth::PasswordHashCost cost = auth::PasswordHashCost::interactive();

    if (command == QLatin1String("import") && arguments.size() == 3) {
        QFile file(arguments[2]);
        if (!file.open(QIODevice::ReadOnly))
            co_return failed(bad(QStringLiteral("impossibile leggere %1").arg(arguments[2])));
        // Read whole and parsed in memory: a larger file is refused before
        // reading it (and a pipe is read no further than the limit).
        const QString tooLarge = QStringLiteral("%1 è più grande di %2 MiB: dividerlo in più file")
                                     .arg(arguments[2])
                                     .arg(kImportFileLimitMiB);
        if (file.size() > kImportFileLimit)
            co_return failed(bad(tooLarge));
        // Arguments are named before the await: g++ 12 destroys temporaries that
        // own memory inside co_await twice.
        QByteArray json = file.read(kImportFileLimit + 1);
        if (json.size() > kImportFileLimit)
            co_return failed(bad(tooLarge));
        PasswordSource passwords = linesFrom(in, err, QStringLiteral("Password per %1: "));
        auto summary =
            co_await importData(arguments[1], std::move(json), std::move(passwords), cost);
        if (!summary)
            co_return failed(summary.error());
        out << "Importati " << summary->documents << " documenti e " << summary->accounts
            << " account\n"
            << Qt::flush;
        co_return 0;
    }
    if (command == QLatin1String("export") && arguments.size() >= 3) {
        if (isCloudTarget(arguments[1]) && arguments.size() == 3) {
            err << "Errore: indicare le collezioni da esportare dal database cloud\n";
            co_return usage();
        }
        QStringList skipped;
        const QString databasePath = arguments[1];
        const QString output = arguments[2];
        QStringList collections = arguments.mid(3);
        if (auto s = requireExistingDatabase(databasePath); !s)
            co_return failed(s.error());
        core::Status written;
        // For an export left incomplete: what became of the file it was to replace.
        QString kept;
        if (output == QLatin1String("-")) {
            if (auto s = refuseDatabaseDescriptor(databasePath, descriptorOf(out),
                                                  QStringLiteral("l'uscita standard"));
                !s)
                co_return failed(s.error());
            StandardOutput stream(out);
            ExportSink sink = [&stream](const QByteArray &piece) { return stream.write(piece); };
            written =
                co_await exportTo(databasePath, std::move(collections), std::move(sink), &skipped);
            if (const core::Status finished = stream.finish(); written && !finished)
                written = finished;
        } else {
            auto destination = exportDestination(databasePath, output);
            if (!destination)
                co_return failed(destination.error());
            if (destination->kind == ExportOutput::Kind::Written) {
                // A device or a FIFO is written as standard output is: its
                // reader gets the export, and it stays what it was.
                auto stream = StandardOutput::open(destination->path, databasePath);
                if (!stream)
                    co_return failed(stream.error());
                StandardOutput *target = stream.value().get();
                ExportSink sink = [target](const QByteArray &piece) {
                    return target->write(piece);
                };
                written = co_await exportTo(databasePath, std::move(collections), std::move(sink),
                                            &skipped);
                if (const core::Status finished = target->finish(); written && !finished)
                    written = finished;
            } else {
                const bool existed = QFileInfo::exists(destination->path);
                // The file holds password hashes: it is made anew for its
                // owner alone, so that neither wider rights of an older file
                // nor a reader that opened it before see the hashes; the
                // older file stays whole until the new one is complete.
                auto file = ReplacingFile::open(destination->path);
                if (!file)
                    co_return failed(file.error());
                ReplacingFile *target = &file.value();
                ExportSink sink = [target](const QByteArray &piece) {
                    return target->write(piece);
                };
                written = co_await exportTo(databasePath, std::move(collections), std::move(sink),
                                            &skipped);
                // Only a whole export replaces the older file: the documents
                // left out may be in it alone.
                if (written && skipped.isEmpty())
                    written = target->commit();
                else if (written)
                    kept = existed
                               ? QStringLiteral("; l'esportazione incompleta non è stata scritta: "
                                                "%1 è com'era")
                                     .arg(output)
                               : QStringLiteral("; l'esportazione incompleta non è stata scritta "
                                                "in %1")
                                     .arg(output);
            }
        }
        if (!written)
            co_return failed(written.error());
        // What could not be read is named, and the export does not pass for whole.
        if (!skipped.isEmpty())
            co_return failed(
                core::Error{QStringLiteral("data-loss"),
                            QStringLiteral("%1 documenti illeggibili non esportati: %2%3")
                                .arg(skipped.size())
                                .arg(skipped.join(QStringLiteral(", ")), kept)});
        co_return 0;
    }
    if (command == QLatin1String("outbox") && arguments.size() == 2) {
        auto text = outboxText(arguments[1]);
        if (!text)
            co_return failed(text.error());
        out << *text << Qt::flush;
        co_return 0;
    }
    if (command == QLatin1String("check") && arguments.size() == 2) {
        co_return runCheck(arguments[1], out, err);
    }
    if (command == QLatin1String("apply-code") && arguments.size() == 3) {
        PasswordSource passwords = linesFrom(in, err, QStringLiteral("Nuova password per %1: "));
        auto applied = co_await applyCode(arguments[1], arguments[2], std::move(passwords), cost);
        if (!applied)
            co_return failed(applied.error());
        out << "Codice applicato: " << auth::actionKindName(applied->entry.kind) << " per "
            << applied->email << "\n"
            << Qt::flush;
        co_return 0;
    }
    if (command == QLatin1String("cart-companies") && arguments.size() == 2) {
        auto filled = co_await fillCartCompaniesAt(arguments[1]);
        if (!filled)
            co_return failed(filled.error());
        out << "Azienda data a " << filled->filled << " carrelli e righe d'ordine ("
            << filled->alreadySet << " l'avevano già)\n"
            << Qt::flush;
        if (filled->unresolved.isEmpty())
            co_return 0;
        co_return failed(core::Error{QStringLiteral("failed-precondition"),
                                     QStringLiteral("%1 senza azienda, non contati nei pasti: %2")
                                         .arg(filled->unresolved.size())
                                         .arg(filled->unresolved.join(QStringLiteral(", ")))});
    }
    co_return usage();
}

} // namespace

} // namespace orv::admin
