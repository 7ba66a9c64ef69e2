#pragma once

#include "platform/db/value.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace orv {

// Where an entry came from and which build wrote it.
inline constexpr char kPiattaformaDiario[] = "linux";
inline constexpr char kVersioneAppDiario[] = "2026.09.11 V.4.20 (178)";
// The preference key of the stored list.
inline constexpr char kChiaveDiarioAzioni[] = "diario_azioni_voci";
inline constexpr int kMassimoVociDiario = 200;

// One journal entry; immutable.
class VoceDiario {
public:
    // The details are sanitised and limited on the way in.
    VoceDiario(QString id, QString azione, QString esito, QString errore,
               QDateTime timestampTentativo, const QVariantMap &dettagli, QString uid,
               QString idUtente, QString azienda, QString piattaforma, QString versioneApp);

    const QString &id() const { return m_id; }
    const QString &azione() const { return m_azione; }
    // "in_corso", "riuscita", "fallita" or "interrotta".
    const QString &esito() const { return m_esito; }
    const QString &errore() const { return m_errore; }
    const QDateTime &timestampTentativo() const { return m_timestampTentativo; }
    const QVariantMap &dettagli() const { return m_dettagli; }
    const QString &uid() const { return m_uid; }
    const QString &idUtente() const { return m_idUtente; }
    const QString &azienda() const { return m_azienda; }
    const QString &piattaforma() const { return m_piattaforma; }
    const QString &versioneApp() const { return m_versioneApp; }

    bool finalizzata() const;
    VoceDiario chiudiRiuscita() const;
    // The text is scrubbed and cut.
    VoceDiario chiudiFallita(const QString &testo) const;
    // A copy with a new outcome; without an error text the old one stays.
    VoceDiario con(const QString &esito, std::optional<QString> errore = std::nullopt) const;

    QJsonObject toJson() const;
    // Nothing for an object of the wrong shape.
    static std::optional<VoceDiario> fromJson(const QJsonObject &json);

private:
    QString m_id;
    QString m_azione;
    QString m_esito;
    QString m_errore;
    QDateTime m_timestampTentativo;
    QVariantMap m_dettagli;
    QString m_uid;
    QString m_idUtente;
    QString m_azienda;
    QString m_piattaforma;
    QString m_versioneApp;
};

// Details made storable: dates as ISO 8601 text, NaN and infinities as text,
// maps with text keys, anything else as its text form; details whose JSON text
// is longer than 2000 characters become {"dettagliTroncati": true}.
QVariantMap sanificaDettagli(const QVariantMap &dettagli);
// Storage paths and download addresses lose their file names.
QString sanificaErrore(const QString &testo);
// The first 500 characters.
QString troncaErrore(const QString &testo);
// The stored list; damaged text gives an empty list, unreadable elements are skipped.
QList<VoceDiario> decodificaVoci(const std::optional<QString> &testo);
QString codificaVoci(const QList<VoceDiario> &voci);
// The last 200 entries.
QList<VoceDiario> applicaCap(const QList<VoceDiario> &voci);

// Upload choices and the tidy-up at sign-in.
QList<VoceDiario> daSincronizzare(const QList<VoceDiario> &voci, const QString &uidCorrente);
QList<VoceDiario> marcaOrfaneInterrotte(const QList<VoceDiario> &voci);
QList<VoceDiario> scartaInutilizzabili(const QList<VoceDiario> &voci, const QDateTime &adesso);
// The uploaded document's fields, without the server's write time.
db::Map docFirestoreDiario(const VoceDiario &voce);

} // namespace orv
