#pragma once

#include "amministrazione/inviti_dipendenti/invito_iscrizione.h"
#include "custom_code/actions/result_map.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orv {

// Reads a company's invitations; throws ErroreInviti when they cannot be read.
using LeggiInviti = std::function<QCoro::Task<QList<InvitoIscrizione>>(QString azienda)>;
// Runs one action; none means done, a text is the message to show instead.
using EseguiAzioneInviti = std::function<QCoro::Task<std::optional<QString>>(ResultMap argomenti)>;

// The list reader over "gestisciInviti" ("elenca"), 60 s, no retries.
QCoro::Task<QList<InvitoIscrizione>> leggiInviti(QString azienda);
// The action runner over "gestisciInviti", 60 s, no retries.
QCoro::Task<std::optional<QString>> eseguiAzioneInviti(ResultMap argomenti);

// What the reader makes of a call's result (throws ErroreInviti).
QList<InvitoIscrizione> invitiDaRisultato(const ResultMap &risultato);
// What the runner makes of a call's result.
std::optional<QString> esitoAzioneInviti(const ResultMap &risultato);

} // namespace orv
