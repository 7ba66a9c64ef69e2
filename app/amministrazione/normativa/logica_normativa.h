#pragma once

#include "backend/schema/doc_categorie_record.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The pure rules and texts of the regulatory check of the archive's rules.
namespace orv {

// A whole number as text of at least two digits, zero-filled on the left.
QString _due(qint64 n);
// "dd/MM/yyyy" and "dd/MM/yyyy HH:mm" of a moment, in the company's time zone.
QString dataIt(const QDateTime &quando);
QString dataOraIt(const QDateTime &quando);

// One check run of `controlliNormativi`.
struct ControlloNormativo {
    QDateTime quando;
    QString esito;
    qint64 proposte = 0;
    qint64 ricercheWeb = 0;
    double costoUsd = 0;
    QString sintesi;
    QString motivo;

    bool ok() const { return esito == QLatin1String("ok"); }
    bool inCorso() const { return esito == QLatin1String("inCorso"); }
    // "n proposte · n ricerche · c $".
    QString riassunto() const;

    static ControlloNormativo daMappa(const QVariantMap &dati);
};

// One open proposal of `proposteNormative`.
struct PropostaNormativa {
    QString id;
    QString categoria;
    QString voce;
    QString campo;
    QString motivazione;
    QVariant valoreAttuale;
    QVariant valoreProposto;
    QString norma;
    QString articolo;
    QString url;
    QString confidenza;

    // `norma` and `articolo`, the empty ones left out, joined by ", ".
    QString fonteTesto() const;

    static PropostaNormativa daMappa(const QString &id, const QVariantMap &dati);
};

// The reply to a request for a check.
struct EsitoControllo {
    bool ok = false;
    bool inCorso = false;
    qint64 proposte = 0;
    qint64 vociMancanti = 0;
    qint64 ricercheWeb = 0;
    double costoUsd = 0;
    QString motivo;

    QString messaggio() const;

    static EsitoControllo daMappa(const QVariantMap &dati);
};

// One item of one category in the rules table.
struct RigaNormativa {
    QString categoria;
    QString etichettaCategoria;
    QString voce;
    bool perAzienda = false;
    std::optional<qint64> mesi;
    bool nonScade = false;
    bool obbligoPerTutti = false;
    bool fascicolo = false;
    std::optional<qint64> minimoAzienda;
    QString fonte;
    bool perTutte = false;

    bool fonteMancante() const { return fonte.trimmed().isEmpty(); }
    // "non scade", "dal documento" or "<n> mesi".
    QString etichettaScadenza() const;
};

QList<RigaNormativa> righeNormativa(const QList<DocCategorieRecord> &categorie);
// The items one entry of `obbligatorie` or `fascicolo` names ("x:A|B" names A and B).
QStringList vociRiga(const QString &voce);
int senzaFonte(const QList<RigaNormativa> &righe);
// By category, item ("nuovaVoce" first within an item), then rule.
QList<PropostaNormativa> ordinaProposte(QList<PropostaNormativa> proposte);
QString etichettaCampo(const QString &campo);
// The readable form of a rule's value; an invalid value means none.
QString descriviValore(const QString &campo, const QVariant &valore);

// The recommended day of the next check: the month moves by `mesi`, the day
// carries over past a month's end (31 August + 6 months = 3 March).
QDate prossimoControllo(const QDateTime &ultimoOk, qint64 mesi);
bool controlloScaduto(qint64 mesi, const QDateTime &adesso,
                      const std::optional<QDateTime> &ultimoOk);
QString etichettaUltimoControllo(const std::optional<QDateTime> &ultimoOk);
QString etichettaProssimoControllo(qint64 mesi, const QDateTime &adesso,
                                   const std::optional<QDateTime> &ultimoOk);

} // namespace orv
