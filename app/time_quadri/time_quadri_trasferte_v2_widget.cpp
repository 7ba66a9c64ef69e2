#include "time_quadri/time_quadri_trasferte_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_trasferte_widget.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "custom_code/actions/azioni_richieste.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/lista_decisioni.h"
#include "time_quadri/monta_cornice.h"

namespace orv {

namespace {

QString aziendaMia() {
    const std::optional<UsersRecord> u = currentUserRecord();
    return u ? u->azienda() : QString();
}

AsyncAction nulla() {
    return [] { return []() -> QCoro::Task<void> { co_return; }(); };
}

// A stored role the boxes know; anything else shows and sends none.
QString ruoloNoto(const QString &ruolo) {
    return ruolo == QLatin1String("addetto") || ruolo == QLatin1String("caposquadra") ? ruolo
                                                                                      : QString();
}

} // namespace

QString TimeQuadriTrasferteV2Widget::ruoloMostrato(const QString &salvato) const {
    return m_model->approvaAbilitato ? ruoloNoto(m_model->ruoloScelto.value_or(QString()))
                                     : ruoloNoto(salvato);
}

QCoro::Task<ResultMap>
TimeQuadriTrasferteV2Widget::decidiTrasferta(QPointer<TimeQuadriTrasferteV2Widget> self, QString id,
                                             QString verbo, bool nuova, QString ruoloSalvato) {
    // A new request sends the role its card shows, read now; a decided one its own.
    const QString ruolo =
        nuova ? (self ? self->ruoloMostrato(ruoloSalvato) : QString()) : ruoloSalvato;
    const std::optional<QString> inviato =
        ruolo.isEmpty() ? std::nullopt : std::optional<QString>(ruolo);
    QCoro::Task<ResultMap> chiamata =
        chiamaProcessaApprovazioneTrasferta(id, verbo, currentUserEmail(), inviato);
    co_return co_await std::move(chiamata);
}

TimeQuadriTrasferteV2Widget::TimeQuadriTrasferteV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TimeQuadriTrasferteV2Widget"));
    m_model = createModel<TimeQuadriTrasferteV2Model>(this);
    PaginaQuadri pagina;
    pagina.rotta = QStringLiteral("timeQuadriTrasferteV2");
    pagina.titolo = QStringLiteral("Richieste Trasferte");
    pagina.icona = FFIcon{QStringLiteral("fire_truck"), 48, QColor(Qt::black)};
    pagina.tipoPendenti = QStringLiteral("trasferta");
    m_cornice =
        montaCornice(this, std::move(pagina), m_model, &TimeQuadriTrasferteV2Widget::chiaveVista,
                     &TimeQuadriTrasferteV2Widget::costruisciVista);
}

QString TimeQuadriTrasferteV2Widget::chiaveVista() const {
    // The role choice is not part of the view: a tick redraws the new cards' boxes.
    if (!haMansionePersonaleCorrente())
        return QStringLiteral("approvatore|") + currentUserEmail() + QLatin1Char('|') +
               aziendaMia();
    return chiaveVistaHR(m_model->aziendaScelta, m_model->idUtenteScelto);
}

QWidget *TimeQuadriTrasferteV2Widget::costruisciVista(const QString &chiave, QWidget *parent) {
    return vistaDecisioni(chiave, m_model,
                          std::bind_front(&TimeQuadriTrasferteV2Widget::lista, this), parent);
}

void TimeQuadriTrasferteV2Widget::scegliRuolo(const QString &ruolo) {
    // An untick is a choice too: no role, shown and sent, until a new tick.
    m_model->ruoloScelto = ruolo;
    m_model->approvaAbilitato = true;
    mostraRuoloSulleSchede();
}

void TimeQuadriTrasferteV2Widget::mostraRuoloSulleSchede() {
    // Only the cards that exist; the others are built with the role shown now.
    if (!m_cornice || !m_cornice->corpo())
        return;
    const QList<TimeQuadroTrasferteWidget *> schede =
        m_cornice->corpo()->findChildren<TimeQuadroTrasferteWidget *>();
    for (TimeQuadroTrasferteWidget *scheda : schede)
        if (scheda->segueRuolo())
            scheda->mostraRuolo(ruoloMostrato(scheda->record().ruolo()));
}

