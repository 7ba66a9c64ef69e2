/*
 * Holds the rules for documents as functions without any interface: which file names are accepted,
 * when the entered fields are valid, which fields an edit writes and which storage path may be
 * deleted. The edit dialog calls validaNuovoDocumento first and campiModificaDocumento only when
 * no error comes back.
 */
#include "rspp/documenti/regole_documento.h"

#include "platform/core/text_direction.h"
#include "rspp/documenti_archivio.h"

namespace orv {

const QStringList &estensioniAmmesse() {
    static const QStringList estensioni{
        QStringLiteral("pdf"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("png"), QStringLiteral("doc"),  QStringLiteral("docx"),
        QStringLiteral("xls"), QStringLiteral("xlsx"),
    };
    return estensioni;
}

// Judges the name alone, by what follows the last dot: "verbale.PDF" passes, "dati.pdf.zip" does
// not, and a name with no dot or ending in one is refused.
bool estensioneAmmessa(const QString &fileName) {
    const qsizetype punto = fileName.lastIndexOf(QLatin1Char('.'));
    if (punto < 0 || punto == fileName.size() - 1)
        return false;
    return estensioniAmmesse().contains(fileName.mid(punto + 1).toLower());
}

QString testoFileTroppoGrande() {
    return QStringLiteral("File troppo grande: il massimo è 50 MB");
}

// Returns the first error found, in the order of the checks, or nullopt when the fields are valid.
std::optional<QString> validaNuovoDocumento(const QString &azienda, const QString &categoria,
                                            const DataFacoltativa &emissione,
                                            const DataFacoltativa &scadenza, bool conFile,
                                            const QString &titolo) {
    if (azienda.isEmpty())
        return QStringLiteral("Seleziona l'azienda");
    if (categoria.isEmpty())
        return QStringLiteral("Seleziona la categoria");
    if (titolo.trimmed().isEmpty())
        return QStringLiteral("Dai un titolo al documento");
    if (core::hasDirectionalControls(titolo))
        return core::directionalControlsError();
    if (!conFile)
        return QStringLiteral("Allega il file del documento");
    // Checked only when both dates are set. An expiry on the same day as the emission is accepted.
    if (emissione && scadenza && giornoArchivio(*scadenza) < giornoArchivio(*emissione))
        return QStringLiteral("La scadenza precede l'emissione");
    return std::nullopt;
}

// Every field is written on each save. A missing date is stored as null, so clearing it in the
// form also clears it in the record.
db::Map campiModificaDocumento(const QString &categoria, const DataFacoltativa &emissione,
                               const DataFacoltativa &scadenza, bool nonScade,
                               const std::optional<QString> &sottocategoria,
                               const QString &titolo) {
    db::Map campi;
    campi.insert(QStringLiteral("categoria"), categoria);
    campi.insert(QStringLiteral("sottocategoria"), sottocategoria.value_or(QString()));
    campi.insert(QStringLiteral("titolo"), titolo.trimmed());
    campi.insert(QStringLiteral("dataEmissione"),
                 emissione ? db::Value(*emissione) : db::Value(nullptr));
    campi.insert(QStringLiteral("dataScadenza"),
                 scadenza && !nonScade ? db::Value(*scadenza) : db::Value(nullptr));
    return campi;
}

// Returns a path only if it names a file directly inside the folder of one of the given companies;
// otherwise nullopt.
std::optional<QString> percorsoDaEliminare(const DocumentiRecord &documento,
                                           const QStringList &aziende,
                                           const PercorsoDiIndirizzo &percorsoDi) {
    std::optional<QString> percorso;
    // The stored path wins. The address is tried only when that path is empty, not when it is
    // later rejected.
    if (!documento.percorsoStorage().isEmpty())
        percorso = documento.percorsoStorage();
    else if (!documento.fileUrl().isEmpty() && percorsoDi)
        percorso = percorsoDi(QUrl(documento.fileUrl()));
    if (!percorso)
        return std::nullopt;
    for (const QString &azienda : aziende) {
        // The closing slash keeps similar names apart: "rspp/acme/" is no prefix of
        // "rspp/acme2/a.pdf".
        const QString cartella = QStringLiteral("rspp/") + segmentoAzienda(azienda) + '/';
        if (!percorso->startsWith(cartella))
            continue;
        const QString file = percorso->mid(cartella.size());
        // Under "rspp/acme/", "a.pdf" passes, while "old/a.pdf", an empty rest, "." and ".." do
        // not.
        if (!file.isEmpty() && !file.contains(QLatin1Char('/')) && file != QLatin1String("..") &&
            file != QLatin1String("."))
            return percorso;
    }
    return std::nullopt;
}

} // namespace orv
