#include "time_quadri/time_quadri_timbrature_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_timbratura_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "custom_code/actions/azioni_richieste.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/lista_decisioni.h"
#include "time_quadri/monta_cornice.h"

namespace orv {

namespace {

// The HR lists show the latest requests only.
constexpr int kMassimoHR = 100;

} // namespace

TimeQuadriTimbratureV2Widget::TimeQuadriTimbratureV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TimeQuadriTimbratureV2Widget"));
    m_model = createModel<TimeQuadriTimbratureV2Model>(this);
    PaginaQuadri pagina;
    pagina.rotta = QStringLiteral("timeQuadriTimbratureV2");
    pagina.titolo = QStringLiteral("Richieste Timbrature");
    pagina.icona = FFIcon{QStringLiteral("fa:F017"), 48, QColor(Qt::black)};
    pagina.tipoPendenti = QStringLiteral("timbratura");
    m_cornice =
        montaCornice(this, std::move(pagina), m_model, &TimeQuadriTimbratureV2Widget::chiaveVista,
                     &TimeQuadriTimbratureV2Widget::costruisciVista);
}

QString TimeQuadriTimbratureV2Widget::chiaveVista() const {
    return chiaveVistaDecisioni(*m_model);
}

QWidget *TimeQuadriTimbratureV2Widget::costruisciVista(const QString &chiave, QWidget *parent) {
    return vistaDecisioni(chiave, m_model,
                          std::bind_front(&TimeQuadriTimbratureV2Widget::lista, this), parent);
}

ListaSchedeQuadri *
TimeQuadriTimbratureV2Widget::lista(const QString &stato, bool vistaHR,
                                    TesselFlowDynamicModels<TimeQuadroTimbraturaModel> *modelli,
                                    const QString &prefisso, std::optional<ResultMap> *esitoApprova,
                                    std::optional<ResultMap> *esitoRifiuta, QWidget *parent) {
    const std::optional<qint64> dipendente = vistaHR ? m_model->idUtenteScelto : std::nullopt;
    if (dipendente && *dipendente <= 0)
        return listaVuota(parent);
    const QueryBuilder filtri =
        filtriDecisioni(stato, vistaHR, m_model->aziendaScelta.value_or(QString()), dipendente,
                        QStringLiteral("orarioTimbratura"),
                        vistaHR ? std::optional<int>(kMassimoHR) : std::nullopt);
    const ListaDecisioni<TimeQuadroTimbraturaModel> conf{
        vistaHR, stato == QLatin1String("zero"), modelli, prefisso, esitoApprova, esitoRifiuta};
    QPointer<TimeQuadriTimbratureV2Widget> self(this);
    return listaDecisioni<RichiesteTimbratureRecord, TimeQuadroTimbraturaModel>(
        [self] { return self ? self->m_cornice : nullptr; },
        queryConModifiche<RichiesteTimbratureRecord>({.queryBuilder = filtri}), conf,
        [](const RichiesteTimbratureRecord &r, const QString &verbo) {
            DecisioneQuadri d;
            d.emailDestinatario = r.referenteEmail();
            d.titoloCaricamento = verbo == QLatin1String("approva")
                                      ? QStringLiteral("Approvazione in Corso")
                                      : QStringLiteral("Negazione in Corso");
            d.testoCaricamento =
                verbo == QLatin1String("approva") && r.statoRichiesta() == QLatin1String("zero")
                    ? QStringLiteral("Attendi...")
                    : QStringLiteral("Attendere...");
            const QString id = r.reference().id();
            d.chiama = [id, verbo] {
                return chiamaProcessaApprovazioneTimbratura(id, verbo, currentUserEmail());
            };
            return d;
        },
        [](const RichiesteTimbratureRecord &r, AsyncAction approva, AsyncAction rifiuta,
           bool abilitata, QWidget *parent) -> QWidget * {
            return new TimeQuadroTimbraturaWidget(r, std::move(approva), std::move(rifiuta),
                                                  abilitata, parent);
        },
        &aggiornaScheda<TimeQuadroTimbraturaWidget, RichiesteTimbratureRecord>, parent);
}

} // namespace orv