ListaSchedeQuadri *
TimeQuadriTrasferteV2Widget::lista(const QString &stato, bool vistaHR,
                                   TesselFlowDynamicModels<TimeQuadroTrasferteModel> *modelli,
                                   const QString &prefisso, std::optional<ResultMap> *esitoApprova,
                                   std::optional<ResultMap> *esitoRifiuta, QWidget *parent) {
    const std::optional<qint64> dipendente = vistaHR ? m_model->idUtenteScelto : std::nullopt;
    if (dipendente && *dipendente <= 0)
        return listaVuota(parent);
    const QString azienda = vistaHR ? m_model->aziendaScelta.value_or(QString()) : aziendaMia();
    const QString io = currentUserEmail();
    const QueryBuilder filtri = [=](db::Query q) {
        q = q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
        if (!vistaHR)
            q = q.where(db::FieldPath(QStringLiteral("approvatoreEmail")), db::Op::Equal,
                        db::Value(io));
        q = q.where(db::FieldPath(QStringLiteral("statoRichiesta")), db::Op::Equal,
                    db::Value(stato));
        return whereEqualsIfPresent(q, db::FieldPath(QStringLiteral("IDutente")), dipendente);
    };
    const bool nuove = stato == QLatin1String("zero");
    const ListaDecisioni<TimeQuadroTrasferteModel> conf{vistaHR,  nuove,        modelli,
                                                        prefisso, esitoApprova, esitoRifiuta};
    QPointer<TimeQuadriTrasferteV2Widget> self(this);
    const auto ruolo = [self](const QString &r) -> AsyncAction {
        return [self, r]() -> QCoro::Task<void> {
            if (self)
                self->scegliRuolo(r);
            co_return;
        };
    };
    return listaDecisioni<RichiestaTrasfertaRecord, TimeQuadroTrasferteModel>(
        [self] { return self ? self->m_cornice : nullptr; },
        queryConModifiche<RichiestaTrasfertaRecord>({.queryBuilder = filtri}), conf,
        [self](const RichiestaTrasfertaRecord &r, const QString &verbo) {
            DecisioneQuadri d;
            d.emailDestinatario = r.approvatoreEmail();
            d.titoloCaricamento = verbo == QLatin1String("approva")
                                      ? QStringLiteral("Trasferta in Approvazione")
                                      : QStringLiteral("Trasferta in Negazione");
            const QString id = r.reference().id();
            const bool nuova = r.statoRichiesta() == QLatin1String("zero");
            const QString ruoloSalvato = r.ruolo();
            d.chiama = [self, id, verbo, nuova, ruoloSalvato] {
                return decidiTrasferta(self, id, verbo, nuova, ruoloSalvato);
            };
            // After an approval the role is chosen again (its text stays), but
            // only where the list is still shown.
            if (nuova && verbo == QLatin1String("approva"))
                d.seAncoraMostrata = [self] {
                    if (!self)
                        return;
                    self->m_model->approvaAbilitato = false;
                    self->mostraRuoloSulleSchede();
                };
            return d;
        },
        [nuove, ruolo, self](const RichiestaTrasfertaRecord &r, AsyncAction approva,
                             AsyncAction rifiuta, bool abilitata, QWidget *parent) -> QWidget * {
            // A new request shows the role an approval would send: approval
            // waits for one.
            const std::optional<QString> mostrato =
                nuove && self ? std::optional<QString>(self->ruoloMostrato(r.ruolo()))
                              : std::nullopt;
            const std::optional<bool> approvaAbilitato =
                mostrato ? std::optional<bool>(!mostrato->isEmpty()) : std::nullopt;
            return new TimeQuadroTrasferteWidget(
                r, std::move(approva), std::move(rifiuta),
                nuove ? ruolo(QStringLiteral("addetto")) : nulla(),
                nuove ? ruolo(QStringLiteral("caposquadra")) : nulla(), approvaAbilitato,
                nuove ? ruolo(QString()) : nulla(), nuove ? ruolo(QString()) : nulla(), abilitata,
                parent, mostrato);
        },
        &aggiornaScheda<TimeQuadroTrasferteWidget, RichiestaTrasfertaRecord>, parent);
}

} // namespace orv
