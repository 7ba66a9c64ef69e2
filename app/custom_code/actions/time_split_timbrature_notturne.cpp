/*
 * Splits a night shift at midnight by putting one shared stamp into the records of a day and of
 * the day after, each day having a computation and a clock-in document. The entry point runs four
 * reads one after the other, then queues its changes in a batch. A document that exists gets the
 * stamp merged into its list if it lacks it; a missing next-day document is built with values from
 * the day's computation. Nothing is stored before the commit at the end, so an earlier return
 * leaves the database as it was.
 */
#include "custom_code/actions/time_split_timbrature_notturne.h"

#include "backend/firestore.h"
#include "backend/schema/timbrature_record.h"
#include "backend/schema/time_computo_giornaliero_record.h"
#include "platform/core/clock.h"
#include "platform/db/database.h"
#include "tessel_flow/utils/date_format.h"

#include <algorithm>
#include <optional>

namespace orv {

namespace {

// Goes into updatedBy of the computation documents, new or updated; the clock-in maps built below
// carry no such field.
const QString kUpdatedBy = QStringLiteral("timeSplitTimbratureNotturne");

// The text doubles as a lookup key: it is compared with the stored dataString, and dayCode builds
// the clock-in code from it. Another format would leave the stored documents unfound.
QString dayText(const QDate &day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// User 42 on 5 March 2024 gives "42 - 05/03/2024". The clock-in query compares the whole text, so
// the spaces and the zero padding count.
QString dayCode(qint64 idUtente, const QDate &day) {
    return QString::number(idUtente) + QStringLiteral(" - ") + dayText(day);
}

// The first document of the query, if any.
QCoro::Task<core::Result<std::optional<db::DocumentSnapshot>>> firstOf(db::Query query) {
    // With a limit of one and no ordering set here, any further document that matches is neither
    // read nor updated.
    core::Result<db::QuerySnapshot> snapshot = co_await firestore().get(query.limit(1));
    // A failed read and an empty answer stay apart: the first is an error, the second a good
    // result holding no document, on which the caller decides whether to stop, skip or create.
    if (!snapshot.ok())
        co_return snapshot.error();
    if (snapshot->docs.isEmpty())
        co_return std::optional<db::DocumentSnapshot>();
    co_return std::optional<db::DocumentSnapshot>(snapshot->docs.first());
}

// The stored clock-ins of a document (empty when the field is missing or null);
// any item that is not a timestamp fails.
core::Result<db::Array> stampsOf(const db::DocumentSnapshot &doc, const QString &field) {
    const std::optional<db::Value> stored = doc.get(db::FieldPath(QStringList{field}));
    if (!stored || stored->isNull())
        return db::Array();
    const QString where = doc.reference().path() + QLatin1Char('.') + field;
    if (stored->kind() != db::Value::Kind::Array)
        return core::Error{QStringLiteral("invalid-argument"),
                           QStringLiteral("%1 non è una lista di orari").arg(where)};
    // The whole list is checked before it is handed out, because holds and withStamp call
    // toTimestamp on the items without looking at their kind.
    for (const db::Value &item : stored->toArray()) {
        if (item.kind() != db::Value::Kind::Timestamp)
            return core::Error{QStringLiteral("invalid-argument"),
                               QStringLiteral("%1 contiene un valore che non è un orario: %2")
                                   .arg(where, item.debugString())};
    }
    return stored->toArray();
}

// Whether an item has the stamp's whole seconds (nanoseconds do not count).
bool holds(const db::Array &stamps, const db::Timestamp &stamp) {
    // An empty list gives false, so a document without clock-ins still receives the stamp.
    return std::any_of(stamps.begin(), stamps.end(), [&](const db::Value &item) {
        return item.toTimestamp().seconds == stamp.seconds;
    });
}

// Works on its own copy of the list and returns it, so the list read from the document stays
// unchanged for the caller.
db::Array withStamp(db::Array stamps, const db::Timestamp &stamp, bool inFront) {
    if (inFront)
        stamps.prepend(db::Value(stamp));
    else
        stamps.append(db::Value(stamp));
    // The sort decides the final place: 18:00 and 22:00 plus the following midnight puts midnight
    // last, while a next day starting at 06:00 gets it first. Being stable, it lets inFront matter
    // only between equal seconds, which callers exclude by asking holds beforehand.
    std::stable_sort(stamps.begin(), stamps.end(), [](const db::Value &a, const db::Value &b) {
        return a.toTimestamp().seconds < b.toTimestamp().seconds;
    });
    return stamps;
}

// The stored value of `key` in the day's data, or `fallback` when missing or null.
db::Value fromDay(const db::Map &day, const QString &key, const db::Value &fallback) {
    // A stored zero, false or empty text counts as a value and is kept, so a day with a
    // minutiComporto of 0 does not fall back to 5.
    const auto it = day.constFind(key);
    if (it == day.constEnd() || it->isNull())
        return fallback;
    return *it;
}

// Builds a complete document for a day that has had no computation so far. The settings of the
// person (cluster sizes, tolerance, standard minutes, group, name) come from the day before, the
// totals start at zero, and the midnight stamp is the only clock-in.
db::Map nextDayComputation(const db::Map &day, qint64 idUtente, const QString &azienda,
                           const QDate &next, const db::Timestamp &stamp) {
    // One server-time value serves createdAt, dataAgg and updatedAt, so the three agree. The field
    // data holds the midnight stamp instead.
    const db::Value now = db::FieldValue::serverTimestamp();
    db::Map doc{
        {QStringLiteral("IdUtente"), idUtente},
        {QStringLiteral("azienda"), azienda},
        {QStringLiteral("clusterFerieOre"), fromDay(day, QStringLiteral("clusterFerieOre"), 8)},
        {QStringLiteral("clusterMinuti"), fromDay(day, QStringLiteral("clusterMinuti"), 30)},
        {QStringLiteral("codiceTimbrComp"), dayCode(idUtente, next)},
        {QStringLiteral("createdAt"), now},
        {QStringLiteral("dataAgg"), now},
        {QStringLiteral("updatedAt"), now},
        {QStringLiteral("data"), stamp},
        {QStringLiteral("dataString"), dayText(next)},
        {QStringLiteral("gruppo"), fromDay(day, QStringLiteral("gruppo"), QString())},
        {QStringLiteral("nomeUtente"), fromDay(day, QStringLiteral("nomeUtente"), QString())},
        {QStringLiteral("hasFerie"), false},
        {QStringLiteral("hasPermAuto"), false},
        {QStringLiteral("hasPermessi"), false},
        {QStringLiteral("permessoAutomatico"), false},
        {QStringLiteral("hasTimbrature"), true},
        {QStringLiteral("isTurnoNotturno"), true},
        {QStringLiteral("minutiComporto"), fromDay(day, QStringLiteral("minutiComporto"), 5)},
        {QStringLiteral("modificatoDa"), db::Array()},
        {QStringLiteral("timRimoAgg"), db::Array()},
        {QStringLiteral("warnings"), db::Array()},
        {QStringLiteral("numTimb"), 1},
        {QStringLiteral("standardMinutes"), fromDay(day, QStringLiteral("standardMinutes"), 480)},
        {QStringLiteral("stato"), QStringLiteral("aperto")},
        {QStringLiteral("timbrature"), db::Array{db::Value(stamp)}},
        {QStringLiteral("updatedBy"), kUpdatedBy},
    };
    // Some totals are kept in two forms, as text here and as a number in the list below, such as
    // deficitHM and deficitMinutes. Both forms start at zero so that the new document agrees with
    // itself.
    static const char *const kZeroHM[] = {"deficitHM",
                                          "effectiveHM",
                                          "ferieHM",
                                          "overtimeHM",
                                          "permitAutoHM",
                                          "permitHM",
                                          "realEffectiveHM",
                                          "realWorkedHM",
                                          "workedFuoriOrarioHM",
                                          "workedHM",
                                          "workedInOrarioHM",
                                          "workedStandardHM",
                                          "wsHM"};
    for (const char *key : kZeroHM)
        doc.insert(QString::fromLatin1(key), QStringLiteral("00:00"));
    // timbratureCount stays 0 beside numTimb 1, as the server's own new days have it.
    static const char *const kZero[] = {"deficitMinutes",
                                        "effectiveMinutes",
                                        "ferieMinutes",
                                        "overtimeMinutes",
                                        "penalitaCWorkedMinutes",
                                        "penalitaPausaMinutes",
                                        "penalitaTotaleMinutes",
                                        "permessiCount",
                                        "permitAutoMinutes",
                                        "permitMinutes",
                                        "realEffectiveMinutes",
                                        "realWorkedMinutes",
                                        "straordinarioFuoriOrarioMinutes",
                                        "straordinarioInOrarioMinutes",
                                        "timbratureCount",
                                        "workedFuoriOrarioMinutes",
                                        "workedInOrarioMinutes",
                                        "workedMinutes",
                                        "workedStandardMinutes"};
    for (const char *key : kZero)
        doc.insert(QString::fromLatin1(key), 0);
    return doc;
}

// The counterpart of nextDayComputation for the clock-in document. Field names differ between the
// two: here the user is idUtente with a small i, data is the server time, and the midnight stamp
// goes into dataTimb. The day passed in is the computation document, from which group and name are
// taken.
db::Map nextDayClockIns(const db::Map &day, qint64 idUtente, const QString &azienda,
                        const QDate &next, const db::Timestamp &stamp) {
    const db::Value now = db::FieldValue::serverTimestamp();
    return db::Map{
        {QStringLiteral("azienda"), azienda},
        {QStringLiteral("codiceDocTimbratura"), dayCode(idUtente, next)},
        {QStringLiteral("data"), now},
        {QStringLiteral("dataAggiornamento"), now},
        {QStringLiteral("dataTimb"), stamp},
        {QStringLiteral("gruppo"), fromDay(day, QStringLiteral("gruppo"), QString())},
        {QStringLiteral("nomeUtente"), fromDay(day, QStringLiteral("nomeUtente"), QString())},
        {QStringLiteral("idUtente"), idUtente},
        {QStringLiteral("numeroTimbrature"), 1},
        {QStringLiteral("statoTimbrature"), QStringLiteral("aperto")},
        {QStringLiteral("timbratureGiornata"), db::Array{db::Value(stamp)}},
    };
}

// Carries the full new list, not just the added stamp, and takes numTimb from that same list so
// that count and content cannot drift apart. The worked-time totals are not among the fields
// written.
db::Map computationUpdate(const db::Array &stamps) {
    return db::Map{{QStringLiteral("timbrature"), stamps},
                   {QStringLiteral("isTurnoNotturno"), true},
                   {QStringLiteral("numTimb"), qint64(stamps.size())},
                   {QStringLiteral("updatedAt"), db::FieldValue::serverTimestamp()},
                   {QStringLiteral("updatedBy"), kUpdatedBy}};
}

// Same idea as computationUpdate, under the field names of the clock-in document.
db::Map clockInsUpdate(const db::Array &stamps) {
    return db::Map{{QStringLiteral("timbratureGiornata"), stamps},
                   {QStringLiteral("numeroTimbrature"), qint64(stamps.size())},
                   {QStringLiteral("dataAggiornamento"), db::FieldValue::serverTimestamp()}};
}

} // namespace

QCoro::Task<core::Result<QString>> timeSplitTimbratureNotturne(QDateTime giorno, qint64 idUtente,
                                                               QString azienda) {
    // The calendar day is settled before anything else. For a giorno of 5 March 2024 at 22:00 in
    // Rome, day is 05/03/2024, next is 06/03/2024 and the stamp is 6 March 00:00 in Rome, which is
    // 5 March 23:00 UTC.
    const QDate day = localValues(giorno).date();
    const QDate next = day.addDays(1);
    const db::Timestamp stamp =
        db::Timestamp::fromDateTime(QDateTime(next, QTime(0, 0), core::romeTimeZone()));
    const QString dayString = dayText(day);
    const QString nextString = dayText(next);

    // Computations are found by user, company and day text, whereas the clock-ins below are found
    // by the single code that joins user and day.
    const auto computations = [&](const QString &text) {
        return db::Query(TimeComputoGiornalieroRecord::collection())
            .where("IdUtente", db::Op::Equal, idUtente)
            .where("azienda", db::Op::Equal, azienda)
            .where("dataString", db::Op::Equal, text);
    };
    const auto clockIns = [&](const QDate &d) {
        return db::Query(TimbratureRecord::collection())
            .where("codiceDocTimbratura", db::Op::Equal, dayCode(idUtente, d))
            .where("azienda", db::Op::Equal, azienda);
    };

    // Queries are named before each await: g++ 12 destroys temporaries that own
    // memory inside co_await twice.
    db::Query dayComputationQuery = computations(dayString);
    const auto dayComputation = co_await firstOf(std::move(dayComputationQuery));
    if (!dayComputation.ok())
        co_return dayComputation.error();
    // A missing computation is reported as text in a successful result, not as an error, so
    // callers that test only ok() will not notice it.
    if (!dayComputation.value())
        co_return QStringLiteral("Errore: documento computo %1 non trovato").arg(dayString);
    // Both references point into dayComputation, which must therefore stay alive until the next
    // day's documents have been built from dayData.
    const db::DocumentSnapshot &dayDoc = *dayComputation.value();
    const db::Map &dayData = dayDoc.data();

    db::Query nextComputationQuery = computations(nextString);
    const auto nextComputation = co_await firstOf(std::move(nextComputationQuery));
    if (!nextComputation.ok())
        co_return nextComputation.error();
    db::Query dayClockInsQuery = clockIns(day);
    const auto dayClockIns = co_await firstOf(std::move(dayClockInsQuery));
    if (!dayClockIns.ok())
        co_return dayClockIns.error();
    db::Query nextClockInsQuery = clockIns(next);
    const auto nextClockIns = co_await firstOf(std::move(nextClockInsQuery));
    if (!nextClockIns.ok())
        co_return nextClockIns.error();

    // From here on, updates and sets are only queued. A bad list found further down returns before
    // the commit, and the changes queued until then are dropped with the batch.
    db::WriteBatch batch = firestore().batch();
    bool changed = false;

    const core::Result<db::Array> dayStamps = stampsOf(dayDoc, QStringLiteral("timbrature"));
    if (!dayStamps.ok())
        co_return dayStamps.error();
    if (!holds(*dayStamps, stamp)) {
        batch.update(dayDoc.reference(), computationUpdate(withStamp(*dayStamps, stamp, false)));
        changed = true;
    }

    // The condition tests the optional, that is, whether the document was found; a failed read has
    // already returned above.
    if (const std::optional<db::DocumentSnapshot> &nextDoc = nextComputation.value()) {
        const core::Result<db::Array> stamps = stampsOf(*nextDoc, QStringLiteral("timbrature"));
        if (!stamps.ok())
            co_return stamps.error();
        if (!holds(*stamps, stamp)) {
            batch.update(nextDoc->reference(), computationUpdate(withStamp(*stamps, stamp, true)));
            changed = true;
        }
    } else {
        // The new document gets a generated id, so later runs find it through its fields and not
        // through its path.
        batch.set(TimeComputoGiornalieroRecord::collection().doc(db::Database::newId()),
                  nextDayComputation(dayData, idUtente, azienda, next, stamp));
        changed = true;
    }

    // There is no else branch: when the day itself has no clock-in document, none is created,
    // unlike for the next day.
    if (const std::optional<db::DocumentSnapshot> &doc = dayClockIns.value()) {
        const core::Result<db::Array> stamps = stampsOf(*doc, QStringLiteral("timbratureGiornata"));
        if (!stamps.ok())
            co_return stamps.error();
        if (!holds(*stamps, stamp)) {
            batch.update(doc->reference(), clockInsUpdate(withStamp(*stamps, stamp, false)));
            changed = true;
        }
    }

    if (const std::optional<db::DocumentSnapshot> &doc = nextClockIns.value()) {
        const core::Result<db::Array> stamps = stampsOf(*doc, QStringLiteral("timbratureGiornata"));
        if (!stamps.ok())
            co_return stamps.error();
        // The last of the four documents settles the outcome. If it needs the stamp, the commit
        // follows anyway and the flag need not be set; if it has the stamp, the call ends early
        // only when none of the earlier steps queued a change.
        if (!holds(*stamps, stamp)) {
            batch.update(doc->reference(), clockInsUpdate(withStamp(*stamps, stamp, true)));
        } else if (!changed) {
            co_return QStringLiteral("Split già presente, nessuna modifica");
        }
    } else {
        batch.set(TimbratureRecord::collection().doc(db::Database::newId()),
                  nextDayClockIns(dayData, idUtente, azienda, next, stamp));
    }

    // The queued writes go out together, so the two days cannot end up with only one side of the
    // split.
    const core::Status committed = co_await batch.commit();
    if (!committed.ok())
        co_return committed.error();
    co_return QStringLiteral("Split completato: %1 e %2").arg(dayString, nextString);
}

} // namespace orv
