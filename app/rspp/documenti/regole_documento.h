#pragma once

#include "backend/schema/documenti_record.h"
#include "platform/db/value.h"
#include "rspp/scadenze_documenti.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace orv {

// The extensions a document file may have, in the order they are listed.
const QStringList &estensioniAmmesse();
// The text after the last "." (not the last character), lower-cased, is listed.
bool estensioneAmmessa(const QString &fileName);

// A manual upload reads the whole file into memory: larger files are refused.
inline constexpr qint64 kMassimoCaricamento = qint64(50) * 1024 * 1024;
QString testoFileTroppoGrande();

// The first failing check of a new or edited document, or none.
std::optional<QString> validaNuovoDocumento(const QString &azienda, const QString &categoria,
                                            const DataFacoltativa &emissione,
                                            const DataFacoltativa &scadenza, bool conFile,
                                            const QString &titolo);

// The update of an edited document: always these five keys, null for no date.
db::Map campiModificaDocumento(const QString &categoria, const DataFacoltativa &emissione,
                               const DataFacoltativa &scadenza, bool nonScade,
                               const std::optional<QString> &sottocategoria, const QString &titolo);

// The storage path a storage address names, or none (FileStorage::pathOf).
using PercorsoDiIndirizzo = std::function<std::optional<QString>(const QUrl &)>;

// The stored object of a document that may be deleted: its `percorsoStorage`,
// else the path its `fileUrl` names in our own storage, and only when it lies
// in the folder of one of `aziende` ("rspp/<company>/<one file>"). Stored
// addresses are user data: nothing else is ever deleted.
std::optional<QString> percorsoDaEliminare(const DocumentiRecord &documento,
                                           const QStringList &aziende,
                                           const PercorsoDiIndirizzo &percorsoDi);

} // namespace orv
