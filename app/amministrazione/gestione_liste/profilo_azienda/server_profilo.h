#pragma once

#include "amministrazione/gestione_liste/profilo_azienda/proposta_profilo.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/result.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace orv {

// The failure text of a failed server-call result.
QString motivoGestisciListe(const ResultMap &risultato);

// "gestisciListe" inside the journal (60 s, no retries): none on success,
// else the failure text.
QCoro::Task<std::optional<QString>> gestisciListe(QString tipo, QVariantMap dettagli,
                                                  ResultMap argomenti);

// One change of the profile: stored keys with their whole new values.
QCoro::Task<std::optional<QString>> aggiornaProfilo(QString azienda, ResultMap modifiche);
// Sets (uid not empty) or removes the company's employer.
QCoro::Task<std::optional<QString>> impostaDatore(QString azienda, QString uid);
// Asks the assistant for a proposal (540 s); fails with the failure text.
QCoro::Task<core::Result<EsitoProfiloCF>> chiediProfilo(QString azienda);
// Applies or discards one proposed item; `numero` is sent only when applying.
QCoro::Task<std::optional<QString>> decidiVoceProfilo(QString azienda, QString voceId, bool applica,
                                                      std::optional<int> numero);

} // namespace orv
