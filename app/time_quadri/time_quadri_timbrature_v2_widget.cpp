/*
 * Turns the shared decision page into the one for clock-in corrections: the constructor fills a
 * description and passes it to the base page. The request's state and the chosen verb only affect
 * the waiting text, while the server call gets the request's id, the verb and the user's e-mail.
 */
#include "time_quadri/time_quadri_timbrature_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_timbratura_widget.h"
#include "custom_code/actions/azioni_richieste.h"

namespace orv {

namespace {

// The HR lists show the latest requests only.
constexpr int kMassimoTimbratureHR = 100;

} // namespace

TimeQuadriTimbratureV2Widget::TimeQuadriTimbratureV2Widget(QWidget *parent)
    : PaginaTimbrature(parent) {
    setObjectName(QStringLiteral("TimeQuadriTimbratureV2Widget"));
    Descrizione d;
    d.rotta = QStringLiteral("timeQuadriTimbratureV2");
    d.titolo = QStringLiteral("Richieste Timbrature");
    d.icona = FFIcon{QStringLiteral("fa:F017"), 48, QColor(Qt::black)};
    d.tipoPendenti = QStringLiteral("timbratura");
    d.ordine = QStringLiteral("orarioTimbratura");
    d.limiteHR = kMassimoTimbratureHR;
    d.titoloApprova = QStringLiteral("Approvazione in Corso");
    d.titoloRifiuta = QStringLiteral("Negazione in Corso");
    // A new request's approval words its wait apart from every other decision.
    d.testoCaricamento = [](const RichiesteTimbratureRecord &r, const QString &verbo) {
        // Both conditions must hold: "approva" on state "zero" gives "Attendi...", while "approva"
        // on a request in another state gives "Attendere...".
        return verbo == QLatin1String("approva") && r.statoRichiesta() == QLatin1String("zero")
                   ? QStringLiteral("Attendi...")
                   : QStringLiteral("Attendere...");
    };
    d.chiama = [](const RichiesteTimbratureRecord &r, const QString &verbo) {
        return chiamaProcessaApprovazioneTimbratura(r.reference().id(), verbo, currentUserEmail());
    };
    d.scheda = &schedaDecisione<TimeQuadroTimbraturaWidget, RichiesteTimbratureRecord>;
    // Must stay last, since the description is moved from and later changes to it would not reach
    // the page.
    monta(std::move(d));
}

} // namespace orv
