/*
 * Answers what one account has opened with two reads of the same collection. One filter lambda
 * serves both: the list adds newest-first order and a cap of 200, the count uses the bare filter.
 * The first read that fails ends the coroutine with its error, so a caller gets either a full
 * summary or none.
 */
#include "amministrazione/consulenti/aperture_consulente.h"

#include "backend/backend.h"
#include "backend/schema/util/firestore_util.h"
#include "components/accesso_menu/accesso_menu.h"

namespace orv {

QCoro::Task<core::Result<RiassuntoAperture>> leggiAperture(QString uid) {
    // An empty uid yields an empty summary without touching the database.
    if (uid.isEmpty())
        co_return RiassuntoAperture{};
    const bool amministratore = isAmministratoreCorrente();
    const std::optional<UsersRecord> utente = currentUserRecord();
    const QString propria = utente ? utente->azienda() : QString();
    // Other companies' openings stay hidden from the HR office.
    QueryBuilder filtro = [uid, amministratore, propria](db::Query q) {
        q = q.where("uid", db::Op::Equal, db::Value(uid));
        if (!amministratore)
            q = q.where("azienda", db::Op::Equal, db::Value(propria));
        return q;
    };
    QueryBuilder piuRecenti = [filtro](db::Query q) {
        return filtro(q).orderBy("quando", db::Direction::Descending);
    };
    RecordBuilder<Apertura> daDoc = [](const db::DocumentSnapshot &d) -> core::Result<Apertura> {
        return Apertura::daMappa(mapFromFirestore(d.data()));
    };
    const db::CollectionReference raccolta =
        db::Database::collection(QStringLiteral("apertureDocumenti"));
    QCoro::Task<core::Result<QList<Apertura>>> lettura =
        queryCollectionOnce<Apertura>(raccolta, daDoc, piuRecenti, 200);
    const core::Result<QList<Apertura>> aperture = co_await std::move(lettura);
    if (!aperture.ok())
        co_return aperture.error();
    QCoro::Task<core::Result<qint64>> conta = queryCollectionCount(raccolta, filtro);
    const core::Result<qint64> numero = co_await std::move(conta);
    if (!numero.ok())
        co_return numero.error();
    RiassuntoAperture r = riassuntoAperture(aperture.value());
    // Replaces the summary's own number with the server's count, which is not capped: with 350
    // matches the list holds 200 rows and numero is 350.
    r.numero = int(numero.value());
    co_return r;
}

} // namespace orv
