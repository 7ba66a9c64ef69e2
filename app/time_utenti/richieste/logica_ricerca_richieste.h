#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The search of the employee's requests: the view row, its kinds, its two
// shown fields and its searchable text, all on the device.
namespace orv {

enum class TipoRiga { ferie, permesso, timbratura, assenza, trasferta };

// The five kinds in the order the search bar offers them.
const QList<TipoRiga> &tipiRiga();

// The view row of one request.
struct VoceRichiesta {
    QString documentId;
    QString tipo;
    QString tipoAssenza;
    QString numeroProtocollo;
    QString permit;
    QString stato;
    bool rivalutazioneRichiesta = false;
    std::optional<QDateTime> orarioTimbratura;
    std::optional<QDateTime> dataPermit;
    std::optional<QDateTime> inizioFerie;
    std::optional<QDateTime> fineFerie;
    std::optional<QDateTime> inizioTrasferta;
    std::optional<QDateTime> fineTrasferta;
    std::optional<QDateTime> inizioAssenza;
    std::optional<QDateTime> fineAssenza;

    bool operator==(const VoceRichiesta &) const = default;
};

// One shown field: its text when it has one, else its date in the pattern.
struct CampoRiga {
    std::optional<QDateTime> data;
    std::optional<QString> testo;
    QString formato;

    QString mostrato() const;
};

std::optional<TipoRiga> tipoDa(const QString &tipoSalvato);
QString etichettaTipo(TipoRiga tipo);
// The label of the stored kind's value, or the stored kind itself.
QString etichettaTipoDa(const QString &tipoSalvato);
// The "TipoRiga." text form of a kind.
QString nomeTipoRiga(TipoRiga tipo);

CampoRiga campoPrincipale(const VoceRichiesta &voce);
CampoRiga campoSecondario(const VoceRichiesta &voce);

QString testoCercabile(const VoceRichiesta &voce);
bool corrisponde(const QString &testoCercabile, const QString &query);
QList<VoceRichiesta> filtra(const QList<VoceRichiesta> &voci, const QString &query,
                            std::optional<TipoRiga> tipo);

// Exposed for tests: lower case with the ten accented vowels folded.
QString normalizzaRicerca(const QString &testo);
// Exposed for tests: "5/3/2025 05/03/2025 marzo 2025".
QString dataCercabile(const QDateTime &data);

} // namespace orv
