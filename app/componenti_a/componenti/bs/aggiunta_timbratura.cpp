/*
 * Checks a day, looks up its clock-in document and writes one new instant. aggiungiTimbratura
 * depends on giornoDelCodice both to refuse a malformed code and to date a new document. It then
 * runs a query whose outcome decides whether the batch creates or updates the clock-in document
 * next to the day's computation. Errors are returned in the stato field, and the checks and the
 * read come before the batch is built.
 */
#include "componenti_a/componenti/bs/aggiunta_timbratura.h"

#include "backend/backend.h"
#include "platform/core/clock.h"
#include "tessel_flow/utils/custom_functions.h"

namespace orv {

namespace {

core::Error rifiuto(const QString &motivo) {
    return core::Error{QString::fromLatin1(db::code::InvalidArgument), motivo};
}

// An array union adds the value only if the array does not already hold it, so sending the same
// instant again creates no duplicate, and the entries already stored stay as they are.
db::Value unione(const db::Value &elemento) {
    return db::FieldValue::arrayUnion(db::Array{elemento});
}

} // namespace

std::optional<QDateTime> giornoDelCodice(const QString &codice) {
    // For "42 - 04/03/2025" the pieces are "42" and "04/03/2025"; only the second is examined.
    const QStringList pezzi = codice.split(QStringLiteral(" - "));
    if (pezzi.size() < 2)
        return std::nullopt;
    const QStringList parti = pezzi.at(1).trimmed().split(QLatin1Char('/'));
    if (parti.size() < 3)
        return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        bool numero = false;
        // The converted number is dropped and only the flag matters: "04" passes, "aa" or an empty
        // part gives no day.
        parti.at(i).trimmed().toInt(&numero);
        if (!numero)
            return std::nullopt;
    }
    // The numbers are checked: the shared reading gives the same day, no fallback.
    return timeGetDataTimbFromCodice(codice);
}

QDateTime istanteTimbratura(const QDateTime &giorno, const QDateTime &orario) {
    const QTimeZone roma = core::romeTimeZone();
    // Both values move to Rome before they are combined, so day and hour are read on the same
    // clock. A day stored as 23:00 UTC on 3 March 2025 is midnight of 4 March in Rome, and must
    // count as the 4th.
    return combinaDataEOrario(giorno.toTimeZone(roma), orario.toTimeZone(roma));
}

QCoro::Task<EsitoAggiunta> aggiungiTimbratura(TimeComputoGiornalieroRecord giorno,
                                              QDateTime istante, QString autore) {
    EsitoAggiunta esito;
    if (giorno.idUtente() == 0) {
        esito.stato = rifiuto(QStringLiteral("dipendente senza numero"));
        co_return esito;
    }
    const QString codice = giorno.codiceTimbrComp();
    const std::optional<QDateTime> dataTimb = giornoDelCodice(codice);
    if (!dataTimb) {
        esito.stato = rifiuto(QStringLiteral("codice del giorno non valido"));
        co_return esito;
    }
    const QString azienda = giorno.azienda();
    const QueryBuilder delGiorno = [azienda, codice](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::Equal, azienda)
            .where(QStringLiteral("codiceDocTimbratura"), db::Op::Equal, codice);
    };
    const core::Result<QList<TimbratureRecord>> letti =
        co_await queryTimbratureRecordOnce(delGiorno);
    if (!letti.ok()) {
        esito.stato = letti.error();
        co_return esito;
    }
    // If several documents match the company and code, the first one returned receives the
    // instant.
    if (!letti.value().isEmpty())
        esito.trovato = letti.value().first();

    // The clock is read once, so both documents carry the same update time.
    const QDateTime adesso = core::clock().now();
    db::Map computo = createTimeComputoGiornalieroRecordData({.dataAgg = adesso});
    computo.insert(QStringLiteral("timbrature"), unione(istante));
    computo.insert(QStringLiteral("timRimoAgg"), unione(istante));
    computo.insert(QStringLiteral("modificatoDa"), unione(autore));

    db::WriteBatch batch = firestore().batch();
    batch.update(giorno.reference(), computo);
    if (!esito.trovato) {
        db::Map nuovo = createTimbratureRecordData({.idUtente = giorno.idUtente(),
                                                    .data = adesso,
                                                    .numeroTimbrature = 1,
                                                    .codiceDocTimbratura = codice,
                                                    .statoTimbrature = QStringLiteral("aperto"),
                                                    .dataAggiornamento = adesso,
                                                    .dataTimb = *dataTimb,
                                                    .azienda = azienda});
        // A new document has no array to extend, so the instant is stored as a plain one-element
        // array.
        nuovo.insert(QStringLiteral("timbratureGiornata"), db::Array{istante});
        batch.set(TimbratureRecord::collection().doc(db::Database::newId()), nuovo);
    } else {
        db::Map aggiornato = createTimbratureRecordData(
            {.dataAggiornamento = adesso,
             .dataTimb = timeGetDataTimbFromCodice(esito.trovato->codiceDocTimbratura())});
        aggiornato.insert(QStringLiteral("timbratureGiornata"), unione(istante));
        batch.update(esito.trovato->reference(), aggiornato);
    }
    // If the commit fails, stato carries the error while trovato still holds what was read
    // earlier.
    esito.stato = co_await batch.commit();
    co_return esito;
}

} // namespace orv
