#pragma once

#include "backend/query_con_modifiche.h"
#include "backend/schema/liste_record.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/stream.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/theme/icons.h"
#include "time_quadri/modelli_quadri.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <any>
#include <functional>

class QVBoxLayout;

namespace orv {

class DropdownAziendePending;
class MenuBottomWidget;

// What an approval page tells the common frame about itself.
struct PaginaQuadri {
    QString rotta;
    QString titolo;
    FFIcon icona;
    // Kind counted by the company selector.
    QString tipoPendenti;
    // The view to show now, as a key: a new key builds the body again.
    std::function<QString()> chiaveVista;
    std::function<QWidget *(const QString &chiave, QWidget *parent)> costruisciVista;
};

// One server decision taken from a card.
struct DecisioneQuadri {
    // Who the request waits for; a linked account's address asks first.
    QString emailDestinatario;
    QString titoloCaricamento;
    // Each page words its loading sheet in its own way.
    QString testoCaricamento = QStringLiteral("Attendere…");
    std::function<QCoro::Task<ResultMap>()> chiama;
    // Run after the answer, before the redraw, only while the list of the
    // decided card is still shown.
    std::function<void()> seAncoraMostrata;
};

// The frame of the approval pages: title, header row (company, employee,
// reload), the page's body, the bottom bar; the start-up and the decision
// flows that the four pages share.
class CorniceQuadri : public QWidget {
    Q_OBJECT
public:
    CorniceQuadri(PaginaQuadri pagina, ModelloPaginaQuadri *modello, QWidget *parent);
    ~CorniceQuadri() override;

    ModelloPaginaQuadri *modello() const { return m_modello; }
    // Redraws what depends on the model: header row, body, bottom bar.
    void aggiorna();
    // The choices the page had before it was let go under other pages.
    void riprendiScelte(const std::any &scelte);

    // A NUOVI card's decision: cross-account question, loading sheet, the
    // server call, its outcome and a recount while `lista` is still shown.
    QCoro::Task<void> decisioneDiretta(QPointer<QWidget> lista, DecisioneQuadri decisione,
                                       std::function<void(const ResultMap &)> memorizza);
    // The same for a decided request, only when its re-evaluation was asked.
    QCoro::Task<void> decidiSuRivalutazione(bool rivalutazioneRichiesta, DecisioneQuadri decisione);
    QCoro::Task<void> aggiornaPendingTotale();

    QStringList accountCollegatiEmail() const;
    // Addressed to the user or a linked account by either address.
    bool rigaIndirizzataAMe(const QString &email1, const QString &email2) const;

    MenuBottomWidget *barra() const;
    DropdownAziendePending *selettore() const;
    QWidget *corpo() const { return m_corpo; }

protected:
    // A tap on the page outside a control takes the keyboard focus away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> caricaIniziale();
    QCoro::Task<void> decidi(QPointer<QWidget> vista, DecisioneQuadri decisione,
                             std::function<void(const ResultMap &)> memorizza);
    // Follows the signed-in user's record: a new company or address resets
    // the company and person chosen for the old one.
    void seguiUtenteCorrente();
    QString chiaveIntestazione() const;
    QWidget *rigaIntestazione(QWidget *context);
    QWidget *costruisciRigaAziende(const ListeRecord &liste, QWidget *parent);
    QCoro::Task<void> scegliDipendente();
    void mostraIconeAzienda();
    QWidget *costruisciBarra(QWidget *context);
    // A part rebuilt at every change of the signed-in user's record.
    QWidget *seguiUtente(QWidget *(CorniceQuadri::*costruisci)(QWidget *));
    QWidget *sostituisci(QWidget *vecchio, QWidget *nuovo);
    // Drops the chosen company and person once the company is known to be no
    // longer among the user's.
    void lasciaAziendaNonPiuMia();

