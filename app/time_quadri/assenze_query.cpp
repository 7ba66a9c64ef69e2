/*
 * Fetches the absences a company has over a span of days, together with the two lists that bound a
 * user's view of them: the employees below them and the companies of their group. The functions
 * await their queries and return either the backend's error or plain rows. righeAssenze is where
 * the two absence reads meet: it merges their rows, drops those of employees outside the visible
 * set and sorts what is left. Incoming times are first turned into Rome days, whatever zone they
 * carry.
 */
#include "time_quadri/assenze_query.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "platform/core/clock.h"

namespace orv {

namespace {

QDateTime inizioGiorno(const QDateTime &t) {
    return mezzanotte(core::romeDate(t));
}

// The last millisecond of the day, so that an inclusive comparison takes in the whole of it. The
// day is the Rome one: 22:30 UTC on 31 January is 23:30 there and gives 31 January at
// 23:59:59.999.
QDateTime fineGiorno(const QDateTime &t) {
    return QDateTime(core::romeDate(t), QTime(23, 59, 59, 999), core::romeTimeZone());
}

} // namespace

QCoro::Task<core::Result<QList<RigaAssenza>>>
assenzeGiustificateDelPeriodo(QString azienda, QDateTime primo, QDateTime ultimo) {
    const QDateTime da = inizioGiorno(primo);
    const QDateTime a = fineGiorno(ultimo);
    QueryOptions opzioni;
    opzioni.queryBuilder = [azienda](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::Equal, azienda)
            .where(QStringLiteral("tipoRichiesta"), db::Op::Equal,
                   QStringLiteral("assenzaGiustificata"))
            .where(QStringLiteral("statoRichiesta"), db::Op::In,
                   db::Array{QStringLiteral("zero"), QStringLiteral("positivo")});
    };
    const auto letti = co_await queryTutteLeRichiesteRecordOnce(opzioni);
    if (!letti.ok())
        co_return letti.error();
    QList<RigaAssenza> righe;
    for (const TutteLeRichiesteRecord &r : letti.value()) {
        // Without a start the absence cannot be placed in the period.
        if (!r.hasDataInizioAssenzaGiust())
            continue;
        const QDateTime inizio = r.dataInizioAssenzaGiust();
        // A missing end makes the absence a single instant at its start.
        const QDateTime fine = r.hasDataFineAssenzaGiust() ? r.dataFineAssenzaGiust() : inizio;
        // Overlap, not containment: for 1 to 31 January, an absence from 28 December to 2 January
        // stays, while one starting on 1 February goes.
        if (fine < da || inizio > a)
            continue;
        RigaAssenza riga;
        riga.idUtente = r.idUtente();
        riga.nome = r.nomeUtente();
        riga.tipo = r.tipoAssenzaGiust();
        riga.inizio = inizio;
        riga.fine = fine;
        riga.id = r.reference().id();
        riga.protocollo = r.numeroProtocollo();
        riga.numeroDocumenti = r.numeroDocumenti();
        righe.append(riga);
    }
    co_return righe;
}

QCoro::Task<core::Result<QList<GiornoScoperto>>>
giorniNonGiustificati(QString azienda, QDateTime primo, QDateTime ultimo) {
    const QDateTime da = inizioGiorno(primo);
    const QDateTime a = fineGiorno(ultimo);
    QueryOptions opzioni;
    // A day has one date, so the query itself can bound it, both ends included.
    opzioni.queryBuilder = [azienda, da, a](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::Equal, azienda)
            .where(QStringLiteral("assenzaGiustTipo"), db::Op::Equal, kNonGiustificata)
            .where(QStringLiteral("data"), db::Op::GreaterOrEqual, db::Timestamp::fromDateTime(da))
            .where(QStringLiteral("data"), db::Op::LessOrEqual, db::Timestamp::fromDateTime(a));
    };
    const auto letti = co_await queryTimeComputoGiornalieroRecordOnce(opzioni);
    if (!letti.ok())
        co_return letti.error();
    QList<GiornoScoperto> giorni;
    for (const TimeComputoGiornalieroRecord &r : letti.value()) {
        if (!r.hasData())
            continue;
        // The stored time of day is dropped, leaving the Rome date for the grouping into runs.
        giorni.append({r.idUtente(), r.nomeUtente(), mezzanotte(core::romeDate(r.data()))});
    }
    co_return giorni;
}

QCoro::Task<core::Result<QList<RigaAssenza>>> righeAssenze(QString azienda, QDateTime primo,
                                                           QDateTime ultimo, IdVisibili visibili,
                                                           QDateTime adesso) {
    // Both reads start here; each task runs as soon as it is made.
    auto giustificate = assenzeGiustificateDelPeriodo(azienda, primo, ultimo);
    auto scoperti = giorniNonGiustificati(azienda, primo, ultimo);
    // Both results are awaited before either is examined; if both reads failed, the error of the
    // justified absences is the one returned.
    const auto righeGiustificate = co_await std::move(giustificate);
    const auto giorni = co_await std::move(scoperti);
    if (!righeGiustificate.ok())
        co_return righeGiustificate.error();
    if (!giorni.ok())
        co_return giorni.error();
    QList<RigaAssenza> tutte = righeGiustificate.value() + raggruppaNonGiustificati(giorni.value());
    // An absent set keeps every row, while a set that is present but empty removes them all.
    if (visibili) {
        QList<RigaAssenza> mie;
        for (const RigaAssenza &r : tutte) {
            if (visibili->contains(r.idUtente))
                mie.append(r);
        }
        tutte = mie;
    }
    co_return ordinaRighe(tutte, adesso);
}

QCoro::Task<core::Result<QSet<qint64>>> idSottoposti(QString azienda, QString email) {
    // A blank address yields an empty set, so it sees nobody rather than everybody, and no query
    // is made.
    if (email.trimmed().isEmpty())
        co_return QSet<qint64>();
    QueryOptions opzioni;
    opzioni.queryBuilder = [azienda](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::Equal, azienda);
    };
    opzioni.limit = 2000;
    const auto letti = co_await queryUsersRecordOnce(opzioni);
    if (!letti.ok())
        co_return letti.error();
    QList<UtenteGerarchia> utenti;
    for (const UsersRecord &u : letti.value())
        utenti.append({u.email(), u.superioreEmail(), u.quadroEmail(), u.numeroID()});
    co_return sottopostiDi(utenti, email);
}

QCoro::Task<core::Result<QStringList>> aziendeSelezionabili(QString azienda, QString livello) {
    // The trimmed name serves both the query and the final list, so stray spaces do not hide the
    // company's document.
    const QString mia = azienda.trimmed();
    if (!haMansionePersonale(livello) || mia.isEmpty())
        co_return QStringList();
    QueryOptions opzioni;
    opzioni.queryBuilder = [mia](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::Equal, mia);
    };
    opzioni.singleRecord = true;
    const auto letti = co_await queryListeRecordOnce(opzioni);
    if (!letti.ok())
        co_return letti.error();
    // With no document the group is empty and the list is worked out from the own company alone.
    const QStringList gruppo =
        letti.value().isEmpty() ? QStringList() : letti.value().first().aziendeGrup();
    co_return elencoAziendeGruppo(mia, gruppo);
}

} // namespace orv
