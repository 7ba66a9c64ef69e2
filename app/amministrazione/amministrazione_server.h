#pragma once

#include "custom_code/actions/result_map.h"
#include "platform/core/result.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The server functions the platform operator's and HR's pages call, each with
// typed arguments (60 s, no retries). A failure carries the server's code and
// text, as `statoEsitoCF` reads them.
namespace orv {

// "gestisciListe" "creaDocAzienda": the company's document with the standard values.
QCoro::Task<core::Status> creaDocAzienda(QString azienda);
// "gestisciListe" "aggiornaAzienda" with the company's group (`aziendeGrup`).
QCoro::Task<core::Status> salvaGruppoAzienda(QString azienda, QStringList gruppo);
// "gestisciListe" "aggiornaAzienda" with one flag of the company under `chiave`.
QCoro::Task<core::Status> impostaFlagAzienda(QString azienda, QString chiave, bool valore);
// "gestisciListe" with arguments made by the settings' rules, the operation
// included.
QCoro::Task<core::Status> inviaGestisciListe(ResultMap argomenti);
// "assegnaCucina": the company's kitchen, empty to turn the canteen off.
QCoro::Task<core::Status> assegnaCucina(QString azienda, QString cucina);
// "gestisciIncarichi" "elenca": per company, the external people with an
// active engagement; none when the call fails or its answer cannot be read.
QCoro::Task<std::optional<QHash<QString, int>>> esterniPerAzienda();
// "impostaFlagSibe": whether the user may use the assistant.
QCoro::Task<core::Status> impostaFlagSibe(QString uid, bool abilitato);

} // namespace orv
