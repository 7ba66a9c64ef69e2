#pragma once

#include "tessel_flow/router/nav.h"
#include "time_quadri/cornice_quadri.h"
#include "time_quadri/lista_decisioni.h"
#include "time_quadri/monta_cornice.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The approval pages whose requests have one decision, taken through the
// server (permits, clock-ins, travel): one page body fed by what sets each
// page apart.
namespace orv {

// What sets one page with one decision per request apart; `R` is its request
// record.
template <typename R> struct DescrizioneDecisioni {
    // The frame's title block, the route its reload button pushes and the
    // kind the company selector counts.
    QString rotta;
    QString titolo;
    FFIcon icona;
    QString tipoPendenti;
    // The field the lists sort by, latest first; empty: the database's order.
    QString ordine;
    // The HR lists' cap, if any; the approver's lists have none.
    std::optional<int> limiteHR;
    // A tab's conditions, for a page that does not filter by state, company,
    // employee and recipient the common way (`filtriDecisioni`).
    std::function<QueryBuilder(const QString &stato, bool vistaHR, const QString &aziendaScelta,
                               std::optional<qint64> dipendente)>
        filtri;
    // Who the request waits for: the address the cross-account question checks.
    std::function<QString(const R &)> destinatario = [](const R &r) { return r.referenteEmail(); };
    // The loading sheet of a decision.
    QString titoloApprova;
    QString titoloRifiuta;
    std::function<QString(const R &, const QString &verbo)> testoCaricamento;
    // The server call of a decision, made when the decision is taken (it
    // reads the user's address then).
    std::function<QCoro::Task<ResultMap>(const R &, const QString &verbo)> chiama;
    // Run after the answer, only while the decided card's list is still shown.
    std::function<void(const R &, const QString &verbo)> seAncoraMostrata;
    // The card of a request, its two actions, whether it may be decided and
    // whether it sits in a NUOVI list.
    std::function<QWidget *(const R &, AsyncAction approva, AsyncAction rifiuta, bool abilitata,
                            bool nuove, QWidget *parent)>
        scheda;
};

// The card that takes the request, its two actions and whether it may be
// decided, the same in every list.
template <typename S, typename R>
QWidget *schedaDecisione(const R &r, AsyncAction approva, AsyncAction rifiuta, bool abilitata, bool,
                         QWidget *parent) {
    return new S(r, std::move(approva), std::move(rifiuta), abilitata, parent);
}

// The body of a page with one decision per request: its model, its frame and
// the HR and approver views of its description. `Modello` is the page's model
// (a `ModelloDecisioni`), `R` its request record, `S` its card (a changed
// request is shown on its card through the card's `aggiorna`).
template <typename Modello, typename R, typename S>
class PaginaDecisioni : public QWidget, public PaginaRiposabile {
public:
    using ModelloScheda = typename Modello::ModelloScheda;
    using Descrizione = DescrizioneDecisioni<R>;

    Modello *modello() const { return m_model; }
    CorniceQuadri *cornice() const { return m_cornice; }

    std::any scelte() const override { return m_model->scelte(); }
    void riprendiScelte(const std::any &scelte) override { m_cornice->riprendiScelte(scelte); }

protected:
    explicit PaginaDecisioni(QWidget *parent)
        : QWidget(parent) {}

    // Creates the model and the frame. The frame asks for the first view at
    // once, so the page calls this last in its constructor.
    void monta(Descrizione descrizione) {
        m_descrizione = std::move(descrizione);
        m_model = createModel<Modello>(this);
        PaginaQuadri pagina;
        pagina.rotta = m_descrizione.rotta;
        pagina.titolo = m_descrizione.titolo;
        pagina.icona = m_descrizione.icona;
        pagina.tipoPendenti = m_descrizione.tipoPendenti;
        m_cornice = montaCornice<PaginaDecisioni>(this, std::move(pagina), m_model,
                                                  &PaginaDecisioni::chiaveVista,
                                                  &PaginaDecisioni::costruisciVista);
    }

    // The view to show now: the approver's, or the HR office's for the chosen
    // company and person.
    virtual QString chiaveVista() const { return chiaveVistaDecisioni(*m_model); }

private:
    QWidget *costruisciVista(const QString &chiave, QWidget *parent) {
        return vistaDecisioni(chiave, m_model, std::bind_front(&PaginaDecisioni::lista, this),
                              parent);
    }

    ListaSchedeQuadri *lista(const QString &stato, bool vistaHR,
                             TesselFlowDynamicModels<ModelloScheda> *modelli,
                             const QString &prefisso, std::optional<ResultMap> *esitoApprova,
                             std::optional<ResultMap> *esitoRifiuta, QWidget *parent) {
        const Descrizione &d = m_descrizione;
        const std::optional<qint64> dipendente = vistaHR ? m_model->idUtenteScelto : std::nullopt;
        if (dipendente && *dipendente <= 0)
            return listaVuota(parent);
        const QString azienda = m_model->aziendaScelta.value_or(QString());
        const QueryBuilder filtri =
            d.filtri ? d.filtri(stato, vistaHR, azienda, dipendente)
                     : filtriDecisioni(stato, vistaHR, azienda, dipendente, d.ordine,
                                       vistaHR ? d.limiteHR : std::nullopt);
        const bool nuove = stato == QLatin1String("zero");
        const ListaDecisioni<ModelloScheda> conf{vistaHR,  nuove,        modelli,
                                                 prefisso, esitoApprova, esitoRifiuta};
        QPointer<PaginaDecisioni> self(this);
        return listaDecisioni<R, ModelloScheda>(
            [self] { return self ? self->m_cornice : nullptr; },
            queryConModifiche<R>({.queryBuilder = filtri}), conf,
            [d](const R &r, const QString &verbo) { return decisione(d, r, verbo); },
            [scheda = d.scheda, nuove](const R &r, AsyncAction approva, AsyncAction rifiuta,
                                       bool abilitata, QWidget *parent) {
                return scheda(r, std::move(approva), std::move(rifiuta), abilitata, nuove, parent);
            },
            &aggiornaScheda<S, R>, parent);
    }

    static DecisioneQuadri decisione(const Descrizione &d, const R &r, const QString &verbo) {
        DecisioneQuadri out;
        out.emailDestinatario = d.destinatario(r);
        out.titoloCaricamento =
            verbo == QLatin1String("approva") ? d.titoloApprova : d.titoloRifiuta;
        if (d.testoCaricamento)
            out.testoCaricamento = d.testoCaricamento(r, verbo);
        out.chiama = [chiama = d.chiama, r, verbo] { return chiama(r, verbo); };
        if (d.seAncoraMostrata)
            out.seAncoraMostrata = [dopo = d.seAncoraMostrata, r, verbo] { dopo(r, verbo); };
        return out;
    }

    Descrizione m_descrizione;
    Modello *m_model = nullptr;
    CorniceQuadri *m_cornice = nullptr;
};

} // namespace orv