    PaginaQuadri m_pagina;
    ModelloPaginaQuadri *m_modello;
    QVBoxLayout *m_colonna = nullptr;
    QWidget *m_intestazione = nullptr;
    QWidget *m_corpo = nullptr;
    QString m_chiaveCorpo;
    QWidget *m_postoBarra = nullptr;
    std::optional<bool> m_barraRossa;
    QString m_chiaveIntestazione;
    std::optional<QString> m_utente;
    // The user's own companies (the group, or the own one) as last read,
    // and whether the linked accounts' ones are known.
    std::optional<QStringList> m_aziendeMie;
    bool m_collegatiNoti = false;
    core::Subscription m_sottoscrizioneUtente;
    QPointer<DropdownAziendePending> m_selettore;
    // The people icon and the reload button, shown once a company is chosen.
    QList<QPointer<QWidget>> m_iconeAzienda;
};

// A tab list fed by a live query: a progress circle until the first answer,
// then one card per document, 12 apart. Only the cards in or near view exist
// (built as the list scrolls, dropped far out of view); a live change touches
// only the cards of the requests it names (shown in place or built again), so
// the other cards, the scroll position and the boxes ticked on them stay.
class ListaSchedeQuadri : public QWidget {
    Q_OBJECT
public:
    explicit ListaSchedeQuadri(QWidget *parent = nullptr);
    void mostraAttesa();
    // The query ended before its first answer: the read failure in place of the cards.
    void mostraErrore();
    // No query: an empty list.
    void mostraVuota();
    // Shows the cards of `modello` (rows keyed by document id), made by `scheda`;
    // a changed request's card is shown anew by `aggiorna` when it can, else made again.
    void mostraElenco(QAbstractItemModel *modello, ui::LongListView::RowFactory scheda,
                      ui::LongListView::RowUpdater aggiorna = {});
    // The cards that exist now, top to bottom.
    QList<QWidget *> schede() const;
    ui::LongListView *vista() const { return m_vista; }
    bool inAttesa() const { return m_attesa; }
    // Makes the shown cards again: what they decide beside their request changed.
    void rifaiSchede();
    // Names the list after its tab (before its first answer), so that each list
    // of a page gets its own scroll position back.
    void nominaElenco(const QString &scheda) { m_nomeElenco = scheda; }
    core::Subscription sottoscrizione;

private:
    void sostituisciStato(QWidget *nuovo, Qt::Alignment allineamento = {});

    QPointer<QWidget> m_stato;
    QString m_nomeElenco;
    ui::LongListView *m_vista = nullptr;
    bool m_attesa = true;
};

// The records of a live answer into a list's model: rows added, removed and
// moved as the answer says, the changed ones signalled so only their cards
// are built again.
template <typename R>
void aggiornaModelloSchede(ui::KeyedListModel<R> *modello, const RecordConModifiche<R> &risposta) {
    QSet<QString> cambiati;
    for (const ModificaRecord &m : risposta.modifiche)
        if (m.tipo == ModificaRecord::Tipo::modificato)
            cambiati.insert(m.id);
    modello->update(risposta.ids, risposta.records, cambiati);
}

// A card that shows a changed request in place when it can (its `aggiorna`).
template <typename Scheda, typename R> bool aggiornaScheda(QWidget *scheda, const R &richiesta) {
    auto *s = qobject_cast<Scheda *>(scheda);
    return s && s->aggiorna(richiesta);
}

// `aggiorna`, when given, shows a changed request on its card, or says the
// card must be made again.
template <typename R>
ListaSchedeQuadri *listaSchedeLive(
    const core::Stream<RecordConModifiche<R>> &richieste,
    std::function<QWidget *(const R &richiesta, int indice, ListaSchedeQuadri *lista)> scheda,
    QWidget *parent, std::function<bool(QWidget *, const R &)> aggiorna = {}) {
    auto *lista = new ListaSchedeQuadri(parent);
    auto *modello = new ui::KeyedListModel<R>(lista);
    QPointer<ListaSchedeQuadri> guardia(lista);
    lista->sottoscrizione = richieste.subscribe(
        [guardia, modello, scheda, aggiorna](const RecordConModifiche<R> &risposta) {
            if (!guardia)
                return;
            if (guardia->inAttesa())
                guardia->mostraElenco(
                    modello,
                    [guardia, modello, scheda](const QModelIndex &i, QWidget *) -> QWidget * {
                        return scheda(modello->value(i.row()), i.row(), guardia);
                    },
                    [modello, aggiorna](QWidget *w, const QModelIndex &i) {
                        return aggiorna && aggiorna(w, modello->value(i.row()));
                    });
            aggiornaModelloSchede(modello, risposta);
        },
        [guardia](const core::StreamError &) {
            // A later failure keeps the cards shown.
            if (guardia && guardia->inAttesa())
                guardia->mostraErrore();
        });
    return lista;
}

// The HR view's key: a change of company or of chosen person rebuilds it.
QString chiaveVistaHR(const std::optional<QString> &azienda, std::optional<qint64> idUtente);

// A bar of tabs over its lists, bound to the view's controller.
QWidget *vistaConSchede(const QStringList &titoli, ui::TabController *controller,
                        const QList<QWidget *> &liste, QWidget *parent);

// Waits for the first `liste` document of a company: a progress circle until
// it answers, nothing when there is none, else what `costruisci` makes. With
// `mostrato`, the part is built again only when what it gives of the
// document changes (a write to other fields keeps the part and its lists);
// without, at every answer.
QWidget *conListeAzienda(const QString &azienda,
                         std::function<QWidget *(const ListeRecord &, QWidget *)> costruisci,
                         QWidget *parent,
                         std::function<QString(const ListeRecord &)> mostrato = {});

} // namespace orv
