/*
 * Decides, from plain strings and flags, when a request may be decided again, when a re-evaluation
 * may be asked for, and where its source document is to be found. No state is kept between calls.
 * Only two exact state texts count as decided, and that one test gates the first two answers. The
 * source is named by an id where one is usable; leave can instead get a set of search filters,
 * whose matches unicoDocIdRisolto accepts only when there is a single one.
 */
#include "componenti_a/componenti/componenti_time/quadri_time/rivalutazione_logic.h"

namespace orv {

bool statoDeciso(const QString &stato) {
    return stato == QLatin1String("positivo") || stato == QLatin1String("negativo");
}

bool azioneSbloccataDaRivalutazione(bool rivalutazioneRichiesta, const QString &stato) {
    return statoDeciso(stato) && rivalutazioneRichiesta;
}

bool mostraChiediRivalutazione(bool rivalutazioneRichiesta, const QString &stato,
                               const QString &tipo) {
    if (!statoDeciso(stato) || rivalutazioneRichiesta)
        return false;
    static const QStringList tipi = {QStringLiteral("timbratura"), QStringLiteral("permesso"),
                                     QStringLiteral("ferie"), QStringLiteral("trasferta")};
    return tipi.contains(tipo);
}

std::optional<QString> documentIdSorgenteRivalutazione(const QString &idIndice,
                                                       const QString &idSorgente,
                                                       const QString &tipo) {
    if (!idSorgente.isEmpty())
        return idSorgente;
    // Leave without a stored source id gives nullopt even when the index id is known.
    if (tipo != QLatin1String("ferie") && !idIndice.isEmpty())
        return idIndice;
    return std::nullopt;
}

std::optional<FiltriFallbackFerie> filtriFallbackFerieRivalutazione(const QString &azienda,
                                                                    const QString &codice,
                                                                    qint64 numero,
                                                                    const QString &tipo) {
    if (tipo != QLatin1String("ferie"))
        return std::nullopt;
    const QString c = codice.trimmed();
    const QString a = azienda.trimmed();
    // Text that is blank after trimming counts as missing, as does number 0, so the filters are
    // complete or absent.
    if (c.isEmpty() || a.isEmpty() || numero == 0)
        return std::nullopt;
    return FiltriFallbackFerie{c, numero, a};
}

std::optional<QString> unicoDocIdRisolto(const QStringList &ids) {
    if (ids.size() != 1)
        return std::nullopt;
    return ids.first();
}

} // namespace orv
