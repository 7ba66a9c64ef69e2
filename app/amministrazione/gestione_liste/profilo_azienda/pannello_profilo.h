#pragma once

#include "amministrazione/gestione_liste/profilo_azienda/card_profilo_azienda.h"
#include "backend/schema/liste_record.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/ridisegno_in_coda.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace orv {

// One company's profile card with its state: the proposal, the catalogues,
// the change or request that runs, the items being decided. Made anew for
// each company.
class PannelloProfilo : public QWidget {
    Q_OBJECT
public:
    PannelloProfilo(QString azienda, QWidget *parent = nullptr);
    ~PannelloProfilo() override;

    // The company's settings record and worker counts, as they change.
    void impostaDati(const ListeRecord &liste, const ContiProfilo &conti);
    bool occupato() const { return m_dati.occupato; }

private:
    void ridisegna();
    void disegna();
    QCoro::Task<void> caricaCatalogo();
    QCoro::Task<void> caricaCodici();
    QCoro::Task<void> aggiorna(ResultMap modifiche);
    QCoro::Task<void> chiedi();
    QCoro::Task<void> decidi(VoceProfilo voce, bool applica, std::optional<int> numero);

    DatiCardProfilo m_dati;
    StatoVistaProfilo m_vista;
    AzioniCardProfilo m_azioni;
    core::Subscription m_proposta;
    QVBoxLayout *m_colonna = nullptr;
    QPointer<QWidget> m_card;
    RidisegnoInCoda m_ridisegno{this, [this] { disegna(); }};
};

} // namespace orv
