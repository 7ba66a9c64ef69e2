/*
 * Gives the text of the period covering a day, and keeps recent reads so that requests for the
 * same employee, company and type share one query. periodi() takes a Lettura from cache() or
 * creates one and starts leggi(), then waits through AttesaLettura; leggi() stores the outcome and
 * resumes the waiters. periodoDelTipo() picks the day's period from the result and formats it. The
 * cache and the installed reader are static and unlocked, so calls belong on one thread.
 */
#include "time_utenti/periodo_richiesta/periodo_richiesta.h"

#include "platform/core/clock.h"
#include "time_utenti/periodo_richiesta/logica_periodo.h"

#include <QHash>

#include <coroutine>
#include <memory>
#include <vector>

namespace orv {

namespace {

using EsitoPeriodi = core::Result<QList<PeriodoAssenza>>;

constexpr qint64 durataVoceMs = 120 * 1000;

// One read, pending or finished; its waiters resume when it ends.
struct Lettura {
    bool finita = false;
    EsitoPeriodi esito = QList<PeriodoAssenza>();
    std::vector<std::coroutine_handle<>> attese;
};

// avvio is when the read began, not when it ended, so the waiting time counts towards the entry's
// age.
struct Voce {
    std::shared_ptr<Lettura> lettura;
    QDateTime avvio;
};

QHash<QString, Voce> &cache() {
    static QHash<QString, Voce> c;
    return c;
}

LettoreRichieste &lettoreInstallato() {
    static LettoreRichieste l;
    return l;
}

// Lets a coroutine wait on a shared read. If the read has finished it goes on without suspending;
// otherwise its handle is queued for leggi() to resume. Each waiter gets its own copy of the
// outcome.
struct AttesaLettura {
    std::shared_ptr<Lettura> lettura;
    bool await_ready() const noexcept { return lettura->finita; }
    void await_suspend(std::coroutine_handle<> h) { lettura->attese.push_back(h); }
    EsitoPeriodi await_resume() const { return lettura->esito; }
};

// Requests lacking either date are skipped, and a type other than these two gives an empty list.
QList<PeriodoAssenza> periodiDa(const QList<TutteLeRichiesteRecord> &richieste,
                                const QString &tipo) {
    QList<PeriodoAssenza> out;
    for (const TutteLeRichiesteRecord &r : richieste) {
        if (tipo == QLatin1String("ferie")) {
            if (r.hasInizioFerie() && r.hasFineFerie())
                out.append({r.inizioFerie(), r.fineFerie()});
        } else if (tipo == QLatin1String("assenzaGiustificata")) {
            if (r.hasDataInizioAssenzaGiust() && r.hasDataFineAssenzaGiust())
                out.append({r.dataInizioAssenzaGiust(), r.dataFineAssenzaGiust()});
        }
    }
    return out;
}

QCoro::Task<void> leggi(std::shared_ptr<Lettura> lettura, QString chiave, qint64 idUtente,
                        QString azienda, QString tipo) {
    QueryOptions opzioni;
    opzioni.queryBuilder = [tipo, idUtente, azienda](db::Query q) {
        return q.where(QStringLiteral("tipoRichiesta"), db::Op::Equal, tipo)
            .where(QStringLiteral("IdUtente"), db::Op::Equal, idUtente)
            .where(QStringLiteral("azienda"), db::Op::Equal, azienda)
            .where(QStringLiteral("statoRichiesta"), db::Op::In,
                   db::Array{QStringLiteral("zero"), QStringLiteral("positivo")});
    };
    // A copy is called, so installing another reader during the wait does not destroy the one in
    // use.
    const LettoreRichieste lettore = lettoreInstallato();
    core::Result<QList<TutteLeRichiesteRecord>> letti = QList<TutteLeRichiesteRecord>();
    // Kept out of a conditional expression: GCC mishandles co_await inside one.
    if (lettore)
        letti = co_await lettore(opzioni);
    else
        letti = co_await queryTutteLeRichiesteRecordOnce(opzioni);
    if (letti.ok()) {
        lettura->esito = periodiDa(letti.value(), tipo);
    } else {
        lettura->esito = letti.error();
        // A failed read leaves nothing behind, so the next request retries.
        auto it = cache().find(chiave);
        // The entry may have been replaced by a newer read in the meantime, after expiry or a
        // clearing of the cache; only this read's own entry is removed.
        if (it != cache().end() && it->lettura == lettura)
            cache().erase(it);
    }
    // Set after the outcome and before the waiters resume: a resumed coroutine that asks again
    // finds a finished read and adds no handle.
    lettura->finita = true;
    const std::vector<std::coroutine_handle<>> attese = std::move(lettura->attese);
    for (std::coroutine_handle<> h : attese)
        h.resume();
}

// A failed read gives none, just as a day without a request or a period of a single day does.
QCoro::Task<std::optional<QString>> periodoDelTipo(qint64 idUtente, QString azienda,
                                                   QDateTime giorno, QString tipo) {
    const EsitoPeriodi letti = co_await periodi(idUtente, azienda, tipo);
    if (!letti.ok())
        co_return std::nullopt;
    const std::optional<PeriodoAssenza> p = periodoDelGiorno(letti.value(), giorno);
    if (!p)
        co_return std::nullopt;
    co_return testoPeriodo(p->inizio, p->fine);
}

} // namespace

QCoro::Task<EsitoPeriodi> periodi(qint64 idUtente, QString azienda, QString tipo) {
    const QString chiave =
        tipo + QLatin1Char('|') + azienda + QLatin1Char('|') + QString::number(idUtente);
    const QDateTime adesso = core::clock().now();
    std::shared_ptr<Lettura> lettura;
    const auto it = cache().constFind(chiave);
    // An entry 119999 ms old is reused; at 120000 ms a new read replaces it. A read still pending
    // is shared in the same way.
    if (it != cache().constEnd() && it->avvio.msecsTo(adesso) < durataVoceMs) {
        lettura = it->lettura;
    } else {
        lettura = std::make_shared<Lettura>();
        // Stored before leggi() starts, so that a read failing at once finds its entry and can
        // remove it.
        cache().insert(chiave, Voce{lettura, adesso});
        leggi(lettura, chiave, idUtente, azienda, tipo);
    }
    AttesaLettura attesa{lettura};
    EsitoPeriodi esito = co_await attesa;
    co_return esito;
}

QCoro::Task<std::optional<QString>> periodoFerieDelGiorno(qint64 idUtente, QString azienda,
                                                          QDateTime giorno) {
    co_return co_await periodoDelTipo(idUtente, std::move(azienda), std::move(giorno),
                                      QStringLiteral("ferie"));
}

QCoro::Task<std::optional<QString>> periodoAssenzaDelGiorno(qint64 idUtente, QString azienda,
                                                            QDateTime giorno) {
    co_return co_await periodoDelTipo(idUtente, std::move(azienda), std::move(giorno),
                                      QStringLiteral("assenzaGiustificata"));
}

// Reads under way are not stopped: their waiters share ownership of the Lettura and still get the
// outcome, while the next request starts a new read.
void svuotaCachePeriodi() {
    cache().clear();
}

// An empty reader brings back the normal query. Entries already in the cache stay, so they can
// still answer until they expire or are cleared.
void impostaLettoreRichieste(LettoreRichieste lettore) {
    lettoreInstallato() = std::move(lettore);
}

} // namespace orv
