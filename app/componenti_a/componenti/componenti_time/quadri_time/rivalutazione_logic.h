#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Rules of a request's re-evaluation. The reason's check is
// motivoRivalutazioneValido of the request actions.
namespace orv {

// "positivo" or "negativo".
bool statoDeciso(const QString &stato);
// A decided request whose re-evaluation was asked may be decided again.
bool azioneSbloccataDaRivalutazione(bool rivalutazioneRichiesta, const QString &stato);
// Whether a row offers "Chiedi rivalutazione": decided, not yet asked, and of
// a kind that can be re-evaluated.
bool mostraChiediRivalutazione(bool rivalutazioneRichiesta, const QString &stato,
                               const QString &tipo);
// The source document's id: the stored one, else (not for leave) the index
// entry's own id.
std::optional<QString> documentIdSorgenteRivalutazione(const QString &idIndice,
                                                       const QString &idSorgente,
                                                       const QString &tipo);

struct FiltriFallbackFerie {
    QString codice;
    qint64 numero = 0;
    QString azienda;
    bool operator==(const FiltriFallbackFerie &) const = default;
};
// For leave only: how to find the source by its code, employee and company.
std::optional<FiltriFallbackFerie> filtriFallbackFerieRivalutazione(const QString &azienda,
                                                                    const QString &codice,
                                                                    qint64 numero,
                                                                    const QString &tipo);
// The id when exactly one was found.
std::optional<QString> unicoDocIdRisolto(const QStringList &ids);

} // namespace orv
