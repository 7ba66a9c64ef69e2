/*
 * Declares the calls by which an employee's request is submitted, withdrawn, sent back for another
 * evaluation, or approved. Strings are taken by value because the returned tasks can outlive the
 * caller's variables. An OptText parameter does not mean the value may be left out: in the
 * submissions it marks a field that may still be unset and is then refused, whereas ruolo in the
 * last approval is truly optional.
 */
#pragma once

#include "custom_code/actions/result_map.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Typed server actions of employee requests and their approval. Each checks
// its arguments (a refusal {success: false, error, errorCode:
// "invalid-argument"} sends nothing), builds the argument map, calls its server
// function and returns the reshaped result; none throws.
namespace orv {

using OptText = std::optional<QString>;

// True when the reason, trimmed, has 1 to 500 characters.
bool motivoRivalutazioneValido(const QString &motivo);

// Requires everything except nomeUtente and note; an unset start or end gives a refusal.
QCoro::Task<ResultMap> chiamaProcessaRichiestaFerie(QString idUtente, QString email,
                                                    QString nomeUtente, QString azienda,
                                                    OptText inizioFerie, OptText fineFerie,
                                                    QString note, QString referenteEmail);

// Same requirements as the leave request, with motivo as the optional text.
QCoro::Task<ResultMap> chiamaProcessaRichiestaPermesso(QString idUtente, QString email,
                                                       QString nomeUtente, QString azienda,
                                                       OptText inizioPermesso, OptText finePermesso,
                                                       QString motivo, QString referenteEmail);

// nome, cognome and note may be empty; the other arguments must be filled.
QCoro::Task<ResultMap> chiamaProcessaRichiestaTimbratura(QString idUtente, QString email,
                                                         QString nome, QString cognome,
                                                         QString azienda, OptText orarioTimbratura,
                                                         QString note, QString referenteEmail);

// nomeUtente and note may be empty. On success the map can also carry esito, motivo,
// codiceRichiesta and richiestaDocumentId.
QCoro::Task<ResultMap> chiamaProcessaRichiestaAssenza(QString idUtente, QString email,
                                                      QString nomeUtente, QString azienda,
                                                      OptText tipoAssenza, bool oraria,
                                                      QString dataInizio, QString dataFine,
                                                      QString note);

// At least one of referenteEmail and quadroEmail must be filled. An unset trasfertaEstero counts
// as false, and the remaining texts after the dates may be empty.
QCoro::Task<ResultMap>
chiamaProcessaRichiestaTrasferta(QString idUtente, QString email, QString nome, QString cognome,
                                 QString azienda, OptText inizioTrasferta, OptText fineTrasferta,
                                 std::optional<bool> trasfertaEstero, QString note,
                                 QString referenteEmail, QString quadroEmail, QString motivo,
                                 QString destinazione, QString cliente, QString numeroCommessa);

// An empty id is refused.
QCoro::Task<ResultMap> chiamaEliminaRichiestaPendente(QString tutteLeRichiesteDocId);

// tipoRichiesta must be exactly timbratura, permesso, ferie or trasferta. motivo must satisfy
// motivoRivalutazioneValido and is sent trimmed.
QCoro::Task<ResultMap> chiamaRichiediRivalutazione(QString tipoRichiesta, QString documentId,
                                                   QString motivo);

// All three arguments are required, as in the approvals below.
QCoro::Task<ResultMap> chiamaProcessaApprovazioneFerie(QString ferieDocumentId, QString azione,
                                                       QString approvatoreEmail);

QCoro::Task<ResultMap> chiamaProcessaApprovazionePermesso(QString richiestaDocumentId,
                                                          QString azione, QString approvatoreEmail);

// The result omits nomeUtente, which the other approvals copy.
QCoro::Task<ResultMap> chiamaProcessaApprovazioneTimbratura(QString richiestaDocumentId,
                                                            QString azione,
                                                            QString approvatoreEmail);

// ruolo is not checked, so leaving it out causes no refusal.
QCoro::Task<ResultMap> chiamaProcessaApprovazioneTrasferta(QString trasfertaDocumentId,
                                                           QString azione, QString approvatoreEmail,
                                                           OptText ruolo = std::nullopt);

} // namespace orv
