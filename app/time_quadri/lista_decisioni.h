#pragma once

#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "backend/schema/richiesta_trasferta_record.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "time_quadri/cornice_quadri.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>

#include <functional>
#include <type_traits>

// The lists of the approval pages whose requests have one decision, taken
// through the server: permits, clock-ins and travel.
namespace orv {

// One list of a tab: which view, whether its requests are new, the models
// of its cards and where a new request's outcome is kept.
template <typename M> struct ListaDecisioni {
    bool vistaHR = false;
    bool nuove = false;
    TesselFlowDynamicModels<M> *modelli = nullptr;
    QString prefisso;
    std::optional<ResultMap> *esitoApprova = nullptr;
    std::optional<ResultMap> *esitoRifiuta = nullptr;
};

// The action of a box: a new request's direct decision, or a decided one's
// decision on re-evaluation.
inline AsyncAction azioneDecisione(CorniceQuadri *cornice, DecisioneQuadri d, bool nuova,
                                   bool rivalutazioneRichiesta, QPointer<QWidget> lista,
                                   std::optional<ResultMap> *esito) {
    QPointer<CorniceQuadri> guardia(cornice);
    if (!nuova)
        return [guardia, d, rivalutazioneRichiesta]() -> QCoro::Task<void> {
            if (guardia)
                co_await guardia->decidiSuRivalutazione(rivalutazioneRichiesta, d);
        };
    return [guardia, d, lista, esito]() -> QCoro::Task<void> {
        if (!guardia)
            co_return;
        const std::function<void(const ResultMap &)> memorizza = [guardia,
                                                                  esito](const ResultMap &e) {
            if (guardia && esito)
                *esito = e;
        };
        co_await guardia->decisioneDiretta(lista, d, memorizza);
    };
}

// The second address that makes a request mine in the HR view, if any.
template <typename R> QString secondoIndirizzo(const R &) {
    return QString();
}
inline QString secondoIndirizzo(const RichiestaTrasfertaRecord &r) {
    return r.quadroEmail();
}

// A list fed by `richieste`, one card per request. In the HR view a request
// addressed to someone else is dimmed and, unless the user is an
// administrator, cannot be decided. `cornice` finds the page's frame when a
// card is built (the first view is built while the frame is being made). `scheda` makes the card
// from the request, its two actions and whether it may be decided; `aggiorna`
// shows a changed request on its card when only its texts changed.
template <typename R, typename M>
ListaSchedeQuadri *listaDecisioni(
    std::function<CorniceQuadri *()> cornice, const core::Stream<RecordConModifiche<R>> &richieste,
    const ListaDecisioni<M> &conf,
    std::function<DecisioneQuadri(const R &, const QString &verbo)> decisione,
    std::function<QWidget *(const R &, AsyncAction, AsyncAction, bool, QWidget *)> scheda,
    std::function<bool(QWidget *, const R &)> aggiorna, QWidget *parent) {
    ListaSchedeQuadri *lista = listaSchedeLive<R>(
        richieste,
        [cornice, conf, decisione, scheda](const R &r, int indice,
                                           ListaSchedeQuadri *lista) -> QWidget * {
            QPointer<CorniceQuadri> guardia(cornice());
            if (!guardia)
                return new QWidget(lista);
            const QString id = r.reference().id();
            const bool mia = !conf.vistaHR ||
                             guardia->rigaIndirizzataAMe(r.referenteEmail(), secondoIndirizzo(r));
            const bool abilitata = mia || isAmministratoreCorrente();
            QPointer<QWidget> qLista(lista);
            const auto azione = [&](const QString &verbo, std::optional<ResultMap> *esito) {
                return azioneDecisione(guardia, decisione(r, verbo), conf.nuove,
                                       r.rivalutazioneRichiesta(), qLista, esito);
            };
            QWidget *w = wrapWithModel(
                conf.modelli->getModel(id, indice),
                [&] {
                    return scheda(r, azione(QStringLiteral("approva"), conf.esitoApprova),
                                  azione(QStringLiteral("rifiuta"), conf.esitoRifiuta), abilitata,
                                  lista);
                },
                [guardia] {
                    if (guardia)
                        guardia->update();
                });
            // The card writes into its model as long as it is shown.
            conf.modelli->keepWhile(id, w);
            w->setObjectName(conf.prefisso + id);
            if (!mia) {
                auto *effetto = new QGraphicsOpacityEffect(w);
                effetto->setOpacity(0.5);
                w->setGraphicsEffect(effetto);
            }
            return w;
        },
        parent, std::move(aggiorna));
    lista->nominaElenco(conf.prefisso);
    return lista;
}

// The equality conditions and order of a tab: the state, then the chosen
// company and employee (HR) or the user's address (approver).
inline QueryBuilder filtriDecisioni(const QString &stato, bool vistaHR, const QString &azienda,
                                    std::optional<qint64> dipendente, const QString &ordine,
                                    std::optional<int> limite) {
    const QString io = currentUserEmail();
    return [=](db::Query q) {
        q = q.where(db::FieldPath(QStringLiteral("statoRichiesta")), db::Op::Equal,
                    db::Value(stato));
        if (vistaHR) {
            q = q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal,
                        db::Value(azienda));
            q = whereEqualsIfPresent(q, db::FieldPath(QStringLiteral("idUtente")), dipendente);
        } else {
            q = q.where(db::FieldPath(QStringLiteral("referenteEmail")), db::Op::Equal,
                        db::Value(io));
        }
        if (!ordine.isEmpty())
            q = q.orderBy(db::FieldPath(ordine), db::Direction::Descending);
        return limite ? q.limit(*limite) : q;
    };
}

