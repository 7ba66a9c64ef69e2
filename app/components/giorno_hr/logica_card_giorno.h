#pragma once

#include "backend/schema/time_computo_giornaliero_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the daily time card shows of one computed day, without drawing it.
namespace orv {

// The card's inputs: the record's values, missing texts empty, missing numbers 0.
struct DatiCardGiorno {
    QString nomeUtente;
    QString wsHM, overtimeHM, permitHM, permitAutoHM, effectiveHM;
    qint64 idUtente = 0;
    QDateTime data;
    QString stato;
    qint64 numTimb = 0;
    QList<QDateTime> timbrature, richTimb;
    QStringList warnings;
    QString ferieHM, straordinarioNotturnoHM, straordinarioDiurnoHM, note;
    QString realEffectiveMinutes;
    QString forfeHM, assenzaGiustTipo, assenzaGiustProtocollo, assenzaInizioFine;
    QString noteUtente;
    QStringList permits;
    bool orarioPersonalizzato = false;
    QString orarioInizioPersonaleHM, orarioFinePersonaleHM;
    QString azienda;
};

DatiCardGiorno datiCardDaRecord(const TimeComputoGiornalieroRecord &r);

// One figure row of the front.
struct RigaCifra {
    QString etichetta;
    QString valore;
    bool allineaSinistra = false; // the employee's note reads left to right
    bool elenco = false;          // the permits, one per line in small type
};

// A note as the card shows it: without the blanks and line breaks it ends
// with, which would only add empty lines to its row.
QString notaMostrata(QString nota);

QList<RigaCifra> righeFronte(const DatiCardGiorno &d, const std::optional<QString> &periodoFerie,
                             const std::optional<QString> &periodoAssenza);

enum class ColoreStato { tealChiaro, grigio, rosso };
ColoreStato coloreStatoGiorno(const QString &stato);

// Start " – " end when both are set, else "sì".
QString orarioPersonaleTesto(const QString &inizio, const QString &fine);

// Whether the card asks for the leave / absence period text.
bool chiedePeriodoFerie(const DatiCardGiorno &d);
bool chiedePeriodoAssenza(const DatiCardGiorno &d);

// New inputs keep the period texts only when day, employee, leave hours and
// absence kind are unchanged.
bool stessiInputPeriodi(const DatiCardGiorno &a, const DatiCardGiorno &b);

// --- The HR actions of the back -------------------------------------------

// The actions that depend on the day: the sickness protocol (a "Malattia"
// absence), deleting the justified absence (any absence kind) and deleting the
// leave (leave hours other than none and "00:00"). An employee without a
// number gets no HR action at all.
struct AzioniGiorno {
    bool tutte = false;
    bool protocolloMalattia = false;
    bool eliminaAssenza = false;
    bool eliminaFerie = false;
};
AzioniGiorno azioniDelGiorno(const DatiCardGiorno &d, bool mansionePersonale);

// A clock-in as the server takes it: Rome's wall-clock time with a literal "Z".
QString orarioTimbraturaPerServer(const QDateTime &orario);

// The question before deleting a justified absence.
QString domandaEliminaAssenza(const QString &tipo, const QDateTime &inizio, const QDateTime &fine,
                              const QString &nome);

// The question before deleting a leave: one day, or several (then the card's
// day alone may be taken out).
struct DomandaFerie {
    bool piuGiorni = false;
    QString titolo;
    QString testo;
    QString soloGiorno; // "SOLO IL dd/MM" when several days
};
DomandaFerie domandaEliminaFerie(const QDateTime &inizio, const QDateTime &fine,
                                 const QDateTime &giorno, const QString &nome);

} // namespace orv
