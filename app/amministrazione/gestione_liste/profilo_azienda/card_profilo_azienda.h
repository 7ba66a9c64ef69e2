#pragma once

#include "amministrazione/gestione_liste/profilo_azienda/ateco.h"
#include "amministrazione/gestione_liste/profilo_azienda/profilo_azienda.h"
#include "amministrazione/gestione_liste/profilo_azienda/proposta_profilo.h"
#include "custom_code/actions/result_map.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orv {

// Where a load of the card stands.
template <typename T> struct Caricamento {
    std::optional<T> valore;
    bool fallito = false;
};

// What the card shows.
struct DatiCardProfilo {
    QString azienda;
    ProfiloAzienda profilo;
    std::optional<PropostaProfilo> proposta;
    QDateTime ora;
    bool occupato = false;
    QSet<QString> inDecisione;
    Caricamento<CatalogoFormazione> catalogo;
    ContiProfilo conti;
    Caricamento<QList<AtecoVoce>> ateco;
};

// What the user set on the card that a new drawing keeps.
struct StatoVistaProfilo {
    bool atecoInModifica = false;
    // What is typed in the open ATECO search (kept when live data redraws the card).
    QString atecoRicerca;
    std::optional<QString> sceltaIncarico;
    std::optional<QString> sceltaAttestato;
    // The number chosen on an item card, by item id.
    QHash<QString, int> numeriScelti;
};

// The card's actions; `ridisegna` draws the card again after a change of the view state.
struct AzioniCardProfilo {
    std::function<void()> chiedi;
    std::function<void(const VoceProfilo &, bool applica, std::optional<int> numero)> decidi;
    std::function<void(const ResultMap &)> aggiorna;
    std::function<void()> ridisegna;
};

// The profile card: tag, ATECO row, assignments, certificates, INAIL section,
// the ask button and the proposal.
QWidget *cardProfiloAzienda(const DatiCardProfilo &dati, StatoVistaProfilo *vista,
                            const AzioniCardProfilo &azioni, QWidget *parent);

// Its parts, each drawn on its own.
QWidget *rigaAteco(const DatiCardProfilo &dati, StatoVistaProfilo *vista,
                   const AzioniCardProfilo &azioni, QWidget *parent);
QWidget *sezioneInail(const DatiCardProfilo &dati, const AzioniCardProfilo &azioni,
                      QWidget *parent);
QWidget *sezioneSibe(const DatiCardProfilo &dati, StatoVistaProfilo *vista,
                     const AzioniCardProfilo &azioni, QWidget *parent);

} // namespace orv