// Makes one tab's list: state, view, cards' models, card name prefix and where
// a new request's outcome is kept.
template <typename M>
using CostruisciListaDecisioni =
    std::function<ListaSchedeQuadri *(const QString &stato, bool vistaHR,
                                      TesselFlowDynamicModels<M> *modelli, const QString &prefisso,
                                      std::optional<ResultMap> *esitoApprova,
                                      std::optional<ResultMap> *esitoRifiuta, QWidget *parent)>;

// The view of a page with one decision per request, as its key says: the
// approver's tabs, or the HR office's, empty until a company is chosen.
template <typename M>
QWidget *vistaDecisioni(const QString &chiave, ModelloDecisioni<M> *m,
                        const std::type_identity_t<CostruisciListaDecisioni<M>> &lista,
                        QWidget *parent) {
    static const QStringList titoli = {QStringLiteral("NUOVI"), QStringLiteral("APPRO."),
                                       QStringLiteral("NEGATI")};
    if (chiave.startsWith(QLatin1String("approvatore|"))) {
        const SchedeVista<M> schede = m->schedeApprovatore();
        const QList<QWidget *> liste = {
            lista(QStringLiteral("zero"), false, schede.nuovi->get(),
                  QStringLiteral("approvatoreNuovi_"), &m->esitoApprova, &m->esitoRifiuta, parent),
            lista(QStringLiteral("positivo"), false, schede.approvati->get(),
                  QStringLiteral("approvatoreApprovati_"), nullptr, nullptr, parent),
            lista(QStringLiteral("negativo"), false, schede.negati->get(),
                  QStringLiteral("approvatoreNegati_"), nullptr, nullptr, parent)};
        return vistaConSchede(titoli, m->tabApprovatore(), liste, parent);
    }
    if (m->aziendaScelta.value_or(QString()).isEmpty())
        return new QWidget(parent);
    const SchedeVista<M> schede = m->schedeHR();
    const QList<QWidget *> liste = {lista(QStringLiteral("zero"), true, schede.nuovi->get(),
                                          QStringLiteral("hrNuovi_"), &m->esitoApprovaHR,
                                          &m->esitoRifiutaHR, parent),
                                    lista(QStringLiteral("positivo"), true, schede.approvati->get(),
                                          QStringLiteral("hrApprovati_"), nullptr, nullptr, parent),
                                    lista(QStringLiteral("negativo"), true, schede.negati->get(),
                                          QStringLiteral("hrNegati_"), nullptr, nullptr, parent)};
    return vistaConSchede(titoli, m->tabHR(), liste, parent);
}

// The view key of a page whose approver sees the requests of every company.
inline QString chiaveVistaDecisioni(const ModelloPaginaQuadri &m) {
    if (!haMansionePersonaleCorrente())
        return QStringLiteral("approvatore|") + currentUserEmail();
    return chiaveVistaHR(m.aziendaScelta, m.idUtenteScelto);
}

// An empty list: a person picked without an employee number files nobody's requests.
inline ListaSchedeQuadri *listaVuota(QWidget *parent) {
    auto *vuota = new ListaSchedeQuadri(parent);
    vuota->mostraVuota();
    return vuota;
}

} // namespace orv
