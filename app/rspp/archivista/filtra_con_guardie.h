#pragma once

#include "rspp/archivista/logica_archivista.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace orv {

// Measures the batch off the UI thread (size, hash, PDF pages, content), then
// runs the guards in the files' order on the UI thread.
QCoro::Task<EsitoFiltro> filtraConGuardie(QList<FileDaLeggere> file, ArchivioNoto archivio,
                                          QHash<QString, QString> proposteNote,
                                          bool scartaIdentici);

} // namespace orv
