#pragma once

#include "custom_code/actions/result_map.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

// Typed server actions of the HR office, absence documents, linked accounts
// and e-mail; same shape as the request actions (refusal, success map with the
// copied keys, failure map), none throws.
namespace orv {

using OptText = std::optional<QString>;

// Sends every key of the reply on (a dry run when `apply` is false).
QCoro::Task<ResultMap> chiamaRicalcolaComputoPeriodo(QString azienda, QString startDate,
                                                     QString endDate, OptText idUtente, bool apply,
                                                     OptText conferma = std::nullopt);

QCoro::Task<ResultMap> chiamaCreaGiorniMancanti(OptText azienda, QString startDate, QString endDate,
                                                OptText idUtente = std::nullopt);

// Never refuses.
QCoro::Task<ResultMap> chiamaExportToExcel(QString dataInizio, QString dataFine, OptText idUtente,
                                           OptText azienda, QString mode);

QCoro::Task<ResultMap> chiamaEsportaPastiEmail(QString dataInizio, QString dataFine,
                                               OptText azienda);

QCoro::Task<ResultMap> chiamaInserimentoDirettoHR(QString tipo, qint64 idUtente, QString azienda,
                                                  QString dataInizio, QString dataFine, bool oraria,
                                                  OptText tipoAssenza, QString note,
                                                  OptText numeroProtocollo);

// Retried twice on transient failures; failures are also written to the console.
QCoro::Task<ResultMap> chiamaRegistraModificaHR(qint64 idUtente, QString azienda,
                                                QDateTime giornoOrario);

QCoro::Task<ResultMap> chiamaEliminaTimbratura(QString codiceDocTimbratura,
                                               QString orarioTimbratura, QString azienda,
                                               QString idUtente);

QCoro::Task<ResultMap> chiamaEliminaFerieHR(QString richiestaDocumentId);

QCoro::Task<ResultMap> chiamaEliminaAssenzaHR(QString richiestaDocumentId);

QCoro::Task<ResultMap> chiamaModificaAssenzaHR(OptText richiestaDocumentId, QString tipoAssenza,
                                               QDateTime dataInizio, QDateTime dataFine);

QCoro::Task<ResultMap> chiamaAggiornaProtocolloAssenza(QString richiestaDocumentId,
                                                       QString numeroProtocollo);

QCoro::Task<ResultMap> chiamaAllegaDocumentoAssenza(OptText assenzaId, QString fileUrl,
                                                    QString fileName);

QCoro::Task<ResultMap> chiamaRimuoviDocumentoAssenza(QString documentoId);

QCoro::Task<ResultMap> chiamaCollegaAccountUtente(QString azione, QString email,
                                                  OptText emailAltro = std::nullopt);

QCoro::Task<ResultMap> chiamaSendTransactionalEmail(OptText email, QString soggetto,
                                                    OptText messaggio);

// Opens the `url` of a successful export result in the default browser (http
// and https addresses with a host only); true when the link opener accepted it.
QCoro::Task<bool> scaricaFileExport(QVariant risultato);

} // namespace orv
