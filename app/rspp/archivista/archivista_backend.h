#pragma once

#include "custom_code/actions/result_map.h"
#include "platform/core/result.h"
#include "platform/core/stream.h"
#include "rspp/archivista/logica_archivista.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The archive assistant's live reads, writes and server calls. Its own
// namespace: the regulatory checks have proposals of their own.
namespace orv::archivista {

// The open proposals the signed-in user may review, newest first; follows the
// user's record. A failing query ends the stream with its error.
core::Stream<QList<PropostaDocumento>> proposteAperte();
// The length of each list of `proposteAperte`.
core::Stream<int> contatoreDaRivedere();

// `proposta` and `aggiornatoIl` (the server's time), nothing else.
QCoro::Task<core::Status> salvaProposta(QString id, PropostaSibe proposta);

enum class StatoCaricamento { inCoda, inLettura, pronto, errore, scartato };

struct EsitoClassifica {
    std::optional<QString> propostaId;
    std::optional<QString> stato;
    std::optional<QString> errore;
};

// Stores one file under the first company and has the assistant classify it.
QCoro::Task<EsitoClassifica> caricaEClassifica(QStringList aziende, QByteArray byte,
                                               QString nomeFile,
                                               std::function<void(StatoCaricamento)> onStato);

// Confirms (with the reviewer's choice) or discards a proposal: none when the
// server accepted, else the reason.
QCoro::Task<std::optional<QString>> chiudiProposta(bool conferma, QString propostaId,
                                                   std::optional<PropostaSibe> proposta);

// The reason of a failed server call.
QString _motivo(const ResultMap &risultato);

} // namespace orv::archivista
