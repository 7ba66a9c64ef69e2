#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rules of asking for a decided request to be looked at again.
namespace orv {

// The filters that find a leave's own document when the index lacks its id.
struct FiltriFallbackFerie {
    QString codiceFerie;
    int idUtente = 0;
    QString azienda;

    bool operator==(const FiltriFallbackFerie &) const = default;
};

bool statoDeciso(const QString &stato);
// Whether a manager may decide again a request already decided.
bool azioneSbloccataDaRivalutazione(bool rivalutazioneRichiesta, const QString &stato);
// Whether the employee is offered "Chiedi rivalutazione".
bool mostraChiediRivalutazione(bool rivalutazioneRichiesta, const QString &stato,
                               const QString &tipoRichiesta);
std::optional<QString> documentIdSorgenteRivalutazione(const QString &indiceDocumentId,
                                                       const QString &sorgenteId,
                                                       const QString &tipoRichiesta);
std::optional<FiltriFallbackFerie> filtriFallbackFerieRivalutazione(const QString &azienda,
                                                                    const QString &codice,
                                                                    int idUtente,
                                                                    const QString &tipoRichiesta);
std::optional<QString> unicoDocIdRisolto(const QStringList &documentIds);

} // namespace orv
