/*
 * Sets up the permit-request page by filling one description with its texts, its server call and
 * its card factory, then handing it to the base page. The constructor is all there is here.
 * Neither lambda captures anything, so both can run long after it has returned.
 */
#include "time_quadri/time_quadri_permessi_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_permessi_widget.h"
#include "custom_code/actions/azioni_richieste.h"

namespace orv {

TimeQuadriPermessiV2Widget::TimeQuadriPermessiV2Widget(QWidget *parent)
    : PaginaPermessi(parent) {
    setObjectName(QStringLiteral("TimeQuadriPermessiV2Widget"));
    Descrizione d;
    d.rotta = QStringLiteral("timeQuadriPermessiV2");
    d.titolo = QStringLiteral("Richieste Permessi");
    d.icona = FFIcon{QStringLiteral("coffee_rounded"), 48, QColor(Qt::black)};
    d.tipoPendenti = QStringLiteral("permesso");
    d.ordine = QStringLiteral("fine");
    d.titoloApprova = QStringLiteral("Approvazione in Corso");
    d.titoloRifiuta = QStringLiteral("Negazione in Corso");
    d.testoCaricamento = [](const RichiesteRecord &, const QString &) {
        return QStringLiteral("Attendere... ");
    };
    // The signed-in user's e-mail is read when a decision is sent, not when the page is built.
    d.chiama = [](const RichiesteRecord &r, const QString &verbo) {
        return chiamaProcessaApprovazionePermesso(r.reference().id(), verbo, currentUserEmail());
    };
    d.scheda = &schedaDecisione<TimeQuadroPermessiWidget, RichiesteRecord>;
    // The description is moved away here, so a field set after this call would be lost.
    monta(std::move(d));
}

} // namespace orv
