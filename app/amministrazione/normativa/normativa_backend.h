#pragma once

#include "amministrazione/normativa/logica_normativa.h"
#include "backend/schema/liste_record.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"

#include <QCoro/QCoroTask>

#include <optional>

// The regulatory check's live reads and server calls.
namespace orv {

// The most recent check of any outcome, and the most recent successful one.
core::Stream<std::optional<ControlloNormativo>> ultimoControllo();
core::Stream<std::optional<ControlloNormativo>> ultimoControlloOk();
// The proposals still waiting for a decision, in display order.
core::Stream<QList<PropostaNormativa>> proposteAperte();
// The global settings record ("TUTTE"), or none.
core::Stream<std::optional<ListeRecord>> listeTutte();

// Writes the months between recommended checks into the global record.
QCoro::Task<core::Status> salvaIntervallo(ListeRecord tutte, qint64 mesi);

// Asks the assistant for a check (journalled); a refusal is an error whose
// message is the reason.
QCoro::Task<core::Result<EsitoControllo>> chiediControllo();
// Apply or discard a proposal (journalled): none on success, else the reason.
QCoro::Task<std::optional<QString>> applicaProposta(QString propostaId);
QCoro::Task<std::optional<QString>> scartaProposta(QString propostaId);

// The reason of a failed server-call result.
QString _motivo(const ResultMap &risultato);

} // namespace orv
