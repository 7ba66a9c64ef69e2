#pragma once

#include "platform/core/stream.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace orv {

// The page of route "GestioneCucine": for the platform administrator, the
// companies of the register with the kitchen that serves each; a tap on a
// card changes it. Elements: "gestione_cucine_riservata" (the text others
// see), "card_cucina_" + company, "cucina_in_salvataggio" (the ring of the
// card being saved).
class GestioneCucinePage : public QWidget {
    Q_OBJECT
public:
    explicit GestioneCucinePage(QWidget *parent = nullptr);

    // The company whose change is being sent ("" for none).
    QString inSalvataggio() const { return m_inSalvataggio; }
    bool interrogazioniAperte() const { return m_aziendeAscolto.active(); }

private:
    void aggiornaAccesso();
    void apriInterrogazioni();
    void disegna();

    QVBoxLayout *m_corpo = nullptr;
    QWidget *m_contenuto = nullptr;
    std::optional<bool> m_amministratore;
    core::Subscription m_record;
    core::Subscription m_aziendeAscolto;
    core::Subscription m_cucineAscolto;
    std::optional<QStringList> m_aziende;
    bool m_aziendeFallite = false;
    // Company to kitchen id as stored, and the ids in order of the documents.
    std::optional<QHash<QString, QString>> m_cucine;
    QStringList m_valoriCucine;
    bool m_cucineFallite = false;
    QString m_inSalvataggio;
};

} // namespace orv
