#pragma once

#include "components/diario_azioni/voce_diario.h"
#include "platform/core/cancelled.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

namespace prefs {
class Preferences;
}

// The action journal: every journalled server action leaves an entry on the
// device (at most 200), closed with its outcome and later uploaded to
// `diagnosticaAzioni`. One process-wide store; every change to it is a whole
// read-modify-write step run one at a time.
class DiarioAzioni {
public:
    // The preferences store of the journal (none: nothing is journalled).
    static void impostaPreferenze(std::shared_ptr<prefs::Preferences> preferenze);

    // Runs `passo` inside an entry of kind `azione` and gives back its result
    // unchanged, or rethrows its failure. `valutaEsito` reads a failure text
    // out of a result (none: succeeded). The journal never stands in the way of
    // the step: its own failures are swallowed.
    template <typename T>
    static QCoro::Task<T>
    registra(QString azione, std::function<QCoro::Task<T>()> passo, QVariantMap dettagli = {},
             std::function<std::optional<QString>(const T &)> valutaEsito = {});

    // One upload run; never fails. A run already in progress makes it return.
    static QCoro::Task<> sincronizza();
    // The tidy-up for a newly signed-in user, then an upload run.
    static QCoro::Task<> avvia();

    // The entries stored now (oldest first).
    static QList<VoceDiario> vociSalvate();
    // Consecutive failed runs, and whether a retry is waiting.
    static int fallimentiConsecutivi();
    static bool riprovaProgrammata();
    // Back to a fresh process's memory state (tests).
    static void reimposta();

    // The entry a new action starts with, for the signed-in user.
    static VoceDiario nuovaVoce(const QString &azione, const QVariantMap &dettagli);
    // Queued store steps. Their wait is bounded by 5 s; a late step still
    // ends before the next one starts.
    static QCoro::Task<core::Status> aggiungi(VoceDiario voce);
    static QCoro::Task<core::Status> finalizza(VoceDiario voce);
    static QCoro::Task<core::Status> rimuovi(QString id);

    // One step of the serial queue of store changes. Steps run one at a time
    // in order; the caller stops waiting after 5 s ("deadline-exceeded"), but
    // the next step still starts only when this one has ended.
    using PassoDiario = std::function<QCoro::Task<core::Status>()>;
    static QCoro::Task<core::Status> inCoda(PassoDiario passo);

private:
    static QCoro::Task<> chiudi(VoceDiario voce);
    static QString testoFallimento(const std::exception_ptr &errore);
};

// The signed-in user's uid at every change of account, each one after `avvia`
// has been started for it; the root keeps it subscribed.
core::Stream<QString> diarioAzioniUserStream();

template <typename T>
QCoro::Task<T>
DiarioAzioni::registra(QString azione, std::function<QCoro::Task<T>()> passo, QVariantMap dettagli,
                       std::function<std::optional<QString>(const T &)> valutaEsito) {
    std::optional<VoceDiario> voce;
    try {
        VoceDiario nuova = nuovaVoce(azione, dettagli);
        // Tasks are made in their own statements: g++ 12 may destroy a
        // temporary of a co_await expression twice.
        QCoro::Task<core::Status> aggiunta = aggiungi(nuova);
        const core::Status esitoAggiunta = co_await std::move(aggiunta);
        if (esitoAggiunta.ok())
            voce = std::move(nuova);
    } catch (const core::Cancelled &) {
        throw; // the wait's source died: the action does not run
    } catch (...) {
        voce.reset();
    }

    std::optional<T> risultato;
    std::exception_ptr fallimento;
    try {
        QCoro::Task<T> inCorso = passo();
        risultato.emplace(co_await std::move(inCorso));
    } catch (const core::Cancelled &) {
        throw;
    } catch (...) {
        fallimento = std::current_exception();
    }
    if (fallimento) {
        if (voce) {
            QCoro::Task<> chiusura = chiudi(voce->chiudiFallita(testoFallimento(fallimento)));
            co_await std::move(chiusura);
        }
        std::rethrow_exception(fallimento);
    }
    if (!voce)
        co_return std::move(*risultato);

    std::optional<QString> esito;
    if (valutaEsito) {
        try {
            esito = valutaEsito(*risultato);
        } catch (...) {
            esito.reset();
        }
    }
    QCoro::Task<> chiusura = chiudi(esito ? voce->chiudiFallita(*esito) : voce->chiudiRiuscita());
    co_await std::move(chiusura);
    co_return std::move(*risultato);
}

} // namespace orv
