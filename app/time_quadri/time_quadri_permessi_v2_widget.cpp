#include "time_quadri/time_quadri_permessi_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_permessi_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "custom_code/actions/azioni_richieste.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/lista_decisioni.h"
#include "time_quadri/monta_cornice.h"

namespace orv {

TimeQuadriPermessiV2Widget::TimeQuadriPermessiV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TimeQuadriPermessiV2Widget"));
    m_model = createModel<TimeQuadriPermessiV2Model>(this);
    PaginaQuadri pagina;
    pagina.rotta = QStringLiteral("timeQuadriPermessiV2");
    pagina.titolo = QStringLiteral("Richieste Permessi");
    pagina.icona = FFIcon{QStringLiteral("coffee_rounded"), 48, QColor(Qt::black)};
    pagina.tipoPendenti = QStringLiteral("permesso");
    m_cornice =
        montaCornice(this, std::move(pagina), m_model, &TimeQuadriPermessiV2Widget::chiaveVista,
                     &TimeQuadriPermessiV2Widget::costruisciVista);
}

QString TimeQuadriPermessiV2Widget::chiaveVista() const {
    return chiaveVistaDecisioni(*m_model);
}

QWidget *TimeQuadriPermessiV2Widget::costruisciVista(const QString &chiave, QWidget *parent) {
    return vistaDecisioni(chiave, m_model,
                          std::bind_front(&TimeQuadriPermessiV2Widget::lista, this), parent);
}

ListaSchedeQuadri *
TimeQuadriPermessiV2Widget::lista(const QString &stato, bool vistaHR,
                                  TesselFlowDynamicModels<TimeQuadroPermessiModel> *modelli,
                                  const QString &prefisso, std::optional<ResultMap> *esitoApprova,
                                  std::optional<ResultMap> *esitoRifiuta, QWidget *parent) {
    const std::optional<qint64> dipendente = vistaHR ? m_model->idUtenteScelto : std::nullopt;
    if (dipendente && *dipendente <= 0)
        return listaVuota(parent);
    const QueryBuilder filtri =
        filtriDecisioni(stato, vistaHR, m_model->aziendaScelta.value_or(QString()), dipendente,
                        QStringLiteral("fine"), std::nullopt);
    const ListaDecisioni<TimeQuadroPermessiModel> conf{
        vistaHR, stato == QLatin1String("zero"), modelli, prefisso, esitoApprova, esitoRifiuta};
    QPointer<TimeQuadriPermessiV2Widget> self(this);
    return listaDecisioni<RichiesteRecord, TimeQuadroPermessiModel>(
        [self] { return self ? self->m_cornice : nullptr; },
        queryConModifiche<RichiesteRecord>({.queryBuilder = filtri}), conf,
        [](const RichiesteRecord &r, const QString &verbo) {
            DecisioneQuadri d;
            d.emailDestinatario = r.referenteEmail();
            d.titoloCaricamento = verbo == QLatin1String("approva")
                                      ? QStringLiteral("Approvazione in Corso")
                                      : QStringLiteral("Negazione in Corso");
            d.testoCaricamento = QStringLiteral("Attendere... ");
            const QString id = r.reference().id();
            d.chiama = [id, verbo] {
                return chiamaProcessaApprovazionePermesso(id, verbo, currentUserEmail());
            };
            return d;
        },
        [](const RichiesteRecord &r, AsyncAction approva, AsyncAction rifiuta, bool abilitata,
           QWidget *parent) -> QWidget * {
            return new TimeQuadroPermessiWidget(r, std::move(approva), std::move(rifiuta),
                                                abilitata, parent);
        },
        &aggiornaScheda<TimeQuadroPermessiWidget, RichiesteRecord>, parent);
}

} // namespace orv
