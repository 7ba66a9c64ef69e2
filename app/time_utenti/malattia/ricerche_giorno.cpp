/*
 * Finds the request that covers one day for one employee of one company. The leave and absence
 * searches each describe their request type in a Campi and share trovaPerGiorno(), which queries,
 * drops requests without both dates and leaves the day test to indiceAssenzaDelGiorno(). The
 * sickness lookup goes through the absence search and then checks the kind of the request it got.
 */
#include "time_utenti/malattia/ricerche_giorno.h"

#include "backend/backend.h"
#include "time_utenti/malattia/logica_malattia.h"

namespace orv {

namespace {

// Pointers to the record's getters for one request type, so that one search serves both leave and
// justified absences, whose dates sit in different fields.
struct Campi {
    QString tipoRichiesta;
    QDateTime (TutteLeRichiesteRecord::*inizio)() const;
    bool (TutteLeRichiesteRecord::*haInizio)() const;
    QDateTime (TutteLeRichiesteRecord::*fine)() const;
    bool (TutteLeRichiesteRecord::*haFine)() const;
};

QCoro::Task<RichiestaTrovata> trovaPerGiorno(Campi campi, qint64 idUtente, QString azienda,
                                             QDateTime giorno) {
    if (idUtente == 0)
        co_return std::optional<TutteLeRichiesteRecord>();
    const QueryBuilder filtri = [tipo = campi.tipoRichiesta, idUtente, azienda](db::Query q) {
        return q.where(QStringLiteral("tipoRichiesta"), db::Op::Equal, tipo)
            .where(QStringLiteral("IdUtente"), db::Op::Equal, idUtente)
            .where(QStringLiteral("azienda"), db::Op::Equal, azienda)
            .where(QStringLiteral("statoRichiesta"), db::Op::In,
                   db::Array{QStringLiteral("zero"), QStringLiteral("positivo")});
    };
    QueryOptions opzioni;
    opzioni.queryBuilder = filtri;
    const core::Result<QList<TutteLeRichiesteRecord>> letti =
        co_await queryTutteLeRichiesteRecordOnce(opzioni);
    if (!letti.ok())
        co_return letti.error();
    QList<TutteLeRichiesteRecord> complete;
    QList<PeriodoAssenza> periodi;
    for (const TutteLeRichiesteRecord &r : letti.value()) {
        // A request lacking either date cannot be placed on the calendar. It is left out of both
        // lists together, because an index into periodi must name the same request in complete: if
        // the second of three is skipped, index 1 is the third one in both.
        if (!(r.*campi.haInizio)() || !(r.*campi.haFine)())
            continue;
        complete.append(r);
        periodi.append({(r.*campi.inizio)(), (r.*campi.fine)()});
    }
    const std::optional<int> indice = indiceAssenzaDelGiorno(periodi, giorno);
    if (!indice)
        co_return std::optional<TutteLeRichiesteRecord>();
    co_return std::optional<TutteLeRichiesteRecord>(complete.at(*indice));
}

} // namespace

QCoro::Task<RichiestaTrovata> trovaFeriePerGiorno(qint64 idUtente, QString azienda,
                                                  QDateTime giorno) {
    const Campi campi{QStringLiteral("ferie"), &TutteLeRichiesteRecord::inizioFerie,
                      &TutteLeRichiesteRecord::hasInizioFerie, &TutteLeRichiesteRecord::fineFerie,
                      &TutteLeRichiesteRecord::hasFineFerie};
    co_return co_await trovaPerGiorno(campi, idUtente, azienda, giorno);
}

QCoro::Task<RichiestaTrovata> trovaAssenzaPerGiorno(qint64 idUtente, QString azienda,
                                                    QDateTime giorno) {
    const Campi campi{QStringLiteral("assenzaGiustificata"),
                      &TutteLeRichiesteRecord::dataInizioAssenzaGiust,
                      &TutteLeRichiesteRecord::hasDataInizioAssenzaGiust,
                      &TutteLeRichiesteRecord::dataFineAssenzaGiust,
                      &TutteLeRichiesteRecord::hasDataFineAssenzaGiust};
    co_return co_await trovaPerGiorno(campi, idUtente, azienda, giorno);
}

QCoro::Task<core::Result<std::optional<QString>>>
trovaDocMalattiaPerGiorno(qint64 idUtente, QString azienda, QDateTime giorno) {
    const RichiestaTrovata assenza = co_await trovaAssenzaPerGiorno(idUtente, azienda, giorno);
    if (!assenza.ok())
        co_return assenza.error();
    const std::optional<TutteLeRichiesteRecord> &r = assenza.value();
    // Only the request returned by the search is examined, so an absence of another kind that
    // comes first in read order gives none.
    if (!r || r->tipoAssenzaGiust() != QLatin1String("Malattia"))
        co_return std::optional<QString>();
    co_return std::optional<QString>(r->reference().id());
}

} // namespace orv
