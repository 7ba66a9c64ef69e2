#pragma once

#include "custom_code/actions/result_map.h"
#include "platform/core/result.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace orv {

// Whether a result counts as a success for the outcome message: a map whose
// `success` is true.
bool esitoCFRiuscito(const QVariant &risultato);

// The outcome text: the success or the failure text ("Errore: {error}" when
// the failure text is empty) with every "{key}" replaced by the text form of
// the result's value (empty for null), and every placeholder left over emptied.
QString testoEsitoCF(const QVariant &risultato, const QString &testoSuccesso,
                     const QString &testoErrore);

// Shows the outcome text as a short message at the bottom of the window of
// `context`, on `gialloOcraV2` for success and `redErrorV2` for failure.
void mostraEsitoCF(QWidget *context, const QVariant &risultato, const QString &testoSuccesso,
                   const QString &testoErrore);
void mostraEsitoCF(QWidget *context, const ResultMap &risultato, const QString &testoSuccesso,
                   const QString &testoErrore);

// A server call's result as a status: a failure carries the text form of
// `errorCode` as its code and of `error` as its message (empty when absent or
// null), so "{errorCode}" and "{error}" show the same text as the result did.
core::Status statoEsitoCF(const ResultMap &risultato);
// The outcome message of a typed server call: as the result's own message,
// with "{error}" and "{errorCode}" taken from the failure.
void mostraEsitoCF(QWidget *context, const core::Status &esito, const QString &testoSuccesso,
                   const QString &testoErrore);

} // namespace orv
