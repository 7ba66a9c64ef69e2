/*
 * Collects the signed-in employee's data and sends a period request with it. The sender, period,
 * note and referent are read first, then the typed action is awaited, and its result is stored and
 * shown only if the sheet still exists.
 */
#include "componenti_a/componenti/componenti_time/invio_richiesta.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/logica_richieste.h"
#include "componenti_a/componenti/componenti_time/periodo_richiesta.h"
#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "tessel_flow/utils/custom_functions.h"

#include <QLineEdit>
#include <QPointer>

namespace orv {

// Built from the record, not from the nome and cognome fields, so changing those does not change
// this text.
QString MittenteRichiesta::nomeCompleto() const {
    return utente ? fullName(utente->name(), utente->surname()) : QString();
}

MittenteRichiesta mittenteRichiesta() {
    MittenteRichiesta m;
    m.utente = currentUserRecord();
    m.idUtente = idUtenteRichiesta(m.utente);
    m.email = currentUserEmail();
    if (m.utente) {
        m.nome = m.utente->name();
        m.cognome = m.utente->surname();
        m.azienda = m.utente->azienda();
    }
    return m;
}

QCoro::Task<void> inviaRichiestaPeriodo(FoglioRichiesta *foglio, AzionePeriodo azione,
                                        const PeriodoRichiesta *periodo, const QLineEdit *note,
                                        const RiquadroReferente *referente, ResultMap *ultimo) {
    QPointer<FoglioRichiesta> self(foglio);
    const MittenteRichiesta mittente = mittenteRichiesta();
    const QString nome = mittente.nomeCompleto();
    // All the values are copied out of the widgets before the await, since the sheet may be
    // destroyed while the action runs.
    const std::optional<QString> inizio = testoDataOraLocale(periodo->inizio());
    const std::optional<QString> fine = testoDataOraLocale(periodo->fine());
    const QString testo = note->text();
    const QString emailReferente = referente->email();
    const ResultMap risultato =
        co_await azione(mittente.idUtente, mittente.email, nome, mittente.azienda, inizio, fine,
                        testo, emailReferente);
    // When the sheet is gone, neither `ultimo` nor `foglio` may be touched: the request has been
    // sent, but its result is dropped.
    if (!self)
        co_return;
    *ultimo = risultato;
    concludiInvio(foglio, risultato, QStringLiteral("Richiesta Completata"),
                  QStringLiteral("Richiesta Fallita: {error}"));
}

} // namespace orv
