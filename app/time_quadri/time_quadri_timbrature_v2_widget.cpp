#include "time_quadri/time_quadri_timbrature_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_timbratura_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "custom_code/actions/azioni_richieste.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/lista_decisioni.h"

#include <QVBoxLayout>

namespace orv {

namespace {

const QStringList kTab = {QStringLiteral("NUOVI"), QStringLiteral("APPRO."),
                          QStringLiteral("NEGATI")};
// The HR lists show the latest requests only.
constexpr int kMassimoHR = 100;

} // namespace

TimeQuadriTimbratureV2Widget::TimeQuadriTimbratureV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TimeQuadriTimbratureV2Widget"));
    m_model = createModel<TimeQuadriTimbratureV2Model>(this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    PaginaQuadri pagina;
    pagina.rotta = QStringLiteral("timeQuadriTimbratureV2");
    pagina.titolo = QStringLiteral("Richieste Timbrature");
    pagina.icona = FFIcon{QStringLiteral("fa:F017"), 48, QColor(Qt::black)};
    pagina.tipoPendenti = QStringLiteral("timbratura");
    QPointer<TimeQuadriTimbratureV2Widget> self(this);
    pagina.chiaveVista = [self] { return self ? self->chiaveVista() : QString(); };
    pagina.costruisciVista = [self](const QString &chiave, QWidget *parent) -> QWidget * {
        return self ? self->costruisciVista(chiave, parent) : nullptr;
    };
    m_cornice = new CorniceQuadri(std::move(pagina), m_model, this);
    l->addWidget(m_cornice);
}

QString TimeQuadriTimbratureV2Widget::chiaveVista() const {
    if (!haMansionePersonaleCorrente())
        return QStringLiteral("approvatore|") + currentUserEmail();
    return chiaveVistaHR(m_model->aziendaScelta, m_model->idUtenteScelto);
}

QWidget *TimeQuadriTimbratureV2Widget::costruisciVista(const QString &chiave, QWidget *parent) {
    auto *m = m_model;
    if (chiave.startsWith(QLatin1String("approvatore|"))) {
        const QList<QWidget *> liste = {
            lista(QStringLiteral("zero"), false, m->timeQuadroTimbraturaModels4.get(),
                  QStringLiteral("approvatoreNuovi_"), &m->esitoApprova, &m->esitoRifiuta, parent),
            lista(QStringLiteral("positivo"), false, m->timeQuadroTimbraturaModels5.get(),
                  QStringLiteral("approvatoreApprovati_"), nullptr, nullptr, parent),
            lista(QStringLiteral("negativo"), false, m->timeQuadroTimbraturaModels6.get(),
                  QStringLiteral("approvatoreNegati_"), nullptr, nullptr, parent)};
        return vistaConSchede(kTab, m->tabApprovatore(), liste, parent);
    }
    if (m->aziendaScelta.value_or(QString()).isEmpty())
        return new QWidget(parent);
    const QList<QWidget *> liste = {
        lista(QStringLiteral("zero"), true, m->timeQuadroTimbraturaModels1.get(),
              QStringLiteral("hrNuovi_"), &m->esitoApprovaHR, &m->esitoRifiutaHR, parent),
        lista(QStringLiteral("positivo"), true, m->timeQuadroTimbraturaModels2.get(),
              QStringLiteral("hrApprovati_"), nullptr, nullptr, parent),
        lista(QStringLiteral("negativo"), true, m->timeQuadroTimbraturaModels3.get(),
              QStringLiteral("hrNegati_"), nullptr, nullptr, parent)};
    return vistaConSchede(kTab, m->tabHR(), liste, parent);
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
    // Unlike the other approval pages, these lists build their cards lazily.
    const ListaDecisioni<TimeQuadroTimbraturaModel> conf{
        vistaHR, stato == QLatin1String("zero"), modelli, prefisso, esitoApprova, esitoRifiuta,
        true};
    QPointer<TimeQuadriTimbratureV2Widget> self(this);
    return listaDecisioni<RichiesteTimbratureRecord, TimeQuadroTimbraturaModel>(
        [self] { return self ? self->m_cornice : nullptr; },
        queryRichiesteTimbratureRecord({.queryBuilder = filtri}), conf,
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
        parent);
}

} // namespace orv
