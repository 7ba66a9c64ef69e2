/*
 * Holds the rules of re-evaluation as functions without side effects: when it can be asked for,
 * what it unlocks, and which document it refers to. For the document, a direct id is tried first;
 * leave without one needs search filters, and a search counts only with a single match.
 */
#include "time_utenti/richieste/rivalutazione_logic.h"

namespace orv {

bool statoDeciso(const QString &stato) {
    // Any other text, "zero" and the empty string included, counts as undecided.
    return stato == QLatin1String("positivo") || stato == QLatin1String("negativo");
}

bool azioneSbloccataDaRivalutazione(bool rivalutazioneRichiesta, const QString &stato) {
    return statoDeciso(stato) && rivalutazioneRichiesta;
}

bool mostraChiediRivalutazione(bool rivalutazioneRichiesta, const QString &stato,
                               const QString &tipoRichiesta) {
    // An approved "ferie" can be asked about once: when the flag is set the offer disappears.
    if (!statoDeciso(stato) || rivalutazioneRichiesta)
        return false;
    static const QStringList tipi{QStringLiteral("timbratura"), QStringLiteral("permesso"),
                                  QStringLiteral("ferie"), QStringLiteral("trasferta")};
    return tipi.contains(tipoRichiesta);
}

std::optional<QString> documentIdSorgenteRivalutazione(const QString &indiceDocumentId,
                                                       const QString &sorgenteId,
                                                       const QString &tipoRichiesta) {
    // The source id wins for every kind, leave included.
    if (!sorgenteId.isEmpty())
        return sorgenteId;
    // A leave's index id is not its document in "Ferie": that one must be found.
    if (tipoRichiesta != QLatin1String("ferie") && !indiceDocumentId.isEmpty())
        return indiceDocumentId;
    return std::nullopt;
}

std::optional<FiltriFallbackFerie> filtriFallbackFerieRivalutazione(const QString &azienda,
                                                                    const QString &codice,
                                                                    int idUtente,
                                                                    const QString &tipoRichiesta) {
    if (tipoRichiesta != QLatin1String("ferie"))
        return std::nullopt;
    const QString c = codice.trimmed();
    const QString a = azienda.trimmed();
    // A blank code or company, or number 0, gives no filters, so no search runs on partial data.
    // The trimmed texts are the ones returned.
    if (c.isEmpty() || a.isEmpty() || idUtente == 0)
        return std::nullopt;
    return FiltriFallbackFerie{c, idUtente, a};
}

std::optional<QString> unicoDocIdRisolto(const QStringList &documentIds) {
    // Two matches are as useless as none: picking one could name the wrong document.
    if (documentIds.size() != 1)
        return std::nullopt;
    return documentIds.first();
}

} // namespace orv
