#pragma once

#include "platform/core/stream.h"
#include "platform/db/value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// One item the assistant proposes for a company's profile.
struct VoceProfilo {
    QString id;
    QString campo;
    QString valore;
    QString valoreEtichetta;
    std::optional<QString> valoreAttuale;
    // Only 1 to 20.
    std::optional<int> numero;
    QString dettaglio;
    QString norma;
    QString motivazione;
    QString stato = QStringLiteral("aperta");

    static VoceProfilo daMappa(const db::Map &m);
    bool aperta() const { return stato == QLatin1String("aperta"); }
    // One of the four profile fields the page shows.
    bool prevista() const;
    VoceProfilo conNumero(int n) const;
};

// The assistant's proposal for one company (document profiliProposti/{azienda}).
struct PropostaProfilo {
    QString stato;
    std::optional<QDateTime> quando;
    std::optional<QDateTime> finitoIl;
    QString sintesi;
    QString motivo;
    double costoUsd = 0;
    QList<VoceProfilo> voci;
    QStringList fonti;

    // None when "costoUsd" is not a number or "voci"/"fonti" is not a list.
    static std::optional<PropostaProfilo> daMappa(const db::Map &m);

    bool inCorso() const { return stato == QLatin1String("inCorso"); }
    bool inErrore() const { return stato == QLatin1String("errore"); }
    // Reading, and started less than 15 minutes before `ora`.
    bool inCorsoVivo(const QDateTime &ora) const;
    QList<VoceProfilo> vociAperte() const;
    int applicate() const;
};

// The answer to a request for a proposal.
struct EsitoProfiloCF {
    QString stato;
    int voci = 0;
    QString motivo;
    double costoUsd = 0;

    bool ok() const { return stato == QLatin1String("aperta"); }
};

// A company name that can be a document id: not empty, no "/", not "." or "..".
bool idDocumentoValido(const QString &nome);
// The live proposal of the company; none while no readable document exists
// (and always for a name that is no valid document id).
core::Stream<std::optional<PropostaProfilo>> propostaProfilo(const QString &azienda);

QString etichettaCampoProfilo(const QString &campo);
QString costoIt(double costoUsd);
QString messaggio(const EsitoProfiloCF &esito);
QList<VoceProfilo> ordinaVoci(QList<VoceProfilo> voci);
QString descriviValoreProfilo(const VoceProfilo &voce);
std::optional<QString> descriviAttualeProfilo(const VoceProfilo &voce);
// "VISURA CAMERALE 2024-03-01 (3 pagine)" from one "fonti" entry.
QString testoFonteProfilo(const db::Map &fonte);

} // namespace orv
