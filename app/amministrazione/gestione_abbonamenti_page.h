#pragma once

#include "amministrazione/gestione_abbonamenti/card_consumi_agentici.h"
#include "amministrazione/gestione_abbonamenti/conti_azienda.h"
#include "amministrazione/pezzi_gestore.h"

#include <QCoro/QCoroTask>

#include <QHash>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orv {

using AsyncActionConAzienda =
    std::function<QCoro::Task<void>(const QString &azienda, const QString &cucina)>;

// What one load of the page reads.
struct CaricoAbbonamenti {
    QList<ContiAzienda> conti;
    QHash<QString, QString> cucine; // company -> kitchen ("" for none)
};

// The counts of every company of the register (or of the fallback names):
// kitchens, the consultants of active assignments, then per company at once
// its settings and six user counts. Any failed read fails the load; a failed
// assignment list only leaves the consultants unknown.
QCoro::Task<core::Result<CaricoAbbonamenti>> caricaAbbonamenti();

// What a company card does.
struct AzioniAbbonamenti {
    std::function<void(const QString &azienda, bool valore)> pacchetto;
    std::function<void(const QString &azienda, bool valore)> identici;
    AsyncActionConAzienda cucina; // with the company and its current kitchen
    std::function<void(const QString &azienda)> gruppo;
};

// The company cards, as shown (pending switch values already applied), or
// "Nessuna azienda da mostrare.".
class GestioneAbbonamentiBody : public QWidget {
    Q_OBJECT
public:
    GestioneAbbonamentiBody(const QList<ContiAzienda> &conti, AzioniAbbonamenti azioni,
                            const QHash<QString, QString> &cucine, QWidget *parent = nullptr);

private:
    QWidget *cardAzienda(const ContiAzienda &conti, const QString &cucina);

    AzioniAbbonamenti m_azioni;
};

// The page of route "GestioneAbbonamenti": the assistant's usage of the year,
// then one card per company with its users by role, its consultants and its
// services.
class GestioneAbbonamentiPage : public PaginaGestore {
    Q_OBJECT
public:
    explicit GestioneAbbonamentiPage(QWidget *parent = nullptr);
    ~GestioneAbbonamentiPage() override;

    // The load of the counts; the pending switch values go with a success.
    QCoro::Task<void> ricaricaConti();
    const std::optional<QList<ContiAzienda>> &conti() const { return m_conti; }

private:
    void entra() override;
    void esci() override;
    void ridisegna();
    void caricaConsumiUnaVolta();
    QCoro::Task<void> cambiaInterruttore(QString azienda, QString chiave, bool valore);
    QCoro::Task<void> cucina(QString azienda, QString attuale);

    int m_anno = 0;
    std::optional<QList<ContiAzienda>> m_conti;
    std::optional<QString> m_errore;
    QHash<QString, QString> m_cucine;
    QHash<QString, bool> m_pacchettoInAttesa;
    QHash<QString, bool> m_identiciInAttesa;
    bool m_consumiAvviati = false;
    CardConsumiAgentici::Stato m_statoConsumi = CardConsumiAgentici::Stato::Caricamento;
    QList<ConsumoMese> m_consumi;
    QWidget *m_colonnaWidget = nullptr;
    QVBoxLayout *m_colonna = nullptr;
};

} // namespace orv
