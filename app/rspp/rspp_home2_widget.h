#pragma once

#include "rspp/chiave_cornice_archivio.h"
#include "rspp/dati_archivio.h"
#include "rspp/filtri_archivio.h"
#include "rspp/interfaccia_archivio.h"
#include "rspp/righe_lista_archivio.h"
#include "rspp/rspp_home2_model.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace orv {

class CampoTestoPopup;

// The tab body: with 900 or more of width the filter column (280) beside the
// list, narrower the filter bar above it ("corpo_scheda").
class CorpoScheda : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLarghezzaColonna = 900;

    CorpoScheda(QWidget *colonna, QWidget *barra, QWidget *lista, QWidget *parent = nullptr);
    bool conColonna() const { return m_conColonna; }
    // Puts `colonna` where the column was (a stand-in while the page opens).
    void sostituisciColonna(QWidget *colonna);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void disponi(bool conColonna);

    QGridLayout *m_griglia = nullptr;
    QWidget *m_colonna;
    QWidget *m_barra;
    QWidget *m_lista;
    bool m_conColonna = false;
    bool m_disposto = false;
};

// The safety-document archive (route "RsppHome2"): header, scope bar, the
// employees and the company documents of the scope, bottom bar. Later pieces
// hook into it through azioniArchivio().
class RsppHome2Widget : public QWidget, public PaginaArchivio, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit RsppHome2Widget(QWidget *parent = nullptr);
    RsppHome2Widget(DatiArchivio::Sorgenti sorgenti, QWidget *parent);
    ~RsppHome2Widget() override;

    // Under other pages: scope, tab, filters, open folders and search text.
    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

    RsppHome2Model *modello() const { return m_modello; }
    DatiArchivio *datiArchivio() const override { return m_dati; }
    int badgeDaRivedere() const override;
    // The employees' and the company documents' lists.
    ui::LongListView *elencoDipendenti() const { return m_vistaDipendenti; }
    ui::LongListView *elencoDocumenti() const { return m_vistaDocumenti; }
    // Asks for one rebuild of the body once the current event is handled.
    void ridisegna();
    // A live change of the data: after a pause of the event loop, the frame
    // is built again only if what it shows changed; otherwise the lists take
    // the change and every other widget stays.
    void datiCambiati();
    // A rebuild, or a step that waits for a pause, is still to come.
    bool ridisegnoInAttesa() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void avvia();
    void aggiorna();
    void costruisci();
    void costruisci(ChiaveCorniceArchivio chiave);
    ChiaveCorniceArchivio chiaveCornice() const;
    // The parts of a kept frame that follow the data: the data row, the
    // action pills and the shown list.
    void aggiornaParti();
    void riempiPillole(QWidget *pillole);
    QWidget *corpo(QWidget *parent);
    QWidget *header(QWidget *parent);
    QWidget *boxAmbito(QWidget *parent);
    QWidget *rigaDati(QWidget *parent);
    QWidget *areaSchede(QWidget *parent);
    QWidget *barraInferiore(QWidget *context);
    void scegliAmbito(const ScopeRspp &ambito);
    bool finestraLarga() const;

    // The two long lists live across rebuilds of the body: a live change
    // remakes only the rows it touched (schede_archivio.cpp).
    void creaListe();
    QWidget *rigaArchivio(const RigaListaArchivio &riga, QWidget *parent);

    // The employees tab (schede_archivio.cpp).
    QWidget *listaDipendenti(QWidget *parent);
    ListaDipendentiVista vistaDipendenti(const FiltriDipendenti &filtri,
                                         const RinvioStati *rinvio = nullptr);
    void riempiDipendenti();
    // Works out the states the list left for later, a slice per turn, then
    // fills the list again.
    void completaStati();
    QWidget *colonnaDipendenti(QWidget *parent);
    // Brings the employees' model to `righe`; the first rows after the list's
    // own text wait for a pause of the event loop, the listing took this turn.
    void mostraDipendenti(QList<RigaListaArchivio> righe, bool subito = false);
    // The first frame's filter column, built in a turn of its own.
    void costruisciColonna();
    void dopoUnaPausa();
    void passoDopoPausa();
    QWidget *barraDipendenti(QWidget *parent);
    AsyncAction vistaDipendente(const UsersRecord &utente,
                                const std::optional<DocumentiRecord> &scelto);
    AsyncAction aggiungiA(const UsersRecord &utente);

    // The company documents tab (schede_archivio.cpp).
    QWidget *listaDocumenti(QWidget *parent);
    void riempiDocumenti();
    QWidget *colonnaDocumenti(QWidget *parent);
    QWidget *barraDocumenti(QWidget *parent);
    QWidget *piuDocumenti(QWidget *parent);
    QCoro::Task<void> leggiCategorieAziendali();
    CategorieFiltro categoriePersonali() const;
    QWidget *testoOltre30(QWidget *parent);

    template <typename F> void cambiaModello(F &&fn) {
        fn(*m_modello);
        ridisegna();
    }

    DatiArchivio *m_dati = nullptr;
    RsppHome2Model *m_modello = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_corpo = nullptr;
    CampoTestoPopup *m_campoRicerca = nullptr;
    ui::LongListView *m_vistaDipendenti = nullptr;
    ModelloRigheArchivio *m_righeDipendenti = nullptr;
    // The employees' states across refills: a change works out only its people.
    MemoriaDipendenti m_memoriaDipendenti;
    bool m_statiInCoda = false;
    ui::LongListView *m_vistaDocumenti = nullptr;
    ModelloRigheArchivio *m_righeDocumenti = nullptr;
    QList<DocumentiRecord> m_documentiFiltrati;
    CategorieFiltro m_categorieAziendali;
    bool m_categorieAziendaliAvviate = false;
    bool m_ricostruzioneForzata = false;
    std::optional<ChiaveCorniceArchivio> m_chiaveCornice;
    std::optional<ChiaveRigaDatiArchivio> m_chiaveRigaDati;
    QPointer<QWidget> m_rigaDati;
    QPointer<QWidget> m_pillole;
    RidisegnoInCoda m_ridisegno{this, [this] { aggiorna(); }};
    // Steps that wait for a pause of the event loop, one per pause, so that
    // opening the page on thousands of people is made of short turns rather
    // than a long one: the first rows of the employees' list, the redraw after
    // a data change (whose derivation took the turn) or a resize, the first
    // filter column.
    QTimer m_pausa;
    std::optional<QList<RigaListaArchivio>> m_righeInArrivo;
    bool m_aggiornaDopoPausa = false;
    QPointer<CorpoScheda> m_corpoSenzaColonna;
    bool m_colonnaCostruita = false;
    std::optional<bool> m_larghaCostruita;
};

} // namespace orv
