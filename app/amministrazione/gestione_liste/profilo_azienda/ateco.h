#pragma once

#include "platform/core/result.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace orv {

// One entry of the catalogue of economic-activity codes.
struct AtecoVoce {
    QString ateco;
    QString atecoDescrizione;

    bool operator==(const AtecoVoce &) const = default;
};

// The catalogue from the asset's text: {"voci": [[code, description, ...], ...]}.
// Rows that are not lists or are shorter than two items are skipped. Fails
// when the text is not an object with a list under "voci".
core::Result<QList<AtecoVoce>> vociAtecoDaJson(const QString &testo);

// The packaged catalogue, read on the first call; later calls get the same
// result, a failure included.
QCoro::Task<core::Result<QList<AtecoVoce>>> caricaAteco();

// At most 30 matches: a code-prefix search for digits and dots, else every
// word in the description (case and accents ignored). Fewer than two
// characters give nothing.
QList<AtecoVoce> cercaAteco(const QList<AtecoVoce> &catalogo, const QString &ricerca);

// "code · description", as the search offers an entry.
QString testoOpzioneAteco(const AtecoVoce &voce);

} // namespace orv
