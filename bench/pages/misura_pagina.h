#pragma once

#include "bench/pages/dati_azienda.h"
#include "bench/pages/pagine.h"

#include <QJsonObject>
#include <QString>

namespace orv::bench {

// Opens one page of the program on a copy of `fileDati` (the page-test set-up:
// embedded database in strict index mode, fake server functions) and measures
// it. Gives the figures as JSON (see the README's table for their meaning).
QJsonObject misuraPagina(const PaginaBanco &pagina, const ScalaDati &scala,
                         const QString &fileDati);

// Rounds of "Archivio documenti" -> Home -> HR "Timbrature" -> Home, each
// pushed on the one before as the menus do, signed in as an HR officer who
// also keeps the safety archive; then BACK through the whole stack. Gives the
// process's resident memory before, after the first and the last round and at
// the end, and each round's.
QJsonObject misuraGiri(const QString &fileDati, int giri);

// What the other process does: one merge of `campo` = `valore` into `documento`.
int scriviDaAltroProcesso(const QString &fileDati, const QString &documento, const QString &campo,
                          const QString &valore);

} // namespace orv::bench
